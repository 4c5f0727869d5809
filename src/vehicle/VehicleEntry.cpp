/*
 * Moves the player between walking and driving by switching objects on and off. On foot, Update
 * tests the distance and offers ENTER; while driving it carries the hidden walker along and
 * finishes a pending exit. GetIn and GetOut are reached from both the key and the buttons, so each
 * checks the state again itself. GetOut either leaves at once or raises leaving, which
 * VehicleControls answers by braking; LeaveNow then makes the change back. isDriving must flip
 * before PointCamera is called, since it decides whether the camera distance is saved.
 */
#include "vehicle/VehicleEntry.h"

#include <array>
#include <cmath>

#include "level/GameDialogs.h"
#include "level/TimeController.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/button.h"
#include "player/CameraOrbit.h"
#include "state/GameServices.h"
#include "vehicle/Vehicle.h"

namespace game {

using namespace platform;

namespace {
constexpr float kDoorGap = 0.9f;    // units from the body's side to where the walker stands
// Ground is searched this far above and below the height of the vehicle's origin, so an exit onto
// ground up to 3 units higher or lower is still found.
constexpr float kGroundProbe = 3.0f;
} // namespace

void VehicleEntry::Describe(TypeBuilder<VehicleEntry>& t) {
    t.Field("player", &VehicleEntry::player)
        .Field("driver", &VehicleEntry::driver)
        .Field("enterButton", &VehicleEntry::enterButton)
        .Field("leaveButton", &VehicleEntry::leaveButton)
        .Field("cameraTarget", &VehicleEntry::cameraTarget)
        .Field("walkingControls", &VehicleEntry::walkingControls)
        .Field("enterDistance", &VehicleEntry::enterDistance)
        .Field("leaveSpeed", &VehicleEntry::leaveSpeed)
        .Field("cameraDistance", &VehicleEntry::cameraDistance)
        .Field("isDriving", &VehicleEntry::isDriving)
        .Field("playerNear", &VehicleEntry::playerNear)
        .Field("leaving", &VehicleEntry::leaving)
        .Method("GetIn", &VehicleEntry::GetIn)
        .Method("GetOut", &VehicleEntry::GetOut);
}

void VehicleEntry::Start() {
    vehicle_ = Object().GetComponent<Vehicle>();
    if (!vehicle_) SetUpFault(*this, "Vehicle", "no Vehicle beside it; nobody can drive this");
    if (!driver) SetUpFault(*this, "driver", "is not set; nobody can drive this");
    if (!isDriving) {
        if (GameObject* d = driver.Get()) d->SetActive(false);
    }
    // The buttons live and die with this vehicle, so they may call it directly.
    if (Button* b = enterButton ? enterButton.Get()->GetComponent<Button>() : nullptr)
        b->AddListener([this] { GetIn(); });
    else
        SetUpFault(*this, "enterButton", "is not set or carries no Button; only V (or a gamepad's Y) gets in");
    if (Button* b = leaveButton ? leaveButton.Get()->GetComponent<Button>() : nullptr)
        b->AddListener([this] { GetOut(); });
    else
        SetUpFault(*this, "leaveButton", "is not set or carries no Button; only V (or a gamepad's Y) gets out");
    ShowEnter(false);
}

bool VehicleEntry::PlayRuns() const { return !TimeController::isGamePaused && Time().TimeScale() > 0.0f; }

bool VehicleEntry::WalkerNear() const {
    const GameObject* walker = player.Get();
    if (!walker || !walker->ActiveInHierarchy()) return false;
    const Vehicle* v = vehicle_.Get();
    if (!v || !v->Upright()) return false;
    Vec3 d = walker->GetTransform().Position() - GetTransform().Position();
    // Height is tested apart from distance: a walker more than 2.5 units above or below, as on a
    // bridge overhead, is refused, and the rest is measured flat. The squares spare a root: an
    // enterDistance of 4.5 allows 20.25.
    if (std::fabs(d.y) > 2.5f) return false;
    d.y = 0;
    return LengthSquared(d) <= enterDistance * enterDistance;
}

void VehicleEntry::ShowEnter(bool show) {
    GameObject* b = enterButton.Get();
    if (b && b->ActiveSelf() != show) b->SetActive(show);
}

void VehicleEntry::Update() {
    const bool runs = PlayRuns();
    if (!isDriving) {
        playerNear = runs && WalkerNear();
        ShowEnter(playerNear);
        if (playerNear && Input().GetKeyDown(Key::V)) GetIn();
        // Returning here keeps the V press that got in from also reaching the GetOut below in the
        // same frame.
        return;
    }
    ShowEnter(false);
    // The hidden walker rides along, so what follows the player follows the vehicle.
    if (GameObject* walker = player.Get()) walker->GetTransform().SetPosition(GetTransform().Position());
    // A pause holds back both the key and a pending exit; leaving stays set and is taken up again
    // when play goes on.
    if (!runs) return;
    if (Input().GetKeyDown(Key::V)) GetOut();
    const Vehicle* v = vehicle_.Get();
    if (leaving && (!v || std::fabs(v->speed) <= leaveSpeed)) LeaveNow();
}

// Both dialogs (the camera's, and the one reached by "MainCamera2") show and hide the same character.
void VehicleEntry::SetFighter(ObjectRef who) {
    for (const char* tag : {"MainCamera", "MainCamera2"})
        if (GameObject* holder = GetWorld().FindWithTag(tag))
            if (GameDialogs* d = holder->GetComponent<GameDialogs>()) d->fighter = who;
}

void VehicleEntry::PointCamera(GameObject* target, float radius) {
    GameObject* main = GetWorld().FindWithTag("MainCamera");
    if (!main) return;
    SendMessageUpwards(*main, "SetTar", target ? Value(ObjectRef(target)) : Value(ObjectRef()));
    // A radius of 0 or less leaves the orbit's distance alone, and on the way in it also skips the
    // saving.
    if (CameraOrbit* orbit = main->GetComponent<CameraOrbit>(); orbit && radius > 0) {
        // isDriving is already true when GetIn calls and already false when LeaveNow calls, so the
        // walking distance is saved on the way in and the driving one never overwrites it.
        if (isDriving) walkingCameraDistance_ = orbit->distance;
        orbit->distance = Clamp(radius, orbit->distanceMin, orbit->distanceMax);
    }
}

void VehicleEntry::GetIn() {
    if (isDriving || !PlayRuns() || !WalkerNear()) return;
    GameObject* d = driver.Get();
    GameObject* walker = player.Get();
    if (!d || !walker) return;
    isDriving = true;
    leaving = false;
    playerNear = false;
    ShowEnter(false);
    // One flag per control remembers what was showing, so LeaveNow brings back just those; a
    // control that was already hidden stays hidden.
    controlsWereActive_.assign(walkingControls.size(), false);
    for (size_t i = 0; i < walkingControls.size(); ++i)
        if (GameObject* c = walkingControls[i].Get()) {
            controlsWereActive_[i] = c->ActiveSelf();
            c->SetActive(false);
        }
    walker->SetActive(false);
    d->SetActive(true);
    SetFighter(driver);
    PointCamera(cameraTarget.Get(), cameraDistance);
    LOG_INFO("vehicle: %s gets into %s", walker->Name().c_str(), Object().Name().c_str());
}

void VehicleEntry::GetOut() {
    if (!isDriving || !PlayRuns()) return;
    const Vehicle* v = vehicle_.Get();
    if (v && std::fabs(v->speed) > leaveSpeed) {
        leaving = true;
        return;
    }
    LeaveNow();
}

// Beside the driver's door, else the other door, behind, ahead: the first spot that
// is clear of walls and has ground (on the navigation mesh, where the level has one).
bool VehicleEntry::ExitSpot(Vec3& spot) const {
    const Transform& me = GetTransform();
    Vec3 half{1.0f, 0.8f, 2.4f};
    if (const BoxCollider* box = Object().GetComponent<BoxCollider>()) half = box->size * 0.5f;
    // Each spot lies half the body plus the door gap from the origin: with the fallback size the
    // doors are 1.9 units out to the sides, and the end spots 3.3 behind and ahead.
    const std::array<Vec3, 4> offsets = {Vec3{-(half.x + kDoorGap), 0, 0.3f}, Vec3{half.x + kDoorGap, 0, 0.3f},
                                         Vec3{0, 0, -(half.z + kDoorGap)}, Vec3{0, 0, half.z + kDoorGap}};
    // Leaving out the vehicle's own layer keeps colliders on it from counting as wall or ground.
    const uint32_t mask = LayerMask::kEverything & ~LayerMask::Bit(Object().Layer());
    const Vec3 waist{0, 1.0f, 0};
    const NavSystem* nav = NavSystem::Of(GetWorld());
    const NavMesh* mesh = nav ? nav->Mesh() : nullptr;
    for (const Vec3& o : offsets) {
        Vec3 f = me.TransformDirection(o);
        // Flattened, so a tilted vehicle gives a spot level with its origin; the ground ray below
        // sets the real height.
        f.y = 0;
        Vec3 at = me.Position() + f;
        RaycastHit wall, ground;
        // The line runs at waist height from the vehicle's centre to the spot, so a door pressed
        // against a wall on the default layer is passed over.
        if (Linecast(GetWorld(), me.Position() + waist, at + waist, wall, mask & LayerMask::kDefault, false)) continue;
        if (!Linecast(GetWorld(), at + Vec3{0, kGroundProbe, 0}, at - Vec3{0, kGroundProbe, 0}, ground, mask, false))
            continue;
        at.y = ground.point.y;
        if (mesh) {
            const std::optional<Vec3> on = mesh->NearestPoint(at);
            if (!on) continue;
            Vec3 off = *on - at;
            off.y = 0;
            // A mesh point more than 1 unit away sideways means the spot is off the walkable area;
            // a nearer one replaces the spot, height included.
            if (LengthSquared(off) > 1.0f) continue;
            at = *on;
        }
        spot = at;
        return true;
    }
    return false;
}

void VehicleEntry::LeaveNow() {
    leaving = false;
    GameObject* walker = player.Get();
    if (!isDriving || !walker) return;
    Vec3 spot;
    // With no free spot the driver stays in, and leaving is already cleared, so the vehicle can
    // drive on until the next try.
    if (!ExitSpot(spot)) {
        LOG_INFO("vehicle: no room to get out of %s here", Object().Name().c_str());
        return;
    }
    isDriving = false;
    // The walker faces the way the vehicle points; a nose straight up or down has no flat
    // direction, so then the walker's old rotation stays.
    Vec3 facing = GetTransform().Forward();
    facing.y = 0;
    walker->GetTransform().SetPositionAndRotation(
        spot, LengthSquared(facing) > 1e-6f ? Quat::LookRotation(Normalize(facing)) : walker->GetTransform().Rotation());
    if (GameObject* d = driver.Get()) d->SetActive(false);
    walker->SetActive(true);
    for (size_t i = 0; i < walkingControls.size() && i < controlsWereActive_.size(); ++i)
        if (GameObject* c = walkingControls[i].Get()) c->SetActive(controlsWereActive_[i]);
    SetFighter(player);
    Transform* target = walker->GetTransform().GetChild(2);
    PointCamera(target ? &target->Owner() : walker, walkingCameraDistance_);
    LOG_INFO("vehicle: %s gets out of %s", walker->Name().c_str(), Object().Name().c_str());
}

VELMORA_REGISTER_COMPONENT(VehicleEntry)

} // namespace game
