#pragma once
// The publisher's settings: advertising identifiers and the outward links.
// They live in assets/config/settings.json, never in code:
//
//   { "ads":   { "appId": "...", "bannerUnit": "...", "interstitialUnit": "...", "loadSeconds": 1.0 },
//     "links": { "moreGames": "https://...", "feedbackRecipient": "name@host" } }
//
// A missing or unreadable file gives the defaults below (empty identifiers: the
// ad requester then loads nothing and the links open nothing) and one log line;
// text that is not JSON gives every default; a field of the wrong type or out of
// range keeps its default. Every problem is one line naming the file, line and
// field; missing fields are listed in one line.
#include <string>
#include <string_view>

#include "platform/data/content_problem.h"

namespace platform {

struct Settings {
    std::string adAppId;             // application identifier, handed to AdRequester::Initialize
    std::string bannerUnitId;        // ad unit of the banner
    std::string interstitialUnitId;  // ad unit of the interstitial
    float adLoadSeconds = 1.0f;      // real seconds a requested ad takes to load (house ads on desktop)
    std::string moreGamesUrl;        // the maker's page in the application store
    std::string feedbackRecipient;   // e-mail address of the feedback mail

    /// Reads a settings file; see the header comment for what happens on bad input.
    static Settings Load(const std::string& path);
    /// Reads settings from JSON text; `source` names it in messages (each problem one log line).
    static Settings Parse(std::string_view json, std::string_view source);
    /// The same, every problem (file and line) appended to `problems`; names of fields left
    /// out go to `missing` when given (they take their defaults and are no problem).
    static Settings Parse(std::string_view json, const std::string& source, ProblemList& problems,
                          std::string* missing = nullptr);
};

} // namespace platform
