#pragma once
// An engine module that takes part in the frame (physics, animation, tweens,
// navigation, interface, scene loading). The world calls every registered
// system at fixed points of the frame; see World::Frame for the order.
namespace platform {

class GameObject;
class World;

class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    /// After input was sampled, before physics (pointer picking, for instance).
    virtual void BeginFrame(World&) {}
    /// One fixed physics step of `step` seconds; may run several times a frame, or none.
    virtual void FixedStep(World&, float /*step*/) {}
    /// After the routine pass: tweens, animation and agents advance here.
    virtual void Advance(World&) {}
    /// Around the OnGUI pass.
    virtual void BeforeGUI(World&) {}
    virtual void AfterGUI(World&) {}
    /// Last thing in the frame, after destruction (scene changes take effect here).
    virtual void EndFrame(World&) {}
    /// An object is about to be freed (its components have had OnDestroy).
    virtual void OnObjectDestroyed(GameObject&) {}
};

} // namespace platform
