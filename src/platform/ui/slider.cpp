/*
 * Keeps a slider's value inside its range and stretches the fill to match. The setters end in
 * SetValue, which stores what Constrain returns and then calls UpdateFill, so a drag and a changed
 * bound take the same path. Reads constrain again, because the public fields can be written
 * without a setter.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/reflect/type_registry.h"
#include "platform/ui/rect_transform.h"

namespace platform {

void Slider::Describe(TypeBuilder<Slider>& t) {
    t.Base<Selectable>()
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("fillRect", &Slider::fillRect);
}
VELMORA_REGISTER_COMPONENT(Slider)

float Slider::Constrain(float v) const {
    // A min that is not finite counts as 0, and such a max shrinks the range to min. A reversed
    // range works too: 10 to 0 clamps between 0 and 10.
    const float lo = std::isfinite(minValue) ? minValue : 0.0f;
    const float hi = std::isfinite(maxValue) ? maxValue : lo;
    if (!std::isfinite(v)) v = lo;
    v = lo <= hi ? Clamp(v, lo, hi) : Clamp(v, hi, lo);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::GetValue() const { return Constrain(value); }

void Slider::SetValue(float v) {
    value = Constrain(v);
    UpdateFill();
}

void Slider::SetMinValue(float v) {
    minValue = v;
    SetValue(value);
}

void Slider::SetMaxValue(float v) {
    maxValue = v;
    SetValue(value);
}

float Slider::NormalizedValue() const {
    // The span keeps its sign: min 10, max 0 and value 7 give -3 / -10 = 0.3. An empty range gives
    // 0 instead of a division by zero.
    const float span = maxValue - minValue;
    if (!std::isfinite(span) || std::fabs(span) < 1e-12f) return 0.0f;
    return Clamp01((GetValue() - minValue) / span);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(LerpF(minValue, maxValue, std::isfinite(t) ? Clamp01(t) : 0.0f));
}

void Slider::UpdateFill() {
    GameObject* fill = fillRect.Get();
    if (!fill) return;
    if (RectTransform* rt = fill->GetComponent<RectTransform>()) {
        rt->anchorMin.x = 0;
        rt->anchorMax.x = NormalizedValue();
    }
}

void Slider::OnEnable() { UpdateFill(); }

} // namespace platform
