/*
 * Turns its object by a fixed angle on every Update, with no frame time in the step; Start also
 * sets the shared tyreR back to false.
 */
#include "player/cuberotatecamera.h"

#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

bool cuberotatecamera::tyreR = false;

void cuberotatecamera::Describe(TypeBuilder<cuberotatecamera>& t) { t.Static("tyreR", &cuberotatecamera::tyreR); }

void cuberotatecamera::Start() { tyreR = false; }

void cuberotatecamera::Update() { GetTransform().Rotate(Vec3{0.0f, kDegreesPerFrame, 0.0f}, Space::Self); }

VELMORA_REGISTER_COMPONENT(cuberotatecamera)

} // namespace game
