/*
 * Forwards what game code asks of one agent to the crowd of the world's navigation system, which
 * does the actual walking. Enabling registers the agent; from then on the system moves its run
 * state between waiting, walking, no mesh and left out, and the methods here branch on that state.
 * Crowd calls are made for a walking agent, while a waiting one keeps its latest destination and
 * its stop flag until it joins. Refusals go through a set of warning bits, so a call repeated
 * every frame does not flood the log.
 */
#include "platform/nav/nav_mesh_agent.h"

#include <cmath>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/nav/nav_system.h"
#include "platform/reflect/type_registry.h"

namespace platform {

void NavMeshAgent::Describe(TypeBuilder<NavMeshAgent>& t) {
    t.Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("autoBraking", &NavMeshAgent::autoBraking)
        .Method("ResetPath", &NavMeshAgent::ResetPath)
        .Method("SetStopped", &NavMeshAgent::SetStopped);
}
VELMORA_REGISTER_COMPONENT(NavMeshAgent)

// ---------------------------------------------------------------------------
// Life cycle

void NavMeshAgent::OnEnable() {
    // Without a system the agent stays Off; the first call that needs one says so.
    if (NavSystem* system = System()) system->Add(*this);
}

void NavMeshAgent::OnDisable() {
    // Remove needs the agent's crowd id and state as they are, so the state is set to Off after
    // it; an agent that never found a system skips straight to that.
    if (run_.system) run_.system->Remove(*this);
    run_.state = State::Off;
}

// A registered agent uses the system it joined; the world lookup serves agents that are not
// registered. The walking branches dereference the result unchecked, because an agent reaches
// Walking only while run_.system is set.
NavSystem* NavMeshAgent::System() const { return run_.system ? run_.system : NavSystem::Of(GetWorld()); }

bool NavMeshAgent::WarnOnce(Warning w) {
    // One bit per kind of warning. SetDestination and Warp clear their own bit after a success, so
    // a later refusal of the same kind is logged again.
    if (run_.warned & w) return false;
    run_.warned = uint16_t(run_.warned | w);
    return true;
}

NavAgentParams NavMeshAgent::Params() const {
    return {.radius = radius,
            .height = height,
            .speed = speed,
            .acceleration = acceleration,
            .angularSpeed = angularSpeed,
            .stoppingDistance = stoppingDistance,
            .autoBraking = autoBraking};
}

const char* NavMeshAgent::BadField(float maxRadius, float& value, const char*& why) const {
    struct Rule {
        const char* name;
        float NavMeshAgent::*field;
        bool zeroAllowed;
        const char* why;
    };
    // Checked in this order, and the first failure wins: with speed -1 and radius 0, only speed is
    // reported. Zero is allowed for the motion values but not for the body's size.
    static constexpr Rule kRules[] = {
        {"speed", &NavMeshAgent::speed, true, "is not a speed of 0 or more (metres per second)"},
        {"angularSpeed", &NavMeshAgent::angularSpeed, true, "is not 0 or more (degrees per second)"},
        {"acceleration", &NavMeshAgent::acceleration, true, "is not 0 or more (metres per second squared)"},
        {"stoppingDistance", &NavMeshAgent::stoppingDistance, true, "is not a distance of 0 or more (metres)"},
        {"radius", &NavMeshAgent::radius, false, "is not a radius above 0 (metres)"},
        {"height", &NavMeshAgent::height, false, "is not a height above 0 (metres)"},
    };
    for (const Rule& rule : kRules) {
        value = this->*rule.field;
        // The finiteness test is needed besides the comparisons, since NaN < 0 and NaN == 0 are
        // both false and NaN would pass.
        if (!std::isfinite(value) || value < 0 || (value == 0 && !rule.zeroAllowed)) {
            why = rule.why;
            return rule.name;
        }
    }
    // The loop leaves the height in value, so the radius is put back for the caller's log line
    // before the crowd's limit is tested.
    value = radius;
    if (radius > maxRadius) {
        why = "is larger than the crowd's largest agent radius";
        return "radius";
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Walking

bool NavMeshAgent::SetDestination(Vec3 target) {
    if (!IsFinite(target)) {
        if (WarnOnce(kBadDestination))
            LOG_WARN("NavMeshAgent on '%s': SetDestination(%g, %g, %g) is not a finite point; the agent keeps its "
                     "old destination",
                     Object().Path().c_str(), double(target.x), double(target.y), double(target.z));
        return false;
    }
    switch (run_.state) {
    case State::Walking: {
        // Walking implies a registered system with a live crowd: the system takes agents out of
        // this state before it drops the crowd.
        NavSystem& system = *System();
        if (!system.Crowd()->SetDestination(run_.id, target)) {
            const Vec3 e = system.Settings().crowd.destinationExtents;
            if (WarnOnce(kBadDestination))
                LOG_WARN("NavMeshAgent on '%s': destination (%g, %g, %g) has no navigation mesh within (%g, %g, %g) m; "
                         "the agent keeps its old destination",
                         Object().Path().c_str(), double(target.x), double(target.y), double(target.z), double(e.x),
                         double(e.y), double(e.z));
            return false;
        }
        // Acceptance re-arms the warning, so a moving target that leaves the mesh a second time is
        // reported a second time.
        run_.warned = uint16_t(run_.warned & ~kBadDestination);
        return true;
    }
    case State::Waiting:
        // Only the latest target is kept, and it is not tested against the mesh yet. Join passes
        // it through this method again once the agent walks, and a target off the mesh is refused
        // there.
        run_.pending = target;
        run_.hasPending = true;
        return true;
    case State::Off:
        if (WarnOnce(kNotWalking))
            LOG_WARN("NavMeshAgent on '%s': SetDestination on an agent that is %s; ignored", Object().Path().c_str(),
                     System() ? "not enabled on an active object" : "in a world without a navigation system");
        return false;
    case State::NoMesh:
    case State::LeftOut:
        return false;  // said so once already
    }
    return false;
}

Vec3 NavMeshAgent::Destination() const {
    if (run_.state == State::Walking) {
        const NavCrowd& crowd = *System()->Crowd();
        if (crowd.HasDestination(run_.id)) return crowd.Destination(run_.id);
    } else if (run_.state == State::Waiting && run_.hasPending) {
        return run_.pending;
    }
    return GetTransform().Position();
}

float NavMeshAgent::RemainingDistance() const {
    if (run_.state == State::Walking) return System()->Crowd()->RemainingDistance(run_.id);
    if (run_.state == State::Waiting && run_.hasPending) return Distance(GetTransform().Position(), run_.pending);
    return 0;
}

bool NavMeshAgent::HasPath() const {
    if (run_.state == State::Waiting) return run_.hasPending;
    if (run_.state != State::Walking) return false;
    const NavCrowd& crowd = *System()->Crowd();
    return crowd.HasDestination(run_.id) && !crowd.HasArrived(run_.id);
}

bool NavMeshAgent::HasArrived() const {
    return run_.state == State::Walking && System()->Crowd()->HasArrived(run_.id);
}

bool NavMeshAgent::IsPathPartial() const {
    return run_.state == State::Walking && System()->Crowd()->IsPathPartial(run_.id);
}

void NavMeshAgent::ResetPath() {
    // Cleared in every state, so a destination given while waiting is not taken up when the agent
    // joins later.
    run_.hasPending = false;
    if (run_.state == State::Walking) System()->Crowd()->ClearDestination(run_.id);
}

void NavMeshAgent::SetStopped(bool stopped) {
    // Recorded whatever the state, because Join reads the flag and stops the new crowd agent; a
    // stop given before the mesh exists, or kept across a rebuild, still holds.
    run_.stopped = stopped;
    if (run_.state != State::Walking) return;
    NavCrowd& crowd = *System()->Crowd();
    if (stopped) crowd.Stop(run_.id);
    else crowd.Resume(run_.id);
}

Vec3 NavMeshAgent::Velocity() const {
    return run_.state == State::Walking ? System()->Crowd()->Velocity(run_.id) : Vec3{};
}

bool NavMeshAgent::Warp(Vec3 position) {
    if (!IsFinite(position)) {
        if (WarnOnce(kBadWarp))
            LOG_WARN("NavMeshAgent on '%s': Warp(%g, %g, %g) is not a finite point; the agent stays where it is",
                     Object().Path().c_str(), double(position.x), double(position.y), double(position.z));
        return false;
    }
    NavSystem* system = System();
    switch (run_.state) {
    case State::Walking:
        if (!system->Crowd()->Warp(run_.id, position)) {
            const Vec3 e = system->Settings().crowd.placementExtents;
            if (WarnOnce(kBadWarp))
                LOG_WARN("NavMeshAgent on '%s': Warp(%g, %g, %g) has no navigation mesh within (%g, %g, %g) m; the "
                         "agent stays where it is",
                         Object().Path().c_str(), double(position.x), double(position.y), double(position.z),
                         double(e.x), double(e.y), double(e.z));
            return false;
        }
        run_.warned = uint16_t(run_.warned & ~kBadWarp);
        // Writing back here moves the object within this call and records the new placement and
        // version, so the next SyncIn does not take the move for one made by other code.
        system->WriteBack(*this);
        return true;
    case State::Waiting:
        GetTransform().SetPosition(position);  // it joins from there
        return true;
    case State::LeftOut: {
        // A position off the mesh may have been all that was wrong.
        const char* why = nullptr;
        float value = 0;
        const NavMesh* mesh = system->Mesh();
        // Everything is tested before the object is touched: a bad field, no mesh, or no mesh near
        // the position returns false with the object where it was.
        if (BadField(system->Settings().crowd.maxAgentRadius, value, why) || !mesh ||
            !mesh->NearestPoint(position, system->Settings().crowd.placementExtents))
            return false;
        // Set before Join, which reads the position from the transform. The crowd can still refuse
        // the agent, for instance when it is full, so the result is read from the state.
        GetTransform().SetPosition(position);
        system->Join(*this);
        return run_.state == State::Walking;
    }
    case State::Off:
    case State::NoMesh:
        return false;
    }
    return false;
}

} // namespace platform
