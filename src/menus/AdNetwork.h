#pragma once
// The menu's two outward links: the more-games page through the platform's URL
// opener, and the feedback mail through the phone's native e-mail composer
// (reached by class name: its "instance", then "sendEmail").
namespace platform {
class World;
}

namespace game {

struct AdNetwork {
    static constexpr const char* kProduct = "Velmora";
    static constexpr const char* kPackage = "com.velmora";
    static constexpr const char* kVersion = "1 , 1.0";

    /// Opens the more-games page (AdNetworkID_Android::MORE_APPS_URL).
    static void moreAppsLink(platform::World& world);
    /// Opens the feedback mail: product, package, version text and the recipient from settings.
    static void SendFeedbackMail(platform::World& world);
};

} // namespace game
