#pragma once
// A small level for the player's tests: the engine on a scene written in the
// test, with stand-ins for the enemies' components where the game has none.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/engine/engine.h"
#include "platform/reflect/type_registry.h"
#include "platform/scenes/scene_manager.h"
#include "support/log_capture.h"

namespace player_test {

constexpr float kDt = 1.0f / 60.0f;

// What the player's side needs of an attacker, for builds without the enemies' own.
class StandInShooter : public platform::Component {
public:
    float lives = 10;
    bool amIPlayerHelper = false;
    int damageCalls = 0;
    static bool isPlayerHitted;
    void ApplyDamage(float dam) {
        ++damageCalls;
        lives -= dam;
    }
    static void Describe(platform::TypeBuilder<StandInShooter>& t) {
        t.Field("lives", &StandInShooter::lives)
            .Field("amIPlayerHelper", &StandInShooter::amIPlayerHelper)
            .Method("ApplyDamage", &StandInShooter::ApplyDamage)
            .Static("isPlayerHitted", &StandInShooter::isPlayerHitted);
    }
};
inline bool StandInShooter::isPlayerHitted = false;

class StandInAnimal : public platform::Component {
public:
    int32_t lives = 30;
    static void Describe(platform::TypeBuilder<StandInAnimal>& t) { t.Field("lives", &StandInAnimal::lives); }
};

/// Registers the stand-ins under the enemies' names unless the real ones are linked in.
inline void EnsureEnemyStandIns() {
    if (!platform::FindComponentType("Shooter")) platform::RegisterComponent<StandInShooter>("Shooter");
    if (!platform::FindComponentType("AnimalController")) platform::RegisterComponent<StandInAnimal>("AnimalController");
}

/// The attacker's lives, through reflection (stand-in or real).
inline float LivesOf(platform::GameObject& o) {
    const platform::ComponentType* t = platform::FindComponentType("Shooter");
    platform::Component* c = t ? o.GetComponent(*t) : nullptr;
    const platform::FieldInfo* f = t ? platform::FindField(*t, "lives") : nullptr;
    if (!c || !f) return -1e9f;
    return f->kind == platform::FieldKind::Float ? f->Ref<float>(*c) : float(f->Ref<int32_t>(*c));
}

class PlayerLevel : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureEnemyStandIns();
        platform::ResetStatics();
    }
    void TearDown() override { platform::ResetStatics(); }

    /// Enters a scene of these top-level objects (JSON list items).
    void Enter(const std::string& objects) {
        engine_ = std::make_unique<platform::Engine>(world_, platform::EngineOptions{.assetsRoot = VELMORA_TEST_ASSETS});
        platform::ProblemList problems;
        auto scene = engine_->Content().ParseSceneText("{\"objects\": [" + objects + "]}", "player_test.json", problems);
        ASSERT_TRUE(scene) << (problems.empty() ? std::string("?") : platform::FormatProblem(problems[0]));
        engine_->Scenes().LoadSceneNow(scene);
        world_.Frame(kDt);
    }
    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) {
            world_.Input().BeginFrame();
            world_.Frame(dt);
        }
    }
    void Seconds(float s) { Frames(int(s / kDt + 0.5f)); }
    /// The object at a path from a top-level object, active or not; the test fails when it is missing.
    platform::GameObject* Obj(const std::string& path) {
        const size_t slash = path.find('/');
        const std::string root = path.substr(0, slash);
        platform::GameObject* found = nullptr;
        world_.ForEachObject([&](platform::GameObject& o) {
            if (found || o.GetTransform().Parent() || o.Name() != root || o.DestroyPending()) return;
            if (slash == std::string::npos)
                found = &o;
            else if (platform::Transform* t = o.GetTransform().Find(path.substr(slash + 1)))
                found = &t->Owner();
        });
        if (!found) ADD_FAILURE() << "no object " << path;
        return found;
    }
    template <class T>
    T& Comp(const char* path) {
        platform::GameObject* o = Obj(path);
        T* c = o ? o->GetComponent<T>() : nullptr;
        if (!c) throw std::runtime_error(std::string("no component on ") + path);
        return *c;
    }

    testing_support::LogCapture log_;
    platform::World world_;
    std::unique_ptr<platform::Engine> engine_;
};

} // namespace player_test
