/*
 * Hands out GL textures by file path, loading on the first request and returning copies of the
 * same handle afterwards. Init builds a white texel and a soft disc through the same Upload, and
 * needs the GL context current. Release deletes the loaded textures, so handles given out before
 * it must not be used again.
 */
#include "frontend/texture_cache.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "frontend/image_io.h"
#include "platform/core/log.h"

namespace frontend {

void TextureCache::Release() {
    // A file that failed to load is kept with id 0 and has nothing to delete.
    for (auto& [path, t] : files_)
        if (t.id) glDeleteTextures(1, &t.id);
    files_.clear();
    if (white_.id) glDeleteTextures(1, &white_.id);
    if (disc_.id) glDeleteTextures(1, &disc_.id);
    white_ = disc_ = font_ = {};
}

GlTexture TextureCache::Upload(const Image& image, bool repeat) {
    GlTexture t;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    // The minifying filter below reads mipmaps; without them the texture would be incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    t.width = image.width;
    t.height = image.height;
    return t;
}

void TextureCache::Init() {
    Image white;
    white.width = white.height = 1;
    white.rgba = {255, 255, 255, 255};
    white_ = Upload(white, true);

    // A soft round spot: particles read as glows and puffs rather than squares.
    Image disc;
    disc.width = disc.height = 64;
    disc.rgba.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Samples texel centres, so the spot is symmetric about the middle.
            const float dx = (float(x) + 0.5f) / 32.0f - 1.0f, dy = (float(y) + 0.5f) / 32.0f - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
            uint8_t* p = &disc.rgba[size_t(y * 64 + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Smoothstep fades the alpha gently at both ends: halfway out, a = 0.5 gives 127.
            p[3] = static_cast<uint8_t>(255.0f * a * a * (3.0f - 2.0f * a));
        }
    disc_ = Upload(disc, false);
}

GlTexture TextureCache::FromFile(const std::string& path) {
    auto it = files_.find(path);
    if (it != files_.end()) return it->second;
    Image image;
    std::string error;
    GlTexture t;
    if (LoadImage(path, image, &error))
        t = Upload(image, true);
    else
        LOG_WARN("texture '%s': %s; drawn untextured", path.c_str(), error.c_str());
    // Failures are stored too, so a bad path is tried and logged once, not on each request.
    files_.emplace(path, t);
    return t;
}

} // namespace frontend
