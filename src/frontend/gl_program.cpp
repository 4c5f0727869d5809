/*
 * Builds OpenGL programs from shader source and owns the resulting program name. Build compiles
 * both stages, links them and replaces the held program only after both steps succeed, so a failed
 * rebuild leaves the old one in place. The GL context must be current for these calls, and for the
 * destructor of a built program.
 */
#include "frontend/gl_program.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <vector>

namespace frontend {
namespace {

uint32_t Compile(GLenum kind, const char* source, std::string* error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so data() is a terminated empty string when the driver gives
        // no log.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

GlProgram::~GlProgram() {
    if (program_) glDeleteProgram(program_);
}

bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string* error) {
    std::string why;
    const uint32_t vs = Compile(GL_VERTEX_SHADER, vertexSource, &why);
    // The fragment stage is skipped after a vertex failure, so why holds the first error.
    const uint32_t fs = vs ? Compile(GL_FRAGMENT_SHADER, fragmentSource, &why) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (error) *error = std::string(name) + " " + why;
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only flagged here; GL frees them when the program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string(name) + " link: " + log;
        glDeleteProgram(p);
        return false;
    }
    if (program_) glDeleteProgram(program_);
    program_ = p;
    return true;
}

void GlProgram::Use() const { glUseProgram(program_); }

int GlProgram::Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

std::string TakeGlErrors() {
    std::string out;
    // GL can hold several error flags, and each call clears one. The bound ends the loop if
    // glGetError keeps reporting an error, as it can without a current context.
    for (int guard = 0; guard < 16; ++guard) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s0x%04x", out.empty() ? "" : " ", e);
        out += buf;
    }
    return out;
}

} // namespace frontend
