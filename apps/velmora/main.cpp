// velmora: the game and its tools.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"

int main(int argc, char** argv) {
    velmora::Args args(argv + 1, argv + argc);
    if (!args.empty()) {
        const std::string& first = args.front();
        // A tool gets its arguments without its own name: `velmora bot x` hands RunBot just `x`.
        velmora::Args rest(args.begin() + 1, args.end());
        if (first == "--help" || first == "-h" || first == "help") {
            velmora::PrintUsage();
            return 0;
        }
        if (first == "--version") {
            std::printf("velmora %s\n", velmora::VersionText());
            return 0;
        }
        if (first == "bench") return velmora::RunBench(rest);
        if (first == "validate") return velmora::RunValidate(rest);
        if (first == "format") return velmora::RunFormat(rest);
        if (first == "scenario") return velmora::RunScenario(rest);
        if (first == "replay") return velmora::RunReplay(rest);
        if (first == "bot") return velmora::RunBot(rest);
        if (first == "soak") return velmora::RunSoak(rest);
        // A first argument that starts with '-' is an option, so it falls through to RunGame,
        // which gets the whole list with that argument still in it. Anything else, an empty string
        // included, counts as a mistyped command and ends with status 2.
        if (first.empty() || first[0] != '-') {
            std::fprintf(stderr, "velmora: unknown command '%s' (see velmora --help)\n", first.c_str());
            return 2;
        }
    }
    return velmora::RunGame(args);
}
