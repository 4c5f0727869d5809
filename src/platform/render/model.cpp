/*
 * Turns a JSON model description into renderable vertex data, and routes glTF files to their own
 * loader. Text is parsed to a JSON tree, DescriptionReader checks it into a list of Part values,
 * and Build expands that list into one merged vertex and index buffer per level of detail.
 * Problems are collected along the way instead of stopping at the first, and a description with a
 * problem yields no model. The joint and slot lists in ModelData are filled while reading, and
 * parts refer to them by index, so their order must not change afterwards.
 */
#include "platform/render/model.h"

#include <algorithm>
#include <cmath>

#include "platform/data/asset_registry.h"
#include "platform/data/content_reader.h"
#include "platform/data/json_tree.h"
#include "platform/render/mesh_builder.h"

namespace platform {
namespace {

enum class PartShape : uint8_t { Box, Sphere, Capsule, Cylinder };

// One checked entry of "parts". The defaults stand for keys the description leaves out; only
// "shape" is required.
struct Part {
    PartShape shape = PartShape::Box;
    int32_t joint = -1; // -1: the object itself
    Vec3 size{1, 1, 1};
    Vec3 offset;
    Quat rotation;
    uint32_t slot = 0;
};

// Sides of the round parts at each level of detail.
struct Tessellation {
    int segments, rings, capRings;
};
// Coarsest last. The third level sits at the least that BuildSphere and BuildCapsule accept for
// rings (2) and cap rings (1), so those cannot go lower. Boxes ignore these numbers and are the
// same at each level.
constexpr Tessellation kLods[] = {{10, 6, 2}, {5, 3, 1}, {4, 2, 1}};

// The part's unit primitive reshaped to its size: capsules keep round caps of the
// part's radius and stretch only their middle.
MeshData Shape(const Part& p, const Tessellation& t) {
    MeshData m;
    switch (p.shape) {
    case PartShape::Box: m = BuildBox(); break;
    case PartShape::Sphere: m = BuildSphere(t.segments, t.rings); break;
    case PartShape::Cylinder: m = BuildCylinder(t.segments); break;
    case PartShape::Capsule: m = BuildCapsule(t.segments, t.capRings); break;
    }
    const float rx = p.size.x * 0.5f, rz = p.size.z * 0.5f;
    // A capsule's cap height comes from the narrower of its two half widths. For size (0.3, 0.4,
    // 0.2), rx = 0.15 and rz = 0.1, so r = 0.1 and half = 0.2 - 0.1 = 0.1. When the height is less
    // than 2r, half stays at 0 and the caps alone set the height.
    const float r = std::max(std::min(rx, rz), 1e-4f);
    const float half = std::max(p.size.y * 0.5f - r, 0.0f); // half the straight middle
    for (MeshVertex& v : m.vertices) {
        Vec3 pos = v.position, n = v.normal;
        switch (p.shape) {
        case PartShape::Box:
        case PartShape::Sphere:
            pos = {pos.x * p.size.x, pos.y * p.size.y, pos.z * p.size.z};
            // Normals are divided by the scale that positions are multiplied by, which keeps them
            // perpendicular to a stretched surface. On a sphere of size (2, 1, 1), the normal
            // (0.6, 0.8, 0) becomes (0.3, 0.8, 0) and is normalized below.
            n = {n.x / std::max(p.size.x, 1e-4f), n.y / std::max(p.size.y, 1e-4f), n.z / std::max(p.size.z, 1e-4f)};
            break;
        case PartShape::Cylinder:
            // The unit cylinder is already 2 tall, hence the extra 0.5: with size.y = 3 its top at
            // y = 1 lands at 1.5.
            pos = {pos.x * p.size.x, pos.y * p.size.y * 0.5f, pos.z * p.size.z};
            n = {n.x / std::max(p.size.x, 1e-4f), n.y / std::max(p.size.y * 0.5f, 1e-4f), n.z / std::max(p.size.z, 1e-4f)};
            break;
        case PartShape::Capsule: {
            // Unit capsule: straight between y = -0.5 and 0.5, caps of radius 0.5 beyond.
            const float ay = std::fabs(pos.y);
            // The middle is scaled to `half` and the caps are moved out whole. With half = 0.1 and
            // r = 0.1, the tip at y = 1 maps to 0.1 + 0.5 * 2 * 0.1 = 0.2, half of a 0.4 height.
            // Both branches give `half` at 0.5, so the seam stays closed.
            const float y = ay <= 0.5f ? pos.y / 0.5f * half : std::copysign(half + (ay - 0.5f) * 2 * r, pos.y);
            pos = {pos.x * 2 * rx, y, pos.z * 2 * rz};
            n = {n.x / rx, n.y / r, n.z / rz};
            break;
        }
        }
        // Rotation comes before the offset, so a part turns about its own centre. Normals take the
        // rotation only.
        v.position = p.offset + p.rotation * pos;
        v.normal = Normalize(p.rotation * n);
    }
    return m;
}

// Checks one description and builds it. Each refusal goes through Fail, so that Run can ask
// `reader_` at the end whether anything went wrong.
class DescriptionReader {
public:
    DescriptionReader(const std::string& file, ProblemList& problems) : reader_(file, problems) {}

    ModelPointer Run(const json::Node& root) {
        if (root.type != json::Node::Type::Object) {
            Fail(root, "", "a model description is an object with \"parts\"");
            return nullptr;
        }
        auto model = std::make_shared<ModelData>();
        const json::Node* parts = nullptr;
        for (const auto& [key, value] : root.members) {
            // Keys that start with an underscore are skipped, which leaves room for notes in the
            // data. An empty key falls through to the unknown key report.
            if (!key.empty() && key[0] == '_') continue;
            if (key == "slots") ReadSlots(value, *model);
            else if (key == "parts") parts = &value;
            else Fail(value, key, "unknown key (expected slots, parts)");
        }
        if (!parts || parts->type != json::Node::Type::Array || parts->items.empty()) {
            Fail(parts ? *parts : root, "parts", "expected a non-empty list of parts");
            return nullptr;
        }
        std::vector<Part> list;
        for (size_t i = 0; i < parts->items.size(); ++i) {
            Part p;
            // A bad part does not end the loop, so one load reports the problems of every part.
            if (ReadPart(parts->items[i], i, *model, p)) list.push_back(p);
        }
        // Must come before Build. ReadPart returns false only after reporting a problem, so this
        // check keeps a shortened or empty list from being built.
        if (!reader_.Clean()) return nullptr;
        Build(list, *model);
        return model;
    }

private:
    void Fail(const json::Node& at, const std::string& field, const std::string& detail,
              ProblemKind kind = ProblemKind::BadStructure) {
        reader_.Problem(kind, at, field, detail);
    }

    void ReadSlots(const json::Node& v, ModelData& m) {
        if (v.type != json::Node::Type::Array) return Fail(v, "slots", "expected a list of slot names");
        for (const json::Node& s : v.items) {
            if (s.type != json::Node::Type::String) Fail(s, "slots", "a slot name is text");
            else m.slots.push_back(s.text);
        }
    }

    bool ReadVec(const json::Node& v, const std::string& field, Vec3& out) {
        bool ok = v.type == json::Node::Type::Array && v.items.size() == 3;
        // `ok` in the loop condition also guards the indexing: with a wrong type or length, no
        // item is touched.
        for (size_t i = 0; ok && i < 3; ++i) ok = v.items[i].IsNumber() && std::isfinite(v.items[i].number);
        if (!ok) {
            Fail(v, field, "expected [x, y, z]", ProblemKind::WrongValueType);
            return false;
        }
        out = {float(v.items[0].number), float(v.items[1].number), float(v.items[2].number)};
        return true;
    }

    // Fills `p` from one entry and appends bones not met before to `m.joints`. Reading goes on
    // after a bad key, with `ok` remembering the failure, so several problems in one part are
    // reported together.
    bool ReadPart(const json::Node& n, size_t index, ModelData& m, Part& p) {
        const std::string at = "parts[" + std::to_string(index) + "]";
        if (n.type != json::Node::Type::Object) {
            Fail(n, at, "a part is an object");
            return false;
        }
        bool ok = true, hasShape = false;
        for (const auto& [key, value] : n.members) {
            if (!key.empty() && key[0] == '_') continue;
            const std::string field = at + "." + key;
            if (key == "shape") {
                hasShape = true;
                const std::string s = value.type == json::Node::Type::String ? value.text : "";
                if (s == "box") p.shape = PartShape::Box;
                else if (s == "sphere") p.shape = PartShape::Sphere;
                else if (s == "capsule") p.shape = PartShape::Capsule;
                else if (s == "cylinder") p.shape = PartShape::Cylinder;
                else {
                    Fail(value, field, "expected box, sphere, capsule or cylinder", ProblemKind::WrongValueType);
                    ok = false;
                }
            } else if (key == "bone") {
                if (value.type != json::Node::Type::String) {
                    Fail(value, field, "a bone is a path of child names (\"Hips/Spine\")", ProblemKind::WrongValueType);
                    ok = false;
                } else if (!value.text.empty()) {
                    auto it = std::find(m.joints.begin(), m.joints.end(), value.text);
                    // Works for both cases: for a new bone, `it` is the end, so the difference is
                    // the index that push_back is about to fill. It is taken first because
                    // push_back can invalidate `it`.
                    p.joint = int32_t(it - m.joints.begin());
                    if (it == m.joints.end()) m.joints.push_back(value.text);
                }
            } else if (key == "size") {
                // ReadVec stands on the left of && so that it still runs, and reports, when an
                // earlier key has failed.
                ok = ReadVec(value, field, p.size) && ok;
                if (ok && (p.size.x <= 0 || p.size.y <= 0 || p.size.z <= 0)) {
                    Fail(value, field, "every size must be above 0", ProblemKind::WrongValueType);
                    ok = false;
                }
            } else if (key == "offset") {
                ok = ReadVec(value, field, p.offset) && ok;
            } else if (key == "rotation") {
                Vec3 e;
                ok = ReadVec(value, field, e) && ok;
                p.rotation = Quat::Euler(e);
            } else if (key == "slot") {
                if (value.type == json::Node::Type::Int && value.integer >= 0) {
                    p.slot = uint32_t(value.integer);
                } else if (value.type == json::Node::Type::String) {
                    // A name becomes its position in the list: with slots "skin" and "shirt",
                    // "shirt" gives 1. Where a name is repeated, the first one is used.
                    auto it = std::find(m.slots.begin(), m.slots.end(), value.text);
                    if (it == m.slots.end()) {
                        Fail(value, field, "no slot named '" + value.text + "' in \"slots\"", ProblemKind::DanglingReference);
                        ok = false;
                    } else {
                        p.slot = uint32_t(it - m.slots.begin());
                    }
                } else {
                    Fail(value, field, "a slot is a whole number or a name from \"slots\"", ProblemKind::WrongValueType);
                    ok = false;
                }
            } else {
                Fail(value, field, "unknown key (expected shape, bone, size, offset, rotation, slot)");
                ok = false;
            }
        }
        if (!hasShape) {
            Fail(n, at + ".shape", "missing: every part needs a shape");
            ok = false;
        }
        // Done after the loop so that numeric slots are checked whatever the order of the keys.
        // With two named slots, slot 2 is refused. Without a slot list there is no limit here, and
        // Build makes the list fit.
        if (ok && !m.slots.empty() && p.slot >= m.slots.size()) {
            Fail(n, at + ".slot", "slot " + std::to_string(p.slot) + " is past the " + std::to_string(m.slots.size()) +
                                      " slots named", ProblemKind::WrongValueType);
            ok = false;
        }
        return ok;
    }

    // Expands the checked parts into `m`. It expects a non-empty list whose joint indices already
    // refer to `m.joints`.
    static void Build(const std::vector<Part>& parts, ModelData& m) {
        // Parts without a bone ride on the object itself; in a skinned model that is one more joint ("").
        const bool skinned = !m.joints.empty();
        int32_t objectJoint = -1;
        if (skinned)
            for (const Part& p : parts)
                if (p.joint < 0) {
                    // All parts without a bone share this one joint. It is appended at the end so
                    // that the indices ReadPart handed out stay valid: with joints "Hips" only,
                    // the new one is 1.
                    objectJoint = int32_t(m.joints.size());
                    m.joints.emplace_back();
                    break;
                }
        // Sized after the extra joint is added, so that there is one matrix per joint.
        m.inverseBind.assign(m.joints.size(), Mat4{}); // parts are authored in their bone's space
        m.rigid = true;                                 // each part follows its one bone
        if (m.slots.empty()) {
            uint32_t top = 0;
            for (const Part& p : parts) top = std::max(top, p.slot);
            // Unnamed slots are created up to the highest one used: parts on slots 0 and 2 give
            // three entries.
            m.slots.assign(top + 1, "");
        }
        bool first = true;
        for (const Tessellation& t : kLods) {
            ModelLod lod;
            for (const Part& p : parts) {
                const MeshData shape = Shape(p, t);
                // Each shape's indices count from 0, so they are shifted by the vertices already
                // in the buffer. After 24 vertices, a shape's index 0 becomes 24.
                const uint32_t base = uint32_t(lod.vertices.size());
                // A static model has neither a bone nor an object joint; the max turns -1 into 0
                // there.
                const float joint = float(p.joint >= 0 ? p.joint : std::max(objectJoint, 0));
                for (const MeshVertex& v : shape.vertices) {
                    ModelVertex mv;
                    mv.position = v.position;
                    mv.normal = v.normal;
                    // The default weights (1, 0, 0, 0) give this joint full influence, which is
                    // what `rigid` promises.
                    mv.joints[0] = joint;
                    mv.slot = float(p.slot);
                    lod.vertices.push_back(mv);
                }
                for (uint32_t i : shape.indices) lod.indices.push_back(base + i);
            }
            if (first) {
                // Bounds of the rest pose are those of a static model; a skinned model's parts sit in
                // their bones' spaces, so the renderer widens its box by the skeleton (see SkinnedMeshRenderer).
                m.bounds = {lod.vertices.front().position, {}};
                for (const ModelVertex& v : lod.vertices) m.bounds.Encapsulate(v.position);
                first = false;
            }
            m.lods.push_back(std::move(lod));
        }
    }

    ContentReader reader_;
};

} // namespace

// Syntax errors end here with nullptr; the rules about content are left to the reader.
ModelPointer BuildModelDescription(std::string_view text, const std::string& file, ProblemList& problems) {
    json::Node root;
    if (!json::Parse(text, file, root, problems)) return nullptr;
    DescriptionReader reader(file, problems);
    return reader.Run(root);
}

ModelPointer LoadModelFile(const std::string& path, const std::string& display, ProblemList& problems) {
    // A path without a dot yields the whole path, since npos + 1 wraps to 0, and then goes on as a
    // description. The comparison is case-sensitive.
    const std::string ext = path.size() >= 5 ? path.substr(path.find_last_of('.') + 1) : "";
    if (ext == "gltf" || ext == "glb") return LoadGltfModel(path, display, problems);
    std::string text;
    if (!ReadContentFile(path, text)) {
        ContentReader(display, problems).Problem(ProblemKind::MissingFile, 0, "", "cannot be opened");
        return nullptr;
    }
    return BuildModelDescription(text, display, problems);
}

void RegisterModelLoader(AssetRegistry& registry) {
    registry.RegisterLoader<ModelPointer>(AssetKind::Mesh, [](const std::string& path) -> LoadResult<ModelPointer> {
        ProblemList problems;
        ModelPointer model = LoadModelFile(path, path, problems);
        if (model) return model;
        std::string why;
        // The registry takes a single text as the reason, so the problems are joined: two of them
        // read "first; second".
        for (const ContentProblem& p : problems) why += (why.empty() ? "" : "; ") + FormatProblem(p);
        return LoadResult<ModelPointer>::Fail(why);
    });
}

} // namespace platform
