/*
 * Switches the world from one scene to another, at once, at the end of the frame or after a
 * background read. LoadScene parses the file during the call and leaves the result in pending_ for
 * EndFrame, while the Now variants enter it directly. An async load parses on a worker thread as
 * EndFrame counts bytes towards the file size, then joins the worker. The successful routes meet
 * in Enter, which clears the world and builds the scene; a failed parse leaves the current scene
 * standing. Callers follow a background load by its handle, looked up in outcomes_.
 */
#include "platform/scenes/scene_manager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_builder.h"

namespace platform {

namespace fs = std::filesystem;

// A background load: the worker reads and validates; the main thread paces and enters.
struct SceneManager::Async {
    uint32_t id = 0;
    int index = -1;
    std::string name;
    // Starts at 1 because the progress calculation divides by it.
    size_t totalBytes = 1;
    size_t admitted = 0;
    // Must be joined before this object is destroyed: destroying a joinable std::thread terminates
    // the program.
    std::thread worker;
    // Written by the worker, read by the main thread only after join().
    std::shared_ptr<const SceneDesc> scene;
    ProblemList problems;
};

SceneManager::SceneManager(World& world, ContentLibrary& content) : world_(world), content_(content) {
    world_.AddSystem(*this);
    world_.SetService<SceneManager>(this);
}

SceneManager::~SceneManager() {
    // The worker uses the content library and the Async object, so it has to end before anything
    // else is torn down.
    CancelAsync();
    world_.RemoveSystem(*this);
    // Another manager may have taken over the service since; only this one's own entry is cleared.
    if (world_.Service<SceneManager>() == this) world_.SetService<SceneManager>(nullptr);
}

// ---------------------------------------------------------------------------
// Build order

int SceneManager::SceneCount() const { return static_cast<int>(content_.GetManifest().scenes.size()); }

int SceneManager::IndexOf(std::string_view name) const {
    const ManifestEntry* e = Entry(name);
    return e ? e->index : -1;
}

const std::string& SceneManager::NameOf(int index) const {
    // The function returns a reference, so the empty name has to outlive the call.
    static const std::string none;
    const ManifestEntry* e = Entry(index);
    return e ? e->name : none;
}

const ManifestEntry* SceneManager::Entry(int index) const { return content_.GetManifest().ByIndex(index); }
const ManifestEntry* SceneManager::Entry(std::string_view name) const { return content_.GetManifest().ByName(name); }

void SceneManager::NoSuchIndex(int index) const {
    LOG_ERROR("Scenes: no scene has build index %d (the build order has %d scenes); '%s' stays", index, SceneCount(),
              currentName_.c_str());
}

void SceneManager::NoSuchName(std::string_view name) const {
    LOG_ERROR("Scenes: no scene is named '%.*s' in the build order; '%s' stays", static_cast<int>(name.size()),
              name.data(), currentName_.c_str());
}

// ---------------------------------------------------------------------------
// Loads at the end of the frame

bool SceneManager::Prepare(const ManifestEntry& e, Pending& out) const {
    ProblemList problems;
    out.scene = content_.ParseSceneFile(e.file, problems);
    out.index = e.index;
    out.name = e.name;
    if (!out.scene) {
        ReportProblems(problems, e.name);
        return false;
    }
    return true;
}

void SceneManager::ReportProblems(const ProblemList& problems, const std::string& name) const {
    for (const ContentProblem& p : problems) LOG_ERROR("%s", FormatProblem(p).c_str());
    LOG_ERROR("Scenes: '%s' not entered: %zu problem%s; '%s' stays", name.c_str(), problems.size(),
              problems.size() == 1 ? "" : "s", currentName_.c_str());
}

bool SceneManager::LoadScene(int index) {
    const ManifestEntry* e = Entry(index);
    if (!e) return NoSuchIndex(index), false;
    auto p = std::make_unique<Pending>();
    // Parsing goes into a local request first, so a broken file leaves an earlier pending scene
    // and a running background load untouched.
    if (!Prepare(*e, *p)) return false;
    CancelAsync();
    pending_ = std::move(p);
    return true;
}

bool SceneManager::LoadScene(std::string_view name) {
    const ManifestEntry* e = Entry(name);
    if (!e) return NoSuchName(name), false;
    return LoadScene(e->index);
}

void SceneManager::LoadScene(std::shared_ptr<const SceneDesc> scene, int index) {
    if (!scene) return;
    CancelAsync();
    pending_ = std::make_unique<Pending>();
    // Read the name before the move below empties the pointer.
    pending_->name = scene->name;
    pending_->index = index;
    pending_->scene = std::move(scene);
}

bool SceneManager::LoadSceneNow(int index) {
    if (!LoadScene(index)) return false;
    // Taken out of pending_ before entering, because an object that wakes during the build may
    // request another scene. That request then stays queued for EndFrame instead of overwriting
    // the one being built.
    auto p = std::move(pending_);
    Enter(std::move(*p));
    return true;
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    const ManifestEntry* e = Entry(name);
    if (!e) return NoSuchName(name), false;
    return LoadSceneNow(e->index);
}

void SceneManager::LoadSceneNow(std::shared_ptr<const SceneDesc> scene, int index) {
    LoadScene(std::move(scene), index);
    // Still empty if the scene was null and nothing had been queued.
    if (!pending_) return;
    auto p = std::move(pending_);
    Enter(std::move(*p));
}

bool SceneManager::LoadStandaloneSceneNow(std::string_view name) {
    // The name becomes part of a path, so '/' and '.' are refused: "a/b" and ".." fail, while
    // "level_2" leads to scenes/level_2.json.
    const bool plain = !name.empty() && name.size() <= 64 &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                  c == '_' || c == '-';
                       });
    if (!plain) {
        LOG_ERROR("Scenes: '%.*s' is not a scene name (letters, digits, '_' and '-'); '%s' stays",
                  static_cast<int>(name.size()), name.data(), currentName_.c_str());
        return false;
    }
    ProblemList problems;
    const std::string file = "scenes/" + std::string(name) + ".json";
    std::shared_ptr<const SceneDesc> scene = content_.ParseSceneFile(file, problems);
    if (!scene) {
        ReportProblems(problems, std::string(name));
        return false;
    }
    Pending p;
    p.scene = std::move(scene);
    // This scene is loaded without consulting the build order, and -1 is also what IndexOf returns
    // for an unknown name.
    p.index = -1;
    p.name = std::string(name);
    CancelAsync();
    // A scene still queued would otherwise replace this one at the next EndFrame.
    pending_.reset();
    Enter(std::move(p));
    return true;
}

// Takes the request by value, so the scene description lives through the whole build whatever
// waking objects do to pending_.
void SceneManager::Enter(Pending p) {
    world_.Clear();
    // The new scene's objects wake during the build: they already see its index and name.
    currentIndex_ = p.index;
    currentName_ = p.name;
    SceneBuildResult built = BuildScene(world_, *p.scene, content_.Assets());
    ++entered_;
    LOG_INFO("Scenes: entered '%s' (index %d): %zu objects", currentName_.c_str(), currentIndex_, built.objects);
}

// ---------------------------------------------------------------------------
// Background loads

SceneLoadHandle SceneManager::LoadSceneAsync(int index) {
    const ManifestEntry* e = Entry(index);
    if (e) return StartAsync(*e);
    NoSuchIndex(index);
    // Even a failed lookup gets an id and an outcome, so the caller can poll IsDone and Failed as
    // for a real load.
    Outcome& o = Remember(nextLoad_++);
    o.done = o.failed = true;
    return {o.id};
}

SceneLoadHandle SceneManager::LoadSceneAsync(std::string_view name) {
    const ManifestEntry* e = Entry(name);
    if (e) return StartAsync(*e);
    NoSuchName(name);
    Outcome& o = Remember(nextLoad_++);
    o.done = o.failed = true;
    return {o.id};
}

SceneLoadHandle SceneManager::StartAsync(const ManifestEntry& e) {
    CancelAsync();
    auto a = std::make_unique<Async>();
    a->id = nextLoad_++;
    a->index = e.index;
    a->name = e.name;
    std::error_code ec;
    const std::string file = content_.FullPath(e.file);
    uintmax_t size = fs::file_size(file, ec);
    // The size only paces the load. A missing or empty file counts as one byte, so it does not
    // hold up the finish, where the parse result decides.
    a->totalBytes = ec || size == 0 ? 1 : static_cast<size_t>(size);
    Async* raw = a.get();
    ContentLibrary* content = &content_;
    // The raw pointer stays valid when the unique_ptr moves into running_, as the Async itself
    // does not move. The path is copied, so the thread does not depend on the manifest entry.
    a->worker = std::thread([raw, content, path = e.file] { raw->scene = content->ParseSceneFile(path, raw->problems); });
    Remember(a->id);
    running_ = std::move(a);
    return {running_->id};
}

void SceneManager::CancelAsync() {
    if (!running_) return;
    // The parse cannot be interrupted, so this blocks until the worker is through; its result is
    // then discarded.
    running_->worker.join();
    Outcome& o = Remember(running_->id);
    o.done = o.failed = true;
    LOG_INFO("Scenes: background load of '%s' replaced by a newer request", running_->name.c_str());
    running_.reset();
}

void SceneManager::FinishAsync() {
    // Moved out of running_ first, so an object waking in Enter can start a new load without
    // CancelAsync joining this worker a second time.
    std::unique_ptr<Async> a = std::move(running_);
    a->worker.join();
    Outcome& o = Remember(a->id);
    o.done = true;
    if (!a->scene) {
        o.failed = true;
        ReportProblems(a->problems, a->name);
        return;
    }
    // Write the outcome before Enter: a load started during the build can call Remember, which may
    // move or erase entries and leave this reference dangling.
    o.progress = 1;
    Enter({a->scene, a->index, a->name});
}

SceneManager::Outcome& SceneManager::Remember(uint32_t id) {
    for (Outcome& o : outcomes_)
        if (o.id == id) return o;
    // Keeps the last eight loads. New ids are appended as they are handed out, so the front entry
    // is the oldest. The returned reference holds only until the next insertion.
    if (outcomes_.size() >= 8) outcomes_.erase(outcomes_.begin());
    outcomes_.push_back({id, 0, false, false});
    return outcomes_.back();
}

const SceneManager::Outcome* SceneManager::Find(SceneLoadHandle load) const {
    for (const Outcome& o : outcomes_)
        if (o.id == load.id) return &o;
    return nullptr;
}

float SceneManager::Progress(SceneLoadHandle load) const {
    const Outcome* o = Find(load);
    return o ? o->progress : 0.0f;
}

bool SceneManager::IsDone(SceneLoadHandle load) const {
    const Outcome* o = Find(load);
    return !o || o->done; // a forgotten handle is long finished
}

bool SceneManager::Failed(SceneLoadHandle load) const {
    const Outcome* o = Find(load);
    return o && o->failed;
}

// ---------------------------------------------------------------------------
// The frame

void SceneManager::EndFrame(World&) {
    // A queued scene goes first; a background load started alongside it makes no progress this
    // frame and carries on in the next.
    if (pending_) {
        auto p = std::move(pending_);
        Enter(std::move(*p));
        return;
    }
    if (!running_) return;
    Async& a = *running_;
    // Counts an allowance, not what the worker has really read. With 1,000,000 bytes and 250,000
    // per frame, progress shows 0.225, 0.45 and 0.675, and the fourth frame finishes.
    a.admitted = std::min(a.totalBytes, a.admitted + bytesPerFrame_);
    if (a.admitted < a.totalBytes) {
        // Find is const, but outcomes_ belongs to this non-const object, so writing through the
        // cast is allowed. The factor 0.9 keeps the last tenth until the parse is known to have
        // succeeded.
        if (Outcome* o = const_cast<Outcome*>(Find({a.id})))
            o->progress = 0.9f * static_cast<float>(static_cast<double>(a.admitted) / static_cast<double>(a.totalBytes));
        return;
    }
    // Joins the worker, so the frame waits here if parsing takes longer than the pacing.
    FinishAsync();
}

} // namespace platform
