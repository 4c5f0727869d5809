#pragma once
// Taps on objects in the world: the 3D buttons of the menus and the level's
// dialogs. A ray goes from the camera through the pointer to the first collider
// it meets. A press the interface took belongs to it alone and reaches nothing
// behind it: by default a press on an interface control (a button, a slider);
// a screen whose panels cover its 3D buttons (the main menu under the quest
// board) has any interface element take it.
//
//   if (GameObject* o = TappedObject(GetWorld(), cam)) {
//       if (o->Name() == "Button_resume") ...   // the component compares, in its own order
//   }
#include <cstdint>
#include <limits>

#include "platform/physics/physics.h"

namespace platform {
class Camera;
class GameObject;
class World;
} // namespace platform

namespace game {

/// What of the interface keeps a press from the world behind it.
enum class InterfaceTakes : uint8_t {
    Controls, // an interactable control under the pointer (the level's dialogs leave their panels tappable through)
    Elements, // any element that takes pointer presses (raycast targets: panels, images, controls)
};

/// The object under the pointer as `camera` sees it (the first collider on `layerMask`, within
/// `maxDistance` units), in any frame; nullptr when nothing is hit or the interface takes the
/// pointer there.
platform::GameObject* PointedObject(platform::World& world, const platform::Camera& camera,
                                    uint32_t layerMask = platform::LayerMask::kDefault,
                                    InterfaceTakes takes = InterfaceTakes::Controls,
                                    float maxDistance = std::numeric_limits<float>::infinity());
/// As PointedObject, only in the frame the pointer went down: the object tapped.
platform::GameObject* TappedObject(platform::World& world, const platform::Camera& camera,
                                   uint32_t layerMask = platform::LayerMask::kDefault,
                                   InterfaceTakes takes = InterfaceTakes::Controls,
                                   float maxDistance = std::numeric_limits<float>::infinity());

} // namespace game
