#pragma once
// A linked GL shader program and its uniform locations (GL names kept as plain
// integers so this header needs no GL header).
#include <cstdint>
#include <string>

namespace frontend {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links; false with the compiler's log in `error`.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string* error);
    void Use() const;
    /// Location of a uniform, -1 when the program has none by that name (the driver may drop unused ones).
    int Uniform(const char* name) const;
    uint32_t Id() const { return program_; }

private:
    uint32_t program_ = 0;
};

/// Error text of the GL calls since the last check, "" when there was none (clears the error flags).
std::string TakeGlErrors();

} // namespace frontend
