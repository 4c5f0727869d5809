#pragma once
// Scene loading: the build order, loads by index or name that take effect at the
// end of the frame, and background loads whose progress callers poll.
//
// Entering a scene destroys every object (and template) of the one before
// (World::Clear), keeps game-wide values and the store, and creates the new
// scene's objects in one batch, so Awake sees the whole scene. A scene that
// fails validation is not entered: its problems go to the log and the running
// scene stays.
//
// Background loads read and validate the file on a worker thread while the old
// scene keeps running. Their progress advances a fixed share of the file each
// frame (SetLoadBytesPerFrame), so a headless run switches scenes in the same
// frame every time; the switch waits for the worker if it is behind.
//
// Game code reaches it as GetWorld().Service<SceneManager>().
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/frame_system.h"
#include "platform/data/content_library.h"
#include "platform/data/scene_desc.h"

namespace platform {

class World;

/// A background load, as LoadSceneAsync returned it. 0 is "none".
struct SceneLoadHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SceneLoadHandle&) const = default;
};

class SceneManager final : public FrameSystem {
public:
    /// Joins `world` as a frame system and as its SceneManager service. The manifest is
    /// read from `content` as it stands (ContentLibrary::LoadManifest, done by the owner).
    SceneManager(World& world, ContentLibrary& content);
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    /// The content the scenes come from (inline scenes are parsed against it too).
    ContentLibrary& Content() { return content_; }

    // ---- build order ----
    int SceneCount() const;
    /// Build index of the scene with this name, or -1.
    int IndexOf(std::string_view name) const;
    /// Name of the scene at this build index, or "".
    const std::string& NameOf(int index) const;

    // ---- the scene in play ----
    /// Build index of the scene in play; -1 before the first one, or for a scene outside the build order.
    int CurrentIndex() const { return currentIndex_; }
    const std::string& CurrentName() const { return currentName_; }
    /// Scenes entered since start-up.
    uint64_t ScenesEntered() const { return entered_; }

    // ---- loads at the end of the frame ----
    /// Reads and validates the scene now; it is entered at the end of this frame. False, with one
    /// error line (or the file's problems), when there is no such scene or it is faulty: the
    /// current scene stays. The last request of a frame wins; it also cancels a background load.
    bool LoadScene(int index);
    bool LoadScene(std::string_view name);
    /// A scene given as a description (a scenario's own fixture), entered at the end of the frame.
    void LoadScene(std::shared_ptr<const SceneDesc> scene, int index = -1);
    /// The same, entered at once: start-up, tools and scenarios (never from a component in play).
    bool LoadSceneNow(int index);
    bool LoadSceneNow(std::string_view name);
    void LoadSceneNow(std::shared_ptr<const SceneDesc> scene, int index = -1);
    /// Enters at once a scene that is outside the build order (a showcase, a test stage):
    /// the file scenes/<name>.json. The name is letters, digits, '_' and '-' only, so a name
    /// from the command line reaches no other file. False, with one error line (or the
    /// file's problems), otherwise; the current scene stays. Its index is -1.
    bool LoadStandaloneSceneNow(std::string_view name);

    // ---- background loads ----
    /// Starts reading the scene on a worker thread; the scene is entered at the end of the frame
    /// in which the load completes. An unknown scene gives one error line and a handle that is
    /// done and failed. A new background request replaces a running one.
    SceneLoadHandle LoadSceneAsync(int index);
    SceneLoadHandle LoadSceneAsync(std::string_view name);
    /// 0 at the request, rising each frame to at most 0.9 while loading, 1 once the scene was entered.
    float Progress(SceneLoadHandle load) const;
    /// True once the scene was entered, or the load failed or was replaced.
    bool IsDone(SceneLoadHandle load) const;
    bool Failed(SceneLoadHandle load) const;
    bool IsLoading() const { return running_ != nullptr; }
    /// Share of the file a background load advances per frame (default 64 KiB).
    void SetLoadBytesPerFrame(size_t bytes) { bytesPerFrame_ = bytes > 0 ? bytes : 1; }

    void EndFrame(World&) override;

private:
    struct Pending {
        std::shared_ptr<const SceneDesc> scene;
        int index = -1;
        std::string name;
    };
    struct Outcome {
        uint32_t id = 0;
        float progress = 0;
        bool done = false;
        bool failed = false;
    };
    struct Async;

    const ManifestEntry* Entry(int index) const;
    const ManifestEntry* Entry(std::string_view name) const;
    void NoSuchIndex(int index) const;
    void NoSuchName(std::string_view name) const;
    bool Prepare(const ManifestEntry& e, Pending& out) const;
    void Enter(Pending p);
    void ReportProblems(const ProblemList& problems, const std::string& name) const;
    SceneLoadHandle StartAsync(const ManifestEntry& e);
    void FinishAsync();
    void CancelAsync();
    Outcome& Remember(uint32_t id);
    const Outcome* Find(SceneLoadHandle load) const;

    World& world_;
    ContentLibrary& content_;
    int currentIndex_ = -1;
    std::string currentName_;
    uint64_t entered_ = 0;
    std::unique_ptr<Pending> pending_;
    std::unique_ptr<Async> running_;
    std::vector<Outcome> outcomes_; // the last few background loads, for handles still polled
    uint32_t nextLoad_ = 1;
    size_t bytesPerFrame_ = 64 * 1024;
};

} // namespace platform
