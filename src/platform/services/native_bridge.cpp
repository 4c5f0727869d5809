/*
 * Finds classes and methods by linear search over their names and runs the stored function.
 * CallStatic turns a class name into an object id, and Call passes that id on to CallWith, which
 * checks the id, the method name and the argument count in that order before anything is recorded
 * or run.
 */
#include "platform/services/native_bridge.h"

#include "platform/core/log.h"

namespace platform {

void NativeBridge::RegisterClass(std::string_view className, std::vector<Method> methods) {
    for (Class& c : classes_)
        if (c.name == className) {
            // Replaced in place, so the index stays the same and objects handed out earlier reach
            // the new methods.
            c.methods = std::move(methods);
            return;
        }
    classes_.push_back({std::string(className), std::move(methods)});
}

NativeObject NativeBridge::CallStatic(std::string_view className, std::string_view method) {
    for (size_t i = 0; i < classes_.size(); ++i) {
        if (classes_[i].name != className) continue;
        // The first class gets id 1, since 0 marks an empty object.
        if (method == "instance") return NativeObject{uint32_t(i + 1)};
        LOG_WARN("NativeBridge: class '%.*s' has no static method '%.*s'; call ignored", int(className.size()),
                 className.data(), int(method.size()), method.data());
        return {};
    }
    LOG_WARN("NativeBridge: no platform class '%.*s' (static '%.*s' not called)", int(className.size()),
             className.data(), int(method.size()), method.data());
    return {};
}

bool NativeBridge::Call(NativeObject object, std::string_view method, std::initializer_list<std::string_view> args) {
    return CallWith(object, method, Args(args.begin(), args.size()));
}

bool NativeBridge::CallWith(NativeObject object, std::string_view method, Args args) {
    if (!object || object.id > classes_.size()) {
        LOG_WARN("NativeBridge: '%.*s' called on an empty platform object; call ignored", int(method.size()),
                 method.data());
        return false;
    }
    Class& c = classes_[object.id - 1];
    for (Method& m : c.methods) {
        if (m.name != method) continue;
        if (args.size() != m.argCount) {
            LOG_WARN("NativeBridge: %s.%s takes %zu argument(s), was given %zu; call ignored", c.name.c_str(),
                     m.name.c_str(), m.argCount, args.size());
            return false;
        }
        // At 256 records the oldest is dropped first, so the list does not grow past the limit.
        if (calls_.size() == kMaxRecords) calls_.erase(calls_.begin());
        CallRecord& r = calls_.emplace_back();
        r.className = c.name;
        r.method = m.name;
        // Copied into strings because the arguments are views that may not outlive the call.
        r.args.assign(args.begin(), args.end());
        m.call(args);
        // True means the method was run; its function returns nothing, so a failure inside it does
        // not show here.
        return true;
    }
    LOG_WARN("NativeBridge: platform class '%s' has no method '%.*s'; call ignored", c.name.c_str(),
             int(method.size()), method.data());
    return false;
}

} // namespace platform
