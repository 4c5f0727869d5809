#include "frontend/image_io.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace frontend {

void Image::Pixel(int x, int y, uint8_t out[4]) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        std::memset(out, 0, 4);
        return;
    }
    std::memcpy(out, &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4], 4);
}

namespace {

// A PNG whose chunks claim more bytes than the file holds: refused before the decoder sees it,
// since it reserves what a chunk claims before it reads it.
bool PngChunksFit(const std::vector<unsigned char>& bytes) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return true; // not a PNG
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
        if (length > bytes.size() - at - 12) return false;
        if (std::memcmp(&bytes[at + 4], "IEND", 4) == 0) return true;
        at += 12 + size_t(length);
    }
    return at == bytes.size();
}

} // namespace

bool LoadImage(const std::string& path, Image& out, std::string* error) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    // Read whole (and bounded) first, so the checks below see what the decoder will see.
    constexpr std::streamoff kMaxFileBytes = 64LL * 1024 * 1024;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return fail("the file cannot be read");
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxFileBytes) return fail("the file is larger than 64 MiB");
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return fail("the file cannot be read");
    if (bytes.size() > size_t(INT32_MAX)) return fail("the file is too large");
    if (!PngChunksFit(bytes)) return fail("a PNG chunk runs past the end of the file");

    int w = 0, h = 0, channels = 0;
    const int length = static_cast<int>(bytes.size());
    // The header says how big the picture claims to be: a damaged one must not make the game
    // reserve gigabytes before its pixels turn out to be missing.
    constexpr int kMaxSide = 16384;
    constexpr long long kMaxPixels = 64LL * 1024 * 1024;
    if (stbi_info_from_memory(bytes.data(), length, &w, &h, &channels) &&
        (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || static_cast<long long>(w) * h > kMaxPixels))
        return fail("the image is larger than 16384 pixels a side or 64 million pixels");
    unsigned char* data = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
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
