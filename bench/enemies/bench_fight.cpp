// A level under siege: N Shooter attackers on a ring round the player over a
// navigation mesh, walking in, searching their foes every frame and draining the
// player's health, with 50 straight bullets in flight (each step swept against
// the trigger volumes). Timed per frame of the whole engine: physics, the
// attackers, routines, the crowd. The baseline is the attackers' own work (the
// same searches, steps and drain) on plain arrays, so the ratio is what the
// engine, the navigation and the projectiles add; `ms_per_frame` is the frame
// itself (the target is 0.5 ms at 200 attackers, one 60 fps frame at 1,000).
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "enemies/Shooter.h"
#include "enemies/bulletCollision.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_geometry.h"
#include "platform/physics/box_collider.h"
#include "platform/reflect/type_registry.h"
#include "player/PlayerHealthSystem.h"
#include "quests/ScoreMeter.h"

using namespace platform;
using namespace game;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kProjectiles = 50;
constexpr float kRing = 12; // where the attackers start, round the player

struct Siege {
    World world;
    Engine engine{world, {.assetsRoot = VELMORA_BENCH_ASSETS}};
    PlayerHealthSystem* health = nullptr;
    GameObject* bulletTemplate = nullptr;
    std::vector<ObjectRef> bullets;

    explicit Siege(int attackers) {
        log::GetSettings().echo = false;
        ResetStatics();
        world.BeginBatch();
        world.CreateObject("Ground").AddComponent<NavMeshGeometry>().size = {300, 0, 300};
        GameObject& manager = world.CreateObject("GameManager");
        manager.AddComponent<ScoreMeter>();
        health = &manager.AddComponent<PlayerHealthSystem>();
        health->SetEnabled(false); // the level must not end mid-run
        GameObject& player = world.CreateObject("Pakistan");
        player.SetTag("Player");
        BoxCollider& body = player.AddComponent<BoxCollider>();
        body.isTrigger = true;
        for (int i = 0; i < attackers; ++i) {
            const float a = 2 * kPi * float(i) / float(attackers);
            GameObject& z = world.CreateObject("Zombie(Clone)");
            z.SetTag("Enemy");
            z.GetTransform().SetPosition({kRing * std::cos(a), 0, kRing * std::sin(a)});
            NavMeshAgent& agent = z.AddComponent<NavMeshAgent>();
            agent.stoppingDistance = 1.5f;
            Shooter& s = z.AddComponent<Shooter>();
            s.attackTag = "Ally";
            s.attackCastleTag = "Player";
            s.minAttackDistance = 20;
            s.castleStoppingDistance = 200;
            s.damage = 0.01f;
            s.lives = 100;
        }
        world.EndBatch();
        bulletTemplate = &world.CreateTemplate("Shot");
        bulletTemplate->AddComponent<bulletCollision>();
        world.Frame(kDt); // the mesh is built, the attackers start
    }
    ~Siege() { world.Clear(); }

    // Guns keep 50 bullets in the air: those gone are fired again from the ring.
    void TopUp() {
        size_t live = 0;
        for (ObjectRef& b : bullets)
            if (b.Get() && !b.Get()->DestroyPending()) bullets[live++] = b;
        bullets.resize(live);
        for (int i = int(live); i < kProjectiles; ++i) {
            const float a = 2 * kPi * float(i) / kProjectiles;
            const Vec3 at{100 * std::cos(a), 1, 100 * std::sin(a)};
            bullets.emplace_back(world.Instantiate(*bulletTemplate, at, Quat::LookRotation(Vec3{} - at)));
        }
    }
};

// The attackers' own frame on plain arrays: the same searches, steps and drain.
struct BareSiege {
    std::vector<Vec3> pos;
    Vec3 player{};
    float life = 1;
    explicit BareSiege(int n) {
        for (int i = 0; i < n; ++i) {
            const float a = 2 * kPi * float(i) / float(n);
            pos.push_back({kRing * std::cos(a), 0, kRing * std::sin(a)});
        }
    }
    void Frame() {
        for (Vec3& me : pos) {
            float best = std::numeric_limits<float>::infinity();
            float d = Distance(player, me);
            if (d < best) best = d;
            benchmark::DoNotOptimize(best);
            const float step = std::fmin(3.5f * kDt, std::fmax(d - 1.5f, 0.0f));
            if (d > 1e-6f) me = me + (player - me) * (step / d);
            if (d <= 3.5f) life -= kDt * 0.01f * 0.005f;
        }
        benchmark::DoNotOptimize(life);
    }
};

void BM_Baseline_BareSiege(benchmark::State& state) {
    BareSiege s(int(state.range(0)));
    for (auto _ : state) s.Frame();
}

void BM_SiegeWith50Projectiles(benchmark::State& state) {
    auto level = std::make_unique<Siege>(int(state.range(0)));
    for (int i = 0; i < 120; ++i) level->TopUp(), level->world.Frame(kDt);
    for (auto _ : state) {
        level->TopUp();
        level->world.Frame(kDt);
    }
    state.counters["ms_per_frame"] = benchmark::Counter(double(state.iterations()) / 1000.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["player_life"] = level->health->Life; // below 1 once the first attackers arrived
}

} // namespace

BENCHMARK(BM_Baseline_BareSiege)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SiegeWith50Projectiles)->Arg(200)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true)->Iterations(300);
BENCHMARK(BM_Baseline_BareSiege)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SiegeWith50Projectiles)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(3)
    ->ReportAggregatesOnly(true)->Iterations(100);
