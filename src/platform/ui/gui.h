#pragma once
// The immediate-mode interface pass: what components draw from OnGUI.
//
//   void LoadingScreen::OnGUI() {
//       Gui::SetColor(fadeCol);
//       if (showTex) Gui::DrawTexture({0, 0, Gui::ScreenWidth(), Gui::ScreenHeight()}, image);
//   }
//
// Rectangles here are pixels with the origin at the TOP-left of the screen and
// y growing downwards (unlike the pointer and the layout, whose origin is the
// bottom-left). GuiRect::FromBottomLeft converts.
//
// Calls record draw commands for this frame; the list is cleared before the
// OnGUI pass and read by the front end after it. Button() does its own
// hit-testing against the pointer, so headless runs behave as a window does: it
// returns true in the frame the primary pointer is released when both the press
// and the release lay inside its rectangle (the first such button called takes
// the click). The drawing colour (SetColor) multiplies everything drawn after
// it and goes back to white at the start of each pass.
//
// Outside OnGUI (no pass running) calls do nothing and Button() returns false.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/reflect/asset_ref.h"

namespace platform {

class World;
namespace Gui {
Vec2 TextureSize(Texture t);
}

struct GuiRect {
    float x = 0, y = 0, w = 0, h = 0; // top-left origin, y down
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    /// The same area given with a bottom-left origin on a screen `screenHeight` pixels high.
    static constexpr GuiRect FromBottomLeft(float x, float y, float w, float h, float screenHeight) {
        return {x, screenHeight - y - h, w, h};
    }
};

enum class GuiCommandKind : uint8_t { Texture, Label, Box, Button };

struct GuiCommand {
    GuiCommandKind kind = GuiCommandKind::Texture;
    GuiRect rect;
    Color color;           // the drawing colour at the call
    Texture texture;       // Texture commands
    uint32_t textBegin = 0; // Label, Box, Button: the text, in TextOf()
    uint32_t textLength = 0;
    bool pressed = false;  // Button: the pointer is held on it
};

/// One world's immediate-mode state and this frame's commands.
class GuiContext {
public:
    std::span<const GuiCommand> Commands() const { return commands_; }
    std::string_view TextOf(const GuiCommand& c) const { return std::string_view(text_).substr(c.textBegin, c.textLength); }
    bool InPass() const { return inPass_; }

    /// Starts a pass: clears the commands and the colour; reads the pointer of `world`.
    void BeginPass(World& world);
    void EndPass();
    /// The pointer's press edge (call once per frame before the pass, from the frame's input).
    void TrackPointer(World& world);

    Color color = Color::White();
    float screenWidth = 0, screenHeight = 0;

    void DrawTexture(const GuiRect& r, Texture t);
    void Label(const GuiRect& r, std::string_view text);
    void Box(const GuiRect& r, std::string_view text);
    bool Button(const GuiRect& r, std::string_view text);

private:
    uint32_t AddText(std::string_view s);
    std::vector<GuiCommand> commands_;
    std::string text_;
    Vec2 pointer_{};       // top-left origin
    Vec2 pressAt_{};
    bool pressValid_ = false; // a press was seen and not yet released
    bool releasedNow_ = false;
    bool held_ = false;
    bool clickTaken_ = false;
    bool inPass_ = false;
    World* world_ = nullptr;
    friend Vec2 Gui::TextureSize(Texture t);
};

/// The calls OnGUI code makes; they go to the pass that is running.
namespace Gui {
void SetColor(Color c);
Color GetColor();
float ScreenWidth();
float ScreenHeight();
void DrawTexture(const GuiRect& r, Texture t);
/// Draws `t` tinted by `tint` (times the drawing colour).
void DrawTexture(const GuiRect& r, Texture t, Color tint);
void Label(const GuiRect& r, std::string_view text);
void Box(const GuiRect& r, std::string_view text);
bool Button(const GuiRect& r, std::string_view text);
/// Pixel size of a texture, from the world's RenderAssets; (0, 0) if unknown.
Vec2 TextureSize(Texture t);
/// The context of the pass now running, or nullptr.
GuiContext* Current();
} // namespace Gui

} // namespace platform
