/*
 * Sends the player out of the game, to a web page or to a mail composer, through services looked
 * up in the world on each call. No state is kept between calls, and a missing service ends the
 * call with a warning.
 */
#include "menus/AdNetwork.h"

#include <string>

#include "menus/AdNetworkID_Android.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/services/application.h"
#include "platform/services/native_bridge.h"
#include "platform/services/platform_services.h"
#include "platform/services/url_opener.h"

namespace game {

using namespace platform;

void AdNetwork::moreAppsLink(World& world) {
    UrlOpener* opener = world.Service<UrlOpener>();
    if (!opener) {
        LOG_WARN("AdNetwork: this run has no URL opener; the more-games page is not opened");
        return;
    }
    const std::string url(AdNetworkID_Android::MORE_APPS_URL(world));
    // An empty address is also passed to Open; only when Open reports failure is the player told,
    // with a message that depends on whether there was an address.
    if (opener->Open(url)) return;
    if (Application* app = world.Service<Application>())
        app->Notify(url.empty() ? std::string("The more-games page could not be opened: no address is set")
                                : "The more-games page could not be opened: " + url);
}

void AdNetwork::SendFeedbackMail(World& world) {
    NativeBridge* bridge = world.Service<NativeBridge>();
    if (!bridge) {
        LOG_WARN("AdNetwork: this run has no native bridge; the feedback mail is not opened");
        return;
    }
    NativeObject composer = bridge->CallStatic(PlatformServices::kEmailComposerClass, "instance");
    if (!composer) return; // the bridge has said why
    const std::string recipient(AdNetworkID_Android::FeedbackRecipient(world));
    // The arguments are positional: product, package, version, then recipient.
    bridge->Call(composer, "sendEmail", {kProduct, kPackage, kVersion, recipient});
}

} // namespace game
