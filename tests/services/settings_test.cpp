// The settings file: the shipped one, and what bad or missing files fall back to.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/services/settings.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

// The path is a macro set by the build, so the test reads the real shipped file and fails when an
// edit to it breaks a setting.
TEST(Settings, ShippedFileHasEverySettingInItsForm) {
    testing_support::LogCapture log;
    const Settings s = Settings::Load(VELMORA_SETTINGS_FILE);
    // A setting that falls back to its default logs a line, so an empty log shows that the whole
    // file was accepted.
    EXPECT_EQ(log.Lines(), 0u);
    // The application id has '~' between its two numbers while the unit ids have '/', so pasting
    // one kind in place of the other is caught.
    EXPECT_TRUE(std::regex_match(s.adAppId, std::regex("ca-app-pub-[0-9]{16}~[0-9]{10}"))) << s.adAppId;
    EXPECT_TRUE(std::regex_match(s.bannerUnitId, std::regex("ca-app-pub-[0-9]{16}/[0-9]{10}"))) << s.bannerUnitId;
    EXPECT_TRUE(std::regex_match(s.interstitialUnitId, std::regex("ca-app-pub-[0-9]{16}/[0-9]{10}")));
    EXPECT_NE(s.bannerUnitId, s.interstitialUnitId);
    EXPECT_EQ(s.moreGamesUrl.rfind("https://", 0), 0u) << s.moreGamesUrl;
    EXPECT_NE(s.feedbackRecipient.find('@'), std::string::npos);
    EXPECT_GT(s.adLoadSeconds, 0.0f);
}

TEST(Settings, FileOnDiskIsReadAndAMissingOneGivesDefaults) {
    const auto path = std::filesystem::temp_directory_path() / "velmora-settings-test.json";
    {
        // The enclosing braces destroy the stream, which flushes and closes the file before Load
        // opens it.
        std::ofstream out(path);
        out << R"({"ads": {"appId": "a", "bannerUnit": "b", "interstitialUnit": "i", "loadSeconds": 2.5},
                   "links": {"moreGames": "https://m.example", "feedbackRecipient": "f@x.example"}})";
    }
    {
        testing_support::LogCapture log;
        const Settings s = Settings::Load(path.string());
        EXPECT_EQ(log.Lines(), 0u);
        EXPECT_EQ(s.adAppId, "a");
        EXPECT_EQ(s.bannerUnitId, "b");
        EXPECT_EQ(s.interstitialUnitId, "i");
        // 2.5 has an exact binary form, so comparing floats with == is sound.
        EXPECT_EQ(s.adLoadSeconds, 2.5f);
        EXPECT_EQ(s.moreGamesUrl, "https://m.example");
        EXPECT_EQ(s.feedbackRecipient, "f@x.example");
    }
    // Removing the file turns the same path into the missing-file case, which must give one log
    // line and the defaults: empty strings and 1 second.
    std::filesystem::remove(path);
    testing_support::LogCapture log;
    const Settings s = Settings::Load(path.string());
    EXPECT_EQ(log.Lines(), 1u);
    EXPECT_TRUE(log.Contains("velmora-settings-test.json': file cannot be read"));
    EXPECT_TRUE(s.adAppId.empty());
    EXPECT_TRUE(s.moreGamesUrl.empty());
    EXPECT_EQ(s.adLoadSeconds, 1.0f);
}

TEST(Settings, BadContentKeepsDefaultsWithOneLineNamingFileAndField) {
    // A complete links section, added to the cases whose fault lies in ads. Without it a second
    // complaint would break the one-line rule.
    const char* full = R"("links": {"moreGames": "https://m.example", "feedbackRecipient": "f@x.example"})";
    // A fault costs as little as possible: a bad field loses that field, a bad section loses that
    // section, and malformed JSON loses everything. The positions are line:column counted from 1;
    // the first text has 9 characters, so its missing value is reported at 1:10, just past the
    // end.
    struct Case {
        std::string json;
        const char* expect;     // in the one log line
        std::string appId;      // what survives
        std::string moreGames;
    } cases[] = {
        {"{ \"ads\": ", "cfg/settings.json:1:10: malformed JSON", "", ""},
        {"[1, 2]", "cfg/settings.json:1: bad structure: expected an object {...}, got array", "", ""},
        {std::string(R"({"ads": {"appId": 7, "bannerUnit": "b", "interstitialUnit": "i", "loadSeconds": 1}, )") + full + "}",
         "cfg/settings.json:1: field 'ads.appId': wrong value type: expected a string, got whole number", "", "https://m.example"},
        {std::string(R"({"ads": {"appId": "a", "bannerUnit": "b", "interstitialUnit": "i", "loadSeconds": -4}, )") + full + "}",
         "field 'ads.loadSeconds': wrong value type: must lie between 0 and 60 (got -4)", "a", "https://m.example"},
        {std::string(R"({"ads": {"appId": "a", "bannerUnit": "b", "interstitialUnit": "i"}, )") + full + "}",
         "no value for ads.loadSeconds", "a", "https://m.example"},
        {std::string(R"({"ads": {"appId": "a", "bannerUnit": "b", "interstitialUnit": "i", "loadSeconds": 1, "apId": "x"}, )") + full + "}",
         "field 'ads.apId': unknown field", "a", "https://m.example"},
        {std::string(R"({"ads": "none", )") + full + "}", "field 'ads': bad structure: expected an object {...}, got string", "", "https://m.example"},
        {R"({"ads": {"appId": "a", "bannerUnit": "b", "interstitialUnit": "i", "loadSeconds": 1}})", "no value for links",
         "a", ""},
    };
    for (const Case& c : cases) {
        testing_support::LogCapture log;
        // The text is parsed from memory. The second argument is the name that the log line has to
        // show.
        const Settings s = Settings::Parse(c.json, "cfg/settings.json");
        ASSERT_EQ(log.Lines(), 1u) << c.json;
        EXPECT_TRUE(log.Contains("settings")) << c.json;
        EXPECT_TRUE(log.Contains("cfg/settings.json")) << c.json;
        EXPECT_TRUE(log.Contains(c.expect)) << log::Captured()[0].text;
        // An appId of "a" next to a bad loadSeconds or an unknown field shows that the neighbours
        // of a fault are still read.
        EXPECT_EQ(s.adAppId, c.appId) << c.json;
        EXPECT_EQ(s.moreGamesUrl, c.moreGames) << c.json;
    }
}

} // namespace
