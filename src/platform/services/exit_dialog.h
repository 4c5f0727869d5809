#pragma once
// The exit confirmation the back key opens on the phone: created once by the
// menu, shown on request, Yes quits the application, No just closes it. The
// front end draws it from the state here and calls Yes()/No() from its buttons.
#include "platform/services/application.h"

namespace platform {

class ExitDialog {
public:
    static constexpr const char* kTitle = "Exit";
    static constexpr const char* kMessage = "Do you want to leave the game?";
    static constexpr const char* kYes = "Yes";
    static constexpr const char* kNo = "No";

    explicit ExitDialog(Application& app) : app_(app) {}

    /// "CreateExitDialog": makes the dialog ready to show (again is harmless).
    void Create();
    /// "ShowExitDialog": puts it on screen; before Create() it logs one line and shows nothing.
    void Show();
    void Yes();
    void No();

    bool Created() const { return created_; }
    bool Visible() const { return visible_; }

private:
    Application& app_;
    bool created_ = false;
    bool visible_ = false;
};

} // namespace platform
