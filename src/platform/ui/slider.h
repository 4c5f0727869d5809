#pragma once
// Slider: a control holding a value in a range, shown by stretching a fill
// element and set by dragging.
#include "platform/core/handle.h"
#include "platform/ui/selectable.h"

namespace platform {

/// A bar showing a value between minValue and maxValue; its `fillRect` (an element
/// under it) is stretched from the left to the value. Dragging sets the value.
class Slider : public Selectable {
public:
    // ---- designer fields ----
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    ObjectRef fillRect;

    static void Describe(TypeBuilder<Slider>& t);

    /// The value clamped to the range (and rounded with wholeNumbers).
    float GetValue() const;
    void SetValue(float v);
    void SetMinValue(float v);
    void SetMaxValue(float v);
    /// Where the value sits in the range, 0..1.
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    void OnEnable() override;

private:
    friend class UiSystem;
    float Constrain(float v) const;
    void UpdateFill();
};

} // namespace platform
