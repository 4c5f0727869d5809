/*
 * Types a briefing sentence into a text element, one letter per timed step. Start() looks the
 * sentence up by scene index, copies it into a member and hands its address to the TypeLetters
 * routine, which StartMissionMessage() also uses for the second message. Both share the letter
 * index and the flag that ends the loop.
 */
#include "level/Missions.h"

#include "platform/audio/audio_source.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/text.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

// Index 3 gives the first sentence and 17 the fifteenth; 2 or 18 gives an empty view. The sign is
// tested before the cast, which would turn a negative index into a huge one.
std::string_view Missions::SentenceFor(int sceneIndex) {
    const int i = sceneIndex - kFirstSceneIndex;
    if (i < 0 || i >= static_cast<int>(kSentences.size())) return {};
    return kSentences[static_cast<size_t>(i)];
}

void Missions::Describe(TypeBuilder<Missions>& t) {
    t.Field("clip", &Missions::clip)
        .Field("audioSource", &Missions::audioSource)
        .Field("missionText", &Missions::missionText)
        .Field("isMissionTyping", &Missions::isMissionTyping)
        .Field("mission1", &Missions::mission1)
        .Field("mission2", &Missions::mission2)
        .Field("l", &Missions::l)
        .Method("StartMissionMessage", &Missions::StartMissionMessage);
}

void Missions::Start() {
    const std::string_view sentence = SentenceFor(CurrentSceneIndex(GetWorld()));
    if (sentence.empty()) return;
    mission1.assign(sentence);
    StopAllRoutines();
    SetActive(missionText, true);
    isMissionTyping = false;
    StartRoutine(TypeLetters(kLetterStep, &mission1), "TypeLetters");
}

void Missions::StartMissionMessage() {
    SetActive(missionText, true);
    isMissionTyping = false;
    StartRoutine(TypeLetters(kLetterStep, &mission2), "TypeLetters");
}

// The routine keeps only a pointer across its waits, so the string must outlive it; both callers
// pass members. The 33 letters of the second sentence take 34 steps, about 3.4 s, the last step
// only clicking and ending the loop.
Routine Missions::TypeLetters(float step, const std::string* text) {
    // One letter (and one click) per step; one more click when the text is done.
    while (!isMissionTyping) {
        co_await WaitSeconds(step);
        if (AudioSource* source = audioSource.Get())
            source->PlayOneShot(clip);
        else
            SetUpFault(*this, "audioSource", "is not set; the letters are typed without their click");
        if (l >= 0 && static_cast<size_t>(l) < text->size()) {
            if (GameObject* o = Required(missionText, *this, "missionText")) {
                const char letter = (*text)[static_cast<size_t>(l)];
                if (Text* t = o->GetComponent<Text>())
                    t->text.push_back(letter); // appended in place: no copy of the text per letter
                else
                    ShowText(missionText, TextOf(missionText) + letter, *this, "missionText");
            }
            // Advances even when missionText is missing, so the loop still comes to an end.
            ++l;
        } else {
            isMissionTyping = true;
        }
    }
}

VELMORA_REGISTER_COMPONENT(Missions)

} // namespace game
