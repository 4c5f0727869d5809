#pragma once
// Draws mesh assets with their real vertices: static models placed by their
// object, skinned models bent by their skeleton on the GPU. One instanced draw
// per model and level of detail: each instance's joint matrices and slot
// colours ride in one buffer texture, so three hundred characters of a kind
// cost the submitting thread one draw call.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/gl_program.h"
#include "platform/core/math.h"

namespace platform {
struct ModelData;
class MeshRenderer;
class RenderAssets;
} // namespace platform

namespace frontend {

struct FrameStats;

/// The lighting every lit pass of a camera shares (see scene_renderer.cpp).
struct LitFrame {
    const float* viewProj = nullptr; // column-major 4x4
    platform::Vec3 eye;
    platform::Color ambient;
    int suns = 0;
    const float* sunDir = nullptr;   // 2 x vec4
    const float* sunColor = nullptr; // 2 x vec3
    int lightCount = 0;
    const float* lightPos = nullptr;   // 32 x vec4
    const float* lightColor = nullptr; // 32 x vec3
    float fogDensity = 0;
    platform::Color fog;
};

class ModelPainter {
public:
    ModelPainter() = default;
    ~ModelPainter();
    ModelPainter(const ModelPainter&) = delete;
    ModelPainter& operator=(const ModelPainter&) = delete;

    /// Builds the program; `fragmentSource` is the lit pass's fragment shader.
    bool Init(const char* fragmentSource, std::string* error);
    /// Starts a camera's list.
    void Begin();
    /// Queues `r` (whose model `model` is) at level of detail `lod`, lit by up to four of the frame's point
    /// lights (indices, -1 for none). False when the renderer cannot be drawn this way.
    bool Add(const platform::MeshRenderer& r, const platform::ModelData& model, const platform::RenderAssets* assets,
             size_t lod, const float lights[4]);
    /// Draws everything queued.
    void Draw(const LitFrame& frame, FrameStats& stats);

    static constexpr int kSlots = 8; // material slots a model may use

private:
    struct Gpu {
        uint32_t vao = 0, vbo = 0, ibo = 0;
        int32_t indexCount = 0;
    };
    struct Item {
        const Gpu* gpu;
        uint32_t firstTexel;
        float lights[4];
        bool rigid;
    };
    struct Instance {
        float base;
        float lights[4];
    };
    const Gpu& Upload(const platform::ModelData& model, size_t lod);

    GlProgram program_;
    struct {
        int viewProj, cameraPos, ambient, fogDensity, sunCount, sunDir, sunColor, lightPos, lightColor, data, textured,
            fogColor, rigid;
    } u_{};
    uint32_t dataBuffer_ = 0, dataTexture_ = 0, instanceVbo_ = 0;
    size_t dataCapacity_ = 0, instanceCapacity_ = 0;
    std::unordered_map<const void*, Gpu> gpu_; // by (model, lod)
    std::vector<Item> items_;
    std::vector<float> texels_; // 4 floats each
    std::vector<Instance> instances_;
    std::vector<platform::Mat4> joints_;
    bool ok_ = false;
};

} // namespace frontend
