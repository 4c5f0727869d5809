#pragma once
// The interface's frame system: keeps the lists of canvases and elements that
// are enabled on active objects (each registers from OnEnable, leaves in
// OnDisable), keeps element layouts in their Transforms, and turns the pointer
// into button clicks.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/frame_system.h"

namespace platform {

class Canvas;
class RectTransform;
class World;

class UiSystem : public FrameSystem {
public:
    UiSystem() = default;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;
    ~UiSystem() override;

    /// Registers with the world and adopts the elements already enabled in it.
    void Install(World& world);
    void Uninstall(World& world);
    /// The world's interface system, or nullptr when none was installed.
    static UiSystem* Of(const World& world);

    std::span<Canvas* const> Canvases() const { return canvases_; }
    std::span<RectTransform* const> Elements() const { return rects_; }

    /// Writes every element's layout into its Transform (done at the start of each frame).
    void SyncLayouts();

    void BeginFrame(World& world) override;

    void Add(Canvas& c);
    void Remove(Canvas& c);
    void Add(RectTransform& r);
    void Remove(RectTransform& r);

private:
    template <class T>
    static void AddTo(std::vector<T*>& list, T& c);
    template <class T>
    static void RemoveFrom(std::vector<T*>& list, T& c);

    World* world_ = nullptr;
    std::vector<Canvas*> canvases_;
    std::vector<RectTransform*> rects_;
};

} // namespace platform
