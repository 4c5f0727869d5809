#pragma once
// Types the current mission's name, date or location (from the mission tables)
// or the start-up line into a text, letter by letter with a typing sound, then
// hands over to the next typewriter of its chain. When the last one has
// finished, a second later, the information object is removed and the level's
// task text is shown.
//
// The scene provides: MissionDetailsTextField, ads (the typing sound),
// ObAllmissoninfo (the mission tables), one of IsName, IsDate, IsLocation and
// IsInitialize, and on the last typewriter info and optionally FlyingCamera.
// The task text is shown through the TaskTextDisplay on the object named
// "GP_Manager".
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
class AudioSource;
}

namespace game {

class AllMissionInfo;

class Typewriter : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef MissionDetailsTextField;
    float letterDelay = 0.02f;
    platform::ComponentRef<platform::AudioSource> ads;
    bool doStart = false;
    bool doSkip = false;                            // stops typing at the next letter
    platform::ComponentRef<Typewriter> nextTypewriter;
    platform::ComponentRef<AllMissionInfo> ObAllmissoninfo; // keep spelling
    bool IsName = false, IsDate = false, IsLocation = false, IsInitialize = false;
    platform::ObjectRef info;                       // destroyed when the last typewriter is done
    platform::ObjectRef FlyingCamera;

    static void Describe(platform::TypeBuilder<Typewriter>& t);

    void Start() override;

    /// Chooses the text, clears the field and starts typing.
    void StartTyping();
    /// The end of a chain: shows the task text and removes the information object.
    void delayf();

private:
    platform::Routine TypeText();
    const std::string& Table(const char* which) const;

    std::string textToWrite;
    int32_t detailsTypingIndex = 0;
};

} // namespace game
