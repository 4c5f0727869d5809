/*
 * Packs each queued model instance into one float array, uploads it as a buffer texture, and draws
 * runs of instances that share a mesh. The order for each camera is Begin, then Add per object,
 * then Draw; Init must have succeeded once before. Add writes 16 texels of slot colours and
 * emissions followed by three texels per matrix, and the vertex shader reads exactly that layout
 * from the instance's base. Vertex and index buffers are uploaded on first use and kept until the
 * painter is destroyed.
 */
#include "frontend/model_painter.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "frontend/window.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace frontend {

namespace {

// Skinned and static models: up to four joints a vertex, their matrices (three rows
// each) and the slot colours read from a buffer texture at the instance's offset.
// Lit like every other mesh (ambient and suns per vertex, point lights per pixel).
const char* kModelVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aJoints;
layout(location = 3) in vec4 aWeights;
layout(location = 4) in float aSlot;
layout(location = 5) in float iBase;
layout(location = 6) in vec4 iLights;
uniform samplerBuffer uData;
uniform int uRigid; // every vertex on one joint (models built from descriptions)
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform float uFogDensity;
uniform vec3 uAmbient;
uniform int uSunCount;
uniform vec4 uSunDir[2];
uniform vec3 uSunColor[2];
out vec3 vWorld;
out vec3 vNormal;
out vec3 vSunLight;
out vec2 vUv;
out float vFog;
flat out vec4 vColor;
flat out vec3 vEmission;
flat out ivec4 vLights;
void main() {
    int base = int(iBase + 0.5);
    vec4 r0 = vec4(0.0), r1 = vec4(0.0), r2 = vec4(0.0);
    if (uRigid != 0) {
        int j = base + 16 + int(aJoints.x + 0.5) * 3;
        r0 = texelFetch(uData, j);
        r1 = texelFetch(uData, j + 1);
        r2 = texelFetch(uData, j + 2);
    } else {
        for (int k = 0; k < 4; ++k) {
            float w = aWeights[k];
            if (w <= 0.0) continue;
            int j = base + 16 + int(aJoints[k] + 0.5) * 3;
            r0 += w * texelFetch(uData, j);
            r1 += w * texelFetch(uData, j + 1);
            r2 += w * texelFetch(uData, j + 2);
        }
    }
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
    vec3 n = normalize(vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal)));
    vec3 light = uAmbient * (0.75 + 0.25 * n.y);
    for (int i = 0; i < uSunCount; ++i) light += uSunColor[i] * max(dot(n, uSunDir[i].xyz), 0.0);
    int slot = clamp(int(aSlot + 0.5), 0, 7);
    vColor = texelFetch(uData, base + slot);
    vEmission = texelFetch(uData, base + 8 + slot).rgb;
    vSunLight = light;
    vWorld = world;
    vNormal = n;
    vUv = vec2(0.0);
    vLights = ivec4(iLights);
    float f = uFogDensity * length(world - uCameraPos);
    vFog = 1.0 - exp(-f * f);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Mat4 is indexed column first, so m.m[c][r] walks along a row. Twelve floats make three texels;
// the fourth row is left out because the shader rebuilds a position from three dot products.
void PushRows(std::vector<float>& out, const platform::Mat4& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) out.push_back(m.m[c][r]);
}

} // namespace

// Calls GL, so the context that made these objects must still be current.
ModelPainter::~ModelPainter() {
    for (auto& [key, g] : gpu_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    if (dataTexture_) glDeleteTextures(1, &dataTexture_);
    if (dataBuffer_) glDeleteBuffers(1, &dataBuffer_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
}

bool ModelPainter::Init(const char* fragmentSource, std::string* error) {
    if (!program_.Build("model", kModelVertex, fragmentSource, error)) return false;
    // The values fill `u_` by position and must stay in the order its members are declared.
    u_ = {program_.Uniform("uViewProj"), program_.Uniform("uCameraPos"), program_.Uniform("uAmbient"),
          program_.Uniform("uFogDensity"), program_.Uniform("uSunCount"), program_.Uniform("uSunDir"),
          program_.Uniform("uSunColor"), program_.Uniform("uLightPos"), program_.Uniform("uLightColor"),
          program_.Uniform("uData"), program_.Uniform("uTextured"), program_.Uniform("uFogColor"),
          program_.Uniform("uRigid")};
    glGenBuffers(1, &dataBuffer_);
    glGenTextures(1, &dataTexture_);
    glGenBuffers(1, &instanceVbo_);
    // Set last, so Add refuses everything until the program and buffers exist.
    ok_ = true;
    return true;
}

const ModelPainter::Gpu& ModelPainter::Upload(const platform::ModelData& model, size_t lod) {
    // The key is the address of the level of detail itself. The model's data must therefore stay
    // in place and unchanged while the painter lives, since a known address is never uploaded
    // again.
    const void* key = &model.lods[lod];
    auto it = gpu_.find(key);
    if (it != gpu_.end()) return it->second;
    Gpu g;
    const platform::ModelLod& l = model.lods[lod];
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(l.vertices.size() * sizeof(platform::ModelVertex)), l.vertices.data(),
                 GL_STATIC_DRAW);
    // The vertex array remembers its index buffer, so this binding has to happen while g.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(l.indices.size() * sizeof(uint32_t)), l.indices.data(),
                 GL_STATIC_DRAW);
    auto attrib = [](GLuint loc, GLint n, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(platform::ModelVertex), reinterpret_cast<void*>(offset));
    };
    attrib(0, 3, offsetof(platform::ModelVertex, position));
    attrib(1, 3, offsetof(platform::ModelVertex, normal));
    attrib(2, 4, offsetof(platform::ModelVertex, joints));
    attrib(3, 4, offsetof(platform::ModelVertex, weights));
    attrib(4, 1, offsetof(platform::ModelVertex, slot));
    // Attributes 5 and 6 are not set here: they come from the instance buffer at an offset that
    // changes with each run, so Draw points them.
    glBindVertexArray(0);
    g.indexCount = GLsizei(l.indices.size());
    // References to unordered_map elements survive a rehash, so the pointers held by queued items
    // stay valid as more meshes are added.
    return gpu_.emplace(key, g).first->second;
}

// Clearing keeps the vectors' storage, so later cameras and frames seldom allocate.
void ModelPainter::Begin() {
    items_.clear();
    texels_.clear();
}

bool ModelPainter::Add(const platform::MeshRenderer& r, const platform::ModelData& model,
                       const platform::RenderAssets* assets, size_t lod, const float lights[4]) {
    if (!ok_ || model.lods.empty()) return false;
    // A model with two levels asked for level 2 is drawn at level 1.
    lod = std::min(lod, model.lods.size() - 1);
    Item item;
    item.gpu = &Upload(model, lod);
    item.rigid = model.rigid;
    // An offset in texels, four floats each. A static model takes 16 + 3 = 19 texels, so the item
    // queued after a first static one starts at 19.
    item.firstTexel = uint32_t(texels_.size() / 4);
    std::copy(lights, lights + 4, item.lights);
    // Slot colours, then emissions.
    platform::Color colors[kSlots], glow[kSlots];
    for (int s = 0; s < kSlots; ++s) {
        colors[s] = platform::Color::White();
        glow[s] = platform::Color::Black();
        // With no assets or no material, a slot stays white and does not glow.
        const platform::Material* m = assets ? assets->GetMaterial(r.Material(size_t(s))) : nullptr;
        if (!m && s > 0 && assets) m = assets->GetMaterial(r.Material(0)); // fewer materials than slots: the first
        if (m) {
            colors[s] = m->color;
            glow[s] = m->emission;
        }
    }
    // Applied after the materials so that the tint wins; it replaces slot 0 only.
    if (r.HasTint()) colors[0] = r.GetColor();
    // Eight colours and then eight emissions: the shader reads emissions at base + 8 and matrices
    // from base + 16, so neither the order nor kSlots can change alone.
    for (int s = 0; s < kSlots; ++s) texels_.insert(texels_.end(), {colors[s].r, colors[s].g, colors[s].b, colors[s].a});
    for (int s = 0; s < kSlots; ++s) texels_.insert(texels_.end(), {glow[s].r, glow[s].g, glow[s].b, 0.0f});
    // Joint matrices: the skeleton's, or the object's own placement for a static model.
    bool skinned = false;
    // The kind check is what makes the downcast valid. JointMatrices may still return false, and
    // then the object's own placement is used.
    if (model.Skinned() && r.Kind() == platform::RendererKind::SkinnedMesh) {
        joints_.resize(model.joints.size());
        skinned = static_cast<const platform::SkinnedMeshRenderer&>(r).JointMatrices(joints_);
    }
    if (skinned) {
        for (const platform::Mat4& m : joints_) PushRows(texels_, m);
    } else {
        PushRows(texels_, r.GetTransform().LocalToWorld());
    }
    items_.push_back(item);
    return true;
}

void ModelPainter::Draw(const LitFrame& f, FrameStats& stats) {
    if (items_.empty()) return;
    // Brings items of one mesh together so each mesh needs a single draw. Address order has no
    // meaning beyond grouping, and the stable sort keeps queue order within a group.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.gpu < b.gpu; });
    // Built after the sort, so that instance i belongs to item i; the run offsets below depend on
    // it.
    instances_.clear();
    for (const Item& it : items_)
        instances_.push_back({float(it.firstTexel), {it.lights[0], it.lights[1], it.lights[2], it.lights[3]}});

    glBindBuffer(GL_TEXTURE_BUFFER, dataBuffer_);
    const size_t bytes = texels_.size() * sizeof(float);
    // Storage grows to twice the need, and to 64 KiB at least: 100000 bytes allocate 200000.
    // Smaller frames reuse it.
    if (bytes > dataCapacity_) {
        dataCapacity_ = std::max(bytes * 2, size_t(1) << 16);
        glBufferData(GL_TEXTURE_BUFFER, GLsizeiptr(dataCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_TEXTURE_BUFFER, 0, GLsizeiptr(bytes), texels_.data());
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (instances_.size() > instanceCapacity_) {
        instanceCapacity_ = std::max<size_t>(instances_.size() * 2, 256);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_ * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(instances_.size() * sizeof(Instance)), instances_.data());

    program_.Use();
    // The buffer texture gets unit 1 because uTex stays at its default unit 0, and GL rejects a
    // draw whose samplers of different types share a unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_BUFFER, dataTexture_);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, dataBuffer_);
    glUniform1i(u_.data, 1);
    // Models carry no texture coordinates, so the shared fragment shader uses the slot colour
    // alone.
    glUniform1i(u_.textured, 0);
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, f.viewProj);
    glUniform3f(u_.cameraPos, f.eye.x, f.eye.y, f.eye.z);
    glUniform3f(u_.ambient, f.ambient.r, f.ambient.g, f.ambient.b);
    glUniform1i(u_.sunCount, f.suns);
    glUniform4fv(u_.sunDir, 2, f.sunDir);
    glUniform3fv(u_.sunColor, 2, f.sunColor);
    if (f.lightCount > 0) {
        glUniform4fv(u_.lightPos, f.lightCount, f.lightPos);
        glUniform3fv(u_.lightColor, f.lightCount, f.lightColor);
    }
    glUniform1f(u_.fogDensity, f.fogDensity);
    glUniform3f(u_.fogColor, f.fog.r, f.fog.g, f.fog.b);

    for (size_t i = 0; i < items_.size();) {
        size_t end = i + 1;
        while (end < items_.size() && items_[end].gpu == items_[i].gpu) ++end;
        const Gpu& g = *items_[i].gpu;
        // One value serves the whole run: equal mesh pointers come from the same model.
        glUniform1i(u_.rigid, items_[i].rigid ? 1 : 0);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // GL 3.3 cannot start at a given instance, so the attribute pointers are moved instead. An
        // Instance is 20 bytes, so a run starting at item 5 reads from byte 100.
        const size_t at = i * sizeof(Instance);
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(at));
        // A divisor of 1 advances the attribute once per instance, not once per vertex.
        glVertexAttribDivisor(5, 1);
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(at + sizeof(float)));
        glVertexAttribDivisor(6, 1);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(end - i));
        ++stats.drawCalls;
        i = end;
    }
    glBindVertexArray(0);
    // The scene renderer's later passes bind their textures without choosing a unit, so unit 0
    // must be active again.
    glActiveTexture(GL_TEXTURE0);
}

} // namespace frontend
