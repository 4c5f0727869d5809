// The content files' layout: what goes on one line, what is broken up, and that formatting
// keeps every key, its order and every value (numbers keep their kind and read back the same).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/json_format.h"
#include "platform/data/json_tree.h"

using namespace platform;

namespace {

// EXPECT_TRUE is non-fatal, so after a failed format the caller still gets whatever is in out and
// its own comparison runs too. The input text is streamed into the failure message to show which
// case broke.
std::string Formatted(const std::string& text, int width = 100) {
    std::string out;
    ProblemList problems;
    EXPECT_TRUE(json::FormatText(text, "t.json", out, problems, {.width = width})) << text;
    return out;
}

TEST(JsonFormat, ShortValuesShareALineLongOnesAreBrokenUpAndKeysKeepTheirOrder) {
    struct Case {
        const char* what;
        const char* in;
        int width;
        const char* out;
    };
    // The widths sit close to the limits. With width 12, "[[1, 2, 3], 4]" is 14 characters and
    // must break; its inner array then takes 2 for the indent, 9 for itself and 1 for the comma,
    // exactly 12, so a line may fill the width. In the filled array "  100, 200," is 11
    // characters, and another " 300," would make 16. Number kinds show in the text: 1.5E3 becomes
    // 1500.0, not 1500, so it reads back as a float.
    const Case cases[] = {
        {"a short object on one line, keys as written", R"({"z": 1, "a": [1, 2],"m":{}})", 100,
         "{\"z\": 1, \"a\": [1, 2], \"m\": {}}\n"},
        {"too wide: a member a line, short inner values stay whole", R"({"name": "Lamp", "position": [-5.5, 0, 0]})", 30,
         "{\n  \"name\": \"Lamp\",\n  \"position\": [-5.5, 0, 0]\n}\n"},
        {"an inner array that does not fit after its key breaks too",
         R"({"components": [{"type": "BoxCollider"}, {"type": "MeshRenderer"}]})", 30,
         "{\n  \"components\": [\n    {\"type\": \"BoxCollider\"},\n    {\"type\": \"MeshRenderer\"}\n  ]\n}\n"},
        {"a long array of plain values is filled line by line", R"([100, 200, 300, 400, 500, 600])", 12,
         "[\n  100, 200,\n  300, 400,\n  500, 600\n]\n"},
        {"the comma after a value counts against the width", R"([[1, 2, 3], 4])", 12, "[\n  [1, 2, 3],\n  4\n]\n"},
        {"numbers keep their kind and value", R"([2.0, 1, 0.1, -0.0, 1e-7, 12345678901234, 1.5E3])", 100,
         "[2.0, 1, 0.1, -0.0, 1e-07, 12345678901234, 1500.0]\n"},
        {"strings keep their text, escaped where JSON asks", R"(["a\"b\\c\n\t\u0001", "café", "\u00e9"])", 100,
         "[\"a\\\"b\\\\c\\n\\t\\u0001\", \"café\", \"é\"]\n"},
        {"scalars and empties", R"({"t": true, "f": false, "n": null, "a": [], "o": {}})", 100,
         "{\"t\": true, \"f\": false, \"n\": null, \"a\": [], \"o\": {}}\n"},
    };
    for (const Case& c : cases) {
        const std::string once = Formatted(c.in, c.width);
        EXPECT_EQ(once, c.out) << c.what;
        // The shipped-content test below relies on this: it compares each file with its own
        // formatted text, which can only match if a second pass leaves the first one's output
        // alone.
        EXPECT_EQ(Formatted(once, c.width), once) << c.what << ": formatting a formatted text changes nothing";
    }
}

TEST(JsonFormat, AFaultyTextIsReportedAndNeverRewritten) {
    // In order: a trailing comma, a repeated key, an empty key and an array that is never closed.
    for (const char* bad : {R"({"a": 1,})", R"({"a": 1, "a": 2})", R"({"": 1})", "[1, 2"}) {
        // A non-empty start value shows that a failed call neither clears out nor leaves partial
        // text in it.
        std::string out = "untouched";
        ProblemList problems;
        EXPECT_FALSE(json::FormatText(bad, "bad.json", out, problems)) << bad;
        EXPECT_EQ(out, "untouched") << bad;
        // Fatal, unlike the checks around it, because problems[0] is read next and must exist.
        ASSERT_FALSE(problems.empty()) << bad;
        EXPECT_EQ(problems[0].file, "bad.json") << bad;
    }
}

// Every content file under assets/ is in the layout, so no reformat hides in a content change.
// (Run `velmora format assets` after editing content.)
TEST(JsonFormat, EveryShippedContentFileIsFormatted) {
    namespace fs = std::filesystem;
    // Paths are gathered rather than failed one by one, so a single run names every file to
    // reformat.
    std::vector<std::string> unformatted;
    size_t files = 0;
    // With an error code a missing folder ends the loop instead of throwing; the file count after
    // it then fails the test.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(VELMORA_TEST_ASSETS, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        ++files;
        // Binary mode stops line ending translation, so the comparison is byte for byte.
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string formatted;
        ProblemList problems;
        // A file that cannot be parsed lands in the same list as one that is merely laid out
        // differently.
        if (!json::FormatText(text.str(), it->path().string(), formatted, problems) || formatted != text.str())
            unformatted.push_back(fs::relative(it->path(), VELMORA_TEST_ASSETS).generic_string());
    }
    // Without a minimum count, an empty walk would leave the list empty and pass.
    EXPECT_GT(files, 100u) << "the content folder was found";
    EXPECT_TRUE(unformatted.empty()) << "not in the layout (run velmora format assets): "
                                     << testing::PrintToString(unformatted);
}

} // namespace
