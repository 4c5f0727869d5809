// The engine's own content files (animation sets, materials, settings) are checked by
// `velmora validate` like scenes: every problem with its file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/temp_content.h"
#include "platform/data/content_library.h"
#include "platform/engine/engine.h"

using namespace platform;
using testing_support::TempContent;

namespace {

// Turns the problems into text in their reported order, which the tests use both for comparing and
// for readable failure messages.
std::vector<std::string> Lines(const ProblemList& problems) {
    std::vector<std::string> lines;
    for (const ContentProblem& p : problems) lines.push_back(FormatProblem(p));
    return lines;
}

struct BrokenFile {
    const char* what;
    const char* file; // relative to the content folder
    std::string text;
    // An entry need only be the start of the message. "must lie between" in the negative length
    // row leaves the limits out, so text after the prefix can change without breaking the row.
    std::vector<std::string> expected; // one per problem, in order: the line after "<folder>/"
};

// Validates the same broken file twice, once with the whole folder and once by its own path, and
// expects the same problems in the same order both times.
TEST(ContentFiles, ValidateReportsBrokenMaterialsAnimationSetsAndSettingsWithFileAndLine) {
    const BrokenFile cases[] = {
        {"material: unknown key and a bad colour, both reported", "materials/wall.json",
         "{\n  \"colour\": [1, 1, 1],\n  \"emission\": [1, 0]\n}",
         {"materials/wall.json:2: field 'colour': unknown field: not a known key (known: color, emission, texture)",
          "materials/wall.json:3: field 'emission': wrong value type: expected a colour"}},
        {"material: malformed", "materials/wall.json", "{\n  \"color\": [1, 1, 1],,\n}",
         {"materials/wall.json:2:22: malformed JSON: syntax error"}},
        {"material: a bad hex colour and a texture that is no name", "materials/m.json",
         "{\"color\": \"#ff88zz\",\n \"texture\": 3}",
         {"materials/m.json:1: field 'color': wrong value type", "materials/m.json:2: field 'texture': wrong value type: expected a string"}},
        {"animation set: number beyond double range", "animation/a.json",
         "{\"clips\": [\n  {\"name\": \"Fire\", \"length\": 1e999}]}",
         {"animation/a.json:2:34: malformed JSON: number overflow parsing '1e999'"}},
        {"animation set: every problem of the file", "animation/a.json",
         "{\"layers\": [{\"states\": [\n  {\"name\": \"A\", \"length\": -1},\n  {\"name\": \"B\", \"lenght\": 1}]}]}",
         {"animation/a.json:2: field 'layers[0].states[0].length': wrong value type: must lie between",
          "animation/a.json:3: field 'layers[0].states[1].lenght': unknown field",
          "animation/a.json:3: field 'layers[0].states[1].length': bad structure: missing"}},
        {"animation set: duplicate key", "animation/a.json",
         "{\"clips\": [{\"name\": \"Fire\",\n  \"name\": \"Run\", \"length\": 1}]}",
         {"animation/a.json:2: field 'name': bad structure: key 'name' appears twice in one object"}},
        {"animation set: nesting beyond 256", "animation/a.json",
         std::string(300, '[') + std::string(300, ']'),
         {"animation/a.json:1: malformed JSON: arrays and objects nested deeper than 256 levels"}},
        {"settings: number beyond double range", "config/settings.json",
         "{\"ads\": {\"appId\": \"a\", \"bannerUnit\": \"b\", \"interstitialUnit\": \"i\",\n  \"loadSeconds\": 1e999}}",
         {"config/settings.json:2:22: malformed JSON: number overflow parsing '1e999'"}},
        {"settings: out of range, wrong type and unknown", "config/settings.json",
         "{\"ads\": {\"appId\": 7, \"bannerUnit\": \"b\", \"interstitialUnit\": \"i\",\n  \"loadSeconds\": 600},\n"
         " \"links\": {\"moreGames\": \"https://m\", \"feedbackRecipient\": \"f@x\", \"\": 1}}",
         {"config/settings.json:3: bad structure: an empty key \"\"", // found while reading, so first
          "config/settings.json:1: field 'ads.appId': wrong value type: expected a string, got whole number",
          "config/settings.json:2: field 'ads.loadSeconds': wrong value type: must lie between 0 and 60 (got 600)"}},
    };
    // A new folder per row keeps one row's broken file out of the next row's count; the trace
    // names the row that failed.
    for (const BrokenFile& c : cases) {
        SCOPED_TRACE(c.what);
        TempContent content;
        // The manifest and its one empty scene are valid, so the problems expected below all
        // belong to the row's file.
        content.Write("manifest.json", R"({"scenes": [{"index": 0, "name": "menu", "file": "scenes/s.json"}]})");
        content.Write("scenes/s.json", R"({"objects": []})");
        content.Write(c.file, c.text);
        ContentLibrary lib(content.Root());
        AddEngineContentChecks(lib);
        // The list is new for each pass, so the second does not see the first's problems. The
        // counts are of files checked, not problems found: 3 for the folder, 1 for the path.
        for (bool whole : {true, false}) {
            ProblemList problems;
            if (whole) EXPECT_EQ(lib.ValidateAll(problems), 3u) << "manifest, scene and the file";
            else EXPECT_EQ(lib.ValidatePath(content.Path(c.file), problems), 1u);
            const std::vector<std::string> lines = Lines(problems);
            // ASSERT stops here on a mismatch, because the loop below indexes the expected list by
            // the reported lines and could run past its end.
            ASSERT_EQ(lines.size(), c.expected.size()) << testing::PrintToString(lines);
            // rfind with position 0 can match only at the start, so a result of 0 means "begins
            // with".
            for (size_t i = 0; i < lines.size(); ++i)
                EXPECT_EQ(lines[i].rfind(content.Name() + "/" + c.expected[i], 0), 0u) << lines[i];
        }
    }
}

TEST(ContentFiles, ShippedFilesOfEveryKindAreCheckedAndClean) {
    ContentLibrary lib(VELMORA_ASSET_DIR);
    AddEngineContentChecks(lib);
    size_t own = 0;
    // Counted from disk, subfolders included, so a newly shipped .json file needs no change here.
    // A missing folder makes the iterator throw.
    for (const char* folder : {"animation", "materials"})
        for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(VELMORA_ASSET_DIR) + "/" + folder))
            own += e.path().extension() == ".json";
    ProblemList none;
    // The extra 1 is the settings file, which lies outside the two folders counted above.
    EXPECT_EQ(lib.ValidatePath(std::string(VELMORA_ASSET_DIR) + "/materials", none) +
                  lib.ValidatePath(std::string(VELMORA_ASSET_DIR) + "/animation", none) +
                  lib.ValidatePath(std::string(VELMORA_ASSET_DIR) + "/config/settings.json", none),
              own + 1);
    EXPECT_TRUE(none.empty()) << testing::PrintToString(Lines(none));
}

} // namespace
