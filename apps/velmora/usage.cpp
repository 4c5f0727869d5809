/*
 * Supplies the program's fixed texts: the version string, handed back to the caller, and the help
 * page, written straight to standard output. Neither function keeps state or depends on the other,
 * so they can be called in any order.
 */
#include <cstdio>

#include "commands.h"

namespace velmora {

// The macro has to expand to something that converts to const char*, such as a quoted string; a
// bare 1.2 would not compile.
const char* VersionText() { return VELMORA_VERSION; }

void PrintUsage() {
    // The whole page is one literal, joined from adjacent pieces, so each line carries its own \n.
    // It is also printf's format string: a percent sign added to the text must be written %%.
    // Defaults are typed in by hand, so a changed default must be changed here too; 600 frames at
    // 1/60 s come to ten seconds of play.
    std::printf(
        "usage: velmora [options]                 play (a window where a display exists, else headless)\n"
        "       velmora scenario FILE...          run scripted checks headless\n"
        "       velmora soak MINUTES              play every scene headless, failing on memory growth\n"
        "       velmora validate [PATH...]        check scenes and templates, print every problem\n"
        "       velmora format [--check] PATH...  lay content JSON out in its one readable layout\n"
        "       velmora replay FILE [--window]    play a recorded run back, checking its state\n"
        "       velmora bot LEVEL [--seed N] [--record FILE] [--frames N] [--trace] [--human]\n"
        "                                         a test player plays a level (\"level1\"...)\n"
        "       velmora bench attackers N FRAMES  whole-loop benchmark of the engine core\n"
        "       velmora --version | --help\n"
        "\n"
        "options:\n"
        "  --headless          no window, fixed 1/60 s frames\n"
        "  --frames N          stop after N frames (headless default: 600)\n"
        "  --scene NAME|INDEX  start in this scene instead of the main menu (a build-order\n"
        "                      name or index, or a scene file of assets/scenes/ outside the\n"
        "                      build order, such as the cast gallery, --scene characters,\n"
        "                      or the effects showcase, --scene effects_showcase)\n"
        "  --store PATH        the save file (default $XDG_DATA_HOME/velmora/store.sqlite;\n"
        "                      VELMORA_STORE overrides the default too)\n"
        "  --seed N            seed of the random source (default 1)\n"
        "  --screenshot FILE   write a PNG of the last frame (with --frames)\n"
        "  --assets DIR        content folder (default: the installed assets)\n"
        "  --quiet-frame-log   leave out per-frame diagnostic lines\n"
        "  --record FILE       write a recording of the run (input per frame, state hashes)\n"
        "  --hash-every N      frames between a recording's state hashes (default 10)\n");
}

} // namespace velmora
