#include "frontend/image_io.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace frontend {

void Image::Pixel(int x, int y, uint8_t out[4]) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        std::memset(out, 0, 4);
        return;
    }
    std::memcpy(out, &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4], 4);
}

bool LoadImage(const std::string& path, Image& out, std::string* error) {
    int w = 0, h = 0, channels = 0;
    // The header says how big the picture claims to be: a damaged one must not make the game
    // reserve gigabytes before its pixels turn out to be missing.
    constexpr int kMaxSide = 16384;
    constexpr long long kMaxPixels = 64LL * 1024 * 1024;
    if (stbi_info(path.c_str(), &w, &h, &channels) &&
        (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || static_cast<long long>(w) * h > kMaxPixels)) {
        if (error) *error = "the image is larger than 16384 pixels a side or 64 million pixels";
        return false;
    }
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable image";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return true;
}

bool WritePng(const std::string& path, const Image& image) {
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4)
        return false;
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

} // namespace frontend
