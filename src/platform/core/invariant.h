#pragma once
// Programmer errors against the engine's own rules: a write through a handle
// whose body or agent is gone, a system installed twice. Designer mistakes log
// and carry on (see SetUpFaults); these are bugs in code. Release builds keep
// the call's defined result (it is ignored, with the log line its caller
// writes); debug and sanitizer builds stop right at the break, with the place
// and what was broken, so the bug is found where it happens.
//
//   VELMORA_INVARIANT(!world_, "physics: Install called while installed in a world");
//
// Tests of the defined result hold a invariant::Tolerated for their length.
namespace platform::invariant {

/// Whether a broken invariant stops the run: true in builds without NDEBUG.
bool Stops();

/// Reports a broken invariant: an error line naming the place, then a stop when Stops().
void Broken(const char* file, int line, const char* what);

/// While it lives, broken invariants are only logged (tests of the defined result).
class Tolerated {
public:
    Tolerated();
    ~Tolerated();
    Tolerated(const Tolerated&) = delete;
    Tolerated& operator=(const Tolerated&) = delete;

private:
    bool old_;
};

} // namespace platform::invariant

#define VELMORA_INVARIANT(cond, what)                                                 \
    do {                                                                              \
        if (!(cond)) ::platform::invariant::Broken(__FILE__, __LINE__, (what));       \
    } while (0)
