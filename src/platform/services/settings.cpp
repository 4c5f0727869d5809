#include "platform/services/settings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace platform {
namespace {

using nlohmann::json;

struct Reader {
    const std::string& source;
    std::string missing, unknown;

    void Note(std::string& list, const std::string& key) { list += (list.empty() ? "" : ", ") + key; }

    void Text(const json& group, const char* groupName, const char* key, std::string& out) {
        const std::string path = std::string(groupName) + "." + key;
        auto it = group.find(key);
        if (it == group.end()) return Note(missing, path);
        if (!it->is_string())
            return LOG_WARN("settings '%s': field '%s' is a JSON %s, not a string; default kept", source.c_str(),
                            path.c_str(), it->type_name());
        out = it->get<std::string>();
    }

    void Seconds(const json& group, const char* groupName, const char* key, float& out) {
        const std::string path = std::string(groupName) + "." + key;
        auto it = group.find(key);
        if (it == group.end()) return Note(missing, path);
        if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 60)
            return LOG_WARN("settings '%s': field '%s' is not a number of seconds from 0 to 60; default %g kept",
                            source.c_str(), path.c_str(), double(out));
        out = it->get<float>();
    }

    const json* Group(const json& root, const char* name) {
        auto it = root.find(name);
        if (it == root.end()) {
            Note(missing, name);
            return nullptr;
        }
        if (!it->is_object()) {
            LOG_WARN("settings '%s': field '%s' is a JSON %s, not an object; its defaults kept", source.c_str(), name,
                     it->type_name());
            return nullptr;
        }
        return &*it;
    }

    void Unknown(const json& object, const char* prefix, std::initializer_list<const char*> known) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool found = false;
            for (const char* k : known) found = found || it.key() == k;
            if (!found) Note(unknown, std::string(prefix) + it.key());
        }
    }
};

} // namespace

Settings Settings::Parse(std::string_view text, std::string_view sourceName) {
    Settings s;
    const std::string source(sourceName);
    json root;
    try {
        root = json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        // The library's message names the byte and what it expected there.
        LOG_ERROR("settings '%s': %s; every setting takes its default", source.c_str(), e.what());
        return s;
    }
    if (!root.is_object()) {
        LOG_ERROR("settings '%s': the top level is a JSON %s, not an object; every setting takes its default",
                  source.c_str(), root.type_name());
        return s;
    }
    Reader r{source, {}, {}};
    r.Unknown(root, "", {"ads", "links"});
    if (const json* ads = r.Group(root, "ads")) {
        r.Text(*ads, "ads", "appId", s.adAppId);
        r.Text(*ads, "ads", "bannerUnit", s.bannerUnitId);
        r.Text(*ads, "ads", "interstitialUnit", s.interstitialUnitId);
        r.Seconds(*ads, "ads", "loadSeconds", s.adLoadSeconds);
        r.Unknown(*ads, "ads.", {"appId", "bannerUnit", "interstitialUnit", "loadSeconds"});
    }
    if (const json* links = r.Group(root, "links")) {
        r.Text(*links, "links", "moreGames", s.moreGamesUrl);
        r.Text(*links, "links", "feedbackRecipient", s.feedbackRecipient);
        r.Unknown(*links, "links.", {"moreGames", "feedbackRecipient"});
    }
    if (!r.missing.empty())
        LOG_WARN("settings '%s': no value for %s; defaults used", source.c_str(), r.missing.c_str());
    if (!r.unknown.empty())
        LOG_WARN("settings '%s': unknown field(s) %s ignored (misspelt?)", source.c_str(), r.unknown.c_str());
    return s;
}

Settings Settings::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LOG_WARN("settings '%s': file cannot be read; every setting takes its default (no ads, no links)",
                 path.c_str());
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

} // namespace platform
