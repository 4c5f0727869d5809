#pragma once
// The application as the game sees it: a quit request the app loop polls, a
// full-screen toggle the front end carries out, the platform it runs on, and
// whether its window has the focus.
#include <optional>
#include <string>

#include "platform/core/input_state.h"

namespace platform {

class Application {
public:
    Application() = default;
    explicit Application(const InputState& input) : input_(&input) {}
    /// The input state Platform() reads (the world's).
    void Bind(const InputState& input) { input_ = &input; }

    /// Asks the app loop to end the run after this frame (logged once).
    void Quit();
    bool QuitRequested() const { return quit_; }

    /// Switches between full screen and a window; the front end carries it out.
    void ToggleFullScreen();
    bool FullScreen() const { return fullScreen_; }
    /// Front end: the wanted full-screen state if it changed since the last call.
    std::optional<bool> TakeFullScreenRequest();
    /// Front end: what the window really is (after the user left full screen, say).
    void SetFullScreen(bool on) { fullScreen_ = on; }

    /// The platform the input layer reports (desktop unless the driver says Android).
    PlatformKind Platform() const { return input_ ? input_->Platform() : PlatformKind::Desktop; }
    bool IsAndroid() const { return Platform() == PlatformKind::Android; }

    /// A short message for the player (a link that could not be opened, why a button did
    /// nothing); the front end shows it until dismissed, a headless run logs it.
    void Notify(std::string text);
    /// Front end: the message given since the last call, if any (the latest wins).
    std::optional<std::string> TakeNotice();
    const std::string& LastNotice() const { return lastNotice_; }

    bool IsFocused() const { return focused_; }
    /// Front end: the window gained or lost the focus.
    void SetFocused(bool focused) { focused_ = focused; }

private:
    const InputState* input_ = nullptr;
    bool quit_ = false;
    bool fullScreen_ = false;
    bool fullScreenChanged_ = false;
    bool focused_ = true;
    std::string lastNotice_;
    bool noticePending_ = false;
};

} // namespace platform
