/*
 * Moves the dialog between hidden and visible; Yes counts only while it is visible, so a repeated
 * press does not ask to quit again.
 */
#include "platform/services/exit_dialog.h"

#include "platform/core/log.h"

namespace platform {

void ExitDialog::Create() { created_ = true; }

void ExitDialog::Show() {
    if (!created_) {
        LOG_WARN("ExitDialog: ShowExitDialog before CreateExitDialog; nothing shown");
        return;
    }
    visible_ = true;
}

void ExitDialog::Yes() {
    if (!visible_) return;
    visible_ = false;
    app_.Quit();
}

void ExitDialog::No() { visible_ = false; }

} // namespace platform
