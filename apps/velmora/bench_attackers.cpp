// `velmora bench attackers N FRAMES`: the engine core's whole-loop benchmark.
//
// One object tagged "Player" at the origin with 100 health, N attackers tagged
// "Enemy" evenly spaced on a ring of radius 60. Every frame each attacker finds
// the nearest "Player", walks every "Enemy" for the closest other attacker,
// steps toward the player (3.5 units/s, stopping 1.5 short), turns to face it
// and, within 2 units, drains its health. The printed health and mean distance
// let anyone check that the same work was done.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace velmora {
namespace {

using namespace platform;

struct BenchHealth : Component {
    float health = 100;
};

const NameId kPlayerTag = InternName("Player");
const NameId kEnemyTag = InternName("Enemy");

struct BenchAttacker : Component {
    float speed = 3.5f;
    float stopDistance = 1.5f;
    float nearestOther = 0; // kept so the search cannot be optimised away

    void Update() override {
        World& w = GetWorld();
        Transform& self = GetTransform();
        const Vec3 me = self.Position();

        const World::TaggedView players = w.Tagged(kPlayerTag);
        GameObject* player = nullptr;
        Vec3 target{};
        float best = std::numeric_limits<float>::max();
        for (size_t i = 0; i < players.size(); ++i) {
            float d = Distance(players.positions[i], me);
            if (d < best) {
                best = d;
                player = players.objects[i];
                target = players.positions[i];
            }
        }

        const World::TaggedView enemies = w.Tagged(kEnemyTag);
        const GameObject* own = &Object();
        float other = std::numeric_limits<float>::max();
        for (size_t i = 0; i < enemies.size(); ++i) {
            if (enemies.objects[i] == own) continue;
            float d = Distance(enemies.positions[i], me);
            if (d < other) other = d;
        }
        nearestOther = other;

        if (!player) return;
        const float dt = Time().DeltaTime();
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

bool ParseCount(const std::string& s, long& out) {
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && *end == '\0' && out >= 0;
}

// The same frame's work over plain arrays: the floor the engine path is held to.
struct BareFight {
    std::vector<Vec3> pos;
    std::vector<Quat> rot;
    std::vector<float> nearestOther;
    Vec3 player{};
    float health = 100;

    void Frame(float dt) {
        const size_t n = pos.size();
        for (size_t a = 0; a < n; ++a) {
            const Vec3 me = pos[a];
            float best = std::numeric_limits<float>::max();
            bool found = false;
            Vec3 target{};
            { // one player, searched like a tag of one
                float d = Distance(player, me);
                if (d < best) best = d, found = true, target = player;
            }
            float other = std::numeric_limits<float>::max();
            for (size_t e = 0; e < n; ++e) {
                if (e == a) continue;
                float d = Distance(pos[e], me);
                if (d < other) other = d;
            }
            nearestOther[a] = other;
            if (!found) continue;
            float dist = Distance(target, me);
            Vec3 at = me;
            if (dist > 1.5f) {
                float step = std::fmin(3.5f * dt, dist - 1.5f);
                at = me + Normalize(target - me) * step;
                pos[a] = at;
            }
            const Vec3 to = target - at;
            if (LengthSquared(to) > 1e-12f) rot[a] = Quat::LookRotation(to);
            if (Distance(target, at) <= 2.0f) health -= dt * 20 * 0.005f;
        }
    }
};

} // namespace

int RunBench(const Args& args) {
    long n = 0, frames = 0;
    if (args.size() != 3 || args[0] != "attackers" || !ParseCount(args[1], n) || !ParseCount(args[2], frames) ||
        frames == 0) {
        std::fprintf(stderr, "usage: velmora bench attackers N FRAMES   (N >= 0, FRAMES >= 1)\n");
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

    // The floor: the same attackers, the same frames, plain arrays.
    BareFight bare;
    for (long i = 0; i < n; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        bare.pos.push_back({60.0f * std::cos(a), 0, 60.0f * std::sin(a)});
    }
    bare.rot.assign(bare.pos.size(), Quat{});
    bare.nearestOther.assign(bare.pos.size(), 0);

    for (int i = 0; i < kWarmup; ++i) world.Frame(kDt), bare.Frame(kDt);
    // The two run in turns, a slice of the frames each, so a busy machine weighs on both
    // alike; each figure is the median of its slices' per-frame times.
    constexpr long kSlices = 7;
    const long slices = std::min(kSlices, frames);
    std::vector<double> engineUs, floorSlicesUs;
    using Clock = std::chrono::steady_clock;
    for (long k = 0; k < slices; ++k) {
        const long count = frames / slices + (k < frames % slices ? 1 : 0);
        auto t0 = Clock::now();
        for (long i = 0; i < count; ++i) world.Frame(kDt);
        auto t1 = Clock::now();
        for (long i = 0; i < count; ++i) bare.Frame(kDt);
        auto t2 = Clock::now();
        engineUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / static_cast<double>(count));
        floorSlicesUs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / static_cast<double>(count));
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double us = median(engineUs);
    const double floorUs = median(floorSlicesUs);

    double meanDist = 0;
    for (GameObject* e : attackers) meanDist += Distance(e->GetTransform().Position(), Vec3{});
    if (n > 0) meanDist /= static_cast<double>(n);

    std::printf("N=%ld frames=%ld us_per_frame=%.3f us_per_attacker_frame=%.4f player_health=%.3f "
                "mean_player_dist=%.3f floor_us_per_frame=%.3f\n",
                n, frames, us, n > 0 ? us / static_cast<double>(n) : 0.0, double(health.health), meanDist, floorUs);
    return 0;
}

} // namespace velmora
