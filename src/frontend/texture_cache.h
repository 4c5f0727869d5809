#pragma once
// GL textures the renderers share: a white texel for untextured draws, a soft
// disc for particles, the font atlas, and images of the content folder loaded
// once by file and kept for the run.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace frontend {

struct Image;

struct GlTexture {
    uint32_t id = 0;
    int width = 0, height = 0;
    explicit operator bool() const { return id != 0; }
};

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache() { Release(); }
    /// Deletes every texture (while the GL context is still current).
    void Release();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// Makes the built-in textures; needs the GL context current.
    void Init();
    GlTexture White() const { return white_; }
    GlTexture Disc() const { return disc_; }
    GlTexture Font() const { return font_; }
    void SetFont(GlTexture t) { font_ = t; }

    /// The texture of an image file, loaded on first use. A file that cannot be read is
    /// logged once and answers the empty texture from then on.
    GlTexture FromFile(const std::string& path);
    /// Uploads RGBA pixels (top row first) as a new texture owned by the cache.
    GlTexture Upload(const Image& image, bool repeat);

private:
    GlTexture white_, disc_, font_;
    std::unordered_map<std::string, GlTexture> files_;
};

} // namespace frontend
