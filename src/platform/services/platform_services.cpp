/*
 * Wires the services to one another and exposes them in two ways: by type through the world, and
 * by class name through the bridge, whose handlers forward to the same members.
 */
#include "platform/services/platform_services.h"

#include <string>

#include "platform/core/world.h"

namespace platform {

// The ad requester keeps its own copy of the settings, so later changes to the public settings
// member do not reach it. The handlers capture this, which ties them to this object's address.
PlatformServices::PlatformServices(const Settings& s, UrlOpener o)
    : settings(s), opener(std::move(o)), ads(settings), exitDialog(application), email(opener) {
    bridge.RegisterClass(kExitDialogClass, {
        {"CreateExitDialog", 0, [this](NativeBridge::Args) { exitDialog.Create(); }},
        {"ShowExitDialog", 0, [this](NativeBridge::Args) { exitDialog.Show(); }},
    });
    // The handler can index a[0] to a[3] because the bridge refuses any count other than 4.
    bridge.RegisterClass(kEmailComposerClass, {
        {"sendEmail", 4,
         [this](NativeBridge::Args a) {
             // The player hears why nothing opened, with the address to write to by hand.
             if (!email.SendEmail(a[0], a[1], a[2], a[3]))
                 application.Notify(a[3].empty() ? std::string("The feedback mail could not be opened: no address is set")
                                                 : "The feedback mail could not be opened. Write to " + std::string(a[3]));
         }},
    });
}

// The world is given the addresses of members, so this object must stay alive until Uninstall or
// for as long as the world uses them.
void PlatformServices::Install(World& world) {
    ads.Attach(world);
    application.Bind(world.Input());
    world.SetService<Settings>(&settings);
    world.SetService<Application>(&application);
    world.SetService<UrlOpener>(&opener);
    world.SetService<NativeBridge>(&bridge);
    world.SetService<ExitDialog>(&exitDialog);
    world.SetService<EmailComposer>(&email);
}

void PlatformServices::Uninstall(World& world) {
    ads.Detach(world);
    world.SetService<Settings>(nullptr);
    world.SetService<Application>(nullptr);
    world.SetService<UrlOpener>(nullptr);
    world.SetService<NativeBridge>(nullptr);
    world.SetService<ExitDialog>(nullptr);
    world.SetService<EmailComposer>(nullptr);
}

} // namespace platform
