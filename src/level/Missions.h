#pragma once
// The briefing text on a level's briefing panel: when first enabled it picks
// the level's mission sentence by the loaded scene's index and types it into
// missionText one letter every 0.1 s, with a click per letter and one more when
// the sentence is done. Scenes without a sentence show an empty briefing.
//
// The scene provides: audioSource (plays the click clip) and missionText (an
// interface element carrying a text; its object is activated when typing starts).
// The component starts disabled; the briefing switches it on
// (LevelStart.enableMission, GameDialogs.enableMission).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/reflect/asset_ref.h"

namespace platform {
template <class T> class TypeBuilder;
class AudioSource;
}

namespace game {

class Missions : public platform::Component {
public:
    // ---- designer fields ----
    platform::SoundClip clip;                                // the click of each typed letter
    platform::ComponentRef<platform::AudioSource> audioSource;
    platform::ObjectRef missionText;                         // receives the typed letters

    // ---- public working state ----
    bool isMissionTyping = false; // despite the name: true once the message has been typed out

    /// Seconds between letters.
    static constexpr float kLetterStep = 0.1f;
    /// First scene index with a sentence; sentences follow index by index.
    static constexpr int kFirstSceneIndex = 3;
    static constexpr std::array<std::string_view, 15> kSentences = {
        "Virus attack, pick veccine of corona virus , and save human",
        "kill and eat animal for survival.",
        "Virus change people, kill infected peoples. and save city",
        "kill zombies and run out side the black shadows for survival.",
        "Find animal in the city, hunt animal for food.",
        "zombies attack on your patner dog, kill zombies",
        "Find medical box for dog, save dog's life.",
        "kill zombies and capture one live zombie for research.",
        "in this dangerous city, vampire also exist, kill all of them",
        "bad news, vampire kill the dog, kill all the vampire and clear the city.",
        "For antibiotic, find antibiotic serum and save the city. kill zombie those are in your way",
        "virus spread fast, zombies team attack, run inside your house, save your life",
        "zombies attack on your house, face and kill all of them.",
        "zombies break house door, kill them and hide into the room.",
        "you are genious, you make antibiotic for zombie, you save zombie life, but other zombie kill you, "
        "you are only the legend.",
    };
    /// The sentence of scene `sceneIndex`, or an empty view when it has none.
    static std::string_view SentenceFor(int sceneIndex);

    static void Describe(platform::TypeBuilder<Missions>& t);

    void Start() override;

    /// Types the second message, continuing from the current letter index.
    void StartMissionMessage();

private:
    platform::Routine TypeLetters(float step, const std::string* text);

    std::string mission1;                                              // the level's sentence
    std::string mission2 = "Criminal is Breaking Out his Gang Members"; // the second message
    int32_t l = 0; // next letter; shared by both messages and never reset
};

} // namespace game
