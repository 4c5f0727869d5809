#pragma once
// The interface's typeface at a few baked sizes in one atlas (ImGui's), and the
// pick of the baked size that draws a requested size sharpest.
#include <array>
#include <string>

struct ImFont;

namespace frontend {

class GameFonts {
public:
    /// Baked heights in pixels, smallest first.
    static constexpr std::array<float, 7> kSizes = {13, 16, 22, 30, 42, 60, 84};

    /// Adds the sizes to the current ImGui context's atlas; the first becomes ImGui's default.
    /// False (ImGui's built-in font used for every size) when the file cannot be read.
    bool Load(const std::string& ttfPath);
    /// The baked font for text drawn `pixels` high: the smallest one at least that big
    /// (the largest for anything bigger).
    ImFont* ForPixels(float pixels) const;
    static int IndexForPixels(float pixels);

private:
    std::array<ImFont*, kSizes.size()> fonts_{};
};

} // namespace frontend
