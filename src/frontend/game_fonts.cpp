/*
 * Bakes one font at several pixel heights and maps a requested height to one of them. Load needs a
 * current ImGui context and must run before ForPixels, whose pointers are null until then. When
 * the file cannot be opened, the sizes share one fallback font.
 */
#include "frontend/game_fonts.h"

#include <imgui.h>

#include <cstdio>

#include "platform/core/log.h"

namespace frontend {

int GameFonts::IndexForPixels(float pixels) {
    // Half a pixel of slack avoids a needless jump in size: 22.4 still gets 22, while 22.6 gets
    // 30.
    for (size_t i = 0; i < kSizes.size(); ++i)
        if (kSizes[i] >= pixels - 0.5f) return static_cast<int>(i);
    return static_cast<int>(kSizes.size()) - 1;
}

bool GameFonts::Load(const std::string& ttfPath) {
    ImGuiIO& io = ImGui::GetIO();
    bool ok = true;
    std::FILE* f = std::fopen(ttfPath.c_str(), "rb");
    if (!f) {
        LOG_WARN("front end: font '%s' cannot be read; the built-in font is used", ttfPath.c_str());
        ok = false;
    } else {
        std::fclose(f);
    }
    // Latin-1 covers the game's texts (accented names, the degree sign).
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0};
    for (size_t i = 0; i < kSizes.size(); ++i) {
        if (ok) {
            ImFontConfig cfg;
            cfg.OversampleH = 2;
            cfg.OversampleV = 1;
            cfg.PixelSnapH = false;
            // Baked at pixel size; drawn at point size, so a high-density screen stays sharp.
            fonts_[i] = io.Fonts->AddFontFromFileTTF(ttfPath.c_str(), kSizes[i], &cfg, ranges);
        }
        // A size that failed to load reuses the first slot, which is filled before the others, so
        // no slot stays null.
        if (!fonts_[i]) fonts_[i] = i == 0 ? io.Fonts->AddFontDefault() : fonts_[0];
    }
    // Text drawn without a chosen font uses the 16-pixel size.
    io.FontDefault = fonts_[1];
    return ok;
}

ImFont* GameFonts::ForPixels(float pixels) const { return fonts_[static_cast<size_t>(IndexForPixels(pixels))]; }

} // namespace frontend
