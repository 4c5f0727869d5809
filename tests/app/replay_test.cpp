// Recorded runs played back: the test player's runs replay hash for hash, twice in one
// process; a replay fed one different frame names that frame; recording files survive a
// round trip and damaged ones are refused with their line; the state hash sees what it claims.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "level_bot.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/reflect/type_registry.h"
#include "platform/scenes/scene_manager.h"
#include "platform/store/store.h"
#include "platform/testing/run_recording.h"
#include "platform/testing/state_hash.h"
#include "recorded_run.h"
#include "support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using platform::Recording;

// Plays level2 with the test player and keeps the recording. One state hash is taken every
// hashEvery frames, so 900 frames at 10 give 90 checks, and 1 gives a check for each frame.
velmora::BotRunResult RecordedBotRun(uint64_t seed, long long frames, int hashEvery) {
    velmora::BotRunOptions o;
    o.level = "level2";
    o.seed = seed;
    o.maxFrames = frames;
    o.assets = VELMORA_TEST_ASSETS;
    o.hashEvery = hashEvery;
    o.record = true;
    return velmora::RunLevelBot(o);
}

// The directory is shared and has a fixed name, so writing the same name again replaces the
// earlier file. The damage cases further down reuse one name this way.
std::string TempFile(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / "velmora_replay_test";
    fs::create_directories(dir);
    return (dir / name).string();
}

// The second pass runs in a process where the first has already played. Game-wide state that a
// replay failed to put back at its start would show up here as a mismatch in pass 2.
TEST(Replay, RecordedBotRunsReplayWithTheSameHashesTwiceInOneProcess) {
    testing_support::LogCapture log;
    for (uint64_t seed : {1u, 9u}) {
        const velmora::BotRunResult run = RecordedBotRun(seed, 900, 10);
        ASSERT_TRUE(run.entered);
        ASSERT_EQ(run.recording.frames.size(), 900u);
        ASSERT_EQ(run.recording.checks.size(), 90u);
        for (int pass = 1; pass <= 2; ++pass) {
            const velmora::ReplayResult r = velmora::ReplayRecording(run.recording, VELMORA_TEST_ASSETS, false);
            ASSERT_TRUE(r.error.empty()) << r.error;
            // The message is only evaluated when the check fails, which is exactly when diverged
            // holds a value to read.
            EXPECT_FALSE(r.diverged) << "seed " << seed << ", replay " << pass << ": diverged at frame "
                                     << r.diverged->frame;
            EXPECT_EQ(r.frames, 900u);
            // Absence of a divergence is not enough: a replay that compared too few hashes would
            // also report none, so the number matched must equal the number recorded.
            EXPECT_EQ(r.matched, run.recording.checks.size()) << "seed " << seed << ", replay " << pass;
            EXPECT_EQ(r.finalHash, run.finalHash) << "seed " << seed << ", replay " << pass;
        }
    }
}

TEST(Replay, ADivergingReplayNamesTheFirstFrameThatDiffers) {
    testing_support::LogCapture log;
    // Hashing every frame lets the replay name the exact frame that differs. With a hash every 10
    // frames, a change in frame 441 would only be noticed at 450.
    velmora::BotRunResult run = RecordedBotRun(3, 600, 1);
    ASSERT_EQ(run.recording.checks.size(), 600u);
    // Frame 450 (index 449) gets the stick pushed the other way: the player is in play by then.
    const platform::Recording original = run.recording;
    platform::InputFeed& feed = run.recording.frames[449].feed;
    // Picks whichever full push the recording does not already hold, so the edited frame is
    // certain to differ from the original.
    feed.stick = feed.stick == platform::Vec2{-1, 0} ? platform::Vec2{1, 0} : platform::Vec2{-1, 0};
    // The last argument asks for a listing of the world's state at frame 450, returned in stateAt.
    const velmora::ReplayResult r = velmora::ReplayRecording(run.recording, VELMORA_TEST_ASSETS, false, 450);
    ASSERT_TRUE(r.diverged);
    // Frames count from 1, so index 449 is frame 450. The changed input already shows in that same
    // frame's hash, which leaves 449 as the last match.
    EXPECT_EQ(r.diverged->frame, 450u);
    EXPECT_EQ(r.lastMatch, 449u);
    EXPECT_GE(r.matched, 449u) << "every frame before the change matched";
    EXPECT_NE(r.diverged->recorded, r.diverged->replayed);

    // The state listings of the two runs at that frame tell where they part: a position (the
    // stick turned the camera and moved the player), and little else yet.
    const velmora::ReplayResult same = velmora::ReplayRecording(original, VELMORA_TEST_ASSETS, false, 450);
    // The untouched copy must replay without a mismatch, or its listing could not serve as the
    // reference for frame 450.
    ASSERT_FALSE(same.diverged);
    std::istringstream a(same.stateAt), b(r.stateAt);
    std::string la, lb, object, firstDiffering;
    size_t differing = 0, lines = 0;
    // Walks both listings in step, one line from each. This relies on the two runs listing the
    // same objects in the same order, since one extra line would make everything after it differ.
    while (std::getline(a, la) && std::getline(b, lb)) {
        ++lines;
        // Keeps the latest object heading, so that a differing field line below it can be reported
        // together with the object it belongs to.
        if (la.rfind("object ", 0) == 0) object = la;
        // The counter only moves when the lines differ, because && stops early. Its old value is 0
        // just once, so the first difference is kept and later ones are merely counted.
        if (la != lb && differing++ == 0) firstDiffering = object + " / " + la;
    }
    EXPECT_GT(lines, 1000u) << "every object and field is listed";
    EXPECT_GT(differing, 0u);
    EXPECT_LT(differing, lines / 10) << "only what the stick moved differs";
    EXPECT_EQ(firstDiffering.rfind("object ", 0), 0u) << firstDiffering;
    EXPECT_NE(firstDiffering.find("  transform = "), std::string::npos) << firstDiffering;
}

TEST(Replay, RecordingFilesRoundTripAndDamagedOnesAreRefusedWithTheirLine) {
    testing_support::LogCapture log;
    velmora::BotRunResult run = RecordedBotRun(5, 300, 10);
    // These entries try the file's text form: a key with a tab and a newline, a value with a
    // newline, and a float in hexadecimal, where 0x1.8p-1 is 1.5 / 2 = 0.75. Unescaped, the
    // newlines would break a format that is read line by line.
    run.recording.header.store = {{"level", "i 3"}, {"tab\tand\nnewline", "s two\nlines"}, {"volume", "f 0x1.8p-1"}};
    const std::string path = TempFile("round_trip.rec");
    std::string error;
    ASSERT_TRUE(platform::WriteRecording(run.recording, path, &error)) << error;
    Recording back;
    ASSERT_TRUE(platform::ReadRecording(path, back, &error)) << error;
    EXPECT_EQ(back.header.seed, 5u);
    EXPECT_EQ(back.header.scene, "level2");
    EXPECT_EQ(back.header.content, platform::ContentFingerprint(VELMORA_TEST_ASSETS));
    EXPECT_EQ(back.header.content.size(), 16u);
    EXPECT_EQ(back.header.store, run.recording.header.store);
    ASSERT_EQ(back.frames.size(), run.recording.frames.size());
    for (size_t i = 0; i < back.frames.size(); ++i) {
        EXPECT_TRUE(back.frames[i].feed == run.recording.frames[i].feed) << "frame " << i + 1;
        // Compared exactly, not within a tolerance: a frame time rounded on its way through the
        // file would make the replay step the world differently.
        EXPECT_EQ(back.frames[i].seconds, run.recording.frames[i].seconds) << "frame " << i + 1;
    }
    ASSERT_EQ(back.checks.size(), run.recording.checks.size());
    for (size_t i = 0; i < back.checks.size(); ++i) EXPECT_EQ(back.checks[i].hash, run.recording.checks[i].hash);

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string good = text.str();
    struct Damage {
        const char* what;
        std::string from, to;
        const char* says;
    };
    // Each case swaps one piece of a good file. With 301 frames promised and 300 written, the
    // reader takes the checks line for the start of frame 301, which is why that message complains
    // of a field named 'checks'.
    const Damage cases[] = {
        {"another kind of file", "velmora-recording 1", "hello", "line 1: not a recording"},
        {"an unknown frame field", "\n.\n", "\nq 1\n", "unknown frame field 'q'"},
        {"a frame field without its value", "\n.\n", "\np 0x1p+0\n", "frame field 'p' has a bad value"},
        {"a key beyond the keyboard", "\n.\n", "\nkd fffffffffff\n", "frame field 'kd' has a bad value"},
        {"more frames promised than written", "frames 300", "frames 301", "unknown frame field 'checks'"},
        {"the end line missing", "end\n", "", "expected 'end'"},
        {"a negative seed", "seed 5", "seed -5", "line 4: expected 'seed N'"},
    };
    for (const Damage& d : cases) {
        std::string bad = good;
        const size_t at = bad.find(d.from);
        // If the text to damage were not found, the case would test nothing, so a change of the
        // file format has to fail here and not pass unnoticed.
        ASSERT_NE(at, std::string::npos) << d.what;
        bad.replace(at, d.from.size(), d.to);
        const std::string damaged = TempFile("damaged.rec");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before ReadRecording opens it.
        std::ofstream(damaged, std::ios::trunc) << bad;
        Recording r;
        EXPECT_FALSE(platform::ReadRecording(damaged, r, &error)) << d.what;
        EXPECT_NE(error.find(d.says), std::string::npos) << d.what << ": " << error;
        EXPECT_NE(error.find("line "), std::string::npos) << d.what << ": " << error;
    }
}

// Makes one small change at a time and expects a different hash, then undoes it and expects the
// first hash back. The second half shows that the hash depends on the state alone and not on how
// the state was reached.
TEST(StateHash, FollowsPositionsGameWideValuesRandomStateAndStoreWrites) {
    testing_support::LogCapture log;
    // Statics outlive a test, so counts left by earlier tests in this process are cleared first.
    // The undo of the kill count writes 0 and needs the counter to start there.
    platform::ResetStatics();
    platform::Store store = platform::Store::OpenInMemory();
    platform::World world(4);
    platform::Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS, .store = &store});
    ASSERT_TRUE(engine.Scenes().LoadSceneNow("level2"));
    world.Frame(1.0f / 60.0f);
    const uint64_t start = platform::HashWorldState(world, &store);
    EXPECT_EQ(platform::HashWorldState(world, &store), start) << "the hash of one state changed by itself";

    platform::StaticInfo* kills = platform::FindStatic("TimeController.enemyCounter");
    ASSERT_TRUE(kills);
    platform::GameObject* moon = world.Find("Moon"); // a light: nothing on it reacts to being moved
    ASSERT_TRUE(moon);
    struct Change {
        const char* what;
        std::function<void()> make, undo;
    };
    // Saved so that the undo can write back the very same floats. Subtracting the offset again
    // could leave a rounding difference, and the hash would see it.
    const platform::Vec3 at = moon->GetTransform().LocalPosition();
    const Change changes[] = {
        {"a kill counted", [&] { platform::SetStaticValue(*kills, platform::Value{int32_t{1}}); },
         [&] { platform::SetStaticValue(*kills, platform::Value{int32_t{0}}); }},
        {"the moon moved a hair", [&] { moon->GetTransform().SetLocalPosition(at + platform::Vec3{0, 0, 1e-5f}); },
         [&] { moon->GetTransform().SetLocalPosition(at); }},
        {"the moon switched off", [&] { moon->SetActive(!moon->ActiveSelf()); },
         [&] { moon->SetActive(!moon->ActiveSelf()); }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_NE(platform::HashWorldState(world, &store), start) << c.what;
        c.undo();
        EXPECT_EQ(platform::HashWorldState(world, &store), start) << c.what << ", undone";
    }
    // What cannot be undone: a number drawn, a value saved.
    world.GetRandom().NextU64();
    // The draw can't be taken back, so this becomes the new base. Comparing the store write with
    // start instead would prove nothing, as the draw alone already made the hash differ from it.
    const uint64_t drawn = platform::HashWorldState(world, &store);
    EXPECT_NE(drawn, start) << "a random number drawn";
    ASSERT_TRUE(store.SetInt("bot-test", 1));
    EXPECT_NE(platform::HashWorldState(world, &store), drawn) << "a store write";
    // The store is optional: with null the world is hashed without one, and the result is still
    // repeatable.
    EXPECT_EQ(platform::HashWorldState(world, nullptr), platform::HashWorldState(world, nullptr));
}

// Ten recorded runs of a minute of play each, on ten levels with ten seeds, replay with no
// hash differing.
TEST(Replay, TenMinuteLongBotRunsReplayWithoutAMismatch) {
    testing_support::LogCapture log;
    for (int i = 1; i <= 10; ++i) {
        velmora::BotRunOptions o;
        // Run i plays level i with seed 100 + i, so level1 gets 101 and level10 gets 110.
        o.level = "level" + std::to_string(i);
        o.seed = static_cast<uint64_t>(100 + i);
        o.maxFrames = 3600;
        o.assets = VELMORA_TEST_ASSETS;
        o.record = true;
        const velmora::BotRunResult run = velmora::RunLevelBot(o);
        ASSERT_TRUE(run.entered) << o.level;
        const velmora::ReplayResult r = velmora::ReplayRecording(run.recording, VELMORA_TEST_ASSETS, false);
        EXPECT_FALSE(r.diverged) << o.level << ": diverged at frame " << r.diverged->frame;
        EXPECT_EQ(r.matched, run.recording.checks.size()) << o.level;
        // Together with the matched count, this rules out a replay that ended early and so never
        // reached a mismatch.
        EXPECT_EQ(r.frames, run.recording.frames.size()) << o.level;
    }
}

TEST(Replay, TheContentFingerprintFollowsScenesAndTemplates) {
    const fs::path root = fs::temp_directory_path() / "velmora_replay_test" / "content";
    // Clears what an earlier run left behind, as stray files could otherwise become part of the
    // fingerprint.
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    std::ofstream(root / "manifest.json") << "{}";
    std::ofstream(root / "scenes" / "a.json") << "{\"objects\": []}";
    const std::string first = platform::ContentFingerprint(root.string());
    EXPECT_EQ(first.size(), 16u);
    EXPECT_EQ(platform::ContentFingerprint(root.string()), first);
    std::ofstream(root / "scenes" / "a.json") << "{\"objects\": [{}]}";
    EXPECT_NE(platform::ContentFingerprint(root.string()), first) << "a scene changed";
    // A content root that does not exist gives an empty string and not the fingerprint of empty
    // content, so callers can tell the two apart.
    EXPECT_EQ(platform::ContentFingerprint((root / "missing").string()), "");
}

// Both stores receive the same pairs, a from zeta to kappa and b in reverse. Entries come back
// sorted by key, so alpha leads although it was written second in one store and fifth in the
// other.
TEST(StateHash, StoreContentsListTheSameWhateverOrderTheyWereWritten) {
    platform::Store a = platform::Store::OpenInMemory(), b = platform::Store::OpenInMemory();
    const char* keys[] = {"zeta", "alpha", "mid", "beta", "omega", "kappa"};
    for (int i = 0; i < 6; ++i) a.SetInt(keys[i], i);
    for (int i = 5; i >= 0; --i) b.SetInt(keys[i], i);
    EXPECT_EQ(a.Entries(), b.Entries());
    EXPECT_EQ(a.Entries().front().first, "alpha");
    // The digest is of the writes in order: the same contents written in another order differ.
    EXPECT_NE(a.WriteDigest(), b.WriteDigest());
    platform::Store c = platform::Store::OpenInMemory();
    // Entries hands out values in the text form that SetEntry reads, a type letter and then the
    // value, so a store can be copied pair by pair.
    for (const auto& [key, value] : a.Entries()) ASSERT_TRUE(c.SetEntry(key, value)) << key;
    EXPECT_EQ(c.Entries(), a.Entries());
    c.RestartWriteDigest();
    EXPECT_EQ(c.WriteDigest(), 0u);
    // Neither an unknown type letter nor an integer too large for 32 bits is stored; both are
    // refused.
    EXPECT_FALSE(c.SetEntry("k", "x 1"));
    EXPECT_FALSE(c.SetEntry("k", "i 99999999999"));
}

} // namespace
