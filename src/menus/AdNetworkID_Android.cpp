/*
 * Reads single identifiers from the world's Settings service, with one shared lookup behind all
 * the accessors. Nothing is cached, so each call sees the settings as they are at that moment.
 */
#include "menus/AdNetworkID_Android.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/services/settings.h"

namespace game {

using namespace platform;

namespace {

const Settings* SettingsOf(const World& world) {
    const Settings* s = world.Service<Settings>();
    // The fault record is consulted only when settings are missing, and it decides whether the
    // warning is written again.
    if (!s && world.Faults().First("no settings"))
        LOG_WARN("AdNetworkID_Android: this run has no settings; ads and links use empty identifiers");
    return s;
}

} // namespace

// The view points into the Settings object's own text, so a caller that keeps it beyond that
// object's life or a change of the value must copy it, as AdNetwork does.
std::string_view AdNetworkID_Android::appId(const World& world) {
    const Settings* s = SettingsOf(world);
    return s ? std::string_view(s->adAppId) : std::string_view();
}

std::string_view AdNetworkID_Android::AD_MOB_ID(const World& world) {
    const Settings* s = SettingsOf(world);
    return s ? std::string_view(s->bannerUnitId) : std::string_view();
}

std::string_view AdNetworkID_Android::AD_MOB_INTERSTITIAL_ID(const World& world) {
    const Settings* s = SettingsOf(world);
    return s ? std::string_view(s->interstitialUnitId) : std::string_view();
}

std::string_view AdNetworkID_Android::MORE_APPS_URL(const World& world) {
    const Settings* s = SettingsOf(world);
    return s ? std::string_view(s->moreGamesUrl) : std::string_view();
}

std::string_view AdNetworkID_Android::FeedbackRecipient(const World& world) {
    const Settings* s = SettingsOf(world);
    return s ? std::string_view(s->feedbackRecipient) : std::string_view();
}

} // namespace game
