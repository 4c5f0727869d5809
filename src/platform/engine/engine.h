#pragma once
// Every engine module put together for one world, the same way for the game,
// the scenario runner and tests that need a whole level: content and scene
// loading, physics, navigation, animation, tweens, rendering and interface
// models, sound, and the platform services, each registered with the world's
// frame and as a service (GetWorld().Service<T>()).
//
//   World world(seed);
//   Store store = Store::Open(Store::ResolvePath(cliPath));
//   Engine engine(world, {.assetsRoot = "assets", .store = &store});
//   engine.Scenes().LoadSceneNow(0);
//   while (...) { world.Input().BeginFrame(); /* feed input */ world.Frame(dt); }
//
// The engine must be destroyed before its world; it clears the world first so
// every component's OnDisable and OnDestroy still find their systems.
#include <memory>
#include <string>

namespace platform {

class AdRequester;
class AnimSystem;
class AudioSystem;
class ContentLibrary;
class DesktopControls;
class GameSettings;
class NavSystem;
class PhysicsSystem;
class PlatformServices;
class RenderAssets;
class RenderSystem;
class SceneManager;
class Store;
class TweenSystem;
class UiSystem;
class World;

struct EngineOptions {
    std::string assetsRoot = "assets"; // the folder holding manifest.json
    Store* store = nullptr;            // the run's store (not owned); nullptr: an in-memory one
    bool desktopLinks = false;         // open links with the desktop's opener (else record them)
    bool navDiskCache = false;         // keep built navigation meshes on disk (the game; not tests)
};

class Engine {
public:
    Engine(World& world, const EngineOptions& options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    World& GetWorld() { return world_; }
    ContentLibrary& Content();
    SceneManager& Scenes();
    Store& GetStore();
    RenderSystem& Render();
    RenderAssets& RenderData();
    UiSystem& Ui();
    AudioSystem& Audio();
    PlatformServices& Services();
    GameSettings& Settings();
    DesktopControls& Desktop();
    PhysicsSystem& Physics();
    NavSystem& Nav();

    /// Problems found reading the manifest at start-up ("" when none).
    const std::string& ManifestProblems() const;

private:
    struct Parts;
    World& world_;
    std::unique_ptr<Parts> parts_;
};

} // namespace platform
