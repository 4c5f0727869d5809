#pragma once
// Interface controls the pointer works: buttons and sliders.
//
// A control reacts only while its component is enabled on an active object and
// `interactable` is set. A press goes to the control on or above the topmost
// raycast-target graphic under the pointer (a button's label passes its press
// to the button).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/reflect/value.h"

namespace platform {

template <class T> class TypeBuilder;
class Graphic;

/// Base of the controls: interactable flag and colour tint of the target graphic.
class Selectable : public Component {
public:
    // ---- designer fields ----
    bool interactable = true;
    ObjectRef targetGraphic;  // object whose graphic is tinted; this object when empty
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    static void Describe(TypeBuilder<Selectable>& t);

    /// Enabled, on an active object, and interactable.
    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
    bool IsPressed() const { return pressed_; }
    /// The graphic the tint goes to (nullptr if none).
    Graphic* TargetGraphic() const;

    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class UiSystem;
    void ApplyTint();
    bool pressed_ = false;
};

/// One call a button makes when clicked: `method` by name on the first component of
/// `target` that has it, with `argument` converted to the method's parameter.
struct ClickBinding {
    ObjectRef target;
    std::string method;
    Value argument;
};

/// A push button. A click is a press and a release over the same interactable
/// button, or the press alone with clickOnPress.
///
/// Scenes bind calls with four parallel arrays, entry i being one call:
///   onClickTargets[i]         the object to call,
///   onClickMethods[i]         the public method's name,
///   onClickArguments[i]       its argument as text ("3", "0.5", "true", "Level 2"), optional,
///   onClickObjectArguments[i] its argument when the method takes an object, optional.
class Button : public Selectable {
public:
    // ---- designer fields ----
    std::vector<ObjectRef> onClickTargets;
    std::vector<std::string> onClickMethods;
    std::vector<std::string> onClickArguments;
    std::vector<ObjectRef> onClickObjectArguments;
    bool clickOnPress = false;

    static void Describe(TypeBuilder<Button>& t);

    /// Adds a call by name (kept for the button's life; not copied to clones).
    void AddListener(ObjectRef target, std::string method, Value argument = {});
    /// Adds a call to code.
    void AddListener(std::function<void()> fn);
    void RemoveAllListeners();

    /// Makes every bound call now, as a click does; does nothing unless interactable.
    /// Returns how many calls were made.
    int Click();

private:
    struct Listeners {
        std::vector<ClickBinding> byName;
        std::vector<std::function<void()>> code;
        Listeners() = default;
        Listeners(const Listeners&) {}
        Listeners& operator=(const Listeners&) { return *this; }
    };
    bool CallBound(size_t i);
    bool CallByName(GameObject* target, const std::string& method, const Value& arg, const char* where, size_t i);
    Listeners listeners_;
};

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
