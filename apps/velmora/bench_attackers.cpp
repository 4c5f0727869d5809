// `velmora bench attackers N FRAMES`: the engine core's whole-loop benchmark.
//
// One object tagged "Player" at the origin with 100 health, N attackers tagged
// "Enemy" evenly spaced on a ring of radius 60. Every frame each attacker finds
// the nearest "Player", walks every "Enemy" for the closest other attacker,
// steps toward the player (3.5 units/s, stopping 1.5 short), turns to face it
// and, within 2 units, drains its health. The printed health and mean distance
// let anyone check that the same work was done.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "commands.h"
#include "game_options.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace velmora {
namespace {

using namespace platform;

struct BenchHealth : Component {
    float health = 100;
};

struct BenchAttacker : Component {
    float speed = 3.5f;
    float stopDistance = 1.5f;
    float nearestOther = 0; // kept so the search cannot be optimised away
    std::vector<GameObject*> scratch;

    void Update() override {
        World& w = GetWorld();
        Transform& self = GetTransform();
        const Vec3 me = self.Position();

        w.FindAllWithTag("Player", scratch);
        GameObject* player = nullptr;
        float best = std::numeric_limits<float>::max();
        for (GameObject* p : scratch) {
            float d = Distance(p->GetTransform().Position(), me);
            if (d < best) {
                best = d;
                player = p;
            }
        }

        w.FindAllWithTag("Enemy", scratch);
        float other = std::numeric_limits<float>::max();
        for (GameObject* e : scratch) {
            if (e == &Object()) continue;
            float d = Distance(e->GetTransform().Position(), me);
            if (d < other) other = d;
        }
        nearestOther = other;

        if (!player) return;
        const float dt = Time().DeltaTime();
        Vec3 target = player->GetTransform().Position();
        float dist = Distance(target, me);
        if (dist > stopDistance) {
            float step = std::fmin(speed * dt, dist - stopDistance);
            self.SetPosition(me + Normalize(target - me) * step);
        }
        self.LookAt(target);
        if (Distance(target, self.Position()) <= 2.0f)
            if (auto* h = player->GetComponent<BenchHealth>()) h->health -= dt * 20 * 0.005f;
    }
};

bool ParseCount(const std::string& s, long long max, long& out) {
    long long v = 0;
    if (!ParseWholeNumber(s, 0, max, v)) return false;
    out = static_cast<long>(v);
    return true;
}

constexpr long long kMaxAttackers = 1'000'000;
constexpr long long kMaxBenchFrames = 100'000'000;

} // namespace

int RunBench(const Args& args) {
    long n = 0, frames = 0;
    if (args.size() != 3 || args[0] != "attackers" || !ParseCount(args[1], kMaxAttackers, n) ||
        !ParseCount(args[2], kMaxBenchFrames, frames) || frames == 0) {
        std::fprintf(stderr, "usage: velmora bench attackers N FRAMES   (N 0..%lld, FRAMES 1..%lld)\n", kMaxAttackers,
                     kMaxBenchFrames);
        return 2;
    }
    constexpr int kWarmup = 10;
    constexpr float kDt = 1.0f / 60.0f;

    World world(1);
    GameObject& player = world.CreateObject("Player");
    player.SetTag("Player");
    BenchHealth& health = player.AddComponent<BenchHealth>();
    std::vector<GameObject*> attackers;
    for (long i = 0; i < n; ++i) {
        GameObject& e = world.CreateObject("Attacker");
        e.SetTag("Enemy");
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        e.GetTransform().SetPosition({60.0f * std::cos(a), 0, 60.0f * std::sin(a)});
        e.AddComponent<BenchAttacker>();
        attackers.push_back(&e);
    }

    for (int i = 0; i < kWarmup; ++i) world.Frame(kDt);
    auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < frames; ++i) world.Frame(kDt);
    auto t1 = std::chrono::steady_clock::now();

    double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / static_cast<double>(frames);
    double meanDist = 0;
    for (GameObject* e : attackers) meanDist += Distance(e->GetTransform().Position(), Vec3{});
    if (n > 0) meanDist /= static_cast<double>(n);
    std::printf("N=%ld frames=%ld us_per_frame=%.3f us_per_attacker_frame=%.4f player_health=%.3f "
                "mean_player_dist=%.3f\n",
                n, frames, us, n > 0 ? us / static_cast<double>(n) : 0.0, double(health.health), meanDist);
    return 0;
}

} // namespace velmora
