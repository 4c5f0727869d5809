/*
 * Reads material JSON and keeps render facts about assets in tables indexed by id. Setters go
 * through Slot, which grows a table to fit, while lookups start with Find, which does not. A
 * material or texture size that was not set is fetched from its source on first read, and the
 * answer is kept, even when it is a failure.
 */
#include "platform/render/material.h"

#include "platform/render/model.h"

#include "platform/core/log.h"
#include "platform/data/content_reader.h"

namespace platform {

bool ParseMaterialJson(std::string_view text, const std::string& file, Material& out, ProblemList& problems) {
    out = Material{};
    ContentReader r(file, problems);
    json::Node top;
    if (!r.ParseText(text, top) || !r.ExpectObject(top)) return false;
    r.CheckKeys(top, "", {"color", "emission", "texture"});
    // Filled aside and moved to out only after the final check, so a file with one good key and
    // one bad one leaves out at its defaults.
    Material m;
    if (const json::Node* v = top.Find("color")) r.Colour(*v, "color", m.color);
    if (const json::Node* v = top.Find("emission")) r.Colour(*v, "emission", m.emission);
    if (const json::Node* v = top.Find("texture")) r.Text(*v, "texture", m.textureName);
    if (!r.Clean()) return false;
    out = std::move(m);
    return true;
}

bool ParseMaterialJson(std::string_view text, std::string_view file, Material& out) {
    ProblemList problems;
    const bool ok = ParseMaterialJson(text, std::string(file), out, problems);
    for (const ContentProblem& p : problems) LOG_ERROR("%s", FormatProblem(p).c_str());
    return ok;
}

// Ids start at 1 and 0 means no asset, so id 3 lives at index 2 and grows a shorter table to 3
// entries.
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
    // A known material is returned, one the source already failed to give stays nullptr, and only
    // an untouched id goes on to the source.
    if (const MaterialSlot* s = Find(materials_, id.id); s && (s->known || s->asked)) return s->known ? &s->m : nullptr;
    if (!materialSource_ || id.id == 0) return nullptr;
    MaterialSlot* s = Slot(materials_, id.id);
    // Marked before the call, so a lookup of the same id from within the source gets nullptr
    // instead of recursing.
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
    // A size of (0, 0) is stored as known too, which stops the source from being asked again.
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
    // Must come before the move below, which empties the pointer the bounds are read through.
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
