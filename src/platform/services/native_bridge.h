#pragma once
// Platform components reached by class name, the way the game reaches the
// phone's own plugins: a class's shared instance comes from its static
// "instance" accessor, then its methods are called by name with string
// arguments. An unknown class or method, or a wrong number of arguments, is
// refused with one log line naming them.
//
// PlatformServices registers the two the game uses (platform_services.h):
//   "ExitDialog"     CreateExitDialog(), ShowExitDialog()
//   "EmailComposer"  sendEmail(product, package, version, recipient)
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// A platform object's shared instance; empty when the look-up failed.
struct NativeObject {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const NativeObject&) const = default;
};

class NativeBridge {
public:
    using Args = std::span<const std::string_view>;
    struct Method {
        std::string name;
        size_t argCount = 0;
        std::function<void(Args)> call;
    };

    /// Registers a class with its methods; registering a name again replaces the class.
    void RegisterClass(std::string_view className, std::vector<Method> methods);
    /// Calls a static method of a class; the one there is, "instance", returns its shared instance.
    NativeObject CallStatic(std::string_view className, std::string_view method);
    /// Calls a method of an instance with string arguments; false (one log line) if refused.
    bool Call(NativeObject object, std::string_view method, std::initializer_list<std::string_view> args = {});
    bool CallWith(NativeObject object, std::string_view method, Args args);

    /// A call that was carried out, as "Class.method(arg, arg)" reads it.
    struct CallRecord {
        std::string className;
        std::string method;
        std::vector<std::string> args;
    };
    /// The calls carried out so far, oldest first (scenarios and tests read them); the oldest
    /// go once kMaxRecords are kept.
    const std::vector<CallRecord>& Calls() const { return calls_; }
    static constexpr size_t kMaxRecords = 256;

private:
    struct Class {
        std::string name;
        std::vector<Method> methods;
    };
    std::vector<Class> classes_; // NativeObject id = index + 1
    std::vector<CallRecord> calls_;
};

} // namespace platform
