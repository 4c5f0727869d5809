#pragma once
// A run of the game's engine on the checkout's content, stepped at a fixed frame rate,
// with the pointer and keys driven as a player would.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/core/input_state.h"
#include "platform/store/store.h"
#include "platform/testing/scenario_runner.h"

namespace effects_test {

struct GameRun {
    platform::World world;
    platform::Store store = platform::Store::OpenInMemory();
    platform::Engine engine{world, {.assetsRoot = VELMORA_TEST_ASSETS, .store = &store}};
    float frame = 1 / 60.f;

    GameRun() { world.Input().SetScreenSize({1280, 720}); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.Input().BeginFrame();
            world.Frame(frame);
        }
    }
    void Seconds(float s) { Frames(static_cast<int>(s / frame + 0.5f)); }
    // A press at a pixel for one frame, then the release in the next.
    void ClickAt(platform::Vec2 at) {
        world.Input().BeginFrame();
        world.Input().SetPointerPosition(at);
        world.Input().PressPointer();
        world.Frame(frame);
        world.Input().BeginFrame();
        world.Input().ReleasePointer();
        world.Frame(frame);
    }
    void Tap(const char* path) {
        platform::GameObject* o = world.Find(path);
        ASSERT_NE(o, nullptr) << path;
        platform::Vec2 at;
        std::string why;
        ASSERT_TRUE(platform::TapPoint(world, *o, at, why)) << why;
        ClickAt(at);
    }
    void PressKey(platform::Key k) {
        world.Input().BeginFrame();
        world.Input().PressKey(k);
        world.Frame(frame);
        world.Input().BeginFrame();
        world.Input().ReleaseKey(k);
        world.Frame(frame);
    }
};

} // namespace effects_test
