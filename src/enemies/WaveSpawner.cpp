/*
 * Runs a timed routine that makes copies of templates at spawn points, steered by the member's
 * rules. Awake fills the group and the point list, Start resets the position and starts the
 * routine, and SetUpHolds must pass before the first wait. From there both routine forms call
 * SpawnOne per copy, which picks a template and a point, places the copy and hands it a path.
 * State lives in the member's own fields, reached through Slots(), so the count and position
 * changed here are the member's.
 */
#include "enemies/WaveSpawner.h"

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/waypoints/nav_path_follower.h"
#include "platform/waypoints/spline_follower.h"
#include "platform/waypoints/waypoint_path.h"

namespace game {

using namespace platform;

namespace {
constexpr float kNearPlayer = 20.0f; // units; a spawn point this near the player (or nearer) gives way
} // namespace

void WaveSpawner::Awake() {
    // Several slots are references, so assigning to s.group or s.spawnObjects writes straight into
    // the member's fields although s itself is a local.
    SpawnSlots s = Slots();
    s.group = &GetWorld().CreateObject(rules_->groupName);
    std::vector<GameObject*> points;
    GetWorld().FindAllWithTag(rules_->spawnTag, points);
    s.spawnObjects.assign(points.begin(), points.end());
}

void WaveSpawner::Start() {
    Slots().currentSpawnPosition = 0;
    StartRoutine(SpawnWaves(), "SpawnWaves");
}

Routine WaveSpawner::SpawnWaves() { return rules_->wholeBatch ? Batch() : OneAtATime(); }

Routine WaveSpawner::Batch() {
    if (!SetUpHolds()) co_return;
    co_await WaitSeconds(Slots().startWait);
    // Taken after the wait because the flags and waits in it are plain copies, which would
    // otherwise date from before the pause.
    SpawnSlots s = Slots();
    // The count is the member's own field and falls to 0 here. With LastToFirst it is also the
    // index source: a count of 3 takes elements 2, 1 and 0. No wait inside the loop keeps the
    // batch within one frame.
    while (s.count >= 1) {
        if (!SpawnOne(s)) co_return;
        s.count -= 1;
    }
    // Reached only when no copy failed; a count that was 0 from the start also gets here, after
    // the start wait.
    AfterBatch();
}

Routine WaveSpawner::OneAtATime() {
    if (!SetUpHolds()) co_return;
    co_await WaitSeconds(Slots().startWait);
    while (Slots().count > 0) {
        float pause = 0;
        {
            // Slots are fetched anew on each side of a pause and dropped before it, so a wait time
            // or flag changed meanwhile counts for the next step. Only the pause length is carried
            // across.
            SpawnSlots s = Slots();
            if (!SpawnOne(s)) co_return;
            pause = s.spawnWait;
        }
        co_await WaitSeconds(pause);
        {
            SpawnSlots s = Slots();
            // Random members have already moved on inside SpawnOne; advancing them here as well
            // would draw twice per copy.
            if (!s.randomSpawnPositions) Advance(s);
            // Lowered only after spawnWait, so during that pause the count still includes the copy
            // just made.
            s.count -= 1;
            pause = s.waveWait;
        }
        co_await WaitSeconds(pause);
    }
}

// Runs once, before the start wait. SpawnOne and GivePath test much of this again, because objects
// can be destroyed and fields changed while the routine waits.
bool WaveSpawner::SetUpHolds() {
    SpawnSlots s = Slots();
    const std::string tag = rules_->spawnTag;
    if (s.spawnObjects.empty()) {
        Report("noPoints", "spawnObjects", "found no object tagged '" + tag + "'; the spawner stays idle");
        return false;
    }
    if (rules_->givesWayNearPlayer && s.spawnObjects.size() < 2) {
        Report("onePoint", "spawnObjects",
               "found one object tagged '" + tag +
                   "'; a point near the player hands its copy to a neighbour, so two are needed; the spawner stays "
                   "idle");
        return false;
    }
    if (s.templates.empty()) {
        Report("noTemplates", rules_->templatesField, "is empty; the spawner stays idle");
        return false;
    }
    bool anyNavFollower = false;
    for (size_t i = 0; i < s.templates.size(); ++i) {
        const GameObject* t = s.templates[i].Get();
        if (!t) {
            Report("emptyTemplate", rules_->templatesField,
                   "has no template at element " + std::to_string(i) + "; the spawner stays idle");
            return false;
        }
        anyNavFollower = anyNavFollower || t->GetComponent<NavPathFollower>();
    }
    // Each template is used once, counting down from element count - 1, so a count of 5 with 4
    // templates would ask for element 4, which does not exist. Random picks may repeat and need no
    // such limit.
    if (rules_->choice == TemplateChoice::LastToFirst && s.count > static_cast<int32_t>(s.templates.size())) {
        Report("countAboveTemplates", rules_->countField,
               "is " + std::to_string(s.count) + ", more than the " + std::to_string(s.templates.size()) + " in " +
                   rules_->templatesField + "; the spawner stays idle");
        return false;
    }
    // Members that serve nav followers can do without a path as long as no template carries a
    // NavPathFollower; spline members need one regardless.
    const bool needsPath = rules_->path == PathGiving::ToSplineFollowers ||
                           (rules_->path == PathGiving::ToNavFollowers && anyNavFollower);
    if (needsPath) {
        const GameObject* path = s.paths && !s.paths->empty() ? (*s.paths)[0].Get() : nullptr;
        if (!path) {
            Report("noPath", "Paths", "has no path at element 0 for the copies to walk; the spawner stays idle");
            return false;
        }
        if (!path->GetComponent<WaypointPath>()) {
            Report("noPath", "Paths",
                   "element 0 ('" + path->Name() + "') carries no WaypointPath; the spawner stays idle");
            return false;
        }
    }
    return true;
}

bool WaveSpawner::SpawnOne(SpawnSlots& s) {
    // 1. The template.
    const int templates = static_cast<int>(s.templates.size());
    // The upper bound of Range is exclusive, so a random pick over 4 templates gives 0 to 3.
    const int pick = rules_->choice == TemplateChoice::LastToFirst ? s.count - 1 : Rng().Range(0, templates);
    if (pick < 0 || pick >= templates) {
        Report("countAboveTemplates", rules_->countField,
               "is " + std::to_string(s.count) + ", which names no template; the spawner stops");
        return false;
    }
    const GameObject* original = s.templates[static_cast<size_t>(pick)].Get();
    if (!original) {
        Report("emptyTemplate", rules_->templatesField,
               "has no template at element " + std::to_string(pick) + "; the spawner stops");
        return false;
    }

    // 2. The spawn point: the current one, or its neighbour when the player is near or unknown.
    const int points = static_cast<int>(s.spawnObjects.size());
    const int current = s.currentSpawnPosition;
    if (current < 0 || current >= points) {
        Report("badPosition", "currentSpawnPosition",
               "is " + std::to_string(current) + ", outside the " + std::to_string(points) +
                   " spawn points; the spawner stops");
        return false;
    }
    int at = current;
    const GameObject* point = s.spawnObjects[static_cast<size_t>(current)].Get();
    if (point && rules_->givesWayNearPlayer) {
        const GameObject* player = s.player ? s.player->Get() : nullptr;
        const bool far = player && Distance(point->GetTransform().Position(), player->GetTransform().Position()) >
                                       kNearPlayer;
        // A missing player counts as near. The neighbour is the next point, except at the end of
        // the list, where it is the one before: with 4 points, 1 gives way to 2 and 3 to 2. This
        // is why set-up asks for two points.
        if (!far) at = current == points - 1 ? current - 1 : current + 1;
    }
    const GameObject* place = at >= 0 && at < points ? s.spawnObjects[static_cast<size_t>(at)].Get() : nullptr;
    if (!point || !place) {
        Report("lostPoint", "spawnObjects", "holds a spawn point that was destroyed; the spawner stops");
        return false;
    }

    // 3-5. The copy, then its path copy made and put under the group, then the copy put
    // under the group: the group's children come out path, copy.
    Transform* group = s.group ? &s.group->GetTransform() : nullptr;
    GameObject* copy = GetWorld().Instantiate(*original, place->GetTransform().Position(),
                                              place->GetTransform().Rotation());
    // When no copy was made, the path is skipped too but the result is still true, so the caller's
    // count goes down and the routine carries on.
    if (copy) {
        GivePath(*copy, *point, s, group);
        if (group) copy->GetTransform().SetParent(group, true);
    }

    // 6. The next spawn point (one-at-a-time members advance cyclically only after their pause).
    if (rules_->wholeBatch || s.randomSpawnPositions) Advance(s);
    return true;
}

// Finds the follower before touching the path, so a copy that cannot walk leaves no unused path
// copy under the group.
void WaveSpawner::GivePath(GameObject& copy, const GameObject& point, SpawnSlots& s, Transform* group) {
    PathFollower* follower = nullptr;
    switch (rules_->path) {
    case PathGiving::None: return;
    case PathGiving::ToNavFollowers:
        follower = copy.GetComponent<NavPathFollower>();
        if (!follower) return; // enemies without one walk no path
        break;
    case PathGiving::ToSplineFollowers:
        follower = copy.GetComponent<SplineFollower>();
        if (!follower) {
            Report("noFollower", rules_->templatesField,
                   "holds a template ('" + copy.Name() + "') without a SplineFollower; its copies walk no path");
            return;
        }
        break;
    }
    const GameObject* path = s.paths && !s.paths->empty() ? (*s.paths)[0].Get() : nullptr;
    if (!path) {
        Report("noPath", "Paths", "has no path at element 0; the copies walk no path");
        return;
    }
    // The path is laid out from the current spawn point, also when the copy went to its neighbour.
    const Transform& from = point.GetTransform();
    // Every walking copy gets a path object of its own, so the one in Paths remains an unmoved
    // template.
    GameObject* pathCopy = GetWorld().Instantiate(*path, from.Position(), from.Rotation(), group);
    if (pathCopy) follower->SetPath(pathCopy->GetComponent<WaypointPath>());
}

// In turn, the position wraps: with 4 points, 3 is followed by 0. At random, the same 4 points
// give 0 to 2.
void WaveSpawner::Advance(SpawnSlots& s) {
    const int points = static_cast<int>(s.spawnObjects.size());
    if (points == 0) return;
    // The random draw excludes the top: the last point is only ever reached as a neighbour.
    s.currentSpawnPosition =
        s.randomSpawnPositions ? Rng().Range(0, points - 1) : (s.currentSpawnPosition + 1) % points;
}

void WaveSpawner::Report(const char* kind, const char* field, const std::string& problem) {
    GetWorld().Faults().Report(*this, field, problem, kind);
}

} // namespace game
