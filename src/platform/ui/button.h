#pragma once
// Button: a control that makes calls when clicked, bound by name in the scene
// or added from code.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/reflect/value.h"
#include "platform/core/component.h"
#include "platform/ui/selectable.h"

namespace platform {

struct MethodInfo;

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
    /// A scene-bound call as last resolved: the component and method its fields name, and
    /// the argument read from them. Resolved again only when those fields change or the
    /// component goes, not on every click.
    struct Resolved {
        // the fields it was resolved from
        ObjectRef target;
        std::string method;
        std::string argumentText;
        ObjectRef objectArgument;
        bool valid = false;
        // what they named
        ComponentRef<Component> component;
        const MethodInfo* info = nullptr;
        Value argument;
        bool argumentFits = false;
    };
    struct Listeners {
        std::vector<ClickBinding> byName;
        std::vector<std::function<void()>> code;
        std::vector<Resolved> bound; // by entry of onClickMethods
        Listeners() = default;
        Listeners(const Listeners&) {}
        Listeners& operator=(const Listeners&) { return *this; }
    };
    const Resolved& Resolve(size_t i);
    bool CallBound(size_t i);
    bool CallByName(GameObject* target, const std::string& method, const Value& arg, const char* where, size_t i);
    Listeners listeners_;
};

} // namespace platform
