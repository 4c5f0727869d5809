// The platform classes reached by name, the exit dialog and the application.
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/services/platform_services.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

// adAppId and adLoadSeconds are not set here, so they keep the defaults of Settings. The
// more-games address is compared literally by the service test below, so the two must change
// together.
Settings TestSettings() {
    Settings s;
    s.bannerUnitId = "b";
    s.interstitialUnitId = "i";
    s.feedbackRecipient = "feedback@velmora.example";
    s.moreGamesUrl = "https://velmora.example/more";
    return s;
}

// Members are destroyed in reverse order: the log capture, then the world, then the services.
// TearDown uninstalls the services before that, while both sides still exist. SetUp runs after the
// capture is built, so lines logged by Install count as captured too.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override { services.Install(world); }
    void TearDown() override { services.Uninstall(world); }

    // The recording opener keeps the argument vectors it is given, so the mail test can read them
    // back through Launched() without starting a program.
    PlatformServices services{TestSettings(), UrlOpener::Recording()};
    World world;
    testing_support::LogCapture log;
};

TEST_F(Bridge, ExitDialogByNameYesQuitsNoCloses) {
    NativeBridge& bridge = *world.Service<NativeBridge>();
    const NativeObject dialog = bridge.CallStatic("ExitDialog", "instance");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(bridge.CallStatic("ExitDialog", "instance"), dialog) << "one shared instance";

    // Call answers whether the named method was found and invoked, not whether it had an effect.
    // Here it returns true although the dialog stays hidden and logs why.
    EXPECT_TRUE(bridge.Call(dialog, "ShowExitDialog"));
    EXPECT_FALSE(services.exitDialog.Visible()) << "not created yet";
    EXPECT_EQ(log.Count("ShowExitDialog before CreateExitDialog"), 1u);

    EXPECT_TRUE(bridge.Call(dialog, "CreateExitDialog"));
    EXPECT_TRUE(bridge.Call(dialog, "ShowExitDialog"));
    EXPECT_TRUE(services.exitDialog.Visible());
    services.exitDialog.No();
    EXPECT_FALSE(services.exitDialog.Visible());
    EXPECT_FALSE(services.application.QuitRequested());

    // Answering No only hides the dialog, so it can be shown again without a second
    // CreateExitDialog.
    bridge.Call(dialog, "ShowExitDialog");
    services.exitDialog.Yes();
    EXPECT_FALSE(services.exitDialog.Visible());
    // Asked through the world instead of services.application, which also shows that Yes reached
    // the registered application.
    EXPECT_TRUE(world.Service<Application>()->QuitRequested());
}

TEST_F(Bridge, SendEmailByNameOpensTheComposer) {
    NativeBridge& bridge = *world.Service<NativeBridge>();
    const NativeObject mail = bridge.CallStatic("EmailComposer", "instance");
    // The four strings go by position: application name, package, version text, recipient.
    ASSERT_TRUE(bridge.Call(mail, "sendEmail", {"Velmora", "com.velmora", "1 , 1.0", "feedback@velmora.example"}));
    const auto& launched = world.Service<UrlOpener>()->Launched();
    ASSERT_EQ(launched.size(), 1u);
    // Element 0 of a launch is the program and element 1 the address. rfind(prefix, 0) looks at
    // position 0 only, so a result of 0 means "starts with".
    EXPECT_EQ(launched[0][1].rfind("mailto:feedback@velmora.example?subject=Velmora%20feedback&body=", 0), 0u)
        << launched[0][1];
}

TEST_F(Bridge, UnknownNamesAndWrongArgumentsAreRefusedWithOneLine) {
    NativeBridge& bridge = *world.Service<NativeBridge>();
    const NativeObject dialog = bridge.CallStatic("ExitDialog", "instance");
    // The calls are wrapped in lambdas so that each one runs inside the loop, after the log has
    // been cleared, and not while the table is built.
    struct Case {
        const char* what;
        std::function<bool()> call;
        const char* expect;
    } cases[] = {
        {"unknown class", [&] { return bool(bridge.CallStatic("Vibrator", "instance")); }, "no platform class 'Vibrator'"},
        {"unknown static", [&] { return bool(bridge.CallStatic("ExitDialog", "getInstance")); },
         "no static method 'getInstance'"},
        {"unknown method", [&] { return bridge.Call(dialog, "DestroyExitDialog"); }, "no method 'DestroyExitDialog'"},
        {"argument count", [&] { return bridge.Call(dialog, "ShowExitDialog", {"now"}); },
         "ExitDialog.ShowExitDialog takes 0 argument(s), was given 1"},
        {"empty object", [&] { return bridge.Call(NativeObject{}, "ShowExitDialog"); }, "on an empty platform object"},
        {"sendEmail short", [&] {
             // The inner CallStatic has to succeed without logging, since the loop allows one line
             // for the whole case.
             return bridge.Call(bridge.CallStatic("EmailComposer", "instance"), "sendEmail", {"Velmora"});
         }, "takes 4 argument(s), was given 1"},
    };
    for (const Case& c : cases) {
        // The fixture's member is also called log, but a name before :: is looked up among
        // namespaces and types only, so this reaches the platform's log.
        log::Clear();
        EXPECT_FALSE(c.call()) << c.what;
        // Fatal on purpose: the message two lines down indexes the first captured line, which must
        // exist.
        ASSERT_EQ(log.Lines(), 1u) << c.what;
        EXPECT_TRUE(log.Contains(c.expect)) << c.what << ": " << log::Captured()[0].text;
    }
    // None of the refused calls may have reached the dialog and created it as a side effect.
    EXPECT_FALSE(services.exitDialog.Created());
}

TEST_F(Bridge, ApplicationReportsPlatformFullScreenAndFocus) {
    Application& app = *world.Service<Application>();
    EXPECT_EQ(app.Platform(), PlatformKind::Desktop);
    // The platform is changed after the application was installed, so a value copied at install
    // time would fail the next check.
    world.Input().SetPlatform(PlatformKind::Android);
    EXPECT_TRUE(app.IsAndroid()) << "read from the world's input state";

    // On an optional this tests for "no request pending". A pending request to leave full screen
    // would hold false and still count as true here.
    EXPECT_FALSE(app.TakeFullScreenRequest());
    app.ToggleFullScreen();
    EXPECT_EQ(app.TakeFullScreenRequest(), std::optional<bool>(true));
    EXPECT_FALSE(app.TakeFullScreenRequest()) << "taken once";
    // Full screen is on at this point, so two toggles go on, off, on. The state matches the one
    // last taken, and no request is left over.
    app.ToggleFullScreen();
    app.ToggleFullScreen();
    EXPECT_FALSE(app.TakeFullScreenRequest()) << "two toggles in a frame cancel out";
    EXPECT_TRUE(app.FullScreen());

    app.SetFocused(false);
    EXPECT_FALSE(app.IsFocused());
    app.Quit();
    // A second Quit is accepted but must not log again, as the count below shows.
    app.Quit();
    EXPECT_EQ(log.Count("quit requested"), 1u);
}

TEST_F(Bridge, EveryPartIsAWorldService) {
    // Addresses are compared, not contents: the world must hand out the very parts owned by
    // services, not copies.
    EXPECT_EQ(world.Service<AdRequester>(), &services.ads);
    EXPECT_EQ(world.Service<Settings>()->moreGamesUrl, "https://velmora.example/more");
    EXPECT_EQ(world.Service<ExitDialog>(), &services.exitDialog);
    EXPECT_EQ(world.Service<EmailComposer>(), &services.email);
    EXPECT_EQ(world.GetSystem<AdRequester>(), &services.ads) << "ads advance with the frame";
}

} // namespace

namespace {

// A feedback mail that cannot be opened (no mail program, a bad address) tells the player,
// with the address to write to by hand; one that opens says nothing.
TEST(FeedbackMail, AMailThatCannotBeOpenedLeavesANoticeWithTheAddress) {
    testing_support::LogCapture log;
    for (bool opens : {true, false}) {
        // The launcher passed in replaces the real one, and its return value decides whether the
        // mail counts as opened.
        PlatformServices services{TestSettings(), UrlOpener([opens](const std::vector<std::string>&) { return opens; })};
        World world;
        services.Install(world);
        NativeObject composer = services.bridge.CallStatic(PlatformServices::kEmailComposerClass, "instance");
        // The call by name succeeds in both rounds, even when no mail program starts. The player
        // learns of that failure through TakeNotice alone.
        ASSERT_TRUE(services.bridge.Call(composer, "sendEmail", {"Velmora", "com.velmora", "1 , 1.0", "feedback@velmora.example"}));
        const std::optional<std::string> notice = services.application.TakeNotice();
        // A notice must exist exactly when the launcher failed, so the successful round also
        // proves silence.
        EXPECT_EQ(notice.has_value(), !opens);
        if (notice) {
            EXPECT_NE(notice->find("feedback@velmora.example"), std::string::npos) << *notice;
        }
        // There is no fixture here, so the services are uninstalled by hand before the world,
        // declared after them, is destroyed.
        services.Uninstall(world);
    }
}

} // namespace
