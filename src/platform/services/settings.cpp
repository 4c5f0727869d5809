/*
 * Turns the settings text into a Settings value that starts from the defaults and is overwritten
 * field by field. Load reads the file and passes its text to the shorter Parse, which calls the
 * longer one and logs what it collected. Faulty values go to the problem list and absent ones to a
 * separate string, so the two are reported apart, and the caller gets a usable value in either
 * case.
 */
#include "platform/services/settings.h"

#include "platform/core/log.h"
#include "platform/data/content_reader.h"

namespace platform {
namespace {

// Reads the groups of the file into `s`; a field that does not fit keeps its default.
struct Reader {
    ContentReader& r;
    std::string missing;

    // Builds one comma-separated list, such as "ads.appId, links", so that absent values share a
    // single log line.
    void Note(const std::string& path) { missing += (missing.empty() ? "" : ", ") + path; }

    void Text(const json::Node& group, const char* groupName, const char* key, std::string& out) {
        const std::string path = std::string(groupName) + "." + key;
        const json::Node* v = group.Find(key);
        if (!v) return Note(path);
        r.Text(*v, path, out, /*allowEmpty=*/true);
    }

    void Seconds(const json::Node& group, const char* groupName, const char* key, float& out) {
        const std::string path = std::string(groupName) + "." + key;
        const json::Node* v = group.Find(key);
        if (!v) return Note(path);
        // Accepts 0 to 60 seconds.
        r.Number(*v, path, 0, 60, out);
    }

    // An absent group is noted once by its own name, and the null result makes the caller skip its
    // fields instead of noting them one by one.
    const json::Node* Group(const json::Node& root, const char* name) {
        const json::Node* v = root.Find(name);
        if (!v) {
            Note(name);
            return nullptr;
        }
        return r.ExpectObject(*v, name) ? v : nullptr;
    }
};

} // namespace

Settings Settings::Parse(std::string_view text, const std::string& source, ProblemList& problems,
                         std::string* missing) {
    Settings s;
    ContentReader cr(source, problems);
    json::Node root;
    // Without a root object there is nothing to read, so plain defaults are returned and the
    // caller's missing string is left as it was.
    if (!cr.ParseText(text, root) || !cr.ExpectObject(root)) return Settings{};
    Reader r{cr, {}};
    cr.CheckKeys(root, "", {"ads", "links"});
    if (const json::Node* ads = r.Group(root, "ads")) {
        r.Text(*ads, "ads", "appId", s.adAppId);
        r.Text(*ads, "ads", "bannerUnit", s.bannerUnitId);
        r.Text(*ads, "ads", "interstitialUnit", s.interstitialUnitId);
        r.Seconds(*ads, "ads", "loadSeconds", s.adLoadSeconds);
        // The list has to match the keys read above; a new setting must be added in both places or
        // it is reported as unknown.
        cr.CheckKeys(*ads, "ads", {"appId", "bannerUnit", "interstitialUnit", "loadSeconds"});
    }
    if (const json::Node* links = r.Group(root, "links")) {
        r.Text(*links, "links", "moreGames", s.moreGamesUrl);
        r.Text(*links, "links", "feedbackRecipient", s.feedbackRecipient);
        cr.CheckKeys(*links, "links", {"moreGames", "feedbackRecipient"});
    }
    // Optional for callers; the text is moved out, as the reader is finished with it.
    if (missing) *missing = std::move(r.missing);
    return s;
}

Settings Settings::Parse(std::string_view text, std::string_view sourceName) {
    ProblemList problems;
    std::string missing;
    const std::string source(sourceName);
    Settings s = Parse(text, source, problems, &missing);
    // The ending of each line tells the effect. The unknown-field case is tested first; after it,
    // malformed JSON or an empty field path concerns the whole file, and a problem at a path such
    // as "ads.loadSeconds" concerns that value alone.
    for (const ContentProblem& p : problems)
        LOG_WARN("settings: %s; %s", FormatProblem(p).c_str(),
                 p.kind == ProblemKind::UnknownField                           ? "ignored"
                 : p.kind == ProblemKind::MalformedJson || p.field.empty() ? "every setting takes its default"
                                                                           : "its default kept");
    if (!missing.empty()) LOG_WARN("settings '%s': no value for %s; defaults used", source.c_str(), missing.c_str());
    return s;
}

Settings Settings::Load(const std::string& path) {
    std::string text;
    if (!ReadContentFile(path, text)) {
        LOG_WARN("settings '%s': file cannot be read; every setting takes its default (no ads, no links)",
                 path.c_str());
        return {};
    }
    return Parse(text, path);
}

} // namespace platform
