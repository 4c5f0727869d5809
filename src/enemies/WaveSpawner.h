#pragma once
// The one spawning algorithm behind EnemySpawner, PoliceSpawner, PlayerSpawner,
// AnimalSpawner and AnimalSpawner2. Each member states how it differs as data
// (SpawnRules) and hands its own fields over (SpawnSlots); this class makes the
// group object, collects the spawn points and runs the spawning routine.
//
// At creation: an empty group object at the world origin, named after the
// member, and every object carrying the member's spawn-point tag, in the order
// the scene returns them. Before the first frame: SpawnWaves starts. A scene that
// breaks the spawner's limits (no spawn point, one where two are needed, no
// templates, a missing path) stops its routine with one log line.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace game {

/// How a member picks the template of each copy.
enum class TemplateChoice : uint8_t {
    Random,      // uniformly from the whole array
    LastToFirst, // the element at count - 1: the last template first, each once
};

/// Which copies get a copy of the member's first path.
enum class PathGiving : uint8_t {
    None,
    ToNavFollowers,    // copies that carry a NavPathFollower; the others walk no path
    ToSplineFollowers, // every copy, walking it with its SplineFollower
};

/// What sets one member apart from the others.
struct SpawnRules {
    const char* groupName;       // the group object every copy goes under
    const char* spawnTag;        // tag of the spawn points
    const char* templatesField;  // names of the member's fields, for log lines
    const char* countField;
    TemplateChoice choice;
    PathGiving path;
    bool wholeBatch;             // the whole count in one frame, then AfterBatch (else one copy per pause)
    bool givesWayNearPlayer;     // a spawn point within 20 units of the player (or without one) hands
                                 // the copy to its neighbour
};

/// The member's own fields, as the algorithm reads and writes them.
struct SpawnSlots {
    std::vector<platform::ObjectRef>& templates;
    std::vector<platform::ObjectRef>& spawnObjects;
    int32_t& currentSpawnPosition;
    int32_t& count;                  // copies still to make (EnemySpawner: of this batch)
    platform::ObjectRef& group;
    bool randomSpawnPositions = false;
    float spawnWait = 0;             // seconds after each one-at-a-time copy
    float startWait = 0;             // seconds before the first copy (every batch)
    float waveWait = 0;              // seconds after spawnWait, before the next copy
    const platform::ObjectRef* player = nullptr;           // members without a player: none
    const std::vector<platform::ObjectRef>* paths = nullptr; // members that give paths
};

class WaveSpawner : public platform::Component {
public:
    void Awake() override;
    void Start() override;

    /// The spawning routine: a whole batch, or one copy per pause until the count is used up.
    platform::Routine SpawnWaves();

protected:
    explicit WaveSpawner(const SpawnRules& rules) : rules_(&rules) {}
    WaveSpawner(const WaveSpawner&) = default;

    virtual SpawnSlots Slots() = 0;
    /// A whole batch has been spawned (EnemySpawner takes the next one from here).
    virtual void AfterBatch() {}

private:
    platform::Routine Batch();
    platform::Routine OneAtATime();
    /// Checks the scene against the spawner's limits; logs the first break, once.
    bool SetUpHolds();
    /// One copy (and its path) at the chosen spawn point; false, after a log line, when it can't be made.
    bool SpawnOne(SpawnSlots& s);
    void GivePath(platform::GameObject& copy, const platform::GameObject& point, SpawnSlots& s,
                  platform::Transform* group);
    void Advance(SpawnSlots& s);

    /// One log line per spawner, field and kind of fault (the world's set-up faults):
    /// "<Member> on '<object>': field '<field>' <problem>".
    void Report(const char* kind, const char* field, const std::string& problem);

    const SpawnRules* rules_;
};

} // namespace game
