#include "level_bot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/store/store.h"
#include "platform/testing/state_hash.h"
#include "recorded_run.h"
#include "platform/core/input_state.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/testing/scenario_runner.h"

namespace velmora {
namespace {

using platform::GameObject;
using platform::Key;
using platform::Vec2;
using platform::Vec3;
using platform::World;

constexpr float kReach = 2.2f;        // a punch lands within this (units, centre to centre)
constexpr float kRifleRange = 30.0f;  // shots are taken at attackers nearer than this
constexpr float kEngage = 25.0f;      // on the way to a goal, attackers nearer than this are fought
constexpr float kFacing = 0.997f;     // cos of the angle within which the player faces a foe
constexpr uint64_t kTapGap = 30;      // frames between taps: buttons animate in and out
constexpr uint64_t kStrikeGap = 24;   // frames between strikes (each has its animation)
constexpr uint64_t kShotGap = 3;
constexpr uint64_t kGiveUpFrames = 600; // 10 s of fighting without a kill

// A person's pace: reaction to a new foe, shots, turning, aim, and drawing the rifle.
struct Pace {
    uint64_t reactFrames;
    uint64_t shotGap;
    float turn;        // stick throw while turning to a foe
    float facing;      // cos of the angle within which it fires
    uint64_t drawAfter; // frames into play before the rifle is drawn
};
constexpr Pace kSharp{0, kShotGap, 0.25f, kFacing, 0};
constexpr Pace kHuman{30, 15, 0.18f, 0.9945f, 90}; // the stick turns from a throw of 0.12

GameObject* Shown(World& world, std::string_view path) {
    GameObject* o = nullptr;
    size_t slash = path.find('/');
    std::string_view root = path.substr(0, slash);
    if (GameObject* r = world.Find(root)) {
        if (slash == std::string_view::npos) o = r;
        else if (platform::Transform* t = r->GetTransform().Find(path.substr(slash + 1))) o = &t->Owner();
    }
    return o && o->ActiveInHierarchy() && !o->DestroyPending() ? o : nullptr;
}

// A field of a component as the screen shows it, read by name: what a player reads off the
// HUD (the timer's and the kill count's text, the health bar's fill).
platform::Value ShownField(const GameObject& o, const char* type, const char* field) {
    const platform::ComponentType* t = platform::FindComponentType(type);
    if (!t) return {};
    const platform::Component* c = o.GetComponent(*t);
    const platform::FieldInfo* f = c ? platform::FindField(*t, field) : nullptr;
    return f ? platform::GetFieldValue(*c, *f) : platform::Value{};
}

int ShownNumber(World& world, std::string_view path, int otherwise) {
    GameObject* o = Shown(world, path);
    if (!o) return otherwise;
    platform::Value v = ShownField(*o, "Text", "text");
    const std::string* s = std::get_if<std::string>(&v);
    if (!s || s->empty()) return otherwise;
    char* end = nullptr;
    const long n = std::strtol(s->c_str(), &end, 10);
    return end == s->c_str() ? otherwise : static_cast<int>(n);
}

GameObject* ThePlayer(World& world) {
    for (const char* tag : {"Pakistan", "Player"})
        if (GameObject* p = world.FindWithTag(tag)) return p;
    return nullptr;
}

float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The nearest attacker in sight: characters tagged "Enemy" standing in the level.
GameObject* NearestFoe(World& world, Vec3 from, float& distance) {
    GameObject* best = nullptr;
    distance = 1e30f;
    world.ForEachObject([&](GameObject& o) {
        if (!o.ActiveInHierarchy() || o.DestroyPending() || !o.CompareTag("Enemy")) return;
        // Police wear their uniform: they are never fired at (that fails the level).
        if (o.Name().rfind("Police", 0) == 0) return;
        const float d = FlatDistance(o.GetTransform().Position(), from);
        if (d < distance) distance = d, best = &o;
    });
    return best;
}

// Where a goal stands: a marker that is only a group stands where its first shown child does.
Vec3 GoalPlace(const GameObject& goal) {
    for (platform::Transform* t : goal.GetTransform().Children())
        if (t->Owner().ActiveInHierarchy()) return GoalPlace(t->Owner());
    return goal.GetTransform().Position();
}

// What the level asks the player to reach or take: the goal markers standing in the level
// (the children of its "Goals"). Something to pick up ("box") comes before a place to reach.
GameObject* NextGoal(World& world, Vec3 from) {
    GameObject* goals = world.Find("Goals");
    if (!goals) return nullptr;
    GameObject* best = nullptr;
    float bestScore = 1e30f;
    for (platform::Transform* t : goals->GetTransform().Children()) {
        GameObject& o = t->Owner();
        if (!o.ActiveInHierarchy() || o.DestroyPending()) continue;
        const float score = FlatDistance(GoalPlace(o), from) - (o.CompareTag("box") ? 1e6f : 0.0f);
        if (score < bestScore) bestScore = score, best = &o;
    }
    return best;
}

} // namespace

const char* LevelBot::ResultName(Result r) {
    switch (r) {
    case Result::Playing: return "playing";
    case Result::Win: return "win";
    case Result::Fail: return "fail";
    case Result::Timeout: return "timeout";
    }
    return "?";
}

void LevelBot::TapAt(World& world, Vec2 pixel, const GameObject& button) {
    platform::InputState& in = world.Input();
    in.SetPointerPosition(pixel);
    in.PressPointer();
    releasePointer_ = true;
    nextTap_ = frame_ + kTapGap;
    if (trace_)
        std::fprintf(stderr, "bot: frame %llu taps %s at (%.0f, %.0f)\n", static_cast<unsigned long long>(frame_),
                     button.Path().c_str(), static_cast<double>(pixel.x), static_cast<double>(pixel.y));
}

// The briefing's buttons, in the order a player meets them. A player taps a button once it
// has settled on the screen: full size, inside the screen, where it was the frame before.
void LevelBot::TapFirstShown(World& world, bool mayTap) {
    static constexpr const char* kButtons[kBriefingButtons] = {
        "Canvas/StoryIntro/Dialogue1/Next", "Canvas/StoryIntro/Dialogue2/Next", "Canvas/MissionBriefing/Play",
        "Canvas/SkipLevel1", "Canvas/SkipLevels", "Canvas/SkipLevel6", "Canvas/SkipLevel13", "Canvas/SkipLevel15",
    };
    const Vec2 screen = world.Input().ScreenSize();
    bool tapped = !mayTap;
    for (size_t i = 0; i < kBriefingButtons; ++i) {
        Vec2 pixel{-1, -1};
        std::string why;
        GameObject* b = Shown(world, kButtons[i]);
        if (b) {
            const Vec3 scale = b->GetTransform().LossyScale();
            if (scale.x < 0.99f || scale.y < 0.99f || !platform::TapPoint(world, *b, pixel, why)) pixel = {-1, -1};
        }
        const bool settled = pixel.x >= 0 && pixel.y >= 0 && pixel.x <= screen.x && pixel.y <= screen.y &&
                             pixel == lastButtonAt_[i];
        lastButtonAt_[i] = pixel;
        if (settled && !tapped) {
            TapAt(world, pixel, *b);
            tapped = true;
        }
    }
}

void LevelBot::PressOnce(World& world, Key key) {
    // Down this frame, up the next: the release happens in Feed when nothing holds it.
    world.Input().PressKey(key);
}

void LevelBot::Steer(World& world, Vec3 from, Vec3 to, float speed) {
    // The stick's up is the way the camera looks, as the player sees the screen.
    Vec3 forward{0, 0, 1}, right{1, 0, 0};
    if (platform::Camera* cam = platform::Camera::Main(world)) {
        Vec3 f = cam->Object().GetTransform().Rotation() * Vec3{0, 0, 1};
        f.y = 0;
        const float len = std::hypot(f.x, f.z);
        if (len > 1e-4f) {
            forward = {f.x / len, 0, f.z / len};
            right = {forward.z, 0, -forward.x};
        }
    }
    Vec3 way{to.x - from.x, 0, to.z - from.z};
    const float len = std::hypot(way.x, way.z);
    if (len < 1e-4f) return world.Input().SetStick({});
    way = {way.x / len, 0, way.z / len};
    world.Input().SetStick(Vec2{way.x * right.x + way.z * right.z, way.x * forward.x + way.z * forward.z} * speed);
}

void LevelBot::Feed(World& world) {
    ++frame_;
    platform::InputState& in = world.Input();
    if (releasePointer_) {
        in.ReleasePointer();
        releasePointer_ = false;
    }
    for (Key k : {Key::Space, Key::Q, Key::E, Key::R})
        if (in.GetKey(k)) in.ReleaseKey(k);
    if (result_ != Result::Playing) return;

    GameObject* player = ThePlayer(world);
    if (player && player->ActiveInHierarchy()) phase_ = Phase::Playing;
    if (phase_ == Phase::Briefing) {
        in.SetStick({});
        if (trace_ && frame_ % 60 == 0) std::fprintf(stderr, "bot: frame %llu in the briefing\n", static_cast<unsigned long long>(frame_));
        TapFirstShown(world, frame_ >= nextTap_ && !in.PointerHeld());
        return;
    }
    if (!player || !player->ActiveInHierarchy()) {
        if (trace_ && frame_ % 60 == 0) std::fprintf(stderr, "bot: frame %llu: no player in sight\n", static_cast<unsigned long long>(frame_));
        return in.SetStick({});
    }
    Play(world, *player);
}

void LevelBot::Play(World& world, GameObject& player) {
    platform::InputState& in = world.Input();
    const Pace& pace = human_ ? kHuman : kSharp;
    if (!playSince_) playSince_ = frame_;
    const Vec3 at = player.GetTransform().Position();
    float distance = 0;
    GameObject* foe = NearestFoe(world, at, distance);
    // With a goal in sight, only what comes close is fought; the rest is left behind.
    GameObject* goal = NextGoal(world, at);
    if (foe && goal && (distance > kEngage || frame_ < pressOnUntil_)) foe = nullptr;
    // A fight that scores nothing for a while is broken off to press on to the goal.
    if (!foe) {
        fightingSince_ = 0;
    } else if (!fightingSince_ || kills_ != killsWhenEngaged_) {
        fightingSince_ = frame_;
        killsWhenEngaged_ = kills_;
    } else if (goal && frame_ - fightingSince_ > kGiveUpFrames) {
        pressOnUntil_ = frame_ + kGiveUpFrames;
        fightingSince_ = 0;
        foe = nullptr;
    }
    if (!foe) {
        if (goal) {
            Trace(world, "goal", *goal, at);
            return Steer(world, at, GoalPlace(*goal), 1.0f);
        }
        if (trace_ && frame_ % 60 == 0)
            std::fprintf(stderr, "bot: frame %llu at (%.1f, %.1f): no foe and no goal in sight\n",
                         static_cast<unsigned long long>(frame_), static_cast<double>(at.x), static_cast<double>(at.z));
        return in.SetStick({});
    }
    const Vec3 there = foe->GetTransform().Position();
    Trace(world, "foe", *foe, at);
    if (foe != seenFoe_) {
        seenFoe_ = foe;
        seenSince_ = frame_;
    }
    if (frame_ - seenSince_ < pace.reactFrames) return in.SetStick({}); // still taking it in
    Vec3 look = player.GetTransform().Rotation() * Vec3{0, 0, 1};
    const float lookLen = std::hypot(look.x, look.z);
    const float toLen = std::hypot(there.x - at.x, there.z - at.z);
    const float facing =
        lookLen > 1e-4f && toLen > 1e-4f ? (look.x * (there.x - at.x) + look.z * (there.z - at.z)) / (lookLen * toLen) : 1.0f;

    // The rifle on the back is drawn once, with its key, as soon as play starts.
    GameObject* slung = nullptr;
    if (platform::Transform* t = player.GetTransform().Find("Hips/Spine/Chest/BackRifle")) slung = &t->Owner();
    if (!triedRifle_ && slung && slung->ActiveInHierarchy() && frame_ - playSince_ >= pace.drawAfter) {
        PressOnce(world, Key::R);
        triedRifle_ = true;
        return;
    }
    const bool rifleOut = triedRifle_ && !(slung && slung->ActiveInHierarchy());

    if (distance <= kReach && !rifleOut) {
        Steer(world, at, there, facing < kFacing ? 0.2f : 0.0f); // turn to it, don't walk through it
        if (frame_ >= nextStrike_ && facing >= 0.7f) {
            static constexpr Key kStrikes[] = {Key::Space, Key::Q, Key::E};
            PressOnce(world, kStrikes[strike_++ % 3]);
            nextStrike_ = frame_ + kStrikeGap;
        }
        return;
    }
    if (rifleOut && distance <= kRifleRange) {
        // Face it, then tap the scene away from the buttons: a tap in the scene fires.
        Steer(world, at, there, facing < kFacing ? pace.turn : 0.0f);
        if (facing >= pace.facing && frame_ >= nextShot_ && !in.PointerHeld()) {
            const Vec2 screen = in.ScreenSize();
            in.SetPointerPosition({screen.x * 0.5f, screen.y * 0.55f});
            in.PressPointer();
            releasePointer_ = true;
            nextShot_ = frame_ + pace.shotGap;
        }
        return;
    }
    Steer(world, at, there, 1.0f);
}

void LevelBot::Trace(World& world, const char* what, const GameObject& toward, Vec3 at) const {
    if (!trace_ || frame_ % 60 != 0) return;
    const Vec3 p = GoalPlace(toward);
    const Vec2 stick = world.Input().Stick();
    std::fprintf(stderr, "bot: frame %llu at (%.1f, %.1f) %s '%s' at (%.1f, %.1f) stick (%.2f, %.2f)\n",
                 static_cast<unsigned long long>(frame_), static_cast<double>(at.x), static_cast<double>(at.z), what,
                 toward.Path().c_str(), static_cast<double>(p.x), static_cast<double>(p.z), static_cast<double>(stick.x),
                 static_cast<double>(stick.y));
}

void LevelBot::Observe(World& world) {
    timeLeft_ = ShownNumber(world, "Canvas/TimerText", timeLeft_);
    kills_ = ShownNumber(world, "Canvas/KillText", kills_);
    for (const char* bar : {"Canvas/HealthBar"}) {
        GameObject* o = Shown(world, bar);
        if (!o) continue;
        platform::Value v = ShownField(*o, "Slider", "value");
        if (!std::holds_alternative<float>(v)) v = ShownField(*o, "Image", "fillAmount");
        if (const float* f = std::get_if<float>(&v)) health_ = *f;
        break;
    }
    if (result_ != Result::Playing) return;
    if (Shown(world, "Canvas/SuccessDialog")) result_ = Result::Win;
    else if (Shown(world, "Canvas/FailedDialog")) result_ = Result::Fail;
    else if (Shown(world, "Canvas/TimesUpDialog")) result_ = Result::Timeout;
}

BotRunResult RunLevelBot(const BotRunOptions& o) {
    constexpr float kFrame = 1.0f / 60.0f;
    BotRunResult out;
    // Game-wide values start where a fresh process has them, whatever ran before in this one.
    platform::ResetStatics();
    platform::Store store = platform::Store::OpenInMemory();
    std::optional<platform::RunRecorder> recorder;
    if (o.record) recorder.emplace(NewRecordingHeader(o.seed, o.level, store, o.hashEvery, o.assets));
    World world(o.seed);
    LevelBot bot;
    bot.SetTrace(o.trace);
    bot.SetHumanPace(o.human);
    {
        platform::Engine engine(world, {.assetsRoot = o.assets, .store = &store});
        if (!EnterFirstScene(engine, o.level)) return out;
        out.entered = true;
        while (out.frames < o.maxFrames && bot.Outcome() == LevelBot::Result::Playing) {
            world.Input().BeginFrame();
            bot.Feed(world);
            if (recorder) recorder->BeforeFrame(world.Input(), kFrame);
            world.Frame(kFrame);
            if (recorder) recorder->AfterFrame(world, &store);
            bot.Observe(world);
            ++out.frames;
        }
        out.finalHash = platform::HashWorldState(world, &store);
        if (recorder) {
            recorder->Finish(world, &store);
            out.recording = recorder->Recorded();
        }
    }
    store.Close();
    out.result = bot.Outcome() == LevelBot::Result::Playing ? LevelBot::Result::Timeout : bot.Outcome();
    out.timeLeft = bot.TimeLeft();
    out.kills = bot.Kills();
    out.health = bot.Health();
    return out;
}

} // namespace velmora
