// Models: descriptions built into vertices, a shipped glTF file read, and a
// skinned renderer's joints following its bones.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/material.h"
#include "platform/render/model.h"
#include "platform/render/render_system.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

// Shared by the first and last tests. A part names its slot by name or by index, so "shirt" is
// slot 1 and the sphere's 0 means "skin". The capsule is 0.6 tall and centred 0.3 below its joint,
// so it spans y from -0.6 to 0 in the Arm joint's space.
const char* const kArm = R"({
  "slots": ["skin", "shirt"],
  "parts": [
    { "shape": "capsule", "bone": "Arm", "size": [0.1, 0.6, 0.1], "offset": [0, -0.3, 0], "slot": "shirt" },
    { "shape": "sphere", "bone": "Arm/Hand", "size": [0.1, 0.1, 0.1], "slot": 0 },
    { "shape": "box", "size": [0.2, 0.2, 0.2], "offset": [0, 1, 0], "slot": "skin" }
  ]
})";

// Builds kArm and sorts the nearest level's vertices by joint, so each part can be checked against
// its own size, offset and slot.
TEST(Models, ADescriptionBuildsSkinnedVerticesPerPartWithLevelsOfDetail) {
    ProblemList problems;
    ModelPointer m = BuildModelDescription(kArm, "arm.json", problems);
    // The empty check guards front(): a failed build that reported nothing must still fail the
    // test rather than crash it.
    ASSERT_TRUE(m) << (problems.empty() ? "" : FormatProblem(problems.front()));
    ASSERT_EQ(m->lods.size(), 3u);
    EXPECT_LT(m->lods[1].vertices.size(), m->lods[0].vertices.size()) << "farther levels have fewer sides";
    EXPECT_LT(m->lods[2].vertices.size(), m->lods[1].vertices.size());
    // Bones in first-use order; the bone-less box rides on the object itself, one more joint "".
    EXPECT_EQ(m->joints, (std::vector<std::string>{"Arm", "Arm/Hand", ""}));
    EXPECT_EQ(m->slots.size(), 2u);
    int onArm = 0, onHand = 0, onObject = 0;
    for (const ModelVertex& v : m->lods[0].vertices) {
        // An index into m->joints in the order checked above: 0 is Arm, 1 is Arm/Hand, and what
        // remains is the object's own joint "".
        const int j = int(v.joints[0]);
        // A described part is rigid, so each vertex gives its full weight to one joint.
        EXPECT_FLOAT_EQ(v.weights[0], 1);
        if (j == 0) {
            ++onArm;
            EXPECT_EQ(v.slot, 1) << "the sleeve is the shirt slot";
            // The capsule keeps its round ends: 0.6 tip to tip, hanging from the joint.
            EXPECT_GE(v.position.y, -0.6f - 1e-4f);
            EXPECT_LE(v.position.y, 1e-4f);
            // The capsule is 0.1 wide, so no vertex lies further than 0.05 from the axis.
            EXPECT_LE(std::abs(v.position.x), 0.05f + 1e-4f);
        } else if (j == 1) {
            ++onHand;
        } else {
            ++onObject;
            EXPECT_EQ(v.slot, 0);
            // The box is centred on y = 1 and 0.2 tall, so its corners lie at 0.9 or 1.1 and
            // nowhere between.
            EXPECT_NEAR(std::abs(v.position.y - 1), 0.1f, 1e-4f) << "a box's faces at half its size from its centre";
        }
    }
    EXPECT_GT(onArm, 0);
    EXPECT_GT(onHand, 0);
    EXPECT_EQ(onObject, 24) << "a box: six faces of four corners";
}

TEST(Models, DescriptionProblemsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"{ \"parts\": [\n { \"shape\": \"cone\", \"size\": [1, 1, 1] } ] }", "model.json:2: field 'parts[0].shape'"},
        {"{ \"parts\": [\n { \"shape\": \"box\",\n   \"size\": [1, 0, 1] } ] }", "model.json:3: field 'parts[0].size'"},
        {"{ \"slots\": [\"a\"], \"parts\": [\n { \"shape\": \"box\", \"slot\": \"b\" } ] }",
         "model.json:2: field 'parts[0].slot': dangling reference"},
        {"{ \"slots\": [\"a\"], \"parts\": [\n { \"shape\": \"box\", \"slot\": 3 } ] }", "model.json:2: field 'parts[0].slot'"},
        {"{ \"parts\": [\n { \"size\": [1, 1, 1] } ] }", "field 'parts[0].shape'"},
        {"{ \"parts\": [] }", "field 'parts'"},
        {"{ \"parts\": [ { \"shape\": \"box\",\n \"colour\": 1 } ] }", "model.json:2: field 'parts[0].colour'"},
    };
    for (const Case& c : cases) {
        ProblemList problems;
        EXPECT_FALSE(BuildModelDescription(c.text, "model.json", problems)) << c.text;
        // All problems are joined before the search, so a case passes wherever in the list the
        // expected text turns up.
        std::string all;
        for (const ContentProblem& p : problems) all += FormatProblem(p) + "\n";
        EXPECT_NE(all.find(c.expected), std::string::npos) << "expected '" << c.expected << "' in:\n" << all;
    }
}

TEST(Models, TheShippedLampPostIsReadFromGltf) {
    ProblemList problems;
    // The directory is joined to the path by literal concatenation, so VELMORA_ASSET_DIR has to
    // expand to a string literal.
    ModelPointer m = LoadModelFile(VELMORA_ASSET_DIR "/meshes/props/lamp_post.gltf", "lamp_post.gltf", problems);
    ASSERT_TRUE(m) << (problems.empty() ? "" : FormatProblem(problems.front()));
    EXPECT_FALSE(m->Skinned());
    EXPECT_EQ(m->slots, (std::vector<std::string>{"iron", "lamp"}));
    ASSERT_EQ(m->lods.size(), 1u);
    const ModelLod& lod = m->lods[0];
    // The indices form a plain triangle list. The loop below steps by three and reads t + 1 and t
    // + 2 on the strength of this.
    EXPECT_EQ(lod.indices.size() % 3, 0u);
    EXPECT_NEAR(m->bounds.Min().y, 0, 1e-4f);
    EXPECT_NEAR(m->bounds.Max().y, 4, 0.01f) << "four metres tall";
    EXPECT_GT(m->bounds.Max().x, 0.8f) << "the arm reaches out along +x";
    int lampTriangles = 0;
    for (size_t t = 0; t < lod.indices.size(); t += 3) {
        const ModelVertex& a = lod.vertices[lod.indices[t]];
        // The first corner's slot stands for the whole triangle. Slot 1 is "lamp" in the list
        // checked above, and a box gives 6 faces of 2 triangles, hence 12.
        if (a.slot == 1) ++lampTriangles;
        // Faces point outwards after the change of handedness: the winding matches the normal.
        const Vec3 p0 = a.position, p1 = lod.vertices[lod.indices[t + 1]].position, p2 = lod.vertices[lod.indices[t + 2]].position;
        // The cross product gives the facing implied by the corner order, and a positive dot means
        // it agrees with the stored normal. A triangle without area gives zero and fails as well.
        EXPECT_GT(Dot(Cross(p1 - p0, p2 - p0), a.normal), 0) << "triangle " << t / 3;
    }
    EXPECT_EQ(lampTriangles, 12) << "the lamp head is a box in the second material";

    // A missing file gives a null model and at least one problem that names the file, instead of
    // an empty model.
    ProblemList broken;
    EXPECT_FALSE(LoadModelFile(VELMORA_ASSET_DIR "/meshes/props/no_such.gltf", "no_such.gltf", broken));
    ASSERT_FALSE(broken.empty());
    EXPECT_NE(FormatProblem(broken.front()).find("no_such.gltf"), std::string::npos);
}

TEST(Models, ASkinnedRendererFollowsItsBones) {
    testing_support::LogCapture log;
    World world;
    RenderAssets assets;
    RenderSystem render;
    world.SetService<RenderAssets>(&assets);
    render.Install(world);
    ProblemList problems;
    ModelPointer m = BuildModelDescription(kArm, "arm.json", problems);
    ASSERT_TRUE(m);
    // The renderer is given only this id. It can reach the joints only through the RenderAssets
    // service, so the model has to be stored there under the same id.
    const MeshAsset id{7};
    assets.SetModel(id, m);

    GameObject& character = world.CreateObject("character");
    character.GetTransform().SetPosition({5, 0, 0});
    // Body stands beside Arm, not above it. The joint paths "Arm" and "Arm/Hand" therefore have to
    // be found from the character, outside Body's own children.
    GameObject& body = world.CreateObject("Body", &character.GetTransform());
    Transform& arm = world.CreateObject("Arm", &character.GetTransform()).GetTransform();
    arm.SetLocalPosition({0, 1.5f, 0});
    Transform& hand = world.CreateObject("Hand", &arm).GetTransform();
    hand.SetLocalPosition({0, -0.6f, 0});
    SkinnedMeshRenderer& skin = body.AddComponent<SkinnedMeshRenderer>();
    skin.mesh = id;

    // The caller supplies the storage, one matrix for each joint of the model in the order of
    // m->joints.
    std::vector<Mat4> joints(m->joints.size());
    ASSERT_TRUE(skin.JointMatrices(joints));
    // Transforming the zero point gives the joint's own position: the shoulder at 1.5 less 0.6 of
    // arm makes 0.9.
    EXPECT_NEAR(joints[1].TransformPoint({}).y, 0.9f, 1e-5f) << "the hand joint sits where the hand bone is";
    EXPECT_NEAR(joints[2].TransformPoint({}).x, 5, 1e-5f) << "the bone-less part rides on the character";
    // Turning -90 degrees about x carries the hand's offset (0, -0.6, 0) to (0, 0, 0.6), so the
    // hand ends at shoulder height and 0.6 forward. The renderer is not told of the change; the
    // next call has to read the bones afresh.
    arm.SetLocalEulerAngles({-90, 0, 0}); // the arm raised forward
    ASSERT_TRUE(skin.JointMatrices(joints));
    const Vec3 handNow = joints[1].TransformPoint({});
    EXPECT_NEAR(handNow.y, 1.5f, 1e-4f);
    EXPECT_NEAR(handNow.z, 0.6f, 1e-4f);
    // The body's box holds the rest pose with room for the limbs' swing.
    const Bounds b = skin.LocalBounds();
    // The rest pose has the hand's centre at 0.9 with a radius of 0.05, so the box must reach down
    // to 0.85 although the arm is raised at this moment.
    EXPECT_LE(b.Min().y, 0.9f - 0.05f);
    EXPECT_GE(b.Max().y, 1.5f + 0.2f - 1e-4f) << "the shoulder, and a margin above it";
}

} // namespace
