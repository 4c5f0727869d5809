#pragma once
// Canvas: the root of an interface. It covers the screen; elements under it
// lay out in canvas units, which its scale mode turns into screen pixels (see
// rect_transform.h).
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/indexed_list.h"

namespace platform {

template <class T> class TypeBuilder;

/// The root of an interface: a screen-space overlay drawn over the 3D view.
class Canvas : public Component {
public:
    enum ScaleMode : int32_t {
        kConstantPixelSize = 0, // one canvas unit = scaleFactor pixels
        kScaleWithScreenSize = 1, // blend of width and height ratios (matchWidthOrHeight: 0 width, 1 height)
        kFitScreen = 2,         // the whole reference resolution stays on screen
    };

    // ---- designer fields ----
    int32_t scaleMode = kFitScreen;
    Vec2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1.0f;   // for kConstantPixelSize
    int32_t sortingOrder = 0;   // higher draws on top

    ListSlot uiSlot;

    static void Describe(TypeBuilder<Canvas>& t);

    /// Screen pixels per canvas unit for the current screen size.
    float ScaleFactor() const;
    /// The canvas area in canvas units (the screen size over the scale factor).
    Vec2 Size() const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace platform
