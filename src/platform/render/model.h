#pragma once
// Models: the vertex data of mesh assets, ready for the front end to upload.
// A model is static (vertices in the object's space) or skinned (each vertex
// bound to up to four joints, the bones of a skeleton named by path from the
// skinned renderer's root). Triangles carry a material slot each: a renderer's
// materials[i] colours slot i.
//
// Two sources, both under assets/meshes/ and named like any asset:
//  - model descriptions (.json), built into vertices at load:
//      { "slots": ["skin", "shirt"],
//        "parts": [ { "shape": "capsule", "bone": "Hips/Spine", "size": [0.3, 0.4, 0.2],
//                     "offset": [0, 0.1, 0], "rotation": [0, 0, 10], "slot": 1 } ] }
//    shape: box | sphere | capsule | cylinder; size: the part's full extent along x, y, z
//    (a capsule's y is tip to tip); offset and rotation (Euler degrees) place it in its
//    bone's space; slot: an index or a name from "slots". A part without a bone (or with
//    "bone": "") belongs to the object itself: a model with no bones is static.
//  - glTF 2.0 files (.gltf, .glb) made elsewhere: every mesh of the default scene's
//    nodes, placed by the node tree; one slot per glTF material; a skin's joints are named
//    by their node path below the skin's common root.
//
// Three levels of detail are built for descriptions: levels 1 and 2 have fewer sides on
// every round part, for characters farther from the camera.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/data/content_problem.h"
#include "platform/render/geometry.h"

namespace platform {

class AssetRegistry;

struct ModelVertex {
    Vec3 position; // bind pose: in the model's space
    Vec3 normal;
    float joints[4] = {0, 0, 0, 0}; // joint indices (as floats: the front end feeds them as attributes)
    float weights[4] = {1, 0, 0, 0};
    float slot = 0; // material slot
};

struct ModelLod {
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices; // triangles
};

struct ModelData {
    std::vector<ModelLod> lods;            // level 0 first; at least one
    std::vector<std::string> slots;        // slot names ("" when unnamed)
    std::vector<std::string> joints;       // bone paths; empty for a static model
    std::vector<Mat4> inverseBind;         // per joint: model space to the joint's space in the bind pose
    Bounds bounds;                         // of level 0, in the model's space (bind pose)
    bool rigid = false;                    // every vertex follows one joint with full weight
    bool Skinned() const { return !joints.empty(); }
    size_t SlotCount() const { return slots.empty() ? 1 : slots.size(); }
};

using ModelPointer = std::shared_ptr<const ModelData>;

/// Builds a model description; nullptr when there is any problem (each appended, with its line).
ModelPointer BuildModelDescription(std::string_view text, const std::string& file, ProblemList& problems);
/// Reads a glTF 2.0 file (.gltf or .glb); nullptr with the reasons appended when it cannot be used.
ModelPointer LoadGltfModel(const std::string& path, const std::string& display, ProblemList& problems);
/// Reads a mesh file of either kind, by its extension.
ModelPointer LoadModelFile(const std::string& path, const std::string& display, ProblemList& problems);

/// Makes the registry read mesh files (payload: ModelPointer).
void RegisterModelLoader(AssetRegistry& registry);

} // namespace platform
