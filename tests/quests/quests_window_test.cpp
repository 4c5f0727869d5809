// The quest board and the ranking panel in the real window: what a player sees
// after opening the board and after a ranking, read back from the screen.
// With VELMORA_SCREENSHOT_DIR set, the pictures go there (docs/screenshots).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "frontend/image_io.h"
#include "frontend/virtual_display.h"
#include "frontend/window.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/data/content_problem.h"
#include "platform/engine/engine.h"
#include "platform/reflect/type_registry.h"
#include "platform/scenes/scene_manager.h"
#include "platform/store/store.h"
#include "platform/ui/rect_transform.h"
#include "quests/ScoreMeter.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

struct Rgb {
    int r, g, b;
};

bool Near(const Rgb& p, int r, int g, int b, int tolerance = 14) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

class QuestScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStatics();
        if (!frontend::VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: no display to open a window on";
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        display_ = frontend::VirtualDisplay::Start(1280, 720, &error);
        ASSERT_TRUE(display_) << error;
        frontend::WindowOptions options;
        options.vsync = false;
        window_ = frontend::Window::Open(options, &error);
        ASSERT_TRUE(window_) << error;
        engine_ = std::make_unique<Engine>(world_, EngineOptions{.assetsRoot = VELMORA_TEST_ASSETS, .store = &store_});
    }
    void TearDown() override {
        engine_.reset();
        window_.reset();
        display_.reset();
        ResetStatics();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(window_->PumpEvents(world_.Input()));
            world_.Frame(1.0f / 60.0f);
            window_->Render(world_);
        }
    }
    /// A click at the centre of an interface element, through the window's event queue.
    void ClickOn(const char* path) {
        GameObject* o = world_.Find(path);
        ASSERT_NE(o, nullptr) << path;
        Rect r;
        ASSERT_TRUE(o->GetComponent<RectTransform>()->ScreenRect(r)) << path;
        window_->PushClick({r.x + r.w / 2, r.y + r.h / 2});
        Frames(3);
    }
    /// The pixel of an interface element at fractions (fx, fy) of its rectangle, as the last frame drew it.
    Rgb PixelOf(const char* path, float fx = 0.5f, float fy = 0.5f) {
        GameObject* o = world_.Find(path);
        Rect r;
        if (!o || !o->GetComponent<RectTransform>()->ScreenRect(r)) return {-1, -1, -1};
        const std::string file = (std::filesystem::temp_directory_path() / "quests_window_test.png").string();
        frontend::Image img;
        if (!window_->SaveScreenshot(file) || !frontend::LoadImage(file, img)) return {-1, -1, -1};
        std::filesystem::remove(file);
        const int x = int(r.x + r.w * fx), y = img.height - 1 - int(r.y + r.h * fy); // image rows run top down
        if (x < 0 || y < 0 || x >= img.width || y >= img.height) return {-1, -1, -1};
        const uint8_t* px = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
        return {px[0], px[1], px[2]};
    }
    void Keep(const char* name) {
        if (const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR")) window_->SaveScreenshot(std::string(dir) + "/" + name);
    }

    testing_support::LogCapture log_;
    std::unique_ptr<frontend::VirtualDisplay> display_;
    std::unique_ptr<frontend::Window> window_;
    World world_;
    Store store_ = Store::OpenInMemory();
    std::unique_ptr<Engine> engine_;
};

TEST_F(QuestScreens, TheBoardOpensFromItsButtonWithReadyQuestsOnTop) {
    // A player some way in: the first kill quest claimed, three quests ready.
    store_.SetInt("Total Enemies Kills In All Missions", 18);
    store_.SetInt("Total HeadShot", 7);
    store_.SetFloat("Total Time Played", 700.f);
    store_.SetInt("Total Enemies Kills By Weapon Sniper", 4);
    store_.SetInt("Total Enemies Kills By Weapon AK47", 12);
    store_.SetInt("Total Enemies Kills By Weapon Shotgun", 2);
    store_.SetInt("Total Enemies Kills In Mission1", 8);
    store_.SetInt("Total Enemy In Mission 1", 10);
    store_.SetInt("TotalMedal", 120);
    store_.SetInt("TaskCompleted0", 1);
    ASSERT_TRUE(engine_->Scenes().LoadSceneNow("mainmenu"));
    Frames(3);
    const char* claim = "QuestBoard/BoardCanvas/Panel/List/quest1 (1)/Claim";
    const Rgb gold{216, 154, 28}; // the claim buttons' colour, left of their label
    auto claimShown = [&] {
        const Rgb p = PixelOf(claim, 0.08f);
        return Near(p, gold.r, gold.g, gold.b);
    };
    EXPECT_FALSE(claimShown()) << "the board shows before it was opened";

    ClickOn("QuestBoard/MenuCanvas/QuestsButton");
    EXPECT_TRUE(claimShown()) << "no claim button on the top row";
    ClickOn(claim);
    EXPECT_EQ(store_.GetInt("TotalMedal"), 130);
    Frames(80); // the medal total counts up
    Keep("quest_board.png");
    // Two quests are still ready after the claim: the top row still offers one.
    EXPECT_TRUE(claimShown());
}

TEST_F(QuestScreens, TheRankingShowsTheLeaderOnTopOverTheLevel) {
    // The level carries the panel inactive and the counters on GameManager, which
    // start from 0; the panel is shown once the sides have scored.
    ASSERT_TRUE(engine_->Scenes().LoadSceneNow("level1"));
    Frames(1);
    game::ScoreMeter::Pakistan = 7, game::ScoreMeter::China = 3, game::ScoreMeter::Rusia = 11;
    game::ScoreMeter::UK = 1, game::ScoreMeter::Srilanka = 11, game::ScoreMeter::India = 5;
    GameObject* panel = nullptr;
    world_.ForEachObject([&](GameObject& o) {
        if (!panel && o.Name() == "RankingPanel" && !o.GetTransform().Parent()) panel = &o;
    });
    ASSERT_NE(panel, nullptr) << "the level carries no ranking panel";
    panel->SetActive(true);
    Frames(300); // past the slides and the freeze
    Keep("ranking_panel.png");

    EXPECT_EQ(world_.GetClock().TimeScale(), 0.0f);
    // Rusia and Srilanka tie; Srilanka, listed later, holds the top slot, UK the bottom one.
    const Rgb top = PixelOf("RankingPanel/Panel/Rows/SrilankaSlide/Flag");
    EXPECT_TRUE(Near(top, 224, 160, 32)) << top.r << "," << top.g << "," << top.b;
    GameObject* sri = world_.Find("RankingPanel/Panel/Rows/SrilankaSlide");
    GameObject* uk = world_.Find("RankingPanel/Panel/Rows/UKSlide");
    ASSERT_TRUE(sri && uk);
    EXPECT_NEAR(sri->GetTransform().LocalPosition().y, 15, 0.01);
    EXPECT_NEAR(uk->GetTransform().LocalPosition().y, -152, 0.01);
}

} // namespace
