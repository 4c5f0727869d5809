#pragma once
// Draws the render model of a world: every enabled camera in depth order, with
// its viewport and clear, the meshes with their materials and lights, particle
// billboards, 3D texts and sprites.
//
// Buffers and scratch lists are kept between frames: once a scene runs, a
// frame allocates nothing.
#include <memory>
#include <string>

namespace platform {
class World;
}

namespace frontend {

struct FrameStats;
class TextureCache;

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Builds programs and uploads the primitive meshes; needs the GL context current.
    bool Init(TextureCache& textures, std::string* error);
    /// Draws the world into the current framebuffer of `width` x `height` pixels.
    void Draw(platform::World& world, int width, int height, FrameStats& stats);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace frontend
