/*
 * Finds the screen pixel at which to tap an object: the centre of its interface rectangle if it
 * has one, otherwise its position projected through the main camera. On failure `why` says what
 * was missing and `pixel` is left unchanged.
 */
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/testing/scenario_runner.h"
#include "platform/ui/ui_rect.h"

namespace platform {

bool TapPoint(World& world, const GameObject& object, Vec2& pixel, std::string& why) {
    Rect r;
    if (UiScreenRect(object, r)) {
        pixel = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
        return true;
    }
    Camera* camera = Camera::Main(world);
    if (!camera) {
        why = "it is not an interface element and no enabled camera is tagged MainCamera";
        return false;
    }
    Vec3 p = camera->WorldToScreenPoint(object.GetTransform().Position());
    if (p.z <= 0) {
        why = "it is behind the main camera";
        return false;
    }
    pixel = {p.x, p.y};
    return true;
}

} // namespace platform
