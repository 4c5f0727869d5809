// The renderer's shaders must also build for a phone's GL ES 3.0: every shader the front
// end's sources hold (raw strings starting "#version 330 core") is compiled by the
// reference GLSL compiler as GLSL ES 3.00, with the default precisions an ES port declares.
// Shaders added later are picked up without changing this test.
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
        {
            std::ofstream f(file);
            f << "#version 300 es\nprecision highp float;\nprecision highp int;\n" << sh.body;
        }
        const fs::path log = dir / "log.txt";
        const std::string cmd = "glslangValidator " + file.string() + " > " + log.string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        std::ifstream l(log);
        std::stringstream why;
        why << l.rdbuf();
        EXPECT_EQ(status, 0) << sh.where << (sh.vertex ? " (vertex)" : " (fragment)") << ":\n" << why.str();
    }
    EXPECT_GT(vertex, 0);
    EXPECT_LT(vertex, static_cast<int>(shaders.size()));
    fs::remove_all(dir);
}
