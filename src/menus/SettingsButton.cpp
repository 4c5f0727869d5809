#include "menus/SettingsButton.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/engine/game_settings.h"
#include "platform/physics/collider.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "state/WorldTap.h"

namespace game {

using namespace platform;

namespace {
constexpr Color kPressedGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr float kRestoreSeconds = 0.2f;
} // namespace

void SettingsButton::Describe(TypeBuilder<SettingsButton>& t) { t.Method("OpenSettings", &SettingsButton::OpenSettings); }

// Only an in-world button casts: an interface one is clicked through its Button.
void SettingsButton::Start() { inWorld_ = Object().GetComponent<Collider>() != nullptr; }

void SettingsButton::Update() {
    if (!inWorld_ || !Input().PointerDown()) return;
    Camera* cam = Camera::Main(GetWorld());
    // As on the rest of the main menu, any interface element over it takes the press.
    if (!cam || TappedObject(GetWorld(), *cam, LayerMask::kDefault, InterfaceTakes::Elements) != &Object()) return;
    if (Renderer* r = Object().GetComponent<Renderer>()) r->SetColor(kPressedGrey);
    StartRoutine(Restore(), "Restore");
    OpenSettings();
}

void SettingsButton::OpenSettings() {
    if (GameSettings* settings = GetWorld().Service<GameSettings>())
        settings->Open();
    else
        LOG_WARN("SettingsButton on '%s': this run has no settings screen", Object().Path().c_str());
}

Routine SettingsButton::Restore() {
    co_await WaitSeconds(kRestoreSeconds);
    if (Renderer* r = Object().GetComponent<Renderer>()) r->SetColor(Color::White());
}

VELMORA_REGISTER_COMPONENT(SettingsButton)

} // namespace game
