#pragma once
// PNG files in and out: screenshots, textures and sprites of the content folder.
#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes, top row first
    /// RGBA of one pixel, counted from the top-left; zeros outside the image.
    void Pixel(int x, int y, uint8_t out[4]) const;
};

/// Reads a PNG, JPEG or TGA file as RGBA. False with the reason in `error`.
bool LoadImage(const std::string& path, Image& out, std::string* error = nullptr);
/// Writes RGBA rows, top row first. False when the file cannot be written.
bool WritePng(const std::string& path, const Image& image);

} // namespace frontend
