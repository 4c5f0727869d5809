#pragma once
// The publisher's advertising identifiers and the more-games page. They are the
// publisher's own values, so they live in the settings file (config/settings.json)
// and are read from the world's Settings service; code never spells them.
// A run without settings reads empty identifiers: the ad requester then loads
// nothing and the link opens nothing.
#include <string_view>

namespace platform {
class World;
}

namespace game {

struct AdNetworkID_Android {
    /// Application identifier handed to the advertising package ("ca-app-pub-...~...").
    static std::string_view appId(const platform::World& world);
    /// Ad unit of the banner ("ca-app-pub-.../...").
    static std::string_view AD_MOB_ID(const platform::World& world);
    /// Ad unit of the interstitial.
    static std::string_view AD_MOB_INTERSTITIAL_ID(const platform::World& world);
    /// The maker's page in the application store.
    static std::string_view MORE_APPS_URL(const platform::World& world);
    /// Recipient of the feedback mail.
    static std::string_view FeedbackRecipient(const platform::World& world);
};

} // namespace game
