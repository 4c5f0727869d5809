#pragma once
// Draws a world's interface over the 3D view: the canvases' elements (texts,
// images with their fill, sliders' and buttons' graphics with their tint) in
// the interface system's draw order, then what OnGUI recorded this frame
// (textures, labels, boxes, buttons; full-screen fades are textures drawn over
// the whole screen). Runs inside the ImGui frame and draws into its background
// list, so ImGui windows (ads, dialogs, overlay) stay on top.
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/screen_mapping.h"
#include "platform/core/math.h"
#include "platform/reflect/asset_ref.h"

struct ImDrawList;

namespace platform {
class Image;
class Text;
class World;
struct Rect;
} // namespace platform

namespace frontend {

class GameFonts;
class TextureCache;

/// Where a radial fill's edge meets a rectangle: the boundary point of a box of
/// half-size (hw, hh) in direction `angle` (radians, 0 = up, growing clockwise).
platform::Vec2 RadialEdgePoint(float angle, float hw, float hh);

class InterfacePainter {
public:
    InterfacePainter(const GameFonts& fonts, TextureCache& textures) : fonts_(fonts), textures_(textures) {}
    void Draw(platform::World& world, const SurfaceSize& surface);

    /// The GL texture of a texture or sprite asset (the white texel when unknown).
    uint32_t TextureOf(platform::World& world, platform::Texture t);
    uint32_t SpriteFileTexture(platform::World& world, platform::Sprite s);

private:
    void DrawImage(platform::World& world, ImDrawList& dl, const platform::Image& image, const platform::Rect& r);
    void DrawText(ImDrawList& dl, const platform::Text& text, const platform::Rect& r, float elementScale = 1.0f);
    void DrawGuiCommands(platform::World& world, ImDrawList& dl);
    /// Pixel rectangle (origin bottom-left) to ImGui's points (origin top-left).
    void ToPoints(const platform::Rect& r, float& x0, float& y0, float& x1, float& y1) const;
    void AlignedText(ImDrawList& dl, float pixels, int alignment, float x0, float y0, float x1, float y1,
                     uint32_t color, const char* begin, const char* end, bool shadow);

    const GameFonts& fonts_;
    TextureCache& textures_;
    SurfaceSize surface_;
    struct Line {
        const char* begin;
        const char* end;
        float width;
    };
    std::vector<Line> lines_; // scratch, reused
};

} // namespace frontend
