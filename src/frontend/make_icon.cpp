// velmora_icon FILE [SIZE]: writes the game's icon as a PNG (256 pixels by default).
#include <cstdio>
#include <cstdlib>

#include "frontend/app_icon.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: velmora_icon FILE [SIZE]\n");
        return 2;
    }
    const int size = argc > 2 ? std::atoi(argv[2]) : 256;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "velmora_icon: SIZE is 16 to 1024 pixels\n");
        return 2;
    }
    if (!frontend::WritePng(argv[1], frontend::DrawAppIcon(size))) {
        std::fprintf(stderr, "velmora_icon: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
