/*
 * Checks how animation sets are read from JSON: the shipped files must load, a small inline set
 * must come out with the right indices and grouping, and faulty sets must be refused with a
 * message that says where the problem is. Errors go one of two ways, into the caller's list or,
 * without one, into the log, and LogCapture watches the second. The last test covers
 * AnimationLibrary, which hands out handles for sets added to it and finds them again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/anim/animation_set.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

TEST(AnimationSet, EveryShippedSetLoads) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VELMORA_ASSET_DIR "/animation")) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        std::vector<std::string> errors;
        EXPECT_NE(AnimationSet::LoadFile(entry.path().string(), &errors), nullptr) << Joined(errors);
    }
    // Guards against a directory with no sets in it, where the loop would pass without loading a
    // thing.
    EXPECT_GT(files, 0);
}

TEST(AnimationSet, TransitionsAreGroupedBySourceStateInFileOrder) {
    auto set = AnimationSet::FromJson(R"({
        "parameters": [{"name": "a"}, {"name": "b", "default": true}],
        "layers": [{"default": "B", "states": [
            {"name": "A", "length": 1}, {"name": "B", "tag": "t", "length": 2, "loop": true, "speed": 0.5}],
          "transitions": [
            {"from": "B", "to": "A", "when": {"a": true}},
            {"from": "*", "to": "B", "when": {"b": false}},
            {"from": "A", "to": "B", "exitTime": 0.5},
            {"from": "B", "to": "A", "exitTime": 3, "when": {"a": false, "b": true}}]}]})",
                                      "inline");
    ASSERT_NE(set, nullptr);
    const AnimLayer& l = set->Layers()[0];
    // The layer's default is B, the second state listed, so a loader that ignored the field and
    // kept index 0 would be caught.
    EXPECT_EQ(l.defaultState, 1);
    EXPECT_EQ(set->Parameters()[1].defaultValue, true);
    EXPECT_EQ(l.states[1].clip, l.states[1].name) << "the clip defaults to the state's name";
    // The "*" transition is kept apart from the per-state groups, so B's count stays 2 though the
    // file holds four transitions.
    ASSERT_EQ(l.anyState.size(), 1u);
    EXPECT_EQ(l.anyState[0].to, 1);
    ASSERT_EQ(l.states[0].transitionCount, 1u);
    EXPECT_FLOAT_EQ(l.transitions[l.states[0].firstTransition].exitTime, 0.5f);
    ASSERT_EQ(l.states[1].transitionCount, 2u);
    // B's two transitions stand first and last in the file; grouping puts them side by side and
    // keeps their order, so the one with exitTime 3 is at offset 1.
    const AnimTransition& second = l.transitions[l.states[1].firstTransition + 1];
    EXPECT_FLOAT_EQ(second.exitTime, 3);
    ASSERT_EQ(second.conditionCount, 2u);
    // The condition stored first is the one on parameter 0, named a, which this transition wants
    // false.
    EXPECT_EQ(l.conditions[second.firstCondition].parameter, 0);
    EXPECT_FALSE(l.conditions[second.firstCondition].value);
}

// One faulty input and a piece of the message it must give; matching a piece lets a case leave out
// the file name or the tail of the text.
struct BadFile {
    const char* text;
    const char* expected; // part of the message
};

TEST(AnimationSet, ProblemsNameTheFileAndTheField) {
    const BadFile cases[] = {
        {"{ not json", "bad.json:1:4: malformed JSON"},
        {"{}", "bad.json:1: bad structure: needs at least one layer or one clip"},
        {R"({"layers": [{"states": [{"name": "A", "length": 0}]}]})",
         "bad.json:1: field 'layers[0].states[0].length': wrong value type: must lie between 1e-06 and 3e+38 (got 0)"},
        {R"({"layers": [{"states": [{"name": "A", "lenght": 1}]}]})", "field 'layers[0].states[0].lenght': unknown field"},
        {R"({"layers": [{"states": [{"name": "A", "length": 1}, {"name": "A", "length": 1}]}]})",
         "field 'layers[0].states[1].name': bad structure: state 'A' is listed twice"},
        {R"({"layers": [{"states": []}]})", "field 'layers[0].states': bad structure: a layer needs at least one state"},
        {R"({"layers": [{"default": "Z", "states": [{"name": "A", "length": 1}]}]})",
         "field 'layers[0].default': bad structure: no state named 'Z'"},
        {R"({"layers": [{"states": [{"name": "A", "length": 1}],
             "transitions": [{"from": "A", "to": "Nowhere", "exitTime": 1}]}]})",
         "field 'layers[0].transitions[0].to': bad structure: no state named 'Nowhere'"},
        {R"({"layers": [{"states": [{"name": "A", "length": 1}],
             "transitions": [{"from": "*", "to": "A", "when": {"Jump": true}}]}]})",
         "field 'layers[0].transitions[0].when.Jump': bad structure: no parameter named 'Jump'"},
        {R"({"parameters": [{"name": "p"}], "layers": [{"states": [{"name": "A", "length": 1}],
             "transitions": [{"from": "*", "to": "A", "when": {"p": 1}}]}]})",
         "when.p': wrong value type: expected true or false"},
        {R"({"layers": [{"states": [{"name": "A", "length": 1}], "transitions": [{"from": "A", "to": "A"}]}]})",
         "field 'layers[0].transitions[0]': bad structure: needs a \"when\" or an \"exitTime\""},
        {R"({"layers": [{"weight": 2, "states": [{"name": "A", "length": 1}]}]})",
         "field 'layers[0].weight': wrong value type: must lie between 0 and 1"},
        {R"({"clips": [{"name": "Fire", "length": 1, "wrap": "bounce"}]})", "field 'clips[0].wrap': bad structure: 'bounce' is not one of"},
        {R"({"clips": [{"length": 1}]})", "field 'clips[0].name': bad structure: missing"},
    };
    // Must live through the whole loop, since the check after it counts what was logged meanwhile.
    testing_support::LogCapture log;
    for (const BadFile& c : cases) {
        std::vector<std::string> errors;
        EXPECT_EQ(AnimationSet::FromJson(c.text, "bad.json", &errors), nullptr) << c.text;
        EXPECT_NE(Joined(errors).find(c.expected), std::string::npos)
            << "wanted: " << c.expected << "\ngot:\n" << Joined(errors);
    }
    EXPECT_EQ(log.Lines(), 0u) << "problems go to the caller's list when one is given";
}

TEST(AnimationSet, EveryProblemIsReportedAndLoggedWithoutAList) {
    testing_support::LogCapture log;
    auto set = AnimationSet::FromJson(
        "{\"layers\": [{\"states\": [\n{\"name\": \"A\", \"length\": -1}, {\"name\": \"B\", \"length\": 1, \"speed\": -2}]}]}",
        "two.json");
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(log.Count("two.json:2: field 'layers[0].states"), 2u);
    EXPECT_TRUE(log.Contains("set not loaded"));
}

TEST(AnimationSet, MissingFileIsOneError) {
    std::vector<std::string> errors;
    EXPECT_EQ(AnimationSet::LoadFile("no/such/set.json", &errors), nullptr);
    // ASSERT ends the test on a wrong count, since errors[0] below needs an element to be there.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no/such/set.json: cannot be read"), std::string::npos);
}

TEST(AnimationLibrary, OwnIdsStayClearOfRegistryIds) {
    AnimationLibrary lib;
    auto a = AnimationSet::FromJson(R"({"clips": [{"name": "A", "length": 1}]})", "a");
    auto b = AnimationSet::FromJson(R"({"clips": [{"name": "B", "length": 1}]})", "b");
    const AnimationSetAsset first = lib.Add(a), second = lib.Add(b);
    // Add must number its handles in the upper half of the 32-bit range, 0x80000000 and above; a
    // registry id below that can then never match one.
    EXPECT_GE(first.id, 0x80000000u);
    EXPECT_NE(first, second);
    EXPECT_EQ(lib.Find(first), a);
    EXPECT_EQ(lib.Find(second), b);
    lib.Remove(first);
    EXPECT_EQ(lib.Find(first), nullptr);
    // A default handle finds nothing, even though the second set is still held.
    EXPECT_EQ(lib.Find(AnimationSetAsset{}), nullptr);
}

} // namespace
