/*
 * Turns keys and pointer presses into button presses once per frame, all from BeginFrame. An open
 * settings screen, exit dialog or interstitial is served first and ends the frame's work here;
 * otherwise the keys move a focus, press a button or go back. Those three actions each build a
 * fresh list of reachable buttons with Collect, so only the focused component is remembered
 * between frames, not a position in a list. Interface buttons are clicked directly, while in-world
 * ones get a pointer press that the next BeginFrame releases. Keys that were used are consumed, so
 * code reading the input later in the frame doesn't act on them again.
 */
#include "platform/engine/desktop_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/data/asset_registry.h"
#include "platform/engine/game_settings.h"
#include "platform/core/input_state.h"
#include "platform/render/camera.h"
#include "platform/services/ad_requester.h"
#include "platform/services/exit_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"

namespace platform {
namespace {

constexpr float kPressVolume = 0.6f;

Vec2 Centre(const Rect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

// The keys a layer may take out of the frame once it used them.
void Consume(InputState& in, std::initializer_list<Key> keys) {
    for (Key k : keys) in.ConsumeKeyDown(k);
}

} // namespace

DesktopControls::DesktopControls(UiSystem& ui, AudioSystem& audio, GameSettings& settings)
    : ui_(ui), audio_(audio), settings_(settings) {}

// The world is given pointers to this object and to its targets_ member, so call Uninstall before
// this object is destroyed.
void DesktopControls::Install(World& world) {
    world_ = &world;
    world.SetService<FocusTargets>(&targets_);
    world.SetService<DesktopControls>(this);
    world.AddSystem(*this);
}

void DesktopControls::Uninstall(World& world) {
    world.RemoveSystem(*this);
    world.SetService<DesktopControls>(nullptr);
    world.SetService<FocusTargets>(nullptr);
    world_ = nullptr;
}

DesktopControls* DesktopControls::Of(const World& world) { return world.Service<DesktopControls>(); }

void DesktopControls::BeginFrame(World& world) {
    InputState& in = world.Input();
    // The release comes before the platform check and any new press, so a tap made by Press ends
    // at the next BeginFrame whichever branch that frame takes.
    if (syntheticPress_) {
        in.ReleasePointer();
        syntheticPress_ = false;
    }
    // The request is read and cleared together, so it covers one frame. A level that stops calling
    // ArrowsMoveThePlayer() gives the arrows back to the focus without an explicit reset.
    const bool arrowsMove = arrowsForMovement_;
    arrowsForMovement_ = false;
    if (in.Platform() == PlatformKind::Android) return; // the phone's own rules, untouched

    if (in.PointerDown()) {
        focusShown_ = false; // the pointer took over; the next key shows the focus again
        bool onButton = false;
        if (auto* b = dynamic_cast<Button*>(ui_.SelectableAt(in.PointerPosition()))) onButton = b->IsInteractable();
        // In-world targets count only where no interface element lies under the pointer, the same
        // covering rule that Visible applies to the keyboard.
        if (!onButton && !ui_.HitTest(in.PointerPosition())) {
            Rect r;
            for (FocusTarget* t : targets_.All())
                if (t->Object().ActiveInHierarchy() && t->ScreenRect(r) &&
                    r.Contains(in.PointerPosition().x, in.PointerPosition().y))
                    onButton = true;
        }
        if (onButton) PlayPressSound(world);
    }
    if (DialogKeys(world)) return;

    int dx = 0, dy = 0, tab = 0;
    if (!arrowsMove) {
        dx = (in.GetKeyDown(Key::Right) ? 1 : 0) - (in.GetKeyDown(Key::Left) ? 1 : 0);
        dy = (in.GetKeyDown(Key::Up) ? 1 : 0) - (in.GetKeyDown(Key::Down) ? 1 : 0);
    }
    if (in.GetKeyDown(Key::Tab)) tab = in.GetKey(Key::LeftShift) ? -1 : 1;
    if (dx || dy || tab) {
        MoveFocus(world, dx, dy, tab);
        Consume(in, {Key::Tab});
        // While a level owns the arrows they stay in the input for it to read, even when Tab moved
        // the focus in the same frame.
        if (!arrowsMove) Consume(in, {Key::Left, Key::Right, Key::Up, Key::Down});
    }
    if (in.GetKeyDown(Key::Return)) PressFocused(world);
    if (in.GetKeyDown(Key::Escape)) Back(world);
}

void DesktopControls::EndFrame(World&) {}

// The modal screens take their keys first, and every key they use.
bool DesktopControls::DialogKeys(World& world) {
    InputState& in = world.Input();
    const auto all = {Key::Escape, Key::Return, Key::Tab, Key::Left, Key::Right, Key::Up, Key::Down, Key::Pause};
    if (settings_.IsOpen()) {
        // Noted before the keys are handed on and consumed, because the sound is decided
        // afterwards.
        const bool pressed = in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::Left) || in.GetKeyDown(Key::Right);
        settings_.HandleKeys(in);
        if (pressed) PlayPressSound(world);
        Consume(in, all);
        return true;
    }
    ExitDialog* exit = world.Service<ExitDialog>();
    if (exit && exit->Visible()) {
        if (in.GetKeyDown(Key::Left) || in.GetKeyDown(Key::Right) || in.GetKeyDown(Key::Up) || in.GetKeyDown(Key::Down) ||
            in.GetKeyDown(Key::Tab))
            exitFocus_ ^= 1;
        if (in.GetKeyDown(Key::Return)) {
            PlayPressSound(world);
            exitFocus_ == 0 ? exit->Yes() : exit->No();
        } else if (in.GetKeyDown(Key::Escape)) {
            PlayPressSound(world);
            exit->No();
        }
        Consume(in, all);
        return true;
    }
    exitFocus_ = 1; // the next confirmation starts on No
    AdRequester* ads = world.Service<AdRequester>();
    if (ads && ads->Interstitial().showing) {
        if (in.GetKeyDown(Key::Escape) || in.GetKeyDown(Key::Return)) {
            PlayPressSound(world);
            ads->Close();
        }
        Consume(in, all);
        return true;
    }
    return false;
}

bool DesktopControls::Visible(World& world, const Candidate& c) const {
    const Vec2 p = Centre(c.rect);
    const Vec2 screen = world.Input().ScreenSize();
    if (p.x < 0 || p.y < 0 || p.x >= screen.x || p.y >= screen.y) return false;
    if (c.button) return ui_.SelectableAt(p) == c.button; // what a tap at its centre reaches
    return ui_.HitTest(p) == nullptr;                      // an in-world button under an interface element is covered
}

// Fills `out`, which must have room for kMaxCandidates entries, and returns how many were written.
// In-world targets go in first, so they take precedence if the limit is reached; sorting happens
// only after both passes.
int DesktopControls::Collect(World& world, Candidate* out) const {
    int n = 0;
    for (FocusTarget* t : targets_.All()) {
        if (n == kMaxCandidates) break;
        Candidate c{.target = t, .isDefault = t->isDefault, .isBack = t->isBack};
        // A marker on an interface button has no renderer to place it: the button's own entry below carries its role.
        if (!t->Object().ActiveInHierarchy() || !t->ScreenRect(c.rect) || !Visible(world, c)) continue;
        out[n++] = c;
    }
    for (const UiDrawItem& item : ui_.DrawList()) {
        if (n == kMaxCandidates) break;
        auto* b = item.graphic ? item.graphic->Object().GetComponent<Button>() : nullptr;
        if (!b || !b->IsInteractable()) continue;
        // One object can appear in the draw list more than once, and a duplicate entry would make
        // Tab stop twice on the same button.
        bool seen = false;
        for (int i = 0; i < n; ++i) seen = seen || out[i].button == b;
        Candidate c{.rect = item.rect, .button = b};
        if (const auto* role = b->Object().GetComponent<FocusTarget>()) c.isDefault = role->isDefault, c.isBack = role->isBack;
        if (!seen && Visible(world, c)) out[n++] = c;
    }
    // Reading order: top row first, then left to right.
    std::sort(out, out + n, [](const Candidate& a, const Candidate& b) {
        const Vec2 pa = Centre(a.rect), pb = Centre(b.rect);
        if (std::fabs(pa.y - pb.y) > 4) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return n;
}

void DesktopControls::MoveFocus(World& world, int dx, int dy, int tab) {
    Candidate list[kMaxCandidates];
    const int n = Collect(world, list);
    if (n == 0) return;
    int cur = -1;
    // Each candidate has either a target or a button, so the null checks keep an empty field from
    // matching an empty focus reference.
    for (int i = 0; i < n; ++i)
        if ((list[i].target && list[i].target == focusTarget_.Get()) || (list[i].button && list[i].button == focusButton_.Get()))
            cur = i;
    int next = cur;
    if (cur < 0 || (!focusShown_ && !tab)) {
        // The first key shows the focus where Return would press: the default button, else the first.
        next = cur >= 0 ? cur : 0;
        if (cur < 0)
            for (int i = 0; i < n; ++i)
                if (list[i].isDefault) next = i;
    } else if (tab) {
        // Adding n keeps the remainder from going negative: with 5 candidates, Shift+Tab from 0
        // gives (0 - 1 + 5) % 5 = 4.
        next = (cur + tab + n) % n;
    } else {
        const Vec2 c = Centre(list[cur].rect);
        float best = 1e30f;
        for (int i = 0; i < n; ++i) {
            if (i == cur) continue;
            const Vec2 p = Centre(list[i].rect);
            // Distance along the pressed direction, plus twice the sideways offset, favours
            // aligned buttons. For Right from (100, 100), a button at (200, 100) scores 100 and
            // beats a nearer one at (150, 160), which scores 50 + 2 * 60 = 170.
            const float along = (p.x - c.x) * float(dx) + (p.y - c.y) * float(dy);
            const float across = dx ? std::fabs(p.y - c.y) : std::fabs(p.x - c.x);
            // Drops buttons behind or level with the current one; if none remain, `next` is still
            // `cur` and the focus stays put.
            if (along <= 1) continue;
            const float score = along + 2 * across;
            if (score < best) best = score, next = i;
        }
    }
    // Both references are written, so focusing one kind of button clears the other.
    focusTarget_ = list[next].target;
    focusButton_ = list[next].button;
    focusShown_ = true;
}

// A focus that is hidden, or whose button Collect no longer lists, is passed over for the default
// button. Return is consumed only if something was pressed; otherwise the screen can still read
// it.
void DesktopControls::PressFocused(World& world) {
    Candidate list[kMaxCandidates];
    const int n = Collect(world, list);
    const Candidate* pick = nullptr;
    for (int i = 0; i < n; ++i) {
        if (focusShown_ && ((list[i].target && list[i].target == focusTarget_.Get()) ||
                            (list[i].button && list[i].button == focusButton_.Get())))
            pick = &list[i];
    }
    if (!pick)
        for (int i = 0; i < n && !pick; ++i)
            if (list[i].isDefault) pick = &list[i];
    if (!pick) return;
    Press(world, *pick);
    world.Input().ConsumeKeyDown(Key::Return);
}

// Presses the first back button in reading order. With none showing, Escape stays in the input for
// the screen's own use.
void DesktopControls::Back(World& world) {
    Candidate list[kMaxCandidates];
    const int n = Collect(world, list);
    for (int i = 0; i < n; ++i)
        if (list[i].isBack) {
            Press(world, list[i]);
            world.Input().ConsumeKeyDown(Key::Escape);
            return;
        }
}

void DesktopControls::Press(World& world, const Candidate& c) {
    PlayPressSound(world);
    if (c.button) {
        c.button->Click();
        return;
    }
    // A tap at the button's centre for this frame; the next frame lets it go.
    InputState& in = world.Input();
    in.SetPointerPosition(Centre(c.rect));
    in.PressPointer();
    syntheticPress_ = true;
}

// Counts the press even when no clip is available to play. The clip is looked up once, on the
// first press, and a failed lookup isn't repeated.
void DesktopControls::PlayPressSound(World& world) {
    ++pressSounds_;
    if (!pressClipLooked_) {
        pressClipLooked_ = true;
        if (AssetRegistry* assets = world.Service<AssetRegistry>()) pressClip_ = assets->Find<AssetKind::Sound>(kPressSound);
    }
    if (!pressClip_) return;
    if (const ClipData* clip = audio_.Clips().Get(pressClip_))
        audio_.StartInterfaceSound(*clip, kPressVolume, world.GetClock().UnscaledTime());
}

// Checks the focused component again on each call, since it may have been hidden or disabled after
// the focus moved there. Use `out` only when this returns true.
bool DesktopControls::FocusRect(Rect& out) const {
    if (!focusShown_) return false;
    if (FocusTarget* t = focusTarget_.Get()) return t->Object().ActiveInHierarchy() && t->ScreenRect(out);
    if (Button* b = focusButton_.Get()) return b->IsInteractable() && UiScreenRect(b->Object(), out);
    return false;
}

} // namespace platform
