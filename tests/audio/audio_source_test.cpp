// Sources and voices on the main thread: timing on real time, pauses, life
// cycle, the voice pool, and the warnings bad set-up gives.
#include <gtest/gtest.h>

#include "support/allocation_counter.h"
#include "audio_fixture.h"
#include "platform/reflect/type_registry.h"

using namespace platform;
using audio_test::AudioFixture;
using audio_test::ConstantClip;

namespace {

using Voices = AudioFixture;

// The checks fall at frames 6, 15, 16, 21 and 22, one frame before each end and at the end itself,
// so a voice that lasts a single frame too long or too short is caught.
TEST_F(Voices, OneShotsOverlapAndEachEndsWhenItsClipIsOver) {
    const SoundClip quarter = Bank(ConstantClip(0.1f, 0.25)); // 16 frames of 1/64 s
    AudioSource& s = Source();
    s.PlayOneShot(quarter);
    Frames(6);
    s.PlayOneShot(quarter); // starts at 6/64 s, ends at 22/64 s
    EXPECT_EQ(s.VoiceCount(), 2);
    EXPECT_FALSE(s.IsPlaying()) << "one-shots are not the source's Play() clip";
    Frames(9);
    EXPECT_EQ(s.VoiceCount(), 2) << "at 15/64 s both still sound";
    Frames(1);
    EXPECT_EQ(s.VoiceCount(), 1) << "the first ends at exactly 0.25 s";
    Frames(5);
    EXPECT_EQ(s.VoiceCount(), 1);
    Frames(1);
    EXPECT_EQ(s.VoiceCount(), 0);
}

TEST_F(Voices, PitchScalesTheLengthAndTimeScaleDoesNot) {
    struct Case {
        float pitch;
        float timeScale;
        // The clip's 16 frames divided by the pitch: 8 at pitch 2, 32 at pitch 0.5. The time scale
        // does not enter, and even at 0 the clip ends after 16 frames, because voices run on real
        // time.
        int frames; // frames of 1/64 s the quarter-second clip lasts
    } cases[] = {{1.0f, 1.0f, 16}, {2.0f, 1.0f, 8}, {0.5f, 1.0f, 32}, {1.0f, 0.0f, 16}, {1.0f, 0.25f, 16}};
    const SoundClip quarter = Bank(ConstantClip(0.1f, 0.25));
    for (const Case& c : cases) {
        AudioSource& s = Source();
        s.pitch = c.pitch;
        s.clip = quarter;
        world.GetClock().SetTimeScale(c.timeScale);
        s.Play();
        // Still playing one frame before the end and silent one frame later, which pins the length
        // exactly. The clock keeps its time scale between cases, so each case sets its own.
        Frames(c.frames - 1);
        EXPECT_TRUE(s.IsPlaying()) << "pitch " << c.pitch << ", time scale " << c.timeScale;
        Frames(1);
        EXPECT_FALSE(s.IsPlaying()) << "pitch " << c.pitch << ", time scale " << c.timeScale;
    }
}

TEST_F(Voices, PlayRestartsLoopRepeatsStopEndsEverything) {
    const SoundClip quarter = Bank(ConstantClip(0.1f, 0.25));
    AudioSource& s = Source();
    s.clip = quarter;
    s.Play();
    Frames(10);
    s.Play(); // from the start again, still one Play() voice
    EXPECT_EQ(s.VoiceCount(), 1);
    Frames(15);
    EXPECT_TRUE(s.IsPlaying()) << "restarted at 10/64 s, so it lasts to 26/64 s";
    Frames(1);
    EXPECT_FALSE(s.IsPlaying());

    s.loop = true;
    s.Play();
    s.PlayOneShot(quarter);
    // 200 frames are 12.5 lengths of the clip, so the loop has wrapped many times while the
    // one-shot ended after 16 frames.
    Frames(200);
    EXPECT_TRUE(s.IsPlaying()) << "a looping clip plays until stopped";
    EXPECT_EQ(s.VoiceCount(), 1) << "the one-shot does not loop";
    s.PlayOneShot(quarter);
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(s.VoiceCount(), 0) << "Stop ends the one-shots too";
}

// Runs the same steps under each kind of pause. Four frames are played, then the pause lasts 300,
// far longer than the 12 still to come, so a voice that kept running would be over by then.
TEST_F(Voices, PausesHoldVoicesWhereTheyAre) {
    // The listener's pause is global and leaves IsPlaying alone; a source's pause is its own.
    for (const bool listenerPause : {true, false}) {
        const SoundClip quarter = Bank(ConstantClip(0.1f, 0.25));
        AudioSource& s = Source();
        AudioSource& other = Source("other");
        s.clip = other.clip = quarter;
        s.Play();
        other.Play();
        Frames(4);
        if (listenerPause) AudioListener::pause = true;
        else s.Pause();
        Frames(300);
        EXPECT_EQ(s.IsPlaying(), listenerPause) << (listenerPause ? "listener" : "source") << " pause";
        EXPECT_EQ(s.VoiceCount(), 1);
        // Under the listener's pause the other source is held too and still counts as playing.
        // Under the source's pause it ran on and finished during the 300 frames, so it reports
        // false.
        EXPECT_EQ(other.IsPlaying(), listenerPause) << "a source's pause holds only that source";
        if (listenerPause) AudioListener::pause = false;
        else s.UnPause();
        Frames(11);
        EXPECT_TRUE(s.IsPlaying()) << "4 + 11 frames of sound so far, of 16";
        Frames(1);
        EXPECT_FALSE(s.IsPlaying());
        s.Object().SetActive(false);
        other.Object().SetActive(false);
    }
}

TEST_F(Voices, DisablingOrDestroyingASourceStopsItsVoicesAndCopiesStartSilent) {
    const SoundClip quarter = Bank(ConstantClip(0.1f, 0.25));
    AudioSource& a = Source("a");
    a.clip = quarter;
    a.loop = true;
    a.Play();
    // The clip loops, so only the disabling can have ended the voice, and it must do so at once,
    // without waiting for a frame.
    a.Object().SetActive(false);
    EXPECT_EQ(system.ActiveVoices(), 0);

    AudioSource& b = Source("b");
    b.PlayOneShot(quarter);
    world.Destroy(&b.Object());
    // One frame lets the destruction take effect. The one-shot had 16 frames to sound, so it
    // cannot have ended by itself.
    Frames(1);
    EXPECT_EQ(system.ActiveVoices(), 0);

    AudioSource& c = Source("c");
    c.clip = quarter;
    c.loop = true;
    c.Play();
    // Copied while the original sounds. Clip and loop belong to the copy as well, but the running
    // voice must not: if both held the same one, Stop on the copy would silence the original.
    GameObject* copy = world.Instantiate(c.Object());
    ASSERT_NE(copy, nullptr);
    AudioSource* cc = copy->GetComponent<AudioSource>();
    EXPECT_FALSE(cc->IsPlaying()) << "the copy does not share the original's voice";
    cc->Stop();
    EXPECT_TRUE(c.IsPlaying()) << "stopping the copy leaves the original playing";
}

TEST_F(Voices, PlayOnAwakePlaysEachTimeTheSourceIsEnabled) {
    const SoundClip quarter = Bank(ConstantClip(0.1f, 0.25));
    GameObject& o = world.CreateObject("ambience");
    // Switched off before the source is added, so that the clip can be set before the source is
    // first enabled. On an active object it would be enabled without a clip.
    o.SetActive(false);
    AudioSource& s = o.AddComponent<AudioSource>();
    s.clip = quarter;
    EXPECT_FALSE(s.IsPlaying());
    o.SetActive(true);
    EXPECT_TRUE(s.IsPlaying());
    // 20 frames outlast the 16 of the clip, so a voice heard after switching off and on again must
    // be a new one.
    Frames(20);
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_TRUE(s.IsPlaying());
}

// Each case makes the same mistake twice on a fresh source and expects a single line, so a fault
// repeated every frame does not flood the log. The line has to name the component, the object and
// what is wrong.
TEST_F(Voices, BadSetUpGivesOneLineNamingObjectComponentAndField) {
    struct Case {
        const char* what;
        std::function<void(AudioSource&)> act;
        const char* expect;
    } cases[] = {
        {"no clip", [](AudioSource& s) { s.Play(); }, "field 'clip' has no clip"},
        {"unknown clip", [](AudioSource& s) { s.clip = SoundClip{777}; s.Play(); }, "sound #777, which is not loaded"},
        {"one-shot without clip", [](AudioSource& s) { s.PlayOneShot({}); }, "PlayOneShot() has no clip"},
        {"pitch", [this](AudioSource& s) { s.pitch = -3; s.clip = Bank(ConstantClip(0.1f, 0.1)); s.Play(); },
         "field 'pitch' is -3"},
        {"volume", [this](AudioSource& s) { s.volume = 7; s.PlayOneShot(Bank(ConstantClip(0.1f, 0.1))); },
         "field 'volume' is 7"},
    };
    for (const Case& c : cases) {
        // Drops the line of the previous case, so the count of 1 below belongs to this case alone.
        log::Clear();
        AudioSource& s = Source("Level/Speaker");
        c.act(s);
        c.act(s);
        ASSERT_EQ(log::Captured().size(), 1u) << c.what;
        const std::string& line = log::Captured()[0].text;
        EXPECT_NE(line.find("AudioSource on 'Level/Speaker'"), std::string::npos) << line;
        EXPECT_NE(line.find(c.expect), std::string::npos) << line;
    }
}

TEST_F(Voices, OutOfRangePitchIsHeldToRange) {
    AudioSource& s = Source();
    s.clip = Bank(ConstantClip(0.1f, 0.25));
    s.pitch = 100; // held to 4: a quarter second lasts 4 frames
    s.Play();
    // Without the limit, pitch 100 would finish the 16-frame clip within the first frame. Still
    // playing after three shows that the value was held.
    Frames(3);
    EXPECT_TRUE(s.IsPlaying());
    Frames(1);
    EXPECT_FALSE(s.IsPlaying());
}

// Does without the fixture, which would attach an AudioSystem. Play and PlayOneShot both fail
// here, yet they share one warning.
TEST(VoicesWithoutSystem, SourceWarnsOnceAndPlaysNothing) {
    testing_support::LogCapture log;
    World world;
    AudioSource& s = world.CreateObject("lonely").AddComponent<AudioSource>();
    s.clip = SoundClip{1};
    s.Play();
    s.PlayOneShot(SoundClip{1});
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(log.Lines(), 1u);
    EXPECT_TRUE(log.Contains("no AudioSystem attached"));
}

TEST(VoicePool, AFullPoolDropsNewVoicesWithOneLineAndDrainingVoicesGiveWay) {
    testing_support::LogCapture log;
    ClipBank bank;
    // A pool of only 4 voices, so that six one-shots overfill it: four sound and two are dropped,
    // with one log line for both drops.
    AudioSystem system(bank, 4);
    World world;
    system.Attach(world);
    const SoundClip quarter = bank.Add(ConstantClip(0.1f, 0.25));
    AudioSource& s = world.CreateObject("gun").AddComponent<AudioSource>();
    for (int i = 0; i < 6; ++i) s.PlayOneShot(quarter);
    EXPECT_EQ(s.VoiceCount(), 4);
    EXPECT_EQ(system.Dropped(), 2u);
    EXPECT_EQ(log.Count("all 4 voices are sounding"), 1u);
    for (int i = 0; i < 16; ++i) world.Frame(audio_test::kDt);
    EXPECT_EQ(s.VoiceCount(), 0) << "over, but still draining their tails on the device";
    for (int i = 0; i < 4; ++i) s.PlayOneShot(quarter);
    EXPECT_EQ(s.VoiceCount(), 4) << "draining voices give their slots up";
    // Still the two from before: none of the four new one-shots was turned away.
    EXPECT_EQ(system.Dropped(), 2u);
    world.Clear();
}

TEST_F(Voices, AudioSourceAndListenerAreBoundByName) {
    const ComponentType* type = FindComponentType("AudioSource");
    ASSERT_NE(type, nullptr);
    struct Expect {
        const char* name;
        FieldKind kind;
    } fields[] = {{"clip", FieldKind::Asset},  {"volume", FieldKind::Float},      {"pitch", FieldKind::Float},
                  {"loop", FieldKind::Bool},   {"playOnAwake", FieldKind::Bool}, {"mute", FieldKind::Bool}};
    for (const Expect& e : fields) {
        const FieldInfo* f = FindField(*type, e.name);
        ASSERT_NE(f, nullptr) << e.name;
        EXPECT_EQ(f->kind, e.kind) << e.name;
    }
    EXPECT_EQ(FindField(*type, "clip")->assetKind, AssetKind::Sound);

    AudioSource& s = Source();
    s.clip = Bank(ConstantClip(0.1f, 0.25));
    ASSERT_TRUE(SetFieldValue(s, *FindField(*type, "loop"), Value(true)));
    ASSERT_TRUE(CallMethod(s, "Play"));
    // 40 frames are more than twice the clip's length, so the source can only still be playing if
    // the loop flag set by name reached it.
    Frames(40);
    EXPECT_TRUE(s.IsPlaying());
    ASSERT_TRUE(CallMethod(s, "Pause"));
    EXPECT_FALSE(s.IsPlaying());
    ASSERT_TRUE(CallMethod(s, "UnPause"));
    ASSERT_TRUE(CallMethod(s, "Stop"));
    EXPECT_FALSE(s.IsPlaying());

    StaticInfo* volume = FindStatic("AudioListener.volume");
    StaticInfo* pause = FindStatic("AudioListener.pause");
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(SetStaticValue(*pause, Value(true)));
    EXPECT_TRUE(AudioListener::pause);
    AudioListener::volume = 0;
    // Puts registered statics back to their defaults, whether they were changed by name, as pause
    // was, or directly, as volume was.
    ResetStatics();
    EXPECT_FALSE(AudioListener::pause);
    EXPECT_EQ(AudioListener::volume, 1.0f);
}

// A one-shot starts each frame and lasts 16, so up to 16 overlap on top of the 16 loops, which
// makes 32 voices. Sources, names and the output buffer are made before counting starts, since
// building them allocates.
TEST_F(Voices, FramesWithThirtyTwoVoicesAllocateNothing) {
    const SoundClip quarter = Bank(ConstantClip(0.1f, 0.25));
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 16; ++i) {
        AudioSource& s = Source("s" + std::to_string(i));
        s.clip = quarter;
        s.loop = true;
        s.Play();
        sources.push_back(&s);
    }
    std::vector<float> out(2 * 480);
    Frames(2); // first frames may size the world's own lists
    testing_support::StartCountingNews();
    for (int f = 0; f < 120; ++f) {
        AudioSource& s = *sources[size_t(f % 16)];
        s.PlayOneShot(quarter, 0.5f); // 16 loops and up to 16 one-shots sounding
        // Stop also ends the source's one-shots, so this puts the release and reuse of voices
        // inside the counted stretch too.
        if (f % 7 == 0) {
            s.Stop();
            s.Play();
        }
        world.Frame(audio_test::kDt);
        system.Mix(out.data(), 480, 48000);
    }
    // Counting ends before the checks, so whatever they allocate is left out.
    const long news = testing_support::StopCountingNews();
    EXPECT_EQ(news, 0);
    // The loops must still be sounding, or the zero above could come from a system with nothing to
    // do.
    EXPECT_GE(system.ActiveVoices(), 16);
}

} // namespace
