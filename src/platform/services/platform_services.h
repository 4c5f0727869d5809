#pragma once
// Everything the game asks of the platform, owned together and installed into a
// world in one call. The app makes one for the run:
//
//   PlatformServices services(Settings::Load(assets + "/config/settings.json"),
//                             headless ? UrlOpener::Recording() : UrlOpener::Desktop());
//   services.Install(world);
//   ... world.Frame(dt) until services.application.QuitRequested() ...
//
// Components reach the parts as world services: GetWorld().Service<AdRequester>(),
// Service<NativeBridge>(), Service<UrlOpener>(), Service<Application>(), Service<Settings>().
// The front end draws ads.Banner()/ads.Interstitial() and exitDialog, and carries
// out application's quit and full-screen requests.
#include <string_view>

#include "platform/services/ad_requester.h"
#include "platform/services/application.h"
#include "platform/services/email_composer.h"
#include "platform/services/exit_dialog.h"
#include "platform/services/native_bridge.h"
#include "platform/services/settings.h"
#include "platform/services/url_opener.h"

namespace platform {

class World;

class PlatformServices {
public:
    static constexpr std::string_view kExitDialogClass = "ExitDialog";
    static constexpr std::string_view kEmailComposerClass = "EmailComposer";

    explicit PlatformServices(const Settings& settings, UrlOpener opener = UrlOpener::Desktop());
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

    /// Registers the ad requester with the world's frame and every part as a service.
    void Install(World& world);
    void Uninstall(World& world);

    // Declared in construction order: later parts hold references to earlier ones.
    Settings settings;
    Application application;
    UrlOpener opener;
    AdRequester ads;
    ExitDialog exitDialog;
    EmailComposer email;
    NativeBridge bridge;
};

} // namespace platform
