/*
 * Forwards a component's requests to the world that holds its owner object. owner_ starts null, so
 * these calls need a component already attached to an object. Routines live in the world's
 * scheduler, which finds them by component and interned name, or by handle.
 */
#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {

Transform& Component::GetTransform() const { return owner_->GetTransform(); }
World& Component::GetWorld() const { return owner_->GetWorld(); }
const Clock& Component::Time() const { return owner_->GetWorld().GetClock(); }
Clock& Component::MutableTime() const { return owner_->GetWorld().GetClock(); }
Random& Component::Rng() const { return owner_->GetWorld().GetRandom(); }
const InputState& Component::Input() const { return owner_->GetWorld().Input(); }

// enabled_ changes before the world is told, so code run inside Enable or Disable reads the new
// value. Setting the current value again does nothing.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) return;
    enabled_ = enabled;
    World& w = owner_->GetWorld();
    if (enabled)
        w.Enable(*this);
    else
        w.Disable(*this);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && !destroyed_ && owner_->ActiveInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine, std::string_view name) {
    // An invalid routine yields an empty handle without a warning.
    if (!routine.Valid()) return {};
    if (destroyed_ || !owner_->ActiveInHierarchy()) {
        LOG_WARN("%s on '%s': routine '%.*s' not started: the object is inactive or destroyed",
                 type_->name.c_str(), owner_->Path().c_str(), static_cast<int>(name.size()), name.data());
        return {}; // the Routine's destructor frees the coroutine
    }
    return owner_->GetWorld().Routines().Start(*this, std::move(routine), InternName(name));
}

bool Component::IsRoutineRunning(std::string_view name) const {
    // StartRoutine interns the name of each routine it starts, so a name without an id has none
    // running.
    const NameId id = FindName(name);
    return id != kNoName && owner_->GetWorld().Routines().IsRunning(*this, id);
}

void Component::StopRoutine(std::string_view name) {
    NameId id = FindName(name);
    if (id != kNoName) owner_->GetWorld().Routines().StopNamed(*this, id);
}

// The handle alone picks the routine; unlike the name overload, this component is not passed on.
void Component::StopRoutine(RoutineHandle handle) { owner_->GetWorld().Routines().Stop(handle); }

void Component::StopAllRoutines() { owner_->GetWorld().Routines().StopAll(*this); }

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return owner_->GetWorld().Routines().IsRunning(handle);
}

} // namespace platform
