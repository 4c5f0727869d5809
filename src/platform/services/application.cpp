/*
 * Keeps requests as flags until they are collected: the Take calls hand over a full-screen change
 * or notice once and lower its flag, while a quit request stays set.
 */
#include "platform/services/application.h"

#include "platform/core/log.h"

namespace platform {

void Application::Quit() {
    if (!quit_) LOG_INFO("Application: quit requested");
    quit_ = true;
}

void Application::ToggleFullScreen() {
    fullScreen_ = !fullScreen_;
    fullScreenChanged_ = !fullScreenChanged_; // two toggles in one frame cancel out
}

std::optional<bool> Application::TakeFullScreenRequest() {
    if (!fullScreenChanged_) return std::nullopt;
    fullScreenChanged_ = false;
    return fullScreen_;
}

void Application::Notify(std::string text) {
    LOG_INFO("notice: %s", text.c_str());
    lastNotice_ = std::move(text);
    noticePending_ = true;
}

std::optional<std::string> Application::TakeNotice() {
    if (!noticePending_) return std::nullopt;
    // Only the flag is cleared; the text stays readable through LastNotice().
    noticePending_ = false;
    return lastNotice_;
}

} // namespace platform
