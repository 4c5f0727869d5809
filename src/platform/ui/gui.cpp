/*
 * Records what OnGUI code draws as a command list and decides button clicks from the pointer. A
 * frame runs TrackPointer, BeginPass, the drawing calls and then EndPass; the Gui functions
 * forward to the context that BeginPass stored in a thread-local pointer. The text of all commands
 * shares one string, in which each command keeps an offset and a length. The press position
 * outlives the frame, so a click can span several.
 */
#include "platform/ui/gui.h"

#include "platform/core/world.h"
#include "platform/render/material.h"

namespace platform {

namespace {
thread_local GuiContext* tCurrent = nullptr;

Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
} // namespace

void GuiContext::TrackPointer(World& world) {
    const InputState& in = world.Input();
    const Vec2 screen = in.ScreenSize();
    const Vec2 p = in.PointerPosition();
    // Flips y to the top-left origin of GuiRect: on a screen 600 high, a pointer at y 100 becomes
    // 500.
    pointer_ = {p.x, screen.y - p.y};
    if (in.PointerDown()) {
        pressAt_ = pointer_;
        pressValid_ = true;
    }
    // Evaluated after the press above, so a press and release reported in the same frame still
    // count as a click.
    releasedNow_ = in.PointerUp() && pressValid_;
    held_ = in.PointerHeld();
    clickTaken_ = false;
}

void GuiContext::BeginPass(World& world) {
    commands_.clear(); // keeps capacity
    text_.clear();
    color = Color::White();
    const Vec2 screen = world.Input().ScreenSize();
    screenWidth = screen.x;
    screenHeight = screen.y;
    world_ = &world;
    inPass_ = true;
    tCurrent = this;
}

void GuiContext::EndPass() {
    inPass_ = false;
    if (releasedNow_) pressValid_ = false; // a release ends the press whether a button took it or not
    releasedNow_ = false;
    // Clears only its own registration, so ending this context leaves another one's running pass
    // current.
    if (tCurrent == this) tCurrent = nullptr;
}

uint32_t GuiContext::AddText(std::string_view s) {
    // An offset stays valid when a later append reallocates text_; a pointer would not.
    const auto at = static_cast<uint32_t>(text_.size());
    text_.append(s);
    return at;
}

void GuiContext::DrawTexture(const GuiRect& r, Texture t) {
    GuiCommand c;
    c.kind = GuiCommandKind::Texture;
    c.rect = r;
    c.color = color;
    c.texture = t;
    commands_.push_back(c);
}

void GuiContext::Label(const GuiRect& r, std::string_view text) {
    GuiCommand c;
    c.kind = GuiCommandKind::Label;
    c.rect = r;
    c.color = color;
    c.textBegin = AddText(text);
    c.textLength = static_cast<uint32_t>(text.size());
    commands_.push_back(c);
}

void GuiContext::Box(const GuiRect& r, std::string_view text) {
    // Label fills in the rectangle, colour and text; only the kind differs.
    Label(r, text);
    commands_.back().kind = GuiCommandKind::Box;
}

bool GuiContext::Button(const GuiRect& r, std::string_view text) {
    Label(r, text);
    GuiCommand& c = commands_.back();
    c.kind = GuiCommandKind::Button;
    // The press must have begun in this rectangle, so dragging onto a button neither shows it
    // pressed nor clicks it.
    const bool pressedHere = pressValid_ && r.Contains(pressAt_);
    c.pressed = pressedHere && held_ && r.Contains(pointer_);
    if (releasedNow_ && !clickTaken_ && pressedHere && r.Contains(pointer_)) {
        // Stays set until the next TrackPointer, so an overlapping button called later in the pass
        // returns false.
        clickTaken_ = true;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------

namespace Gui {

GuiContext* Current() { return tCurrent; }

void SetColor(Color c) {
    if (tCurrent) tCurrent->color = c;
}
Color GetColor() { return tCurrent ? tCurrent->color : Color::White(); }
float ScreenWidth() { return tCurrent ? tCurrent->screenWidth : 0.0f; }
float ScreenHeight() { return tCurrent ? tCurrent->screenHeight : 0.0f; }

void DrawTexture(const GuiRect& r, Texture t) {
    if (tCurrent) tCurrent->DrawTexture(r, t);
}

void DrawTexture(const GuiRect& r, Texture t, Color tint) {
    if (!tCurrent) return;
    // The drawing colour is swapped for this one call: with a red of 0.5 and a tint red of 0.5 the
    // command stores 0.25, and later calls see 0.5 again.
    const Color keep = tCurrent->color;
    tCurrent->color = Times(keep, tint);
    tCurrent->DrawTexture(r, t);
    tCurrent->color = keep;
}

void Label(const GuiRect& r, std::string_view text) {
    if (tCurrent) tCurrent->Label(r, text);
}
void Box(const GuiRect& r, std::string_view text) {
    if (tCurrent) tCurrent->Box(r, text);
}
bool Button(const GuiRect& r, std::string_view text) { return tCurrent && tCurrent->Button(r, text); }

Vec2 TextureSize(Texture t) {
    if (!tCurrent || !tCurrent->world_) return {};
    const RenderAssets* assets = tCurrent->world_->Service<RenderAssets>();
    return assets ? assets->TextureSize(t) : Vec2{};
}

} // namespace Gui
} // namespace platform
