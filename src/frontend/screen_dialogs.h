#pragma once
// The ImGui windows over the game: house ads (a banner at the top left and a
// full-screen interstitial with a close button that calls the ad requester's
// Close), the exit confirmation (Yes quits, No closes), the notice line and
// the debug overlay with frame time and the game-wide values; the settings
// screen; the focus ring of the keyboard and controller.
#include <string>
#include <string_view>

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
    bool HasNotice() const { return !notice_.empty(); }
    bool overlayVisible = false;

    /// True when the last frame showed a dialog that takes every press (an interstitial,
    /// the exit confirmation): the game below gets none.
    bool Modal() const { return modal_; }
    /// Centre, in ImGui points, of the dialog button with this label drawn in the last
    /// frame ("Yes", "No", "Close", "OK"); false when none was drawn.
    bool ButtonCentre(std::string_view label, float& x, float& y) const;

    /// Draws what is showing, inside the ImGui frame.
    void Draw(platform::World& world, const SurfaceSize& surface, const FrameStats& stats);

private:
    void DrawBanner(platform::World& world, float dp);
    void DrawInterstitial(platform::World& world, float dp);
    void DrawExitDialog(platform::World& world, float dp);
    void DrawNotice(float dp);
    void DrawSettings(platform::World& world, float dp);
    void DrawFocusRing(platform::World& world, const SurfaceSize& surface, float dp);
    void DrawOverlay(platform::World& world, const FrameStats& stats);

    void Record(const char* label);

    const GameFonts& fonts_;
    struct Drawn {
        const char* label;
        float x, y;
    };
    Drawn drawn_[16] = {};
    int drawnCount_ = 0;
    bool modal_ = false;
    std::string notice_;
    std::string valueText_; // scratch for the overlay, reused
};

} // namespace frontend
