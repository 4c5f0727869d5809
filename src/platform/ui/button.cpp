/*
 * Turns one click into a series of calls: first the scene-bound entries, then listeners added by
 * name, then code callbacks. Scene-bound entries go through a cache that remembers the component,
 * method and converted argument, and is rebuilt when an entry's fields change or its component
 * goes. Listeners added by name are looked up afresh on every click. A call that cannot be made is
 * logged and left out of the count, and the remaining ones still run. Handlers may change the
 * button while it is calling them, so the loops work from copies and recheck sizes.
 */
#include "platform/ui/button.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/reflect/type_registry.h"

namespace platform {

void Button::Describe(TypeBuilder<Button>& t) {
    t.Base<Selectable>()
        .Field("onClickTargets", &Button::onClickTargets)
        .Field("onClickMethods", &Button::onClickMethods)
        .Field("onClickArguments", &Button::onClickArguments)
        .Field("onClickObjectArguments", &Button::onClickObjectArguments)
        .Field("clickOnPress", &Button::clickOnPress);
}
VELMORA_REGISTER_COMPONENT(Button)

void Button::AddListener(ObjectRef target, std::string method, Value argument) {
    // Nothing is checked here; an unknown method or empty target is only reported when a click
    // reaches the entry.
    listeners_.byName.push_back({target, std::move(method), std::move(argument)});
}

// Empty functions are dropped because Click calls each stored one unchecked, and calling an empty
// std::function throws.
void Button::AddListener(std::function<void()> fn) {
    if (fn) listeners_.code.push_back(std::move(fn));
}

// Scene-bound calls stay, since they live in the onClick arrays.
void Button::RemoveAllListeners() {
    listeners_.byName.clear();
    listeners_.code.clear();
}

namespace {

/// The designer's argument text as the method's parameter; false when it does not fit.
bool ArgFromText(ArgKind kind, const std::string& text, Value& out) {
    switch (kind) {
    case ArgKind::None: out = {}; return true;
    case ArgKind::String: out = text; return true;
    case ArgKind::Bool:
        if (text == "true" || text == "True" || text == "1") out = true;
        else if (text == "false" || text == "False" || text == "0" || text.empty()) out = false;
        else return false;
        return true;
    case ArgKind::Int: {
        if (text.empty()) { out = int32_t{0}; return true; }
        char* end = nullptr;
        // strtol sets errno only on failure, so a value left by earlier code would reject a good
        // number.
        errno = 0;
        const long v = std::strtol(text.c_str(), &end, 10);
        // The whole text must be a number in 32-bit range: "12a" stops at the 'a' and "2147483648"
        // is one too large, so both fail.
        if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    case ArgKind::Float: {
        if (text.empty()) { out = 0.0f; return true; }
        char* end = nullptr;
        const float v = std::strtof(text.c_str(), &end);
        // Overflow such as "1e50" gives infinity, which is refused along with a literal "nan" or
        // "inf".
        if (*end != '\0' || !std::isfinite(v)) return false;
        out = v;
        return true;
    }
    case ArgKind::Object: return false; // objects come from onClickObjectArguments
    }
    return false;
}

} // namespace

// `where` and `i` serve only to name the entry in the log.
bool Button::CallByName(GameObject* target, const std::string& method, const Value& arg, const char* where, size_t i) {
    if (!target) {
        LOG_ERROR("%s: Button.%s[%zu]: the target object is empty or destroyed; call \"%s\" skipped",
                  Object().Path().c_str(), where, i, method.c_str());
        return false;
    }
    for (Component* c : target->Components()) {
        if (!c->Alive() || !FindMethod(c->Type(), method)) continue;
        std::string error;
        // The first live component with the method decides the result; if its call fails, later
        // components are not tried.
        if (!CallMethod(*c, method, arg, &error)) {
            LOG_ERROR("%s: Button.%s[%zu]: %s.%s on %s: %s", Object().Path().c_str(), where, i,
                      c->Type().name.c_str(), method.c_str(), target->Path().c_str(), error.c_str());
            return false;
        }
        return true;
    }
    LOG_ERROR("%s: Button.%s[%zu]: no component of %s has a public method \"%s\"", Object().Path().c_str(), where,
              i, target->Path().c_str(), method.c_str());
    return false;
}

const Button::Resolved& Button::Resolve(size_t i) {
    // Growing the cache can move its entries, so a reference from an earlier Resolve may dangle
    // after this.
    if (listeners_.bound.size() < onClickMethods.size()) listeners_.bound.resize(onClickMethods.size());
    Resolved& r = listeners_.bound[i];
    static const std::string kNone;
    // The other arrays may be shorter than onClickMethods; a missing entry reads as an empty
    // reference or empty text.
    const ObjectRef target = i < onClickTargets.size() ? onClickTargets[i] : ObjectRef();
    const std::string& text = i < onClickArguments.size() ? onClickArguments[i] : kNone;
    const ObjectRef objectArgument = i < onClickObjectArguments.size() ? onClickObjectArguments[i] : ObjectRef();
    if (r.valid && r.target == target && r.method == onClickMethods[i] && r.argumentText == text &&
        r.objectArgument == objectArgument && (!r.info || r.component.Get()))
        return r;

    // Replacing the whole entry also clears the old component, info and argument, so an early
    // return below leaves no stale match.
    r = Resolved{target, onClickMethods[i], text, objectArgument, true};
    GameObject* o = target.Get();
    if (!o) return r;
    for (Component* c : o->Components())
        if (c->Alive() && (r.info = FindMethod(c->Type(), r.method))) {
            r.component = c;
            break;
        }
    if (!r.info) return r;
    // The parameter kind decides how the designer's argument is read.
    if (r.info->arg == ArgKind::Object) {
        r.argument = objectArgument;
        r.argumentFits = true;
    } else {
        r.argumentFits = ArgFromText(r.info->arg, text, r.argument);
    }
    return r;
}

bool Button::CallBound(size_t i) {
    const Resolved& r = Resolve(i);
    GameObject* target = r.target.Get();
    if (!target) return CallByName(nullptr, r.method, {}, "onClickTargets", i);
    Component* c = r.component.Get();
    if (!r.info || !c) return CallByName(target, r.method, {}, "onClickMethods", i);
    if (!r.argumentFits) {
        LOG_ERROR("%s: Button.onClickArguments[%zu]: \"%s\" is not a %s for %s", Object().Path().c_str(), i,
                  r.argumentText.c_str(), ArgKindName(r.info->arg), r.method.c_str());
        return false;
    }
    // Copied: the call may change this button's fields, and so its resolved entry.
    const MethodInfo& info = *r.info;
    // The method info is not part of the cache entry, so a reference to it outlasts a change to
    // that entry.
    const Value argument = r.argument;
    info.call(*c, argument);
    return true;
}

int Button::Click() {
    if (!IsInteractable()) return 0;
    int calls = 0;
    // Counts taken first: a handler that adds calls does not run them in this click.
    const size_t bound = onClickMethods.size();
    const size_t byName = listeners_.byName.size();
    const size_t code = listeners_.code.size();
    // The live size is checked as well because a handler may shrink the array: with three entries,
    // if the first call clears them, the loop ends after one.
    for (size_t i = 0; i < bound && i < onClickMethods.size(); ++i) calls += CallBound(i) ? 1 : 0;
    for (size_t i = 0; i < byName && i < listeners_.byName.size(); ++i) {
        const ClickBinding b = listeners_.byName[i]; // a handler may clear the list
        calls += CallByName(b.target.Get(), b.method, b.argument, "listener", i) ? 1 : 0;
    }
    for (size_t i = 0; i < code && i < listeners_.code.size(); ++i) {
        // The copy keeps the function and its captures alive if it calls RemoveAllListeners while
        // running.
        const std::function<void()> fn = listeners_.code[i];
        fn();
        ++calls;
    }
    return calls;
}

} // namespace platform
