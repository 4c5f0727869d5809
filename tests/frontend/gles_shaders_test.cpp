// The renderer's shaders must also build for a phone's GL ES 3.0: every shader the front
// end's sources hold (raw strings starting "#version 330 core") is compiled by the
// reference GLSL compiler as GLSL ES 3.00, with the default precisions an ES port declares.
// Shaders added later are picked up without changing this test.
//
// The documented exceptions (docs/android.md, "GL ES 3.0") are listed below by the feature
// they use; such a shader must still build as GLSL ES 3.20, where the feature is core, so the
// exception stays the only change the port has to make to it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Shader {
    std::string where; // file and the shader's ordinal in it
    std::string body;  // after the version line
    bool vertex = false;
};

std::vector<Shader> ShadersIn(const fs::path& dir) {
    std::vector<Shader> out;
    const std::string open = "R\"(#version 330 core\n";
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".cpp") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        int n = 0;
        for (size_t at = s.find(open); at != std::string::npos; at = s.find(open, at + 1)) {
            const size_t begin = at + open.size();
            const size_t end = s.find(")\"", begin);
            if (end == std::string::npos) break;
            Shader sh;
            sh.where = e.path().filename().string() + " #" + std::to_string(++n);
            sh.body = s.substr(begin, end - begin);
            sh.vertex = sh.body.find("gl_Position") != std::string::npos;
            out.push_back(std::move(sh));
        }
    }
    return out;
}

// Features ES 3.00 lacks that a shader may use while docs/android.md says how the port
// replaces them.
struct Exception {
    const char* feature;
    const char* replacement;
};
constexpr Exception kExceptions[] = {
    {"samplerBuffer", "a 2D float texture read with texelFetch (docs/android.md)"},
};

const Exception* ExceptionOf(const Shader& sh) {
    for (const Exception& e : kExceptions)
        if (sh.body.find(e.feature) != std::string::npos) return &e;
    return nullptr;
}

} // namespace

TEST(GlesShaders, EveryRendererShaderCompilesAsGlslEs300) {
    ASSERT_EQ(std::system("command -v glslangValidator >/dev/null 2>&1"), 0)
        << "the GLSL reference compiler is missing (tools/bootstrap installs glslang-tools)";
    const std::vector<Shader> shaders = ShadersIn(VELMORA_FRONTEND_SOURCES);
    ASSERT_GE(shaders.size(), 4u) << "no shaders found in the front end's sources";
    const fs::path dir = fs::temp_directory_path() / ("velmora_gles_" + std::to_string(getpid()));
    fs::create_directories(dir);
    int vertex = 0;
    for (size_t i = 0; i < shaders.size(); ++i) {
        const Shader& sh = shaders[i];
        vertex += sh.vertex ? 1 : 0;
        const fs::path file = dir / ("shader" + std::to_string(i) + (sh.vertex ? ".vert" : ".frag"));
        const Exception* exception = ExceptionOf(sh);
        {
            std::ofstream f(file);
            f << (exception ? "#version 320 es\n" : "#version 300 es\n")
              << "precision highp float;\nprecision highp int;\n";
            if (exception) f << "precision highp samplerBuffer;\n";
            f << sh.body;
        }
        const fs::path log = dir / "log.txt";
        const std::string cmd = "glslangValidator " + file.string() + " > " + log.string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        std::ifstream l(log);
        std::stringstream why;
        why << l.rdbuf();
        EXPECT_EQ(status, 0) << sh.where << (sh.vertex ? " (vertex)" : " (fragment)")
                             << (exception ? std::string(" (as ES 3.20; uses ") + exception->feature + ")" : "")
                             << ":\n" << why.str();
    }
    EXPECT_GT(vertex, 0);
    EXPECT_LT(vertex, static_cast<int>(shaders.size()));
    fs::remove_all(dir);
}
