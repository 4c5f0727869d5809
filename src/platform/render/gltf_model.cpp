// glTF 2.0 files as models (see model.h). The reader library stays in this file.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_USE_CPP14
#include <tiny_gltf.h>

#include "platform/render/model.h"

namespace platform {
namespace {

// Images are not used: every material is a colour slot.
bool IgnoreImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // Reporting success keeps the load going; tinygltf treats false from an image loader as a
    // failed file.
    return true;
}

// Component `c` of element `i` of an accessor, as a float (normalised integers to 0..1).
float Read(const tinygltf::Model& g, const tinygltf::Accessor& a, size_t i, int c) {
    const tinygltf::BufferView& view = g.bufferViews[size_t(a.bufferView)];
    const tinygltf::Buffer& buffer = g.buffers[size_t(view.buffer)];
    const int comps = tinygltf::GetNumComponentsInType(uint32_t(a.type));
    const int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    // A byteStride of 0 means tightly packed elements, so the step is the element's own size. For
    // packed three-float positions that is 12 bytes, and component 1 of element 2 starts 2 * 12 +
    // 4 = 28 bytes past the two offsets.
    const size_t stride = view.byteStride ? view.byteStride : size_t(comps * size);
    const size_t at = view.byteOffset + a.byteOffset + i * stride + size_t(c * size);
    // An element that would run past the end of the buffer reads as 0 instead of touching memory
    // beyond it.
    if (at + size_t(size) > buffer.data.size()) return 0;
    const unsigned char* p = buffer.data.data() + at;
    switch (a.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return a.normalized ? p[0] / 255.0f : float(p[0]);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return a.normalized ? v / 65535.0f : float(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return float(v);
    }
    default: return 0;
    }
}

// A node's placement relative to its parent. A full 16-number matrix wins; otherwise the parts
// that are present are combined, and an absent one keeps its neutral value, such as scale 1. The
// result is still in glTF's right-handed frame.
Mat4 NodeMatrix(const tinygltf::Node& n) {
    Mat4 m;
    if (n.matrix.size() == 16) {
        // glTF stores matrices column by column, so the outer loop walks columns: number 13 is
        // column 3, row 1, the y of the translation.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m.m[c][r] = float(n.matrix[size_t(c * 4 + r)]);
        return m;
    }
    Vec3 t, s{1, 1, 1};
    Quat q;
    if (n.translation.size() == 3) t = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
    if (n.scale.size() == 3) s = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
    if (n.rotation.size() == 4)
        q = Normalize(Quat{float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]), float(n.rotation[3])});
    return Mat4::TRS(t, q, s);
}

// glTF is right-handed with +Z toward the viewer; the world is left-handed with +Z forward:
// mirror Z (and keep triangles facing out by reversing their order).
Vec3 Mirror(Vec3 v) { return {v.x, v.y, -v.z}; }

} // namespace

// Collects the material slots, takes the joints of one skin, then walks the node tree and appends
// its triangles to a single level of detail. A fault goes through fail and yields nullptr, so a
// returned model has vertices, indices within range and at least one slot.
ModelPointer LoadGltfModel(const std::string& path, const std::string& display, ProblemList& problems) {
    auto fail = [&](const std::string& why) {
        ContentProblem p;
        p.kind = ProblemKind::BadStructure;
        p.file = display;
        p.detail = why;
        problems.push_back(std::move(p));
        return nullptr;
    };
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&IgnoreImage, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    const bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    const bool ok = binary ? loader.LoadBinaryFromFile(&g, &err, &warn, path) : loader.LoadASCIIFromFile(&g, &err, &warn, path);
    if (!ok) return fail("not a readable glTF 2.0 file: " + (err.empty() ? std::string("unknown fault") : err));

    auto model = std::make_shared<ModelData>();
    model->slots.reserve(g.materials.size());
    for (const tinygltf::Material& m : g.materials) model->slots.push_back(m.name);
    // Keeps at least one slot, unnamed, so that the clamp of material numbers below has a valid
    // range.
    if (model->slots.empty()) model->slots.emplace_back();

    // Parents, for naming joints by path and for world placements.
    std::vector<int> parent(g.nodes.size(), -1);
    for (size_t i = 0; i < g.nodes.size(); ++i)
        for (int c : g.nodes[i].children)
            if (c >= 0 && size_t(c) < g.nodes.size()) parent[size_t(c)] = int(i);

    // One skin at most: the first skinned mesh node's.
    const tinygltf::Skin* skin = nullptr;
    for (const tinygltf::Node& n : g.nodes)
        if (n.mesh >= 0 && n.skin >= 0 && size_t(n.skin) < g.skins.size()) {
            skin = &g.skins[size_t(n.skin)];
            break;
        }
    if (skin) {
        // All joints are marked before the first is named, since a joint's parent may come later
        // in the skin's list.
        std::vector<bool> isJoint(g.nodes.size(), false);
        for (int j : skin->joints)
            if (j >= 0 && size_t(j) < g.nodes.size()) isJoint[size_t(j)] = true;
        for (int j : skin->joints) {
            std::string name;
            // Climbs while the parent is a joint too, putting each name in front: Hand under Arm
            // under a plain node becomes Arm/Hand. The list keeps the skin's order, because the
            // joint numbers in vertices index it.
            for (int n = j; n >= 0 && isJoint[size_t(n)]; n = parent[size_t(n)])
                name = g.nodes[size_t(n)].name + (name.empty() ? "" : "/" + name);
            model->joints.push_back(name);
        }
        model->inverseBind.assign(skin->joints.size(), Mat4{});
        if (skin->inverseBindMatrices >= 0) {
            const tinygltf::Accessor& a = g.accessors[size_t(skin->inverseBindMatrices)];
            for (size_t j = 0; j < model->inverseBind.size() && j < a.count; ++j)
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 4; ++r) model->inverseBind[j].m[c][r] = Read(g, a, j, c * 4 + r);
        }
        // Mirror the bind matrices the way the vertices are mirrored: S * M * S with S = diag(1, 1, -1).
        for (Mat4& m : model->inverseBind)
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    if ((c == 2) != (r == 2)) m.m[c][r] = -m.m[c][r];
    }

    ModelLod lod;
    std::function<void(int, const Mat4&)> visit = [&](int index, const Mat4& above) {
        const tinygltf::Node& node = g.nodes[size_t(index)];
        const Mat4 world = above * NodeMatrix(node);
        if (node.mesh >= 0 && size_t(node.mesh) < g.meshes.size()) {
            const bool skinned = skin && node.skin >= 0;
            for (const tinygltf::Primitive& prim : g.meshes[size_t(node.mesh)].primitives) {
                // Points, lines, strips and fans are skipped; -1 is a mode left unset, which
                // counts as triangles.
                if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
                auto attr = [&](const char* name) -> const tinygltf::Accessor* {
                    auto it = prim.attributes.find(name);
                    return it == prim.attributes.end() ? nullptr : &g.accessors[size_t(it->second)];
                };
                const tinygltf::Accessor* pos = attr("POSITION");
                if (!pos) continue;
                const tinygltf::Accessor* nrm = attr("NORMAL");
                const tinygltf::Accessor* jnt = skinned ? attr("JOINTS_0") : nullptr;
                const tinygltf::Accessor* wgt = skinned ? attr("WEIGHTS_0") : nullptr;
                // All primitives share one vertex list while their own indices count from 0, so
                // each index is shifted by the vertices already there: with 100 present, index 2
                // becomes 102.
                const uint32_t base = uint32_t(lod.vertices.size());
                // A primitive without a material has -1 and lands in slot 0; with 3 slots, a
                // material number of 5 is held to slot 2.
                const float slot = float(std::clamp(prim.material, 0, int(model->slots.size()) - 1));
                for (size_t i = 0; i < pos->count; ++i) {
                    ModelVertex v;
                    Vec3 p{Read(g, *pos, i, 0), Read(g, *pos, i, 1), Read(g, *pos, i, 2)};
                    Vec3 n = nrm ? Vec3{Read(g, *nrm, i, 0), Read(g, *nrm, i, 1), Read(g, *nrm, i, 2)} : Vec3{0, 1, 0};
                    // Skinned vertices stay in the mesh's own space, because the inverse bind
                    // matrices expect them there. Others get the node's placement baked in, as the
                    // model keeps no node tree.
                    if (!skinned) {
                        p = world.TransformPoint(p);
                        n = world.TransformVector(n);
                    }
                    // Mirroring comes after the placement because the node matrices are in glTF's
                    // frame; mirroring first would mix the two frames.
                    v.position = Mirror(p);
                    v.normal = Normalize(Mirror(n));
                    if (jnt && wgt) {
                        float sum = 0;
                        for (int k = 0; k < 4; ++k) {
                            v.joints[k] = Read(g, *jnt, i, k);
                            v.weights[k] = Read(g, *wgt, i, k);
                            sum += v.weights[k];
                        }
                        // Scales the weights to add up to 1: 0.5, 0.5, 0.25, 0 becomes 0.4, 0.4,
                        // 0.2, 0. A sum of 0 is left alone to avoid dividing by it.
                        if (sum > 0)
                            for (float& w : v.weights) w /= sum;
                    }
                    v.slot = slot;
                    lod.vertices.push_back(v);
                }
                std::vector<uint32_t> idx;
                if (prim.indices >= 0) {
                    const tinygltf::Accessor& ia = g.accessors[size_t(prim.indices)];
                    for (size_t i = 0; i < ia.count; ++i) idx.push_back(base + uint32_t(Read(g, ia, i, 0)));
                } else {
                    for (uint32_t i = 0; i < uint32_t(pos->count); ++i) idx.push_back(base + i);
                }
                for (size_t t = 0; t + 2 < idx.size(); t += 3) {
                    // Reversed: the mirror turned every triangle inside out.
                    lod.indices.insert(lod.indices.end(), {idx[t], idx[t + 2], idx[t + 1]});
                }
            }
        }
        for (int c : node.children)
            if (c >= 0 && size_t(c) < g.nodes.size()) visit(c, world);
    };
    const int sceneIndex = g.defaultScene >= 0 ? g.defaultScene : 0;
    // Walks the default scene, or the first when none is named. If that scene does not exist,
    // every node without a parent serves as a root.
    if (size_t(sceneIndex) < g.scenes.size()) {
        for (int n : g.scenes[size_t(sceneIndex)].nodes)
            if (n >= 0 && size_t(n) < g.nodes.size()) visit(n, Mat4{});
    } else {
        for (size_t i = 0; i < g.nodes.size(); ++i)
            if (parent[i] < 0) visit(int(i), Mat4{});
    }
    if (lod.vertices.empty() || lod.indices.empty()) return fail("holds no triangles to draw");
    for (uint32_t i : lod.indices)
        if (i >= lod.vertices.size()) return fail("an index points past the vertices");
    // Starts from a real vertex; a box begun at the origin would stretch the bounds of a model
    // lying away from it.
    model->bounds = {lod.vertices.front().position, {}};
    for (const ModelVertex& v : lod.vertices) model->bounds.Encapsulate(v.position);
    model->lods.push_back(std::move(lod));
    return model;
}

} // namespace platform
