#pragma once
// The keyboard and game controller on every screen, beside the phone's touch
// and back key (on Android the layer stands aside and the phone rules act alone).
//
//   - The arrow keys, Tab (Shift+Tab back) and the d-pad move a focus between the
//     screen's buttons: interface buttons that a tap at their centre would reach,
//     and in-world buttons marked with a FocusTarget. The front end draws a ring
//     around FocusRect().
//   - Return (the controller's A) presses the focused button, or the screen's
//     default button (FocusTarget.isDefault) when nothing has the focus: an
//     interface button is clicked, an in-world one gets a tap at its centre for
//     one frame, so the screen's own tap handling runs unchanged.
//   - Escape (B) presses the screen's back button (FocusTarget.isBack) when one
//     shows. Screens with their own meaning for it (the main menu's exit
//     confirmation, a level's pause) read the key themselves; what this layer
//     used is taken out of the frame's input first.
//   - While the exit confirmation, an interstitial or the settings screen is up,
//     their keys go to them alone: Escape closes (No), Return presses the focused
//     choice, the arrows move between choices.
//   - Every press, by key or by pointer, on a button gives the press sound.
//
// The arrow keys also drive the on-screen stick; a level asks for them with
// ArrowsMoveThePlayer() in every frame of play, and they then move no focus.
#include "platform/core/frame_system.h"
#include "platform/core/handle.h"
#include "platform/reflect/asset_ref.h"
#include "platform/ui/focus_target.h"
#include "platform/ui/ui_rect.h"

namespace platform {

class AudioSystem;
class Button;
class GameSettings;
class UiSystem;
class World;

class DesktopControls : public FrameSystem {
public:
    static constexpr const char* kPressSound = "click";

    DesktopControls(UiSystem& ui, AudioSystem& audio, GameSettings& settings);
    DesktopControls(const DesktopControls&) = delete;
    DesktopControls& operator=(const DesktopControls&) = delete;

    void Install(World& world);
    void Uninstall(World& world);
    static DesktopControls* Of(const World& world);

    /// Called by a level in each frame of play: the arrow keys move the player, not the focus.
    void ArrowsMoveThePlayer() { arrowsForMovement_ = true; }

    /// The focused button's rectangle on screen (pixels, origin bottom-left); false when
    /// nothing has the focus or it no longer shows.
    bool FocusRect(Rect& out) const;
    /// The focused exit-dialog choice: 0 Yes, 1 No.
    int ExitDialogFocus() const { return exitFocus_; }
    /// Presses given a press sound since the start (tests).
    int PressSounds() const { return pressSounds_; }

    // ---- FrameSystem ----
    void BeginFrame(World& world) override;
    void EndFrame(World& world) override;

private:
    struct Candidate {
        Rect rect;
        FocusTarget* target = nullptr;
        Button* button = nullptr;
        bool isDefault = false, isBack = false;
    };
    static constexpr int kMaxCandidates = 64;

    bool DialogKeys(World& world);
    int Collect(World& world, Candidate* out) const;
    void MoveFocus(World& world, int dx, int dy, int tab);
    void PressFocused(World& world);
    void Press(World& world, const Candidate& c);
    void Back(World& world);
    void PlayPressSound(World& world);
    bool Visible(World& world, const Candidate& c) const;

    UiSystem& ui_;
    AudioSystem& audio_;
    GameSettings& settings_;
    FocusTargets targets_;
    World* world_ = nullptr;

    ComponentRef<FocusTarget> focusTarget_;
    ComponentRef<Button> focusButton_;
    bool focusShown_ = false;
    bool syntheticPress_ = false; // a tap put into the input last frame: released this frame
    bool arrowsForMovement_ = false;
    int exitFocus_ = 1;
    int pressSounds_ = 0;
    SoundClip pressClip_;
    bool pressClipLooked_ = false;
};

} // namespace platform
