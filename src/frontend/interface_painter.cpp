/*
 * Draws the game's interface into ImGui's background draw list, so it lies behind ImGui's own
 * windows. Draw stores the surface size, walks the UI system's items in list order and then adds
 * the immediate-mode commands on top. Two coordinate systems meet here: item rectangles have y up
 * and go through ToPoints, while immediate-mode rectangles have y down and are only scaled. Text
 * of both kinds ends in AlignedText, and a texture that cannot be found falls back to white,
 * leaving a plain tinted rectangle. Draw must be called inside an ImGui frame.
 */
#include "frontend/interface_painter.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "frontend/game_fonts.h"
#include "frontend/texture_cache.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/material.h"
#include "platform/ui/graphic.h"
#include "platform/ui/gui.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/data/asset_registry.h"

namespace frontend {

using platform::Color;
using platform::Vec2;

namespace {

ImU32 ToImColor(Color c) {
    auto b = [](float v) { return static_cast<int>(std::lround(platform::Clamp01(v) * 255.0f)); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

ImTextureID TexId(uint32_t gl) { return reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(gl)); }

// The size the immediate-mode pass writes its labels at.
constexpr float kGuiTextPixels = 16;

} // namespace

// Goes from the centre of a box with half sizes hw and hh to its border. The nearer of the two
// edge distances wins: with hw 100 and hh 50 at 45 degrees they are 141.4 and 70.7, which gives
// the point (50, 50). The huge value stands in where the direction runs parallel to an edge and
// the division would be by about zero.
Vec2 RadialEdgePoint(float angle, float hw, float hh) {
    const float dx = std::sin(angle), dy = std::cos(angle); // 0 = up, clockwise (y up)
    const float sx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
    const float sy = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
    const float s = std::min(sx, sy);
    return {dx * s, dy * s};
}

// An interface image names its sprite file directly when no texture was set up for it.
uint32_t InterfacePainter::SpriteFileTexture(platform::World& world, platform::Sprite s) {
    if (platform::AssetRegistry* registry = world.Service<platform::AssetRegistry>()) {
        const std::string& path = registry->PathOf(platform::AssetKind::Sprite, s.id);
        if (!path.empty())
            if (const GlTexture g = textures_.FromFile(path)) return g.id;
    }
    return textures_.White().id;
}

uint32_t InterfacePainter::TextureOf(platform::World& world, platform::Texture t) {
    if (!t) return textures_.White().id;
    if (platform::AssetRegistry* registry = world.Service<platform::AssetRegistry>()) {
        const std::string& path = registry->PathOf(platform::AssetKind::Texture, t.id);
        if (!path.empty())
            if (const GlTexture g = textures_.FromFile(path)) return g.id;
    }
    return textures_.White().id;
}

// Converts pixels counted from the bottom to points counted from the top, so the rectangle's upper
// edge becomes y0. With a height of 1080, a scale of 2, y 100 and h 200, y0 is (1080 - 300) / 2 =
// 390 and y1 is 490.
void InterfacePainter::ToPoints(const platform::Rect& r, float& x0, float& y0, float& x1, float& y1) const {
    const float sx = surface_.ScaleX(), sy = surface_.ScaleY(), h = float(surface_.drawableHeight);
    x0 = r.x / sx;
    x1 = (r.x + r.w) / sx;
    y0 = (h - (r.y + r.h)) / sy;
    y1 = (h - r.y) / sy;
}

void InterfacePainter::Draw(platform::World& world, const SurfaceSize& surface) {
    // Set before anything is drawn, because ToPoints, AlignedText and DrawGuiCommands read it.
    surface_ = surface;
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    if (platform::UiSystem* ui = platform::UiSystem::Of(world)) {
        for (const platform::UiDrawItem& item : ui->DrawList()) {
            platform::Graphic* g = item.graphic;
            if (!g || !g->IsActiveAndEnabled()) continue;
            if (auto* image = dynamic_cast<platform::Image*>(g))
                DrawImage(world, dl, *image, item.rect);
            else if (auto* text = dynamic_cast<platform::Text*>(g))
                DrawText(dl, *text, item.rect, item.scale);
        }
        DrawGuiCommands(world, dl);
    }
}

void InterfacePainter::DrawImage(platform::World& world, ImDrawList& dl, const platform::Image& image,
                                 const platform::Rect& r) {
    const Color c = image.DrawColor();
    if (c.a <= 0.0f || r.w <= 0 || r.h <= 0) return;
    float x0, y0, x1, y1;
    ToPoints(r, x0, y0, x1, y1);
    platform::Texture tex;
    if (image.sprite)
        if (const platform::RenderAssets* assets = world.Service<platform::RenderAssets>())
            tex = assets->SpriteTexture(image.sprite);
    // A texture set up for the sprite comes first, then the sprite's own file. No sprite at all
    // goes through TextureOf with an empty handle, which gives white.
    const ImTextureID id = TexId(tex || !image.sprite ? TextureOf(world, tex) : SpriteFileTexture(world, image.sprite));
    const ImU32 col = ToImColor(c);
    const float fill = image.FillAmount();
    const bool fromEnd = image.fillOrigin == platform::Image::kOriginEnd;
    switch (image.fillMethod) {
    case platform::Image::kHorizontal: {
        if (fill <= 0) return;
        // The texture range shrinks with the rectangle, so a partial fill uncovers the picture
        // instead of squeezing it. At fill 0.25 a width of 200 draws 50 points, showing u 0 to
        // 0.25, or 0.75 to 1 from the far end.
        const float w = (x1 - x0) * fill;
        if (fromEnd)
            dl.AddImage(id, ImVec2(x1 - w, y0), ImVec2(x1, y1), ImVec2(1 - fill, 0), ImVec2(1, 1), col);
        else
            dl.AddImage(id, ImVec2(x0, y0), ImVec2(x0 + w, y1), ImVec2(0, 0), ImVec2(fill, 1), col);
        return;
    }
    case platform::Image::kVertical: {
        if (fill <= 0) return;
        const float h = (y1 - y0) * fill;
        if (fromEnd) // from the top down
            dl.AddImage(id, ImVec2(x0, y0), ImVec2(x1, y0 + h), ImVec2(0, 0), ImVec2(1, fill), col);
        else // from the bottom up
            dl.AddImage(id, ImVec2(x0, y1 - h), ImVec2(x1, y1), ImVec2(0, 1 - fill), ImVec2(1, 1), col);
        return;
    }
    case platform::Image::kRadial: {
        if (fill <= 0) return;
        // A fan from the centre: the start, every rectangle corner the sweep passes, the end.
        // Consecutive points then lie on one edge, so the pie is exact.
        const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, hw = (x1 - x0) * 0.5f, hh = (y1 - y0) * 0.5f;
        // Angle 0 is straight up, so the sweep starts at the top, or at the bottom for the end
        // origin.
        const float start = fromEnd ? platform::kPi : 0.0f;
        const float sweep = 2.0f * platform::kPi * fill * (image.fillClockwise ? 1.0f : -1.0f);
        const float dir = image.fillClockwise ? 1.0f : -1.0f;
        const float corner = std::atan2(hw, hh); // angle of the upper-right corner from up
        const float corners[4] = {corner, platform::kPi - corner, platform::kPi + corner, 2 * platform::kPi - corner};
        std::array<float, 6> angles{};
        size_t n = 0;
        angles[n++] = 0;
        // Adding 4 pi before fmod keeps the argument positive in both directions.
        // Counter-clockwise from the top, a square's corner at 45 degrees lies 315 along the sweep
        // and the one at 315 lies 45 along, so the angles can come out unsorted.
        for (float k : corners) {
            // How far along the sweep the corner lies, 0..2 pi.
            const float along = std::fmod((k - start) * dir + 4 * platform::kPi, 2 * platform::kPi);
            // Corners at the very start or beyond the end add no point. A square at fill 0.25
            // clockwise keeps only the 45 degree corner, giving angles 0, 45 and 90 and so two
            // triangles.
            if (along > 0 && along < std::fabs(sweep)) angles[n++] = along;
        }
        // Slot 0 is the start and stays put, so sorting covers slot 1 onward.
        for (size_t i = 2; i < n; ++i) // at most four corners: an insertion sort
            for (size_t j = i; j > 1 && angles[j] < angles[j - 1]; --j) std::swap(angles[j], angles[j - 1]);
        angles[n++] = std::fabs(sweep);
        dl.PushTextureID(id);
        // Three indices and three vertices for each triangle; the reserved count must match what
        // the loop writes.
        dl.PrimReserve(int(n - 1) * 3, int(n - 1) * 3);
        const ImVec2 uvc(0.5f, 0.5f);
        for (size_t i = 0; i + 1 < n; ++i) {
            const Vec2 a = RadialEdgePoint(start + dir * angles[i], hw, hh);
            const Vec2 b = RadialEdgePoint(start + dir * angles[i + 1], hw, hh);
            const ImVec2 pa(cx + a.x, cy - a.y), pb(cx + b.x, cy - b.y);
            // Maps the box to the 0 to 1 texture range, so the picture stays still while the wedge
            // grows: the top centre is (0.5, 0).
            const ImVec2 ua(0.5f + a.x / (2 * hw), 0.5f - a.y / (2 * hh)), ub(0.5f + b.x / (2 * hw), 0.5f - b.y / (2 * hh));
            // Read before the writes, since each PrimWriteVtx advances the counter.
            const ImDrawIdx base = static_cast<ImDrawIdx>(dl._VtxCurrentIdx);
            dl.PrimWriteVtx(ImVec2(cx, cy), uvc, col);
            dl.PrimWriteVtx(pa, ua, col);
            dl.PrimWriteVtx(pb, ub, col);
            dl.PrimWriteIdx(base);
            dl.PrimWriteIdx(static_cast<ImDrawIdx>(base + 1));
            dl.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
        }
        dl.PopTextureID();
        return;
    }
    default: break;
    }
    // The filled kinds have already returned. A 200 x 100 texture in a 100 x 100 box scales by 0.5
    // to 100 x 50 and moves down 25.
    if (image.preserveAspect && tex) {
        // Letterbox the sprite inside the rectangle.
        const platform::RenderAssets* assets = world.Service<platform::RenderAssets>();
        const Vec2 size = assets ? assets->TextureSize(tex) : Vec2{};
        if (size.x > 0 && size.y > 0) {
            const float rw = x1 - x0, rh = y1 - y0;
            const float s = std::min(rw / size.x, rh / size.y);
            const float w = size.x * s, h = size.y * s;
            x0 += (rw - w) * 0.5f, y0 += (rh - h) * 0.5f, x1 = x0 + w, y1 = y0 + h;
        }
    }
    dl.AddImage(id, ImVec2(x0, y0), ImVec2(x1, y1), ImVec2(0, 0), ImVec2(1, 1), col);
}

void InterfacePainter::AlignedText(ImDrawList& dl, float pixels, int alignment, float x0, float y0, float x1,
                                   float y1, uint32_t color, const char* begin, const char* end, bool shadow) {
    ImFont* font = fonts_.ForPixels(pixels);
    const float size = pixels / surface_.ScaleY(); // points
    const float wrap = std::max(x1 - x0, 1.0f);
    lines_.clear();
    for (const char* s = begin; s < end;) {
        const char* nl = s;
        while (nl < end && *nl != '\n') ++nl;
        // Wrap the paragraph at the rectangle's width.
        const char* p = s;
        // Runs once even for an empty paragraph, so a blank line keeps its height; a line break at
        // the very end of the text adds none.
        do {
            const char* cut = font->CalcWordWrapPositionA(size / font->FontSize, p, nl, wrap);
            if (cut == p && p < nl) ++cut; // a single glyph wider than the box
            const char* lineEnd = cut;
            while (lineEnd > p && lineEnd[-1] == ' ') --lineEnd;
            lines_.push_back({p, lineEnd, font->CalcTextSizeA(size, 1e9f, 0, p, lineEnd).x});
            p = cut;
            while (p < nl && *p == ' ') ++p;
        } while (p < nl);
        s = nl < end ? nl + 1 : end;
    }
    const float lineH = size * 1.15f;
    const float total = lineH * float(lines_.size());
    // The value counts across, then down: 5 is column 2, row 1, so fx is 1 and fy 0.5, right and
    // vertically centred.
    const int a = std::clamp(alignment, 0, 8);
    const float fx = float(a % 3) * 0.5f, fy = float(a / 3) * 0.5f;
    float y = y0 + (y1 - y0 - total) * fy;
    const ImU32 shadowCol = IM_COL32(0, 0, 0, int(((color >> IM_COL32_A_SHIFT) & 0xFF) * 0.55f));
    for (const Line& l : lines_) {
        const float x = x0 + (x1 - x0 - l.width) * fx;
        if (shadow) dl.AddText(font, size, ImVec2(x + 1, y + 1.5f), shadowCol, l.begin, l.end);
        dl.AddText(font, size, ImVec2(x, y), color, l.begin, l.end);
        y += lineH;
    }
}

void InterfacePainter::DrawText(ImDrawList& dl, const platform::Text& text, const platform::Rect& r,
                                float elementScale) {
    const Color c = text.DrawColor();
    if (c.a <= 0.0f || text.text.empty()) return;
    float scale = elementScale;
    if (const auto* rt = text.Object().GetComponent<platform::RectTransform>())
        if (const platform::Canvas* canvas = rt->GetCanvas()) scale *= canvas->ScaleFactor();
    // Text scaled below a readable size (an element scaling in or out) is left out until it grows.
    const float wanted = float(text.fontSize > 0 ? text.fontSize : 14) * scale;
    // Only shrunken elements are dropped. Size 14 at element scale 0.2 wants 2.8 pixels and is
    // skipped, while the same size under a canvas factor of 0.2 is raised to 4.
    if (elementScale < 1.0f && wanted < 4.0f) return;
    const float pixels = std::max(wanted, 4.0f);
    float x0, y0, x1, y1;
    ToPoints(r, x0, y0, x1, y1);
    const char* b = text.text.data();
    AlignedText(dl, pixels, text.alignment, x0, y0, x1, y1, ToImColor(c), b, b + text.text.size(), true);
}

void InterfacePainter::DrawGuiCommands(platform::World& world, ImDrawList& dl) {
    platform::UiSystem* ui = platform::UiSystem::Of(world);
    if (!ui) return;
    const platform::GuiContext& gui = ui->Gui();
    const float sx = surface_.ScaleX(), sy = surface_.ScaleY();
    for (const platform::GuiCommand& cmd : gui.Commands()) {
        // These rectangles already count y from the top, so there is no flip.
        const float x0 = cmd.rect.x / sx, y0 = cmd.rect.y / sy;
        const float x1 = (cmd.rect.x + cmd.rect.w) / sx, y1 = (cmd.rect.y + cmd.rect.h) / sy;
        const std::string_view text = gui.TextOf(cmd);
        const ImU32 col = ToImColor(cmd.color);
        switch (cmd.kind) {
        case platform::GuiCommandKind::Texture:
            dl.AddImage(TexId(TextureOf(world, cmd.texture)), ImVec2(x0, y0), ImVec2(x1, y1), ImVec2(0, 0),
                        ImVec2(1, 1), col);
            break;
        case platform::GuiCommandKind::Label:
            AlignedText(dl, kGuiTextPixels, platform::Text::kUpperLeft, x0, y0, x1, y1, col, text.data(),
                        text.data() + text.size(), false);
            break;
        case platform::GuiCommandKind::Box:
            // The command's colour tints the label; the background takes only its alpha.
            dl.AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1),
                             ToImColor({0.05f, 0.06f, 0.10f, 0.72f * cmd.color.a}), 6.0f);
            AlignedText(dl, kGuiTextPixels, platform::Text::kUpperCenter, x0, y0 + 4, x1, y1, col, text.data(),
                        text.data() + text.size(), false);
            break;
        case platform::GuiCommandKind::Button: {
            // A pressed button is darker and has its lighter end at the bottom, the reverse of the
            // resting one.
            const Color top = cmd.pressed ? Color{0.55f, 0.30f, 0.08f, 1} : Color{0.98f, 0.62f, 0.22f, 1};
            const Color bottom = cmd.pressed ? Color{0.70f, 0.38f, 0.10f, 1} : Color{0.85f, 0.45f, 0.10f, 1};
            auto tinted = [&cmd](Color c) {
                return ToImColor({c.r * cmd.color.r, c.g * cmd.color.g, c.b * cmd.color.b, c.a * cmd.color.a});
            };
            dl.AddRectFilledMultiColor(ImVec2(x0, y0), ImVec2(x1, y1), tinted(top), tinted(top), tinted(bottom),
                                       tinted(bottom));
            dl.AddRect(ImVec2(x0, y0), ImVec2(x1, y1), ToImColor({0.2f, 0.1f, 0.02f, 0.8f * cmd.color.a}), 0, 0, 1.5f);
            AlignedText(dl, kGuiTextPixels, platform::Text::kMiddleCenter, x0, y0, x1, y1,
                        ToImColor({1, 1, 1, cmd.color.a}), text.data(), text.data() + text.size(), true);
            break;
        }
        }
    }
}

} // namespace frontend
