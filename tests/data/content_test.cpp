// Scene and template files: validation of every fault kind, building, template copies, assets.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/temp_content.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/data/scene_builder.h"
#include "platform/reflect/type_registry.h"
#include "support/log_capture.h"

using namespace platform;
using testing_support::TempContent;

namespace {

// Has a field of each kind the tests put into scene files: plain values, object and component
// references, an asset handle and arrays of several of these. The tests fill it from JSON and then
// read the members directly.
struct Probe : Component {
    bool flag = false;
    int32_t count = 0;
    float speed = 0;
    std::string label;
    Vec2 offset;
    Vec3 target;
    Color tint;
    Quat turn;
    ObjectRef other;
    ObjectRef prefab;
    ComponentRef<Probe> peer;
    SoundClip clip;
    std::vector<int32_t> numbers;
    std::vector<bool> flags;
    std::vector<ObjectRef> list;
    std::vector<ComponentRef<Probe>> peers;
    std::vector<SoundClip> clips;

    // What Awake saw: the whole scene, references already set.
    bool awakeSawPeer = false;
    // Set in Awake and read by the tests afterwards; false means that the reference was still
    // empty at that moment.
    bool awakeSawOther = false;

    // Ties the names used in the files to the members. The order matters to one test: the fault
    // case for an unknown field expects a message that lists the fields beginning with flag,
    // count.
    static void Describe(TypeBuilder<Probe>& t) {
        t.Field("flag", &Probe::flag)
            .Field("count", &Probe::count)
            .Field("speed", &Probe::speed)
            .Field("label", &Probe::label)
            .Field("offset", &Probe::offset)
            .Field("target", &Probe::target)
            .Field("tint", &Probe::tint)
            .Field("turn", &Probe::turn)
            .Field("other", &Probe::other)
            .Field("prefab", &Probe::prefab)
            .Field("peer", &Probe::peer)
            .Field("clip", &Probe::clip)
            .Field("numbers", &Probe::numbers)
            .Field("flags", &Probe::flags)
            .Field("list", &Probe::list)
            .Field("peers", &Probe::peers)
            .Field("clips", &Probe::clips);
    }
    // Checks the references instead of using them, so that a wrong order of building shows up as a
    // false flag and not as a crash.
    void Awake() override {
        awakeSawPeer = peer.Get() != nullptr;
        awakeSawOther = other.Get() != nullptr;
    }
};
// Makes the type known under the name that scene files give in "type"; without it, each Probe in
// the JSON would be an unknown component.
VELMORA_REGISTER_COMPONENT(Probe)

struct Marker : Component {};
// A component without fields, for cases that need a second type: a wrong target for a Probe
// reference, or an addition to one copy only.
VELMORA_REGISTER_COMPONENT(Marker)

const char* kManifest = R"({"scenes": [
  {"index": 0, "name": "menu", "file": "scenes/s.json"}
]})";

// One faulty set of files and the problem expected from it. The strings for object, component and
// field are compared exactly, so an empty one means that the problem must leave that part empty.
struct FaultCase {
    const char* what;
    std::map<std::string, std::string> files; // besides the manifest; the scene is scenes/s.json
    ProblemKind kind;
    std::string file; // where the problem is, relative to the content folder
    // Counted from 1 within the faulty file; 0 stands for a problem with no line of its own, such
    // as a build index that no entry has.
    int line;
    std::string object, component, field;
    std::string detail; // part of the detail
    // Checked only when it is not 0.
    int column = 0;
};

std::vector<FaultCase> FaultCases() {
    const std::string scene = "scenes/s.json";
    // Objects are named by their path, and a copy without a name takes its template's name. In the
    // cycle case template B holds a copy of A, so the problem is placed at B/A in the file of B,
    // where the loop closes, and not in the scene that started it.
    return {
        {"unknown component type", {{scene, R"({"objects": [
  {"name": "A", "components": [
    {"type": "Nope"}]}]})"}},
         ProblemKind::UnknownComponent, scene, 3, "A", "Nope", "", "no component type 'Nope' is registered"},
        {"unknown field", {{scene, R"({"objects": [
  {"name": "A", "children": [
    {"name": "B", "components": [{"type": "Probe", "fields": {
      "cout": 3}}]}]}]})"}},
         ProblemKind::UnknownField, scene, 4, "A/B", "Probe", "cout", "its fields: flag, count"},
        {"wrong value type", {{scene, R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {
  "count": "three"}}]}]})"}},
         ProblemKind::WrongValueType, scene, 2, "A", "Probe", "count", "expected a whole number, got string \"three\""},
        {"wrong value type in an array", {{scene, R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {
  "numbers": [1,
    2.5]}}]}]})"}},
         ProblemKind::WrongValueType, scene, 3, "A", "Probe", "numbers", "element 1: int field: expected a whole number"},
        {"wrong value type for a transform", {{scene, R"({"objects": [{"name": "A",
  "position": [1, 2]}]})"}},
         ProblemKind::WrongValueType, scene, 2, "A", "", "position", "expected [x, y, z]"},
        {"dangling object reference", {{scene, R"({"objects": [
  {"name": "A", "components": [{"type": "Probe", "fields": {"other": "A/Missing"}}]}]})"}},
         ProblemKind::DanglingReference, scene, 2, "A", "Probe", "other", "no object 'A/Missing' in this scene"},
        {"dangling component reference", {{scene, R"({"objects": [
  {"name": "A", "components": [{"type": "Probe", "fields": {"peer": "B"}}]},
  {"name": "B", "components": [{"type": "Marker"}]}]})"}},
         ProblemKind::DanglingReference, scene, 2, "A", "Probe", "peer", "object 'B' has no Probe component"},
        {"dangling template reference", {{scene, R"({"objects": [
  {"name": "A", "components": [{"type": "Probe", "fields": {"prefab": {"template": "Ghost"}}}]}]})"}},
         ProblemKind::DanglingReference, scene, 2, "A", "Probe", "prefab", "no template 'Ghost'"},
        {"copy of a missing template", {{scene, R"({"objects": [
  {"template": "Ghost", "name": "G"}]})"}},
         ProblemKind::DanglingReference, scene, 2, "G", "", "template", "no template 'Ghost'"},
        {"missing asset", {{scene, R"({"objects": [
  {"name": "A", "components": [{"type": "Probe", "fields": {"clips": ["shot",
     "nosuch"]}}]}]})"}},
         ProblemKind::MissingAsset, scene, 3, "A", "Probe", "clips", "element 1: no sound named 'nosuch' (looked in sounds/)"},
        {"malformed JSON", {{scene, "{\"objects\": [\n  {\"name\": \"A\",, }\n]}"}},
         ProblemKind::MalformedJson, scene, 2, "", "", "", "syntax error", 16},
        {"unknown object key", {{scene, R"({"objects": [{"name": "A",
  "positon": [0, 0, 0]}]})"}},
         ProblemKind::BadStructure, scene, 2, "A", "", "positon", "unknown key 'positon'"},
        {"problem inside a template", {{scene, R"({"objects": [{"template": "Zombie"}]})"},
                                       {"templates/Zombie.json", R"({"components": [
  {"type": "Probe", "fields": {"speed": true}}]})"}},
         ProblemKind::WrongValueType, "templates/Zombie.json", 2, "Zombie", "Probe", "speed", "expected a number"},
        {"template cycle", {{scene, R"({"objects": [{"template": "A"}]})"},
                            {"templates/A.json", R"({"children": [{"template": "B"}]})"},
                            {"templates/B.json", R"({"children": [
  {"template": "A"}]})"}},
         ProblemKind::TemplateCycle, "templates/B.json", 2, "B/A", "", "template", "A > B > A"},
        {"duplicate build index", {{"manifest.json", R"({"scenes": [
  {"index": 0, "name": "menu", "file": "scenes/s.json"},
  {"index": 0, "name": "other", "file": "scenes/s.json"}]})"}},
         ProblemKind::DuplicateIndex, "manifest.json", 3, "", "", "", "index 0 is given to 'menu' and to 'other'"},
        {"missing build index", {{"manifest.json", R"({"scenes": [
  {"index": 0, "name": "menu", "file": "scenes/s.json"},
  {"index": 2, "name": "levels", "file": "scenes/s.json"}]})"}},
         ProblemKind::MissingIndex, "manifest.json", 0, "", "", "", "no scene has index 1"},
        {"manifest naming a missing file", {{"manifest.json", R"({"scenes": [
  {"index": 0, "name": "menu", "file": "scenes/gone.json"}]})"}},
         ProblemKind::MissingFile, "manifest.json", 2, "", "", "", "scene 'menu': no file"},
        {"level out of order", {{"manifest.json", R"({"scenes": [
  {"index": 0, "name": "menu", "file": "scenes/s.json"},
  {"index": 1, "name": "sel", "file": "scenes/s.json"},
  {"index": 2, "name": "levels", "file": "scenes/s.json"},
  {"index": 3, "name": "level2", "file": "scenes/s.json"}]})"}},
         ProblemKind::BadStructure, "manifest.json", 5, "", "", "", "must be named 'level1'"},
    };
}

// Runs each case in a content folder of its own, through the reader its files are meant for, and
// compares the one problem with the expectation part by part.
TEST(Validation, ReportsEachFaultKindWithFileLineObjectComponentAndField) {
    for (const FaultCase& c : FaultCases()) {
        SCOPED_TRACE(c.what);
        TempContent content;
        // A sound set of files comes first and the case's own files are written over it, so a case
        // lists only what differs. A case with its own manifest.json replaces this one.
        content.Write("manifest.json", kManifest);
        content.Write("scenes/s.json", R"({"objects": []})");
        // Needed by the missing asset case: shot is found, so only element 1 of its array is at
        // fault.
        content.Write("sounds/shot.wav", "RIFF");
        for (const auto& [rel, text] : c.files) content.Write(rel, text);
        ContentLibrary lib(content.Root());
        ProblemList problems;
        // A case that brings its own manifest tests the manifest reader; the others test the scene
        // reader and do not touch the manifest.
        if (c.files.count("manifest.json"))
            EXPECT_FALSE(lib.LoadManifest(problems));
        else
            EXPECT_EQ(lib.ParseSceneFile("scenes/s.json", problems), nullptr) << "a faulty scene is not returned";
        // Stops this test when the count is wrong, since the checks below read the first problem.
        ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : FormatProblem(problems[0]));
        const ContentProblem& p = problems[0];
        EXPECT_EQ(p.kind, c.kind) << FormatProblem(p);
        // The reported path begins with the name of the content folder, so the expectation has to
        // put it in front of the relative path.
        EXPECT_EQ(p.file, content.Name() + "/" + c.file);
        EXPECT_EQ(p.line, c.line);
        EXPECT_EQ(p.object, c.object);
        EXPECT_EQ(p.component, c.component);
        EXPECT_EQ(p.field, c.field);
        EXPECT_NE(p.detail.find(c.detail), std::string::npos) << p.detail;
        // Only the malformed JSON case gives a column. Its second line is indented by two, the
        // first comma is in column 15 and the stray one in column 16.
        if (c.column) {
            EXPECT_EQ(p.column, c.column);
        }
    }
}

// Four faults of different kinds in one file must come back together, so reading goes on after the
// first one.
TEST(Validation, ReportsEveryProblemOfAFileAtOnceInOneLineEach) {
    TempContent content;
    content.Write("scenes/s.json", R"({"objects": [
  {"name": "A", "components": [{"type": "Nope"}]},
  {"name": "B", "children": [
    {"name": "C", "components": [{"type": "Probe", "fields": {
      "count": 1.5,
      "other": "Nowhere",
      "clip": "silence"}}]}]}]})");
    ContentLibrary lib(content.Root());
    ProblemList problems;
    EXPECT_EQ(lib.ParseSceneFile("scenes/s.json", problems), nullptr);
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_EQ(problems[0].kind, ProblemKind::UnknownComponent);
    EXPECT_EQ(problems[1].kind, ProblemKind::WrongValueType);
    // The missing sound is on the line after the unknown object, yet it is reported first: assets
    // are checked while fields are read, object references in a later step.
    EXPECT_EQ(problems[2].kind, ProblemKind::MissingAsset);
    EXPECT_EQ(problems[3].kind, ProblemKind::DanglingReference) << "references are checked once the tree is known";
    EXPECT_EQ(FormatProblem(problems[1]),
              content.Name() + "/scenes/s.json:5: object 'B/C', component 'Probe', field 'count': wrong value type: "
                               "int field: expected a whole number, got number 1.5");
}

TEST(Validation, ValidateAllChecksUnusedTemplatesAndReportsATemplateOnce) {
    TempContent content;
    content.Write("manifest.json", R"({"scenes": [
  {"index": 0, "name": "menu", "file": "scenes/a.json"},
  {"index": 1, "name": "sel", "file": "scenes/b.json"}]})");
    content.Write("scenes/a.json", R"({"objects": [{"template": "Broken"}]})");
    content.Write("scenes/b.json", R"({"objects": [{"template": "Broken"}]})");
    // No manifest entry names this scene; it must be checked all the same.
    content.Write("scenes/extra.json", R"({"objects": [{"name": "X", "layer": 40}]})");
    content.Write("templates/Broken.json", R"({"components": [{"type": "Nope"}]})");
    content.Write("templates/Unused.json", R"({"tag": 3})");
    ContentLibrary lib(content.Root());
    ProblemList problems;
    // The return value counts files looked at, not faults: the manifest, then a, b and extra, then
    // Broken and Unused.
    EXPECT_EQ(lib.ValidateAll(problems), 6u) << "manifest, three scenes, two templates";
    std::vector<std::string> lines;
    for (const ContentProblem& p : problems) lines.push_back(FormatProblem(p));
    // Six files give three lines. The fault in Broken is told once although two scenes copy it,
    // and neither of those scenes adds a line of its own.
    ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("templates/Broken.json"), std::string::npos);
    EXPECT_NE(lines[1].find("scenes/extra.json:1: object 'X', field 'layer'"), std::string::npos);
    EXPECT_NE(lines[2].find("templates/Unused.json"), std::string::npos);
}

// A library told to keep parsed scenes hands out the same description for a sound file
// without reading it again; a faulty file is never kept, so it is reported every time.
TEST(Validation, KeptScenesAreSoundOnesOnly) {
    TempContent content;
    content.Write("scenes/good.json", R"({"objects": [{"name": "A"}]})");
    content.Write("scenes/bad.json", R"({"objects": [{"name": "X", "layer": 40}]})");
    ContentLibrary lib(content.Root());
    ProblemList problems;
    auto first = lib.ParseSceneFile("scenes/good.json", problems);
    ASSERT_TRUE(first);
    // The first description is still held here, so a second one cannot turn up at the same
    // address, and comparing the pointers does tell a new parse from a kept one.
    EXPECT_NE(lib.ParseSceneFile("scenes/good.json", problems), first) << "not kept unless asked";
    lib.KeepParsedScenes(true);
    // Parsed after keeping was switched on, so this is the description that is kept, not the
    // earlier one.
    auto kept = lib.ParseSceneFile("scenes/good.json", problems);
    // Overwrites the file with broken JSON. A parse that still succeeds can only have come from
    // memory.
    content.Write("scenes/good.json", "{");
    EXPECT_EQ(lib.ParseSceneFile("scenes/good.json", problems), kept) << "the file is not read again";
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(lib.ParseSceneFile("scenes/bad.json", problems));
    // One problem for each of the two parses of bad.json. The kept scene has added none, although
    // its file is broken by now.
    EXPECT_EQ(problems.size(), 2u) << "the faulty file, told on each parse";
    lib.KeepParsedScenes(false);
    // Switching off drops what was kept, so the broken text on disk is read at last and refused.
    EXPECT_FALSE(lib.ParseSceneFile("scenes/good.json", problems)) << "forgotten: read afresh";
}

// Test fixtures stay in the tests: a shipped scene (listed or not) or template that copies one is
// a problem at the line of the copy; the fixtures themselves, and copies between them, are not.
TEST(Validation, ShippedContentCopiesNoTestFixture) {
    TempContent content;
    content.Write("manifest.json", R"({"scenes": [{"index": 0, "name": "menu", "file": "scenes/a.json"}]})");
    // The fixture is named inside a field here and not as a copied object; a reference to a
    // template counts as well.
    content.Write("scenes/a.json", R"({"objects": [
  {"name": "Spawner", "components": [{"type": "Probe", "fields": {"list": [{"template": "fixtures/Path"}]}}]}]})");
    // Reaches the fixture only through Street. The problem belongs to Street, whose line names the
    // fixture, and not to this scene.
    content.Write("scenes/extra.json", R"({"objects": [{"template": "places/Street"}]})");
    content.Write("templates/places/Street.json", R"({"children": [
  {"template": "fixtures/Path"}]})");
    content.Write("templates/fixtures/Path.json", R"({"children": [{"name": "P0"}]})");
    // One fixture copying another is allowed, so this file must add no line.
    content.Write("templates/fixtures/Patrol.json", R"({"children": [{"template": "fixtures/Path"}]})");
    ContentLibrary lib(content.Root());
    ProblemList problems;
    lib.ValidateAll(problems);
    // Only lines about fixtures are gathered, so the count below does not depend on other problems
    // the files may have.
    std::vector<std::string> lines;
    for (const ContentProblem& p : problems)
        if (FormatProblem(p).find("test fixture") != std::string::npos) lines.push_back(FormatProblem(p));
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("scenes/a.json:2"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("'fixtures/Path'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("templates/places/Street.json:2"), std::string::npos) << lines[1];
}

// ---------------------------------------------------------------------------

class Build : public ::testing::Test {
protected:
    // For scenes that should be sound: a problem is turned into a test failure with its full text.
    // The result may still be null, so callers assert on it before using it. Tests that expect
    // problems call the library directly.
    std::shared_ptr<const SceneDesc> Parse(const std::string& text) {
        ProblemList problems;
        auto scene = lib.ParseSceneText(text, "test.json", problems);
        for (const ContentProblem& p : problems) ADD_FAILURE() << FormatProblem(p);
        return scene;
    }
    // Walks the objects and compares full paths, which also reaches inactive ones; World::Find
    // would pass those over. The first match wins, and null means that no object has the path.
    GameObject* Find(std::string_view path) {
        GameObject* hit = nullptr;
        world.ForEachObject([&](GameObject& o) {
            if (!hit && o.Path() == path) hit = &o;
        });
        return hit;
    }
    // Null when the object is missing and also when it has no Probe.
    Probe* ProbeAt(std::string_view path) {
        GameObject* o = Find(path);
        return o ? o->GetComponent<Probe>() : nullptr;
    }

    // Declared before the library because members are initialised in this order and the library's
    // initialiser below writes into this folder.
    TempContent content;
    // The sounds are written first and the root is returned last, so the files are in the folder
    // by the time the library is constructed.
    ContentLibrary lib{[this] {
        content.Write("sounds/shot.wav", "RIFF");
        content.Write("sounds/weapons/reload.ogg", "OggS");
        return content.Root();
    }()};
    World world;
    testing_support::LogCapture log;
};

// Sets every field of Probe from one scene, then follows each value into the built objects. Later
// is listed after Root, which refers to it, so references cannot be settled while the objects are
// being read from top to bottom.
TEST_F(Build, CreatesObjectsWithPlacementFieldsAndReferences) {
    content.Write("templates/Bullet.json", R"({"tag": "Projectile", "components": [{"type": "Marker"}]})");
    auto scene = Parse(R"({"objects": [
  {"name": "Root", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
   "components": [{"type": "Probe", "fields": {
      "flag": true, "count": -4, "speed": 2.5, "label": "hi", "offset": [1, 2], "target": [3, 4, 5],
      "tint": "#ff000080", "turn": [0, 0, 90],
      "other": "Root/Hidden/Deep", "prefab": {"template": "Bullet"}, "peer": {"object": "Later", "component": "Probe"},
      "clip": "weapons/reload", "numbers": [1, 2, 3], "flags": [true, false], "list": ["Root", "Later"],
      "peers": ["Later", null], "clips": ["shot", null]}}],
   "children": [
     {"name": "Hidden", "active": false, "children": [{"name": "Deep", "position": [0, 0, 1]}]}]},
  {"name": "Later", "components": [{"type": "Probe", "enabled": false}]}]})");
    ASSERT_NE(scene, nullptr);
    // Root, Hidden, Deep and Later. The Bullet template is not an object of the scene and is
    // counted apart.
    EXPECT_EQ(scene->objectCount, 4u);
    SceneBuildResult built = BuildScene(world, *scene, lib.Assets());
    EXPECT_EQ(built.objects, 4u);
    EXPECT_EQ(built.templates, 1u);

    GameObject* root = Find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Tag(), "Player");
    EXPECT_EQ(root->Layer(), 8);
    EXPECT_EQ(root->GetTransform().Position(), Vec3(1, 2, 3));
    EXPECT_EQ(root->GetTransform().LocalScale(), Vec3(2, 2, 2));
    EXPECT_NEAR(root->GetTransform().EulerAngles().y, 90, 1e-3);
    GameObject* deep = Find("Root/Hidden/Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_FALSE(deep->ActiveInHierarchy()) << "under an inactive parent";
    // The local (0, 0, 1) is doubled by Root's scale to (0, 0, 2), turned by its yaw of 90 to (2,
    // 0, 0) and added to Root's x of 1, which gives 3.
    EXPECT_NEAR(deep->GetTransform().Position().x, 1 + 2, 1e-4) << "placed in its parent's space (rotated, scaled)";

    Probe& p = *root->GetComponent<Probe>();
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.count, -4);
    EXPECT_EQ(p.speed, 2.5f);
    EXPECT_EQ(p.label, "hi");
    EXPECT_EQ(p.offset, Vec2(1, 2));
    EXPECT_EQ(p.target, Vec3(3, 4, 5));
    // The last two hex digits, 80, are 128 of 255; red is ff and comes out as exactly 1.
    EXPECT_NEAR(p.tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(p.tint.r, 1.0f);
    EXPECT_NEAR(p.turn.EulerAngles().z, 90, 1e-3);
    EXPECT_EQ(p.other.Get(), deep) << "references reach inactive objects";
    ASSERT_NE(p.prefab.Get(), nullptr);
    // The field holds the template itself and not a copy of it. A copy is made only when
    // Instantiate is called further down.
    EXPECT_TRUE(p.prefab->IsTemplate());
    EXPECT_EQ(p.prefab->Tag(), "Projectile");
    Probe* later = ProbeAt("Later");
    // Written in the long form, with object and component named; the array peers uses the short
    // form, a bare path, for the same target.
    EXPECT_EQ(p.peer.Get(), later);
    EXPECT_FALSE(later->Enabled());
    EXPECT_EQ(lib.Assets().NameOf(AssetKind::Sound, p.clip.id), "weapons/reload");
    EXPECT_EQ(p.numbers, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(p.flags, (std::vector<bool>{true, false}));
    ASSERT_EQ(p.list.size(), 2u);
    EXPECT_EQ(p.list[1].Get(), Find("Later"));
    ASSERT_EQ(p.peers.size(), 2u);
    EXPECT_EQ(p.peers[0].Get(), later);
    // A null in the array keeps its place as an empty reference and is not dropped, so positions
    // in the file and in the vector agree.
    EXPECT_EQ(p.peers[1].Get(), nullptr);
    ASSERT_EQ(p.clips.size(), 2u);
    EXPECT_EQ(p.clips[0], lib.Assets().Find<AssetKind::Sound>("shot"));
    // A null asset becomes a handle with id 0.
    EXPECT_EQ(p.clips[1].id, 0u);

    // Both targets come after Root in the file, so these flags can only be true if Awake was held
    // back until the objects existed and their references were set.
    EXPECT_TRUE(p.awakeSawPeer) << "Awake runs once the whole scene exists";
    EXPECT_TRUE(p.awakeSawOther);
    GameObject* copy = world.Instantiate(*p.prefab);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Bullet(Clone)");
    // Taken out before the world is cleared: the Probe that holds the original reference is freed
    // by Clear, so p must not be read after it.
    ObjectRef prefab = p.prefab;
    world.Clear();
    EXPECT_FALSE(prefab) << "the scene's templates go with it";
}

// Follows overrides through three ways of copying: straight from the scene, through a variant and
// through a template that holds other copies. The question in each case is which copy a change
// reaches and where a reference leads.
TEST_F(Build, TemplateCopiesTakeOverridesAndKeepTheirOwnReferences) {
    // The references are written as paths from the template's own root. They have to lead into
    // whichever copy is made, even when that copy has another name.
    content.Write("templates/Zombie.json", R"({"tag": "Enemy", "components": [
    {"type": "Probe", "fields": {"count": 3, "other": "Zombie/Arm", "peer": "Zombie/Arm"}}],
  "children": [{"name": "Arm", "components": [{"type": "Probe", "fields": {"label": "arm"}}]},
               {"name": "Head"}]})");
    // A variant: a template that is a changed copy of another.
    content.Write("templates/BigZombie.json", R"({"template": "Zombie", "scale": 3,
  "components": [{"type": "Probe", "fields": {"count": 10}}]})");
    // A template holding copies of another.
    content.Write("templates/Horde.json", R"({"children": [{"template": "Zombie", "name": "Z1"}, {"template": "BigZombie"}]})");
    auto scene = Parse(R"({"objects": [
  {"name": "Target"},
  {"template": "Zombie", "name": "Z1", "position": [5, 0, 0]},
  {"template": "Zombie", "name": "Z2", "tag": "Boss",
   "components": [{"type": "Probe", "fields": {"count": 7, "other": "Target"}}, {"type": "Marker"}],
   "children": [{"name": "Arm", "active": false}, {"name": "Tail", "components": [{"type": "Probe"}]}]},
  {"template": "Horde"},
  {"name": "Watcher", "components": [{"type": "Probe", "fields": {"peer": "Z2/Arm", "list": ["Z2/Tail", "Horde/BigZombie/Head"]}}]}]})");
    ASSERT_NE(scene, nullptr);
    // Zombie, BigZombie and Horde. BigZombie is named only by Horde, so templates are gathered
    // through other templates too.
    EXPECT_EQ(scene->templates.size(), 3u);
    // In file order: Target; Z1 with Arm and Head; Z2 with Arm, Head and the added Tail; Horde
    // itself; the two zombies inside Horde with three objects each; Watcher. That makes 16.
    EXPECT_EQ(scene->objectCount, 1u + 3u + 4u + 1u + 6u + 1u);
    BuildScene(world, *scene, lib.Assets());

    Probe* z1 = ProbeAt("Z1");
    Probe* z2 = ProbeAt("Z2");
    ASSERT_TRUE(z1 && z2);
    EXPECT_EQ(z1->count, 3);
    EXPECT_EQ(z2->count, 7) << "an override changes only its copy";
    EXPECT_EQ(z1->Object().Tag(), "Enemy");
    EXPECT_EQ(z2->Object().Tag(), "Boss");
    EXPECT_EQ(z1->Object().GetTransform().Position(), Vec3(5, 0, 0));
    // The template says Zombie/Arm; in the copy named Z1 this becomes Z1/Arm.
    EXPECT_EQ(z1->other.Get(), Find("Z1/Arm")) << "a template's own references point into its copy";
    // A component reference follows the same rule and ends at the Probe on that copy's own arm.
    EXPECT_EQ(z1->peer.Get(), ProbeAt("Z1/Arm"));
    EXPECT_EQ(z2->peer.Get(), ProbeAt("Z2/Arm"));
    // Written in the scene and not in the template, so the path is looked up among the scene's
    // objects. Zombie has no Target.
    EXPECT_EQ(z2->other.Get(), Find("Target")) << "an override's references are the scene's";
    // An override that names a component type the template lacks adds the component, to that copy
    // only.
    EXPECT_NE(z2->Object().GetComponent<Marker>(), nullptr);
    EXPECT_EQ(z1->Object().GetComponent<Marker>(), nullptr);
    // Children are matched by name: Arm exists already, so the entry changes its active switch and
    // makes no second Arm.
    EXPECT_FALSE(Find("Z2/Arm")->ActiveSelf());
    EXPECT_TRUE(Find("Z1/Arm")->ActiveSelf());
    // The entry for Arm says nothing about its components, so the label from the template stays.
    EXPECT_EQ(ProbeAt("Z2/Arm")->label, "arm");
    // No child of Zombie has this name, so the entry adds one, and Z1 is left without it.
    EXPECT_NE(Find("Z2/Tail"), nullptr);
    EXPECT_EQ(Find("Z1/Tail"), nullptr);

    Probe* big = ProbeAt("Horde/BigZombie");
    ASSERT_NE(big, nullptr);
    // The variant's count of 10 replaces Zombie's 3 and survives the further copy inside Horde.
    EXPECT_EQ(big->count, 10);
    EXPECT_EQ(big->Object().GetTransform().LocalScale(), Vec3(3, 3, 3));
    // Two copies lie between this object and the path Zombie/Arm, and the reference must be
    // carried along at each of them.
    EXPECT_EQ(big->other.Get(), Find("Horde/BigZombie/Arm"));
    Probe* watcher = ProbeAt("Watcher");
    EXPECT_EQ(watcher->peer.Get(), ProbeAt("Z2/Arm"));
    ASSERT_EQ(watcher->list.size(), 2u);
    EXPECT_EQ(watcher->list[0].Get(), Find("Z2/Tail"));
    EXPECT_EQ(watcher->list[1].Get(), Find("Horde/BigZombie/Head"));
}

// A scene with a base starts from the base's objects and applies its own list on top: a known name
// changes the object, a new name adds one. References are settled afterwards, so either side can
// point at objects of the other.
TEST_F(Build, AScenesOwnObjectsChangeItsBaseByNameAndReferencesSpanBoth) {
    // Two components of one type on Camera test how entries are paired, and the label and the
    // reference on the first one are there to be left alone by the level.
    content.Write("scenes/core.json", R"({"name": "core", "objects": [
  {"name": "Camera", "components": [
     {"type": "Probe", "fields": {"count": 1, "label": "base", "other": "Canvas/Dialog"}},
     {"type": "Probe", "fields": {"count": 2}}]},
  {"name": "Canvas", "children": [
     {"name": "Dialog", "active": false, "children": [{"name": "Button"}]},
     {"name": "Text", "components": [{"type": "Probe", "fields": {"label": "shared"}}]}]}]})");
    // The level changes one field of the base's first Probe, the second Probe's count,
    // a child's text, and adds an object the base's own fields can point at.
    auto scene = Parse(R"({"base": "scenes/core.json", "objects": [
  {"name": "Camera", "components": [
     {"type": "Probe", "fields": {"count": 10, "peer": {"object": "Goal", "component": "Probe"}}},
     {"type": "Probe", "enabled": false, "fields": {"count": 20}}]},
  {"name": "Canvas", "children": [{"name": "Text", "components": [{"type": "Probe", "fields": {"label": "mine"}}]}]},
  {"name": "Goal", "position": [0, 0, 5], "components": [{"type": "Probe"}]}]})");
    ASSERT_NE(scene, nullptr);
    // The scene gives no name of its own, so it takes the one from test.json, the file name passed
    // by Parse, although the base is called core.
    EXPECT_EQ(scene->name, "test") << "the scene's name is its own, not the base's";
    BuildScene(world, *scene, lib.Assets());
    GameObject* cam = Find("Camera");
    ASSERT_NE(cam, nullptr);
    // Gathered in component order because a single look-up by type gives one component, and this
    // object has two.
    std::vector<Probe*> probes;
    for (Component* c : cam->Components())
        if (auto* p = dynamic_cast<Probe*>(c)) probes.push_back(p);
    ASSERT_EQ(probes.size(), 2u) << "components are matched by type, not added again";
    EXPECT_EQ(probes[0]->count, 10);
    EXPECT_EQ(probes[0]->label, "base") << "fields the level leaves out keep the base's values";
    EXPECT_EQ(probes[0]->other.Get(), Find("Canvas/Dialog"));
    EXPECT_EQ(probes[0]->peer.Get(), ProbeAt("Goal")) << "a base component may name the level's own objects";
    // The level's second Probe entry changes the base's second Probe: entries of one type are
    // paired in order.
    EXPECT_EQ(probes[1]->count, 20);
    EXPECT_FALSE(probes[1]->Enabled());
    EXPECT_EQ(ProbeAt("Canvas/Text")->label, "mine");
    EXPECT_NE(Find("Canvas/Dialog/Button"), nullptr) << "children the level does not name stay";
    // Counts by name over the whole world, which would show a second Camera added beside the
    // changed one.
    int cameras = 0;
    world.ForEachObject([&](GameObject& o) { cameras += o.Name() == "Camera"; });
    EXPECT_EQ(cameras, 1);
}

TEST(Validation, ABaseMustBeAPlainSceneInsideTheContent) {
    TempContent content;
    content.Write("scenes/core.json", R"({"objects": [{"name": "A"}]})");
    // Sound as a scene, but it has a base itself, so it cannot serve as one.
    content.Write("scenes/deep.json", R"({"base": "scenes/core.json", "objects": []})");
    ContentLibrary lib(content.Root());
    // The base is JSON text pasted in as it stands, so strings carry their own quotes and the case
    // with 3 is a number. The second member is part of the expected problem line.
    struct Case {
        const char* base;
        const char* says;
    } cases[] = {
        {R"("../outside.json")", "expected a scene file under scenes/"},
        {R"("/etc/passwd")", "expected a scene file under scenes/"},
        {R"("templates/A.json")", "expected a scene file under scenes/"},
        {"3", "expected a scene file under scenes/"},
        {R"("scenes/missing.json")", "cannot be read"},
        {R"("scenes/deep.json")", "has a base of its own"},
    };
    for (const Case& c : cases) {
        ProblemList problems;
        const std::string text = std::string(R"({"base": )") + c.base + R"(, "objects": [{"name": "B"}]})";
        EXPECT_EQ(lib.ParseSceneText(text, "level.json", problems), nullptr) << c.base;
        // Exactly one problem: the object B is sound, and a refused base must not cause further
        // problems.
        ASSERT_EQ(problems.size(), 1u) << c.base;
        EXPECT_NE(FormatProblem(problems[0]).find(c.says), std::string::npos) << FormatProblem(problems[0]);
        EXPECT_NE(FormatProblem(problems[0]).find("level.json"), std::string::npos) << "names the level's file";
    }
}

// Calls the library directly, because Parse would turn the expected problems into failures.
TEST_F(Build, OverridesAreCheckedAgainstTheTemplate) {
    content.Write("templates/Zombie.json", R"({"children": [{"name": "Arm"}]})");
    ProblemList problems;
    auto scene = lib.ParseSceneText(R"({"objects": [
  {"template": "Zombie", "children": [{"name": "Arm", "template": "Zombie"}]},
  {"name": "W", "components": [{"type": "Probe", "fields": {"other": "Zombie/Leg"}}]}]})",
                                    "test.json", problems);
    EXPECT_EQ(scene, nullptr);
    ASSERT_EQ(problems.size(), 2u);
    // Arm already belongs to the copied Zombie. An override may change such a child, but not
    // replace it with a copy of a template.
    EXPECT_EQ(problems[0].object, "Zombie/Arm");
    EXPECT_NE(problems[0].detail.find("cannot become another template's copy"), std::string::npos);
    // The path is tried against the copy with its template's children in place: Zombie/Arm would
    // be found, Leg is not.
    EXPECT_NE(problems[1].detail.find("no object 'Zombie/Leg'"), std::string::npos);
}

// ---------------------------------------------------------------------------

TEST(Assets, LoadersTurnFilesIntoPayloadsReadByKindAndType) {
    // The folder a file lies in decides its kind: sounds, curves and animation each receive one
    // file here.
    TempContent content;
    content.Write("sounds/shot.wav", "bang");
    content.Write("curves/bad.json", "?");
    content.Write("animation/walk.json", "{}");
    testing_support::LogCapture log;
    AssetRegistry assets;
    // Mounting lists the three files without loading them. It comes before the loaders are
    // registered, so listing does not depend on them.
    EXPECT_EQ(assets.Mount(content.Root()), 3u);
    EXPECT_TRUE(assets.Exists(AssetKind::AnimationSet, "walk"));
    EXPECT_FALSE(assets.Exists(AssetKind::Sprite, "shot")) << "names are per kind";

    // This loader opens no file. It returns a text made from the file name, which is enough to
    // tell later that it ran and was given the right path.
    assets.RegisterLoader<std::string>(AssetKind::Sound, [](const std::string& path) -> LoadResult<std::string> {
        return "read " + std::filesystem::path(path).filename().string();
    });
    assets.RegisterLoader<int>(AssetKind::Curve, [](const std::string&) { return LoadResult<int>::Fail("not a curve"); });

    // Gives a handle for a listed name and loads nothing, which the null from Get confirms below.
    SoundClip shot = assets.Find<AssetKind::Sound>("shot");
    ASSERT_TRUE(shot);
    EXPECT_EQ(assets.Find<AssetKind::Sound>("shot"), shot) << "one id per name";
    // An unknown name resolves to 0, the id of an empty handle.
    EXPECT_EQ(assets.Resolve(AssetKind::Sound, "nothing"), 0u);
    EXPECT_EQ(assets.Get<std::string>(shot), nullptr) << "not loaded yet";
    EXPECT_TRUE(assets.Load(AssetKind::Sound, shot.id));
    ASSERT_NE(assets.Get<std::string>(shot), nullptr);
    EXPECT_EQ(*assets.Get<std::string>(shot), "read shot.wav");
    // The payload is there, but as a string. Asking for another type gives null and does not
    // reinterpret it.
    EXPECT_EQ(assets.Get<int>(shot), nullptr) << "asked for the wrong payload type";

    // The file exists, so the handle is found; only loading it fails.
    CurveAsset bad = assets.Find<AssetKind::Curve>("bad");
    EXPECT_FALSE(assets.Load(AssetKind::Curve, bad.id));
    // The second try fails like the first, but without a second line in the log.
    EXPECT_FALSE(assets.Load(AssetKind::Curve, bad.id));
    EXPECT_EQ(log.Count("curve 'bad'"), 1u) << "a failed load is reported once";
    EXPECT_TRUE(log.Contains("not a curve"));
    EXPECT_EQ(assets.Get<int>(bad), nullptr);
}

} // namespace

namespace {

// Files that reading must survive and refuse: damaged templates, chains and blow-ups of
// template copies, duplicate and empty keys. Each one refuses the scene and names the fault.
struct HostileCase {
    // Shown as a trace next to a failed check, to tell which case it was.
    const char* what;
    // The scene file is the same for all cases and copies T, so a case has to write
    // templates/T.json, whatever else it writes.
    std::function<void(const TempContent&)> make; // writes templates; the scene copies "T"
    std::string problem;                          // part of one problem line
};

// The files are written by functions because several cases are built in loops. Where a case aims
// at a limit, it stays clear of the others, so that the named problem is the one that stops it.
std::vector<HostileCase> HostileCases() {
    return {
        {"a template that is not JSON", [](const TempContent& c) { c.Write("templates/T.json", "{"); },
         "templates/T.json:1:2: malformed JSON"},
        {"a template copying one that is not JSON",
         [](const TempContent& c) {
             // T itself is well formed; the fault lies in the template it copies, and the problem
             // must name that file.
             c.Write("templates/T.json", R"({"children": [{"template": "Broken", "name": "x"}]})");
             c.Write("templates/Broken.json", R"({"name": )");
         },
         "templates/Broken.json:1:10: malformed JSON"},
        {"a two-template cycle",
         [](const TempContent& c) {
             // T holds B and B holds T again, so following the copies would not end by itself.
             c.Write("templates/T.json", R"({"children": [{"template": "B", "name": "b"}]})");
             c.Write("templates/B.json", R"({"children": [{"template": "T", "name": "t"}]})");
         },
         "template cycle"},
        {"a chain of 3,000 templates",
         [](const TempContent& c) {
             // File i copies file i + 1: T copies C1, C1 copies C2, and so on up to C2999.
             for (int i = 0; i < 3000; ++i)
                 c.Write("templates/" + std::string(i ? "C" + std::to_string(i) : "T") + ".json",
                         R"({"children": [{"template": "C)" + std::to_string(i + 1) + R"("}]})");
             // Ends the chain with a sound template, so there is neither a loop nor a missing file
             // and only the length is at fault.
             c.Write("templates/C3000.json", "{}");
         },
         "templates copy templates more than 32 deep"},
        {"copies nested deeper than 64 objects",
         [](const TempContent& c) {
             // Each file is shallow enough alone: 41 levels, 3 around a copy of it, 31 around that.
             std::string deep = "{}";
             for (int i = 0; i < 40; ++i) deep = R"({"children": [)" + deep + "]}";
             c.Write("templates/Deep.json", deep);
             // The root and its child come above the 41 levels of Deep, which makes 43 once the
             // copy is expanded.
             c.Write("templates/Deep2.json", R"({"children": [{"children": [{"template": "Deep"}]}]})");
             std::string outer = R"({"template": "Deep2"})";
             // 30 levels around the copy of Deep2 make 73 in the end, past 64, although only three
             // templates follow one another and no single file is that deep.
             for (int i = 0; i < 30; ++i) outer = R"({"children": [)" + outer + "]}";
             c.Write("templates/T.json", outer);
         },
         "objects nested deeper than 64 levels, copies of templates included"},
        {"each template copying the previous twice (2^25 objects)",
         [](const TempContent& c) {
             c.Write("templates/E0.json", "{}");
             // Each step doubles: E1 has 3 objects, E2 has 7, and En has 2^(n+1) - 1. E17 is the
             // first past the limit with 262143, and E24 would reach 33554431. The chain from T to
             // E0 has 26 templates, which stays within the depth limit of 32.
             for (int i = 1; i <= 24; ++i)
                 c.Write("templates/E" + std::to_string(i) + ".json",
                         R"({"children": [{"template": "E)" + std::to_string(i - 1) + R"(", "name": "a"}, {"template": "E)" +
                             std::to_string(i - 1) + R"(", "name": "b"}]})");
             c.Write("templates/T.json", R"({"children": [{"template": "E24"}]})");
         },
         "creates more than 200000 objects, copies of templates expanded"},
        {"a duplicate key in a template",
         [](const TempContent& c) { c.Write("templates/T.json", "{\"tag\": \"A\",\n \"tag\": \"B\"}"); },
         "templates/T.json:2: field 'tag': bad structure: key 'tag' appears twice in one object"},
        {"an empty key in a template (a renamed \"components\")",
         [](const TempContent& c) {
             // The component list sits under an empty key. It must be reported and not skipped, or
             // the template would load without its components and nobody would be told.
             c.Write("templates/T.json", R"({"": [{"type": "Marker"}]})");
         },
         "templates/T.json:1: bad structure: an empty key"},
    };
}

// Takes each case down three paths: reading the scene that copies T, asking for T by name, and
// checking the file of T alone.
TEST(Validation, HostileTemplatesRefuseTheSceneAndValidatingOneFileChecksWhatItPullsIn) {
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.what);
        TempContent content;
        c.make(content);
        content.Write("scenes/s.json", R"({"objects": [{"template": "T"}]})");
        // Looks for the expected text in any of the problem lines, because a faulty template may
        // lead to more than one and their number is not fixed here.
        auto has = [&](const ProblemList& problems) {
            for (const ContentProblem& p : problems)
                if (FormatProblem(p).find(c.problem) != std::string::npos) return true;
            return false;
        };
        {
            ContentLibrary lib(content.Root());
            ProblemList problems;
            EXPECT_EQ(lib.ParseSceneFile("scenes/s.json", problems), nullptr) << "the game refuses the scene";
            EXPECT_TRUE(has(problems)) << testing::PrintToString(problems.size());
            // Asked of the library that has just refused the scene: having read the template
            // before must not make it available.
            EXPECT_EQ(lib.GetTemplate("T", problems), nullptr) << "and a copy made at run time";
        }
        ContentLibrary fresh(content.Root()); // the template checked on its own, nothing cached
        ProblemList problems;
        // One file was asked for, so the count is 1, even when the fault lies in another template
        // that this one copies.
        EXPECT_EQ(fresh.ValidatePath(content.Path("templates/T.json"), problems), 1u);
        EXPECT_TRUE(has(problems)) << (problems.empty() ? "no problem" : FormatProblem(problems[0]));
    }
}

// Repeats one key at the end of an object with 3, 40 and 5000 others, so the check cannot depend
// on the object being small.
TEST(Validation, DuplicateKeysRefuseASceneHoweverManyKeysAnObjectHas) {
    for (int keys : {3, 40, 5000}) {
        std::string scene = "{";
        for (int i = 0; i < keys; ++i) scene += "\"_k" + std::to_string(i) + "\": 0, ";
        // Repeats a key from the middle: _k1 of 3, _k20 of 40, _k2500 of 5000. Its first use lies
        // far from this one, so comparing neighbours would not find it.
        scene += "\"_k" + std::to_string(keys / 2) + "\": 1, \"objects\": []}";
        TempContent content;
        ContentLibrary lib(content.Root());
        ProblemList problems;
        EXPECT_EQ(lib.ParseSceneText(scene, "s.json", problems), nullptr) << keys;
        ASSERT_EQ(problems.size(), 1u) << keys;
        // The message must name the repeated key itself, not merely say that there is one.
        EXPECT_EQ(problems[0].detail, "key '_k" + std::to_string(keys / 2) + "' appears twice in one object");
    }
}

// Names and values from a content file end up in problem lines, and one problem has to stay one
// line whatever characters they contain.
TEST(Validation, AProblemLineCannotBeForgedByTextFromTheFile) {
    ContentProblem p;
    p.file = "assets/scenes/a.json";
    p.line = 3;
    // The line break would make the rest look like a separate problem in another file.
    p.object = "A\nassets/scenes/b.json:1: fake";
    p.detail = "got string \"L\r\n\x01\"";
    // Control characters come out as visible escapes: a line break as \n, a carriage return as \r,
    // the byte 1 as \x01. The quotes stay as they are. No kind was set, so the default one is
    // printed, and the empty component and field are left out of the line.
    EXPECT_EQ(FormatProblem(p),
              "assets/scenes/a.json:3: object 'A\\nassets/scenes/b.json:1: fake': bad structure: got string "
              "\"L\\r\\n\\x01\"");
}

} // namespace
