#pragma once
// Shows the current mission's task text (PlayerPref.MissionTask) on the level's
// interface for a few seconds: what a level entered from the mission menu shows
// once its mission information has been read, and what a restarted level shows
// in its place.
//
// The scene provides taskText: an interface element carrying a text, hidden
// until shown.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class TaskTextDisplay : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef taskText;
    float showSeconds = 4;        // 0 or less: stays up

    static void Describe(platform::TypeBuilder<TaskTextDisplay>& t);

    /// Writes the task text into taskText and shows it for showSeconds.
    void ShowTaskText();

private:
    platform::Routine HideLater();
};

} // namespace game
