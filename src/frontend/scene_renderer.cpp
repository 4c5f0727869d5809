/*
 * Renders a world camera by camera, in order of camera depth. For each camera it collects the
 * visible meshes and lights, then draws opaque meshes, mesh assets, transparent meshes and finally
 * unlit quads for shadows, sprites, texts and particles. The lists in Impl are scratch that every
 * camera refills, so nothing in them outlives one DrawCamera. Lights must be gathered before
 * anything lit is drawn, because each instance refers to them by index. Init has to succeed before
 * Draw, and both need a current GL context.
 */
#include "frontend/scene_renderer.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "frontend/gl_program.h"
#include "frontend/model_painter.h"
#include "platform/render/mesh_builder.h"
#include "frontend/texture_cache.h"
#include "frontend/window.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/asset_registry.h"
#include "platform/render/camera.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/model.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_quality.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"

namespace frontend {

using platform::BuildPrimitive;
using platform::Color;
using platform::Mat4;
using platform::MeshData;
using platform::MeshVertex;
using platform::Primitive;
using platform::Vec3;

namespace {

// The shaders repeat these three sizes as literals, in array lengths, loop bounds and the vec4 of
// light indices, so a change here needs the same change there.
constexpr int kMaxPointLights = 4;  // per object: the strongest that reach it
constexpr int kMaxFrameLights = 32; // point lights that reach the view, per camera
constexpr int kMaxSuns = 2;

// Lit meshes, forward shaded and drawn instanced: one draw per mesh and
// texture, the placement, colour and chosen lights of each object riding in
// per-instance attributes. Under the software rasteriser every draw and state
// change costs the submitting thread dearly, and pixels cost all cores:
// ambient and suns (constant over a flat face) are lit per vertex, point
// lights per pixel (a street lamp draws a round pool on a coarse face).
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec3 iEmission;
layout(location = 12) in vec4 iLights; // indices into the frame's point lights, -1 for none
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform float uFogDensity;
uniform vec3 uAmbient;
uniform int uSunCount;
uniform vec4 uSunDir[2];   // toward the light
uniform vec3 uSunColor[2]; // colour times intensity
out vec3 vWorld;
out vec3 vNormal;
out vec3 vSunLight;
out vec2 vUv;
out float vFog;
flat out vec4 vColor;
flat out vec3 vEmission;
flat out ivec4 vLights;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    // Sky above, ground bounce below: faces of one colour still read as shapes.
    vec3 light = uAmbient * (0.75 + 0.25 * n.y);
    for (int i = 0; i < uSunCount; ++i) light += uSunColor[i] * max(dot(n, uSunDir[i].xyz), 0.0);
    vSunLight = light;
    vWorld = world.xyz;
    vNormal = n;
    vUv = aUv;
    vColor = iColor;
    vEmission = iEmission;
    vLights = ivec4(iLights);
    float f = uFogDensity * length(world.xyz - uCameraPos);
    vFog = 1.0 - exp(-f * f);
    gl_Position = uViewProj * world;
}
)";

// Also the fragment stage of ModelPainter's program, so both vertex shaders must write the same
// outputs. A point light fades with the square of 1 - d²/range²: at half its range that is 0.75² =
// 0.5625. The light loop stops at the first negative index, so used indices must come first.
const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vSunLight;
in vec2 vUv;
in float vFog;
flat in vec4 vColor;
flat in vec3 vEmission;
flat in ivec4 vLights;
uniform sampler2D uTex;
uniform int uTextured;
uniform vec3 uFogColor;
uniform vec4 uLightPos[32];   // point lights: position, w = 1 / range^2
uniform vec3 uLightColor[32]; // colour times intensity
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 light = vSunLight;
    for (int i = 0; i < 4; ++i) {
        int k = vLights[i];
        if (k < 0) break;
        vec3 d = uLightPos[k].xyz - vWorld;
        float d2 = dot(d, d);
        float att = clamp(1.0 - d2 * uLightPos[k].w, 0.0, 1.0);
        light += uLightColor[k] * (max(dot(n, d), 0.0) * inversesqrt(max(d2, 1e-8)) * att * att);
    }
    vec4 base = uTextured != 0 ? texture(uTex, vUv) * vColor : vColor;
    vec3 c = base.rgb * light + vEmission;
    fragColor = vec4(mix(c, uFogColor, vFog), base.a);
}
)";

// Unlit, vertex-coloured, textured: particles, 3D texts and sprites, batched.
const char* kUnlitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The discard threshold is about one step of an 8-bit channel, so pixels that would not show are
// dropped before blending.
const char* kUnlitFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uAlphaOnly; // the font atlas keeps coverage in alpha
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    if (uAlphaOnly != 0) t = vec4(1.0, 1.0, 1.0, t.a);
    fragColor = t * vColor;
    if (fragColor.a < 0.004) discard;
}
)";

// Plain GL names without a destructor: copying one shares the buffers, and Impl's destructor
// deletes them.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

// Nine packed floats, 36 bytes. EnsureQuadCapacity gives the attribute offsets 12 and 20 as
// numbers, so reordering or adding fields must be followed there.
struct QuadVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

// One batched draw of the unlit pass.
struct Batch {
    GLuint texture = 0;
    bool alphaOnly = false;
    bool additive = false;
    // Counted in quads, not vertices or indices; DrawQuads multiplies by six to reach the indices.
    uint32_t firstQuad = 0, quadCount = 0;
};

// What one object hands the lit shader (per-instance attributes 3..12).
struct Instance {
    // The struct is 36 floats, 144 bytes, with no padding, and is uploaded as it stands.
    // PointInstanceAttributes takes its offsets from these fields.
    float model[16];
    float normal[9];
    float color[4];
    float emission[3];
    // Light indices stored as floats, because the attribute is a vec4; the shader converts them
    // back to integers.
    float lights[4];
};

// Sort keys are kept beside the pointer, so sorting does not recompute bounds and distances.
struct FlatItem {
    platform::Renderer* renderer;
    int32_t order;
    float distance;
};

// A run of neighbouring instances that share mesh and texture and so fit in one draw.
struct LitBatch {
    const GpuMesh* mesh;
    GLuint texture;
    uint32_t first, count; // instances
};

// Everything DrawItems needs for one object, resolved by Collect; `mesh` is set before an item
// enters either list.
struct DrawItem {
    const GpuMesh* mesh = nullptr;
    const platform::Renderer* renderer = nullptr;
    Mat4 model;
    Color color;
    Color emission;
    GLuint texture = 0;
    float distance = 0; // from the camera, for sorting
    bool transparent = false;
};

// Some fields change meaning on the way. color[3] holds the light's range, and in PickLights
// pos[3] carries the index into `lights` until it is moved to `weight`.
struct LightPick {
    float pos[4];
    float color[4];
    float weight;
};

// A mesh asset drawn with its own vertices (see model_painter.h).
struct ModelItem {
    const platform::MeshRenderer* renderer;
    const platform::ModelData* model;
    float distance;
};

// Beyond these distances a model is drawn at its coarser levels of detail.
constexpr float kModelLodDistance = 14.0f, kModelFarLodDistance = 24.0f;

// One UTF-8 code point from [p, end): its value in `out`, the bytes it took as the result
// (1 for a malformed byte, which reads as U+FFFD).
int DecodeUtf8(const char* p, const char* end, unsigned int& out) {
    // Needs p < end. The leading bits give the length: for the bytes C3 A9, C3 starts with 110, so
    // n is 2. A continuation byte in this place gives 0.
    const unsigned char c = static_cast<unsigned char>(*p);
    int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // A stray byte or a sequence cut off by `end` still takes one byte, so a caller's loop always
    // moves on.
    if (n == 0 || end - p < n) {
        out = 0xFFFD;
        return 1;
    }
    if (n == 1) {
        out = c;
        return 1;
    }
    // The mask strips the length bits from the lead byte. With C3 and n = 2 it is 1F, leaving 3;
    // the A9 that follows adds 29 in its low six bits, giving E9.
    unsigned int v = c & (0x7F >> n);
    for (int i = 1; i < n; ++i) {
        const unsigned char k = static_cast<unsigned char>(p[i]);
        // Only the lead byte is consumed when a later byte does not fit, so that later byte is
        // decoded afresh and may begin a character of its own.
        if ((k >> 6) != 0x2) {
            out = 0xFFFD;
            return 1;
        }
        v = (v << 6) | (k & 0x3F);
    }
    out = v;
    return n;
}

// Upper 3x3 of the inverse transpose of `m`, as GL wants a normal matrix (column-major).
void NormalMatrix(const Mat4& m, float out[9]) {
    // Mat4 is indexed column first, so a, b, c are the first row. The inverse transpose keeps
    // normals upright under uneven scale: stretching x by 2 gives A = 1 and det = 2, so a normal's
    // x is multiplied by 0.5.
    const float a = m.m[0][0], b = m.m[1][0], c = m.m[2][0];
    const float d = m.m[0][1], e = m.m[1][1], f = m.m[2][1];
    const float g = m.m[0][2], h = m.m[1][2], i = m.m[2][2];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // A scale of zero on an axis makes the determinant vanish; the result is then all zeros
    // instead of a division by zero.
    const float s = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
    // inverse(M) = adj(M)^T / det, and we want inverse(M)^T = adj(M)... laid out by columns.
    const float inv[3][3] = {{A * s, (c * h - b * i) * s, (b * f - c * e) * s},
                             {B * s, (a * i - c * g) * s, (c * d - a * f) * s},
                             {C * s, (b * g - a * h) * s, (a * e - b * d) * s}};
    // inv[r][col] is row r of the inverse; the transpose's column k is the inverse's row k.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) out[col * 3 + row] = inv[col][row];
}

} // namespace

struct SceneRenderer::Impl {
    // Borrowed from Init's caller, so the cache must outlive this object.
    TextureCache* textures = nullptr;
    GlProgram lit, unlit;
    struct {
        int viewProj, cameraPos, ambient, fogDensity, sunCount, sunDir, sunColor;
        int lightPos, lightColor, tex, textured, fogColor;
    } litU{};
    struct {
        int viewProj, tex, alphaOnly;
    } unlitU{};
    // Indexed by the value of Primitive; Init fills every entry in that order.
    std::array<GpuMesh, size_t(Primitive::Count)> primitives;

    GLuint quadVao = 0, quadVbo = 0, quadIbo = 0;
    size_t quadCapacity = 0; // quads the GPU buffers hold
    GLuint instanceVbo = 0;
    // Counted in instances, not bytes. It starts at 0, so the first non-empty DrawItems allocates
    // the buffer.
    size_t instanceCapacity = 0;

    // What this frame may spend (the player's graphics setting).
    platform::RenderQuality quality;

    // Scratch kept between frames.
    std::vector<platform::Camera*> cameras;
    std::vector<DrawItem> opaque, transparent;
    // The point lights of the current camera. Their positions in this vector are the indices
    // handed to the shaders, so it must not be reordered once GatherLights is done.
    std::vector<LightPick> lights;
    // The result of the last PickLights; the next call overwrites it, so callers copy it out at
    // once.
    std::vector<LightPick> picks;
    std::vector<Instance> instances;
    std::vector<FlatItem> flat; // sprites and 3D texts of the view
    std::vector<LitBatch> litBatches;
    std::vector<QuadVertex> quads;
    std::vector<Batch> batches;
    std::vector<ModelItem> models;
    ModelPainter modelPainter;

    // The camera's lights, as the lit shaders take them.
    Color ambient{0.20f, 0.22f, 0.30f, 1};
    float sunDir[kMaxSuns * 4] = {}, sunColor[kMaxSuns * 3] = {};
    int suns = 0;
    float lightPos[kMaxFrameLights * 4] = {}, lightColor[kMaxFrameLights * 3] = {};

    ~Impl();
    bool Init(TextureCache& t, std::string* error);
    void UploadMesh(GpuMesh& g, const MeshData& d);
    void EnsureQuadCapacity(size_t quadsNeeded);
    void DrawCamera(platform::World& world, platform::RenderSystem& rs, platform::Camera& cam, int width, int height,
                    FrameStats& stats);
    bool SetViewport(platform::World& world, const platform::Camera& cam, int width, int height);
    void GatherLights(platform::RenderSystem& rs, const platform::Frustum& fr);
    void SetLitUniforms(const Mat4& viewProj, Vec3 eye, const platform::Camera& cam);
    void DrawModels(platform::World& world, const LitFrame& frame, FrameStats& stats);
    void DrawQuads(const Mat4& viewProj, FrameStats& stats);
    void CollectFlats(platform::RenderSystem& rs, const platform::Frustum& fr, Vec3 eye);
    void PushSprite(platform::World& world, const platform::SpriteRenderer& s, const platform::RenderAssets* assets);
    void PushText(const platform::TextMesh& tm);
    void PushParticles(platform::RenderSystem& rs, Vec3 right, Vec3 up, Vec3 eye, FrameStats& stats);
    void PushShadows(platform::RenderSystem& rs, const platform::Frustum& fr);
    void Collect(platform::World& world, platform::RenderSystem& rs, const platform::Camera& cam,
                 const platform::Frustum& fr, Vec3 eye);
    void CollectQuads(platform::World& world, platform::RenderSystem& rs, const platform::Frustum& fr, Vec3 right,
                      Vec3 up, Vec3 eye, FrameStats& stats);
    void DrawItems(const std::vector<DrawItem>& items, FrameStats& stats);
    void PointInstanceAttributes(uint32_t firstInstance);
    GLuint TextureOf(platform::World& world, platform::Texture id);
    void PickLights(const DrawItem& item, const platform::Bounds& b);
};

// Calls GL, so the context must still be current. Names still at zero are skipped, as Init may
// have returned early and left some objects unmade.
SceneRenderer::Impl::~Impl() {
    for (GpuMesh& g : primitives) {
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.ibo) glDeleteBuffers(1, &g.ibo);
    }
    if (quadVao) glDeleteVertexArrays(1, &quadVao);
    if (quadVbo) glDeleteBuffers(1, &quadVbo);
    if (quadIbo) glDeleteBuffers(1, &quadIbo);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
}

// Meant to run once per GpuMesh: it generates new names without deleting any that `g` already
// holds.
void SceneRenderer::Impl::UploadMesh(GpuMesh& g, const MeshData& d) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(MeshVertex)), d.vertices.data(), GL_STATIC_DRAW);
    // Bound while the vertex array is bound, which then remembers it; DrawItems binds only the
    // vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(uint32_t)), d.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // Unbound so that later index buffer bindings cannot alter this mesh. Attributes 3 to 12
    // remain unset until PointInstanceAttributes aims them at a batch.
    glBindVertexArray(0);
    g.indexCount = GLsizei(d.indices.size());
}

// Stops at the first program that fails to build and returns false, with `error` passed on to the
// failing step. Primitive meshes and the remaining buffers are made only once all three programs
// exist.
bool SceneRenderer::Impl::Init(TextureCache& t, std::string* error) {
    textures = &t;
    if (!lit.Build("lit", kLitVertex, kLitFragment, error)) return false;
    if (!unlit.Build("unlit", kUnlitVertex, kUnlitFragment, error)) return false;
    // Both uniform structs are filled by position, so these lists must follow the order of the
    // members in Impl.
    litU = {lit.Uniform("uViewProj"), lit.Uniform("uCameraPos"), lit.Uniform("uAmbient"),
            lit.Uniform("uFogDensity"), lit.Uniform("uSunCount"), lit.Uniform("uSunDir"),
            lit.Uniform("uSunColor"),  lit.Uniform("uLightPos"),  lit.Uniform("uLightColor"),
            lit.Uniform("uTex"),       lit.Uniform("uTextured"),  lit.Uniform("uFogColor")};
    unlitU = {unlit.Uniform("uViewProj"), unlit.Uniform("uTex"), unlit.Uniform("uAlphaOnly")};
    if (!modelPainter.Init(kLitFragment, error)) return false;
    for (size_t i = 0; i < primitives.size(); ++i) UploadMesh(primitives[i], BuildPrimitive(Primitive(i)));

    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glGenBuffers(1, &quadIbo);
    // Starts with room for 4096 quads, about 590 KB of vertices, so that ordinary frames do not
    // have to grow the buffers.
    EnsureQuadCapacity(4096);
    return true;
}

// Grows the batch buffers (doubling) when a frame needs more quads than ever before;
// otherwise nothing is allocated.
void SceneRenderer::Impl::EnsureQuadCapacity(size_t needed) {
    if (needed <= quadCapacity) return;
    // Doubling keeps growth rare: a need of 5000 with room for 4096 gives 8192.
    size_t cap = std::max<size_t>(quadCapacity, 1024);
    while (cap < needed) cap *= 2;
    // The indices never depend on a quad's content, so they are written once per growth. Quad 1
    // uses vertices 4 to 7 as the triangles 4, 5, 6 and 4, 6, 7.
    std::vector<uint32_t> idx(cap * 6);
    for (uint32_t q = 0; q < cap; ++q) {
        const uint32_t b = q * 4;
        const uint32_t six[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(six, six + 6, idx.begin() + q * 6);
    }
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    // New storage drops the old contents, so growth has to come before a frame's vertices are
    // uploaded, as DrawQuads does.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cap * 4 * sizeof(QuadVertex)), nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // The texture coordinates follow three floats of position, at byte 12; the colour follows two
    // more, at byte 20.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(20));
    glBindVertexArray(0);
    quadCapacity = cap;
    // Reserves vertices, four per quad, so the CPU side grows in step with the GPU buffers.
    quads.reserve(cap * 4);
}

// Every failure ends in the white texture: no id, no registry, an unknown path or a file that
// gives no texture. DrawItems recognises that texture and turns sampling off.
GLuint SceneRenderer::Impl::TextureOf(platform::World& world, platform::Texture id) {
    if (!id) return textures->White().id;
    platform::AssetRegistry* registry = world.Service<platform::AssetRegistry>();
    if (!registry) return textures->White().id;
    const std::string& path = registry->PathOf(platform::AssetKind::Texture, id.id);
    if (path.empty()) return textures->White().id;
    const GlTexture t = textures->FromFile(path);
    return t ? t.id : textures->White().id;
}

// Sorts the visible mesh renderers into three lists: opaque and transparent items drawn from
// built-in shapes, and models drawn by ModelPainter. Sprites and texts are left to CollectFlats.
void SceneRenderer::Impl::Collect(platform::World& world, platform::RenderSystem& rs, const platform::Camera&,
                                  const platform::Frustum& fr, Vec3 eye) {
    opaque.clear();
    transparent.clear();
    models.clear();
    const platform::RenderAssets* assets = world.Service<platform::RenderAssets>();
    for (platform::Renderer* r : rs.Renderers()) {
        // Also what makes the cast to MeshRenderer below valid.
        if (r->Kind() != platform::RendererKind::Mesh && r->Kind() != platform::RendererKind::SkinnedMesh) continue;
        auto* mr = static_cast<platform::MeshRenderer*>(r);
        const platform::Bounds& wb = r->WorldBounds();
        if (!fr.Intersects(wb)) continue;
        DrawItem item;
        item.renderer = r;
        const Mat4& placement = r->GetTransform().LocalToWorld();
        // A shape of None leaves item.mesh null, and the branches below then look for a mesh
        // asset.
        switch (mr->Shape()) {
        case platform::PrimitiveShape::Box: item.mesh = &primitives[size_t(Primitive::Box)]; break;
        case platform::PrimitiveShape::Sphere: item.mesh = &primitives[size_t(Primitive::Sphere)]; break;
        case platform::PrimitiveShape::Capsule: item.mesh = &primitives[size_t(Primitive::Capsule)]; break;
        case platform::PrimitiveShape::Cylinder: item.mesh = &primitives[size_t(Primitive::Cylinder)]; break;
        case platform::PrimitiveShape::Plane: item.mesh = &primitives[size_t(Primitive::Plane)]; break;
        case platform::PrimitiveShape::Quad: item.mesh = &primitives[size_t(Primitive::Quad)]; break;
        case platform::PrimitiveShape::None: break;
        }
        // Distance to the nearest point of the box: the ground under the camera counts as near.
        const Vec3 lo = wb.Min(), hi = wb.Max();
        // Clamping the eye into the box gives the box's nearest point. For ground reaching 50
        // units each way with its top at 0, an eye at (40, 2, 0) is 2 away, though the centre is
        // about 40 away.
        const Vec3 nearest{std::clamp(eye.x, lo.x, hi.x), std::clamp(eye.y, lo.y, hi.y), std::clamp(eye.z, lo.z, hi.z)};
        item.distance = platform::Distance(nearest, eye);
        if (item.mesh) {
            item.model = placement;
        } else if (const platform::ModelData* model = assets ? assets->GetModel(mr->mesh) : nullptr) {
            // Models leave here without colour or texture, because ModelPainter reads their
            // materials slot by slot.
            models.push_back({mr, model, item.distance});
            continue;
        } else {
            // Until the mesh asset has been read, it stands as its bounds.
            const platform::Bounds lb = mr->LocalBounds();
            item.mesh = &primitives[size_t(Primitive::Box)];
            // Extents are half sizes, hence the doubling. The local bounds are applied first and
            // the object's placement after, so the box turns and scales with the object.
            item.model = placement * Mat4::TRS(lb.center, platform::Quat::Identity(), lb.extents * 2.0f);
        }
        // The colour comes from the renderer, while emission and texture come from its first
        // material. Without a material the object is untextured and does not glow.
        item.color = mr->GetColor();
        item.emission = Color::Black();
        item.texture = textures->White().id;
        if (assets)
            if (const platform::Material* m = assets->GetMaterial(mr->Material(0))) {
                item.emission = m->emission;
                item.texture = TextureOf(world, m->texture);
            }
        // The cut lies just below 1 to absorb rounding; an alpha of 254/255, about 0.996, already
        // counts as transparent.
        item.transparent = item.color.a < 0.999f;
        (item.transparent ? transparent : opaque).push_back(item);
    }
    // Opaque grouped by mesh and texture (one instanced draw each), front to back within a
    // group so the depth test rejects hidden pixels before they are shaded. Transparent back
    // to front.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        // Comparing addresses gives no meaningful order; it only brings equal meshes together.
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.texture != b.texture) return a.texture < b.texture;
        return a.distance < b.distance;
    });
    std::sort(transparent.begin(), transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
}

// The point lights that reach the object's box, strongest first (at most four are kept);
// each pick's `weight` ends up holding the light's index in the frame's light array.
void SceneRenderer::Impl::PickLights(const DrawItem&, const platform::Bounds& b) {
    picks.clear();
    // Half the box's diagonal, the radius of a sphere around it. With half sizes (1, 2, 2) that is
    // 3, so a light 12 away with a range of 10 is kept, as 12 - 3 = 9.
    const float reach = platform::Length(b.extents);
    for (size_t i = 0; i < lights.size(); ++i) {
        const LightPick& l = lights[i];
        const float d = platform::Distance(Vec3{l.pos[0], l.pos[1], l.pos[2]}, b.center);
        if (d - reach > l.color[3]) continue; // out of range
        LightPick p = l;
        // Brightness counts for less with distance: a weight of 8 at distance 3 becomes 8 / 4 = 2.
        // The light's falloff in the shader follows another formula; this one only ranks.
        p.weight = l.weight / (1.0f + d);
        // The index has to travel with the pick because the selection below moves entries around.
        // It cannot go into `weight` yet, which the selection still compares.
        p.pos[3] = float(i);
        picks.push_back(p);
    }
    // The setting is held to 0 to 4, as the instance has room for four indices. At 0 no pick
    // survives.
    const size_t keep = size_t(std::clamp(quality.lightsPerObject, 0, kMaxPointLights));
    if (picks.size() > keep) {
        // A partial sort is enough: it moves the strongest `keep` lights to the front without
        // ordering them among themselves.
        std::nth_element(picks.begin(), picks.begin() + ptrdiff_t(keep), picks.end(),
                         [](const LightPick& x, const LightPick& y) { return x.weight > y.weight; });
        picks.resize(keep);
    }
    // From here on `weight` is no longer a strength but an index into `lights`, which DrawItems
    // and DrawModels copy into the instance.
    for (LightPick& p : picks) p.weight = p.pos[3];
}

// GL 3.3 has no base instance: each batch points the instance attributes at its first instance.
void SceneRenderer::Impl::PointInstanceAttributes(uint32_t firstInstance) {
    // glVertexAttribPointer stores the bound buffer and the offset in the bound vertex array, so
    // the caller must bind the mesh's vertex array first.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // At 144 bytes per instance, a batch that starts at instance 10 reads from byte 1440.
    const size_t base = size_t(firstInstance) * sizeof(Instance);
    auto attrib = [base](GLuint loc, GLint n, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offset));
        // Steps once per instance; without it each vertex would read the next object's data.
        glVertexAttribDivisor(loc, 1);
    };
    // A matrix attribute takes one location per column: four columns of 16 bytes at 3 to 6, then
    // three of 12 bytes at 7 to 9.
    for (GLuint c = 0; c < 4; ++c) attrib(3 + c, 4, offsetof(Instance, model) + c * 16);
    for (GLuint c = 0; c < 3; ++c) attrib(7 + c, 3, offsetof(Instance, normal) + c * 12);
    attrib(10, 4, offsetof(Instance, color));
    attrib(11, 3, offsetof(Instance, emission));
    attrib(12, 4, offsetof(Instance, lights));
}

// Builds the instances of `items` (in order) and draws them in runs of one mesh and texture.
// Opaque items arrive grouped by mesh and texture, so each group is one draw; transparent
// ones keep their back-to-front order and batch only where neighbours share both.
void SceneRenderer::Impl::DrawItems(const std::vector<DrawItem>& items, FrameStats& stats) {
    // Expects the lit program in use with its uniforms set, and the blend and depth state chosen
    // by the caller.
    if (items.empty()) return;
    instances.clear();
    litBatches.clear();
    for (const DrawItem& item : items) {
        // Overwrites `picks`, which this same pass of the loop reads below.
        PickLights(item, item.renderer->WorldBounds());
        Instance in;
        // The matrix is already stored column after column, as the attributes expect, so it is
        // copied whole.
        std::memcpy(in.model, &item.model.m[0][0], sizeof in.model);
        NormalMatrix(item.model, in.normal);
        in.color[0] = item.color.r, in.color[1] = item.color.g, in.color[2] = item.color.b, in.color[3] = item.color.a;
        in.emission[0] = item.emission.r, in.emission[1] = item.emission.g, in.emission[2] = item.emission.b;
        // Picks fill the front and -1 the rest, as the fragment shader stops at the first negative
        // index.
        for (int i = 0; i < kMaxPointLights; ++i) in.lights[i] = i < int(picks.size()) ? picks[size_t(i)].weight : -1.0f;
        const uint32_t index = uint32_t(instances.size());
        instances.push_back(in);
        // Only the last batch can grow, which keeps the order of `items`. Meshes A, A, B, A give
        // three batches: two instances from 0, one from 2 and one from 3.
        if (!litBatches.empty() && litBatches.back().mesh == item.mesh && litBatches.back().texture == item.texture)
            ++litBatches.back().count;
        else
            litBatches.push_back({item.mesh, item.texture, index, 1});
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Room for twice the need, at least 512, so a slowly growing scene does not reallocate every
    // frame.
    if (instances.size() > instanceCapacity) {
        instanceCapacity = std::max<size_t>(instances.size() * 2, 512);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(instances.size() * sizeof(Instance)), instances.data());
    for (const LitBatch& b : litBatches) {
        // Must come before PointInstanceAttributes, which writes into the bound vertex array.
        glBindVertexArray(b.mesh->vao);
        PointInstanceAttributes(b.first);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        // The white texture stands for "no texture", so the shader skips the lookup and uses the
        // colour alone.
        glUniform1i(litU.textured, b.texture != textures->White().id ? 1 : 0);
        glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
        ++stats.drawCalls;
    }
}

namespace {

// `right` and `up` are half edges, so the quad spans twice each. The four corners run bottom left,
// top left, top right, bottom right, matching the shared index pattern. v0 belongs to the top edge
// and v1 to the bottom.
void PushQuad(std::vector<QuadVertex>& out, Vec3 c, Vec3 right, Vec3 up, float u0, float v0, float u1, float v1,
              Color col) {
    const Vec3 p0 = c - right - up, p1 = c - right + up, p2 = c + right + up, p3 = c + right - up;
    out.push_back({p0.x, p0.y, p0.z, u0, v1, col.r, col.g, col.b, col.a});
    out.push_back({p1.x, p1.y, p1.z, u0, v0, col.r, col.g, col.b, col.a});
    out.push_back({p2.x, p2.y, p2.z, u1, v0, col.r, col.g, col.b, col.a});
    out.push_back({p3.x, p3.y, p3.z, u1, v1, col.r, col.g, col.b, col.a});
}

// Call before pushing quads and pair it with EndBatch after. If the last batch has the same
// texture and flags it is simply continued, so neighbours with equal state share one draw.
void StartBatch(std::vector<Batch>& batches, const std::vector<QuadVertex>& quads, GLuint tex, bool alphaOnly,
                bool additive) {
    const uint32_t at = uint32_t(quads.size() / 4);
    if (!batches.empty()) {
        Batch& last = batches.back();
        if (last.texture == tex && last.alphaOnly == alphaOnly && last.additive == additive) return;
        // The last batch received no quads, as with a text of spaces, so it is reused for the new
        // state.
        if (last.quadCount == 0) {
            last = {tex, alphaOnly, additive, at, 0};
            return;
        }
    }
    batches.push_back({tex, alphaOnly, additive, at, 0});
}

// Counts from the batch's first quad, so a continued batch comes out right: starting at 10 with 15
// quads pushed in all, it holds 5. Needs a StartBatch before it, since it reads the last batch.
void EndBatch(std::vector<Batch>& batches, const std::vector<QuadVertex>& quads) {
    Batch& b = batches.back();
    b.quadCount = uint32_t(quads.size() / 4) - b.firstQuad;
}

} // namespace

// Sprites and 3D texts of the view, in drawing order: lower sorting order first, then back
// to front (they blend over what lies behind them).
void SceneRenderer::Impl::CollectFlats(platform::RenderSystem& rs, const platform::Frustum& fr, Vec3 eye) {
    flat.clear();
    for (platform::Renderer* r : rs.Renderers()) {
        const platform::RendererKind kind = r->Kind();
        if (kind != platform::RendererKind::Sprite && kind != platform::RendererKind::Text) continue;
        const platform::Bounds& wb = r->WorldBounds();
        if (!fr.Intersects(wb)) continue;
        // Texts have no sorting order of their own here and sort as 0, so sprites with a negative
        // order go under them and those with a positive one over them.
        const int32_t order = kind == platform::RendererKind::Sprite ? static_cast<platform::SpriteRenderer*>(r)->sortingOrder : 0;
        // Measured to the centre of the bounds, unlike the nearest point used for meshes.
        flat.push_back({r, order, platform::Distance(wb.center, eye)});
    }
    std::sort(flat.begin(), flat.end(), [](const FlatItem& a, const FlatItem& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.distance > b.distance;
    });
}

void SceneRenderer::Impl::PushSprite(platform::World& world, const platform::SpriteRenderer& s,
                                     const platform::RenderAssets* assets) {
    const Mat4& m = s.GetTransform().LocalToWorld();
    // Without assets the sprite is a white square one unit wide, tinted by its colour.
    platform::Vec2 size{1, 1};
    platform::Texture tex;
    if (assets) {
        size = assets->SpriteSize(s.sprite);
        tex = assets->SpriteTexture(s.sprite);
    }
    StartBatch(batches, quads, TextureOf(world, tex), false, false);
    const Vec3 c = m.TransformPoint({0, 0, 0});
    // Half the sprite's size along each local axis. These are transformed as directions, so
    // rotation and scale apply but position does not.
    const Vec3 rx = m.TransformVector({size.x * 0.5f, 0, 0}), uy = m.TransformVector({0, size.y * 0.5f, 0});
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    // Flipping swaps texture coordinates and leaves the corners alone, so the sprite keeps its
    // place.
    if (s.flipX) std::swap(u0, u1);
    if (s.flipY) std::swap(v0, v1);
    PushQuad(quads, c, rx, uy, u0, v0, u1, v1, s.color);
    EndBatch(batches, quads);
}

void SceneRenderer::Impl::PushText(const platform::TextMesh& tm) {
    if (tm.text.empty()) return;
    // The last font in ImGui's atlas serves for all 3D text. Without fonts nothing is drawn.
    ImFont* font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts.back();
    if (!font) return;
    const Mat4& m = tm.GetTransform().LocalToWorld();
    // Glyph coordinates refer to the font atlas, so that texture is bound, with alpha as the only
    // channel read.
    StartBatch(batches, quads, textures->Font().id, true, false);
    // Lay the block out in font pixels, then map to local units: a line is
    // characterSize * fontSize / 10 units high.
    const platform::Bounds lb = tm.LocalBounds();
    const float line = tm.characterSize * float(tm.fontSize > 0 ? tm.fontSize : 10) / 10.0f;
    // Local units per font pixel: 2 units over a 40-pixel font is 0.05.
    const float unit = line / font->FontSize;
    const int anchor = std::clamp(tm.anchor, 0, 8);
    // Anchors run in rows of three, so the remainder is the column: 0 starts at the origin, 0.5
    // centres, 1 ends there. Anchor 4 has remainder 1 and is centred.
    const float fx = float(anchor % 3) * 0.5f;
    // The vertical anchor is not worked out here; the block hangs from the top edge of the text's
    // own bounds.
    const float top = lb.center.y + lb.extents.y;
    float penY = 0;
    const char* s = tm.text.c_str();
    while (*s) {
        const char* lineEnd = s;
        while (*lineEnd && *lineEnd != '\n') ++lineEnd;
        // Each line is measured alone, so lines of different lengths are aligned separately. The
        // huge width limit and zero wrap width keep it on one line.
        const float width = font->CalcTextSizeA(font->FontSize, 1e9f, 0, s, lineEnd).x * unit;
        float penX = -width * fx;
        for (const char* p = s; p < lineEnd;) {
            unsigned int ch = 0;
            p += DecodeUtf8(p, lineEnd, ch);
            const ImFontGlyph* g = font->FindGlyph(ImWchar(ch));
            // A character without a glyph, and without a fallback in the font, is skipped and does
            // not move the pen.
            if (!g) continue;
            if (g->Visible) {
                const float x0 = penX + g->X0 * unit, x1 = penX + g->X1 * unit;
                // Font pixels grow downwards and local y upwards, so offsets are subtracted from
                // the top. y0 is therefore the upper edge, and (y0 - y1) / 2 below is a positive
                // half height.
                const float y0 = top - (penY + g->Y0) * unit, y1 = top - (penY + g->Y1) * unit;
                const Vec3 c = m.TransformPoint({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0});
                const Vec3 rx = m.TransformVector({(x1 - x0) * 0.5f, 0, 0});
                const Vec3 uy = m.TransformVector({0, (y0 - y1) * 0.5f, 0});
                PushQuad(quads, c, rx, uy, g->U0, g->V0, g->U1, g->V1, tm.color);
            }
            // Outside the visibility test, so spaces move the pen although they add no quad.
            penX += g->AdvanceX * unit;
        }
        // Kept in font pixels, unlike penX, and converted where the glyph's corners are computed.
        penY += font->FontSize;
        // Steps over a line break but stays on the terminating zero, which ends the outer loop. An
        // empty line still moves penY down.
        s = *lineEnd ? lineEnd + 1 : lineEnd;
    }
    EndBatch(batches, quads);
}

// Particles: camera-facing billboards, blended additively so crowds of them glow.
void SceneRenderer::Impl::PushParticles(platform::RenderSystem& rs, Vec3 right, Vec3 up, Vec3 eye, FrameStats& stats) {
    // One budget for all systems of this camera, spent in list order. With 100 left, systems of 80
    // and 50 particles draw 80 and 20. Each camera starts with the full amount.
    int budget = quality.particleBudget;
    for (platform::ParticleSystem* ps : rs.ParticleSystems()) {
        if (ps->ParticleCount() == 0 || budget <= 0) continue;
        // Additive blending gives the same sum in any order, so particles need no sorting.
        StartBatch(batches, quads, textures->Disc().id, false, true);
        for (const platform::Particle& p : ps->Particles()) {
            if (budget-- <= 0) break;
            const float half = p.size * 0.5f;
            // Skips particles within 0.01 units of the eye, as the comparison is between squared
            // lengths. They have already used up a share of the budget.
            if (platform::Dot(p.position - eye, p.position - eye) < 1e-4f) continue;
            // The remaining share of life, from 1 down to 0. A lifetime of zero or less means no
            // fading.
            const float fade = p.lifetime > 0 ? platform::Clamp01(1.0f - p.age / p.lifetime) : 1.0f;
            Color c = p.color;
            // Full strength for two thirds of the life, then a linear fade: at 90% of its life,
            // 0.1 * 3 leaves 0.3 of the alpha.
            c.a *= std::min(1.0f, fade * 3.0f);
            PushQuad(quads, p.position, right * half, up * half, 0, 0, 1, 1, c);
            ++stats.particles;
        }
        EndBatch(batches, quads);
    }
}

// Soft round shadows on the ground under characters and vehicles, drawn first so
// everything flat lies over them.
void SceneRenderer::Impl::PushShadows(platform::RenderSystem& rs, const platform::Frustum& fr) {
    for (const platform::BlobShadow* shadow : rs.Shadows()) {
        Vec3 c;
        float radius = 0, alpha = 0;
        if (!shadow->Placement(c, radius, alpha)) continue;
        // Tested as a flat box around the disc, as wide as the shadow and 0.1 units high.
        if (!fr.Intersects({c, Vec3{radius, 0.05f, radius}})) continue;
        StartBatch(batches, quads, textures->Disc().id, false, false);
        // Lying flat, facing up: right along +X, "up" of the quad along -Z.
        PushQuad(quads, c, Vec3{radius, 0, 0}, Vec3{0, 0, -radius}, 0, 0, 1, 1, Color{0, 0, 0, alpha});
        EndBatch(batches, quads);
    }
}

void SceneRenderer::Impl::CollectQuads(platform::World& world, platform::RenderSystem& rs, const platform::Frustum& fr,
                                       Vec3 right, Vec3 up, Vec3 eye, FrameStats& stats) {
    // Quads are drawn in the order they are pushed and without depth writes, so this sequence
    // decides what covers what: shadows, then sprites and texts, then particles.
    quads.clear();
    batches.clear();
    const platform::RenderAssets* assets = world.Service<platform::RenderAssets>();
    PushShadows(rs, fr);
    CollectFlats(rs, fr, eye);
    for (const FlatItem& item : flat) {
        // CollectFlats admits only sprites and texts, so each branch's cast matches its kind.
        if (item.renderer->Kind() == platform::RendererKind::Sprite)
            PushSprite(world, *static_cast<const platform::SpriteRenderer*>(item.renderer), assets);
        else
            PushText(*static_cast<const platform::TextMesh*>(item.renderer));
    }
    PushParticles(rs, right, up, eye, stats);
}

// The camera's viewport and clear; false when it covers no pixel.
bool SceneRenderer::Impl::SetViewport(platform::World& world, const platform::Camera& cam, int width, int height) {
    float px, py, pw, ph;
    cam.PixelRect(px, py, pw, ph);
    // The model measures viewports against the input's screen size; scale to this framebuffer.
    const platform::Vec2 screen = world.Input().ScreenSize();
    // If the input's screen is 1280 wide and the framebuffer 2560, the factor is 2. A screen size
    // of zero falls back to 1.
    const float sx = screen.x > 0 ? float(width) / screen.x : 1, sy = screen.y > 0 ? float(height) / screen.y : 1;
    const GLint vx = GLint(std::lround(px * sx)), vy = GLint(std::lround(py * sy));
    const GLsizei vw = GLsizei(std::lround(pw * sx)), vh = GLsizei(std::lround(ph * sy));
    if (vw <= 0 || vh <= 0) return false;
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but respects the scissor box, so a camera with a small viewport
    // clears only its own part of the picture.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    const Color bg = cam.backgroundColor;
    // glClear leaves the depth buffer alone while depth writes are off, so they are turned on
    // first.
    glDepthMask(GL_TRUE);
    if (cam.clearDepthOnly) {
        // Keeps the colours already drawn by cameras of lower depth, so this camera paints over
        // them.
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    return true;
}

// The scene's lights as the lit shaders take them: up to two suns, and the strongest point
// lights that reach the view.
void SceneRenderer::Impl::GatherLights(platform::RenderSystem& rs, const platform::Frustum& fr) {
    lights.clear();
    // Both suns are uploaded whatever the count, so unused entries are zeroed to drop the previous
    // camera's values.
    std::fill(std::begin(sunDir), std::end(sunDir), 0.0f);
    std::fill(std::begin(sunColor), std::end(sunColor), 0.0f);
    suns = 0;
    for (platform::Light* l : rs.Lights()) {
        if (l->intensity <= 0) continue;
        LightPick p{};
        const Color c = l->color;
        p.color[0] = c.r * l->intensity;
        p.color[1] = c.g * l->intensity;
        p.color[2] = c.b * l->intensity;
        // Colour sum times intensity, a simple measure of brightness used only to rank lights
        // against each other.
        p.weight = l->intensity * (c.r + c.g + c.b);
        if (l->type == platform::Light::kDirectional) {
            // Suns are taken in list order, and those after the second are ignored however bright.
            if (suns == kMaxSuns) continue;
            // The light shines along its forward axis, and the shader wants the direction toward
            // it.
            const Vec3 toward = -l->GetTransform().Forward();
            sunDir[suns * 4] = toward.x, sunDir[suns * 4 + 1] = toward.y, sunDir[suns * 4 + 2] = toward.z;
            std::copy(p.color, p.color + 3, sunColor + suns * 3);
            ++suns;
            continue;
        }
        const Vec3 at = l->GetTransform().Position();
        p.pos[0] = at.x, p.pos[1] = at.y, p.pos[2] = at.z, p.pos[3] = 1;
        // The floor keeps the division by the squared range below finite.
        p.color[3] = std::max(l->range, 0.01f);
        // Light that reaches nothing on screen costs nothing.
        if (!fr.Intersects({at, Vec3{p.color[3], p.color[3], p.color[3]}})) continue;
        lights.push_back(p);
    }
    const size_t frameLights = size_t(std::clamp(quality.lightsPerCamera, 0, kMaxFrameLights));
    if (lights.size() > frameLights) {
        // Keeps the brightest lights without sorting them. Distance plays no part here, only in
        // PickLights.
        std::nth_element(lights.begin(), lights.begin() + ptrdiff_t(frameLights), lights.end(),
                         [](const LightPick& x, const LightPick& y) { return x.weight > y.weight; });
        lights.resize(frameLights);
    }
    for (size_t i = 0; i < lights.size(); ++i) {
        std::copy(lights[i].pos, lights[i].pos + 3, lightPos + i * 4);
        // The shader multiplies a squared distance by this, so it needs no square root for the
        // falloff: a range of 10 gives 0.01. Entry i here is the index PickLights hands out.
        lightPos[i * 4 + 3] = 1.0f / (lights[i].color[3] * lights[i].color[3]);
        std::copy(lights[i].color, lights[i].color + 3, lightColor + i * 3);
    }
}

// Selects the lit program and loads what is constant for a camera. GatherLights must have run, and
// this must be called again whenever another program has been in use.
void SceneRenderer::Impl::SetLitUniforms(const Mat4& viewProj, Vec3 eye, const platform::Camera& cam) {
    lit.Use();
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(litU.tex, 0);
    glUniformMatrix4fv(litU.viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
    glUniform3f(litU.cameraPos, eye.x, eye.y, eye.z);
    glUniform3f(litU.ambient, ambient.r, ambient.g, ambient.b);
    glUniform1i(litU.sunCount, suns);
    glUniform4fv(litU.sunDir, kMaxSuns, sunDir);
    glUniform3fv(litU.sunColor, kMaxSuns, sunColor);
    // Entries past the count keep old values, which does no harm because picked indices stay below
    // it.
    if (!lights.empty()) {
        glUniform4fv(litU.lightPos, GLsizei(lights.size()), lightPos);
        glUniform3fv(litU.lightColor, GLsizei(lights.size()), lightColor);
    }
    // A night city: things fade into the sky colour with distance.
    const float far = std::max(cam.farClipPlane, 1.0f);
    // A far plane at 100 gives 0.022, which turns a point 50 away about 70% into fog. The clamp
    // takes hold below 44 and above 550. DrawCamera repeats the formula for models, and the two
    // must agree or models would fade differently from other meshes.
    glUniform1f(litU.fogDensity, quality.fog ? std::clamp(2.2f / far, 0.004f, 0.05f) : 0.0f);
    glUniform3f(litU.fogColor, cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b);
}

// Mesh assets with their own vertices, lit by the lights that reach each one.
void SceneRenderer::Impl::DrawModels(platform::World& world, const LitFrame& frame, FrameStats& stats) {
    if (models.empty()) return;
    const platform::RenderAssets* assets = world.Service<platform::RenderAssets>();
    modelPainter.Begin();
    for (const ModelItem& m : models) {
        // PickLights works from the bounds alone, so an empty item will do.
        PickLights(DrawItem{}, m.renderer->WorldBounds());
        float picked[kMaxPointLights];
        for (int i = 0; i < kMaxPointLights; ++i) picked[i] = i < int(picks.size()) ? picks[size_t(i)].weight : -1.0f;
        // Distances of 14 or less use level 0, 20 uses level 1 and 30 uses level 2. ModelPainter
        // lowers the level for models that have fewer.
        const size_t lod = m.distance > kModelFarLodDistance ? 2 : m.distance > kModelLodDistance ? 1 : 0;
        modelPainter.Add(*m.renderer, *m.model, assets, lod, picked);
    }
    modelPainter.Draw(frame, stats);
}

// Unlit quads: shadows, sprites, texts, particles (depth tested, not written).
void SceneRenderer::Impl::DrawQuads(const Mat4& viewProj, FrameStats& stats) {
    if (batches.empty()) return;
    // Has to come before the binding and upload below, as growing replaces the vertex storage and
    // unbinds the vertex array.
    EnsureQuadCapacity(quads.size() / 4);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(quads.size() * sizeof(QuadVertex)), quads.data());
    unlit.Use();
    glUniformMatrix4fv(unlitU.viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
    glUniform1i(unlitU.tex, 0);
    glDisable(GL_CULL_FACE); // sprites and texts read from both sides
    glEnable(GL_BLEND);
    // Quads are hidden by meshes in front of them but do not hide one another, so soft edges leave
    // no cut-outs in what is drawn later.
    glDepthMask(GL_FALSE);
    for (const Batch& b : batches) {
        // A batch stays empty when its text has no visible glyphs or its particles were all
        // skipped.
        if (b.quadCount == 0) continue;
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glUniform1i(unlitU.alphaOnly, b.alphaOnly ? 1 : 0);
        // Additive batches add their colour to the picture, weighted by alpha; the others cover it
        // by their alpha.
        glBlendFunc(GL_SRC_ALPHA, b.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        // Indices already count from the start of the vertex buffer, so only the byte offset
        // moves: a batch at quad 100 starts at 100 * 6 * 4 = 2400.
        glDrawElements(GL_TRIANGLES, GLsizei(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(b.firstQuad) * 6 * sizeof(uint32_t)));
        ++stats.drawCalls;
    }
}

void SceneRenderer::Impl::DrawCamera(platform::World& world, platform::RenderSystem& rs, platform::Camera& cam,
                                     int width, int height, FrameStats& stats) {
    // A camera without pixels is left before any collecting is done.
    if (!SetViewport(world, cam, width, height)) return;
    // Vectors are multiplied on the right, so the view matrix applies first and the projection
    // second.
    const Mat4 viewProj = cam.ProjectionMatrix() * cam.ViewMatrix();
    const platform::Frustum fr = cam.WorldFrustum();
    const Vec3 eye = cam.GetTransform().Position();
    Collect(world, rs, cam, fr, eye);
    GatherLights(rs, fr);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Set for each camera, because DrawQuads turns culling off and leaves it off.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW); // see mesh_builder.h: the world is left-handed
    glDisable(GL_BLEND);
    // Must follow GatherLights, whose arrays it uploads.
    SetLitUniforms(viewProj, eye, cam);
    DrawItems(opaque, stats);
    // Holds pointers to viewProj and to Impl's light arrays, so it is valid only during this call.
    LitFrame frame;
    frame.viewProj = &viewProj.m[0][0];
    frame.eye = eye;
    frame.ambient = ambient;
    frame.suns = suns;
    frame.sunDir = sunDir;
    frame.sunColor = sunColor;
    frame.lightCount = int(lights.size());
    frame.lightPos = lightPos;
    frame.lightColor = lightColor;
    frame.fogDensity = quality.fog ? std::clamp(2.2f / std::max(cam.farClipPlane, 1.0f), 0.004f, 0.05f) : 0.0f;
    frame.fog = cam.backgroundColor;
    DrawModels(world, frame, stats);
    if (!transparent.empty()) {
        // ModelPainter leaves its own program in use, and DrawItems sets uniforms on the current
        // one. Without models the lit program is still active.
        if (!models.empty()) SetLitUniforms(viewProj, eye, cam);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are tested against depth but do not write it, so one pane cannot
        // hide another or the quads drawn later.
        glDepthMask(GL_FALSE);
        DrawItems(transparent, stats);
    }

    const platform::Transform& ct = cam.GetTransform();
    // The camera's right and up axes turn particles toward it; the other quads keep their own
    // orientation.
    CollectQuads(world, rs, fr, ct.Right(), ct.Up(), eye, stats);
    DrawQuads(viewProj, stats);
    // Restored so that blending and masked depth writes do not leak into the next camera or the
    // code that draws after the scene.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Makes no GL objects, so it may run before a context exists; Init creates them.
SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as unique_ptr needs the full type to delete it.
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::Init(TextureCache& textures, std::string* error) { return impl_->Init(textures, error); }

void SceneRenderer::Draw(platform::World& world, int width, int height, FrameStats& stats) {
    // Reset once per frame, ahead of the early return; the cameras then add to the same totals, so
    // a particle seen by two of them counts twice.
    stats.drawCalls = 0;
    stats.particles = 0;
    platform::RenderSystem* rs = platform::RenderSystem::Of(world);
    if (!rs) return;
    Impl& m = *impl_;
    const platform::RenderQuality* q = world.Service<platform::RenderQuality>();
    // A world without the quality service is drawn at the high setting. The value is copied, so it
    // stays the same for all cameras of the frame.
    m.quality = q ? *q : platform::RenderQuality::High();
    // Sorting works on a copy, leaving the render system's own list in its order.
    m.cameras.assign(rs->Cameras().begin(), rs->Cameras().end());
    // Lower depth first; equal depths keep creation order so the picture does not flicker.
    std::sort(m.cameras.begin(), m.cameras.end(), [](const platform::Camera* a, const platform::Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->Object().Serial() < b->Object().Serial();
    });
    for (platform::Camera* c : m.cameras)
        if (c->IsActiveAndEnabled()) m.DrawCamera(world, *rs, *c, width, height, stats);
    // Each camera narrows the scissor box and viewport to its own area; both are opened again so
    // that later drawing reaches the whole surface.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
}

} // namespace frontend
