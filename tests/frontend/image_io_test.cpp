// Image files as the texture loader reads them: damaged ones are refused before anything
// large is reserved, sound ones load.
#include <gtest/gtest.h>

#include <string>

#include "frontend/image_io.h"

namespace {

TEST(ImageFile, DamagedFilesAreRefusedAndSoundOnesLoad) {
    const std::string dir = VELMORA_FUZZ_CORPUS "/texture/";
    struct Case {
        const char* file;
        bool loads;
        const char* why; // part of the error
    } cases[] = {
        {"red_4x4.png", true, ""},
        {"huge_header.png", false, "larger than 16384 pixels a side"},
        {"png_chunk_claims_2gb.png", false, "a PNG chunk runs past the end of the file"},
        {"no_such_file.png", false, "cannot be read"},
    };
    for (const Case& c : cases) {
        frontend::Image image;
        std::string error;
        EXPECT_EQ(frontend::LoadImage(dir + c.file, image, &error), c.loads) << c.file;
        if (c.loads) {
            EXPECT_EQ(image.width, 4);
            EXPECT_EQ(image.rgba.size(), 4u * 4u * 4u);
        } else {
            EXPECT_NE(error.find(c.why), std::string::npos) << c.file << ": " << error;
        }
    }
}

} // namespace
