#include "platform/render/material.h"

#include "platform/render/model.h"

#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace platform {

namespace {

bool ReadColor(const nlohmann::json& v, Color& out) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        c[i] = v[i].get<float>();
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

} // namespace

bool ParseMaterialJson(std::string_view text, std::string_view file, Material& out) {
    out = Material{};
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        LOG_ERROR("%.*s: material is not a JSON object", static_cast<int>(file.size()), file.data());
        return false;
    }
    Material m;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        bool ok = true;
        if (key == "color") ok = ReadColor(*it, m.color);
        else if (key == "emission") ok = ReadColor(*it, m.emission);
        else if (key == "texture") {
            ok = it->is_string();
            if (ok) m.textureName = it->get<std::string>();
        } else {
            LOG_ERROR("%.*s: material: unknown key \"%s\"", static_cast<int>(file.size()), file.data(), key.c_str());
            return false;
        }
        if (!ok) {
            LOG_ERROR("%.*s: material: field \"%s\" has the wrong form (colours are [r, g, b] or [r, g, b, a], "
                      "the texture a name)",
                      static_cast<int>(file.size()), file.data(), key.c_str());
            return false;
        }
    }
    out = std::move(m);
    return true;
}

template <class V>
V* RenderAssets::Slot(std::vector<V>& v, uint32_t id) {
    if (id == 0) return nullptr;
    if (v.size() < id) v.resize(id);
    return &v[id - 1];
}

template <class V>
const V* RenderAssets::Find(const std::vector<V>& v, uint32_t id) {
    return id != 0 && id <= v.size() ? &v[id - 1] : nullptr;
}

void RenderAssets::SetMaterial(MaterialAsset id, Material m) {
    if (MaterialSlot* s = Slot(materials_, id.id)) *s = {std::move(m), true, true};
}

const Material* RenderAssets::GetMaterial(MaterialAsset id) const {
    if (const MaterialSlot* s = Find(materials_, id.id); s && (s->known || s->asked)) return s->known ? &s->m : nullptr;
    if (!materialSource_ || id.id == 0) return nullptr;
    MaterialSlot* s = Slot(materials_, id.id);
    s->asked = true;
    s->known = materialSource_(id, s->m);
    return s->known ? &s->m : nullptr;
}

void RenderAssets::SetTextureSize(Texture id, Vec2 pixels) {
    if (TextureSlot* s = Slot(textureSizes_, id.id)) *s = {pixels, true};
}

Vec2 RenderAssets::TextureSize(Texture id) const {
    if (const TextureSlot* s = Find(textureSizes_, id.id); s && s->known) return s->size;
    if (!textureSource_ || id.id == 0) return {};
    const Vec2 size = textureSource_(id);
    if (TextureSlot* s = Slot(textureSizes_, id.id)) *s = {size, true};
    return size;
}

void RenderAssets::SetSprite(Sprite id, Texture texture, Vec2 worldSize) {
    if (SpriteInfo* s = Slot(sprites_, id.id)) *s = {texture, worldSize, true};
}

Texture RenderAssets::SpriteTexture(Sprite id) const {
    const SpriteInfo* s = Find(sprites_, id.id);
    return s ? s->texture : Texture{};
}

Vec2 RenderAssets::SpriteSize(Sprite id) const {
    const SpriteInfo* s = Find(sprites_, id.id);
    return s && s->known ? s->size : Vec2{1, 1};
}

void RenderAssets::SetMeshBounds(MeshAsset id, Bounds b) {
    if (MeshSlot* s = Slot(meshes_, id.id)) {
        s->b = b;
        s->known = true;
    }
}

void RenderAssets::SetModel(MeshAsset id, std::shared_ptr<const ModelData> model) {
    if (!model) return;
    SetMeshBounds(id, model->bounds);
    if (MeshSlot* s = Slot(meshes_, id.id)) s->model = std::move(model);
}

const ModelData* RenderAssets::GetModel(MeshAsset id) const {
    const MeshSlot* s = Find(meshes_, id.id);
    return s ? s->model.get() : nullptr;
}

Bounds RenderAssets::MeshBounds(MeshAsset id) const {
    const MeshSlot* s = Find(meshes_, id.id);
    return s && s->known ? s->b : Bounds{{}, {0.5f, 0.5f, 0.5f}};
}

} // namespace platform
