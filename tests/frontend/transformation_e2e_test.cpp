// The shape change in the real window on a private virtual display: level 7's
// shape buttons clicked through the display server turn the boy into the wolf
// and the wolf boy and back; each form is drawn where the boy stood, and the
// three pictures are joined into one strip (docs/screenshots/transformation.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/scenes/scene_manager.h"
#include "support/log_capture.h"
#include "support/window_test.h"

namespace {

class TransformationE2E : public testing_support::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        OpenLevelInPlay("level7", 60);
        if (HasFatalFailure()) return;
    }

    testing_support::LogCapture log_;
};

// Half-size copies side by side.
frontend::Image Strip(const std::vector<frontend::Image>& shots) {
    frontend::Image out;
    const int w = shots[0].width / 2, h = shots[0].height / 2;
    out.width = w * int(shots.size());
    out.height = h;
    out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 0);
    for (size_t i = 0; i < shots.size(); ++i)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            uint8_t p[4];
                            shots[i].Pixel(2 * x + dx, 2 * y + dy, p);
                            sum += p[c];
                        }
                    out.rgba[(size_t(y) * size_t(out.width) + size_t(w) * i + size_t(x)) * 4 + size_t(c)] =
                        uint8_t(sum / 4);
                }
    return out;
}

// How much two pictures differ over a box (summed channel differences, 0..765 a pixel, averaged).
double BoxChange(const frontend::Image& a, const frontend::Image& b, int x0, int y0, int x1, int y1) {
    double total = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint8_t p[4], q[4];
            a.Pixel(x, y, p);
            b.Pixel(x, y, q);
            total += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            ++n;
        }
    return n ? total / n : 0;
}

TEST_F(TransformationE2E, TheShapeButtonsShowTheBoyTheWolfAndTheWolfBoyInTurn) {
    ASSERT_TRUE(Active("Pakistan"));
    const frontend::Image boy = Shot();

    Click("Canvas/HealthBar/Shapes/WolfButton");
    Frames(40);
    EXPECT_TRUE(Active("Wolf"));
    EXPECT_FALSE(Active("Pakistan"));
    const frontend::Image wolf = Shot();

    Click("Canvas/HealthBar/Shapes/WolfBoyButton");
    Frames(40);
    EXPECT_TRUE(Active("WolfBoy"));
    EXPECT_FALSE(Active("Wolf"));
    const frontend::Image wolfBoy = Shot();

    // Each form is drawn in the middle of the screen, where the camera follows the character.
    const int cx = boy.width / 2, cy = boy.height / 2;
    EXPECT_GT(BoxChange(boy, wolf, cx - 120, cy - 60, cx + 120, cy + 200), 4.0) << "the wolf took the boy's place";
    EXPECT_GT(BoxChange(wolf, wolfBoy, cx - 120, cy - 60, cx + 120, cy + 200), 4.0) << "the wolf boy took the wolf's";
    // The portrait at the top left changes with the form.
    EXPECT_GT(BoxChange(boy, wolf, 0, 40, 120, 140), 10.0);

    Click("Canvas/HealthBar/Shapes/BoyButton");
    Frames(10);
    EXPECT_TRUE(Active("Pakistan"));

    if (const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(frontend::WritePng(std::string(dir) + "/transformation.png", Strip({boy, wolf, wolfBoy})));
    }
}

} // namespace
