// `velmora [options]`: wires the engine modules together and runs the game.
#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "game_options.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace velmora {

int RunGame(const Args& args) {
    GameOptions options;
    if (!ParseGameOptions(args, options)) return 2;
    if (options.quietFrameLog) platform::log::GetSettings().frameLines = false;

    const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!options.headless && haveDisplay)
        LOG_INFO("velmora: this build has no window yet; running headless");
    long frames = options.frames >= 0 ? options.frames : 600;

    platform::World world(options.seed);
    for (long i = 0; i < frames; ++i) {
        world.Input().BeginFrame();
        world.Frame(1.0f / 60.0f);
    }
    LOG_INFO("velmora: ran %ld frames headless", frames);
    return 0;
}

} // namespace velmora
