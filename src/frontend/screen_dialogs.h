#pragma once
// The ImGui windows over the game: house ads (banner, interstitial with a close
// button), the exit confirmation, the notice line and the debug overlay with
// frame time and the game-wide values.
#include <string>

#include "frontend/screen_mapping.h"

namespace platform {
class World;
}

namespace frontend {

struct FrameStats;
class GameFonts;

class ScreenDialogs {
public:
    explicit ScreenDialogs(const GameFonts& fonts) : fonts_(fonts) {}

    void SetNotice(std::string text) { notice_ = std::move(text); }
    bool overlayVisible = false;

    /// Draws what is showing; sets `quit` when the player confirmed leaving the game.
    void Draw(platform::World& world, const SurfaceSize& surface, const FrameStats& stats, bool& quit);

private:
    void DrawNotice(const SurfaceSize& surface);
    void DrawOverlay(platform::World& world, const FrameStats& stats);

    const GameFonts& fonts_;
    std::string notice_;
    std::string valueText_; // scratch for the overlay, reused
};

} // namespace frontend
