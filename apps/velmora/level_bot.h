#pragma once
// A test player for the story levels. It sees what a player sees: the buttons on the screen,
// the characters and goals standing in the level, the timer, the kill count and the health
// bar; and it acts only as a player can, by feeding the frame's input the way the window does
// (the stick, the fight keys, taps on the screen).
//
//   LevelBot bot;
//   each frame: input.BeginFrame(); bot.Feed(world); world.Frame(dt); bot.Observe(world);
//   until bot.Outcome() != LevelBot::Result::Playing
//
// Its plan: go through the briefing (story panels, skip, play); then, while the level runs,
// fight the nearest attacker (punch within reach, otherwise draw the rifle and shoot when it
// faces one in range, or walk up to it), and with nobody to fight walk to the level's goals
// and pick up what lies there.
//
// At its own pace it is sharp: it turns as fast as the stick allows, fires the moment it
// faces a foe squarely and draws the rifle at once. `SetHumanPace(true)` makes it play the
// way a person in the window does: it takes half a second to react to each new foe, turns
// at half the speed, fires twice a second once roughly facing it (within about six degrees,
// so shots at a distance miss now and then) and draws the rifle a second and a half into
// play. The levels are balanced so that it wins them at that pace too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/math.h"
#include "platform/testing/run_recording.h"

namespace platform {
class GameObject;
class World;
} // namespace platform

namespace velmora {

class LevelBot {
public:
    enum class Result : uint8_t { Playing, Win, Fail, Timeout };

    /// Writes this frame's input (call after InputState::BeginFrame, before World::Frame).
    void Feed(platform::World& world);
    /// Reads the screen after the frame: the outcome dialogs, timer, kills and health.
    void Observe(platform::World& world);

    /// Prints what it is doing once a second (stderr).
    void SetTrace(bool on) { trace_ = on; }
    void SetHumanPace(bool on) { human_ = on; }
    Result Outcome() const { return result_; }
    static const char* ResultName(Result r);
    /// The timer as the screen shows it (seconds left), the kills shown, health 0..1.
    int TimeLeft() const { return timeLeft_; }
    int Kills() const { return kills_; }
    float Health() const { return health_; }

private:
    enum class Phase : uint8_t { Briefing, Playing };
    static constexpr size_t kBriefingButtons = 8;
    void TapAt(platform::World& world, platform::Vec2 pixel, const platform::GameObject& button);
    void TapFirstShown(platform::World& world, bool mayTap);
    void Play(platform::World& world, platform::GameObject& player);
    void Steer(platform::World& world, platform::Vec3 from, platform::Vec3 to, float speed);
    void PressOnce(platform::World& world, platform::Key key);
    void Trace(platform::World& world, const char* what, const platform::GameObject& toward, platform::Vec3 at) const;

    Result result_ = Result::Playing;
    Phase phase_ = Phase::Briefing;
    uint64_t frame_ = 0;
    uint64_t nextTap_ = 0;      // frame of the next tap allowed (dialogs animate in between)
    bool releasePointer_ = false;
    uint64_t nextStrike_ = 0;
    int strike_ = 0;
    uint64_t nextShot_ = 0;
    bool triedRifle_ = false;
    uint64_t fightingSince_ = 0;  // frame the current fight began (0: none)
    int killsWhenEngaged_ = 0;
    uint64_t pressOnUntil_ = 0;   // until this frame, foes are passed by on the way to a goal
    int timeLeft_ = 0;
    int kills_ = 0;
    float health_ = 1.0f;
    bool trace_ = false;
    bool human_ = false;
    const platform::GameObject* seenFoe_ = nullptr; // the foe it is reacting to
    uint64_t seenSince_ = 0;                        // frame that foe became the one to fight
    uint64_t playSince_ = 0;                        // frame play began
    platform::Vec2 lastButtonAt_[kBriefingButtons] = {};
};

struct BotRunOptions {
    std::string level;            // "level1" ... "level16"
    uint64_t seed = 1;
    long long maxFrames = 60LL * 60 * 30;
    std::string assets;           // the content folder
    int hashEvery = 10;           // with a recording
    bool record = false;          // keep a recording of the run in BotRunResult::recording
    bool trace = false;           // the bot says what it does, once a second
    bool human = false;           // it plays at a person's pace (LevelBot::SetHumanPace)
};

struct BotRunResult {
    bool entered = false;         // the level's scene loaded
    LevelBot::Result result = LevelBot::Result::Timeout;
    int timeLeft = 0, kills = 0;
    float health = 1;
    long long frames = 0;
    uint64_t finalHash = 0;       // the state after the last frame
    platform::Recording recording;
};

/// Plays one level headless (fixed 1/60 s frames, a fresh in-memory store) until it is won,
/// failed or out of time, or `maxFrames` ran (counted as out of time).
BotRunResult RunLevelBot(const BotRunOptions& options);

} // namespace velmora
