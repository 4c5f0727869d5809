// The WAV reader on good, odd, damaged and truncated files, the writer's round
// trip, and the sounds the game ships.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "audio_fixture.h"
#include "platform/audio/wav.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

// Appends through resize and memcpy (GCC 12 misreads push_back/insert chains as overflows).
void Append(std::vector<uint8_t>& b, const void* p, size_t n) {
    // The write position is kept as an offset because resize may move the storage; for the same
    // reason p must not point into b.
    const size_t at = b.size();
    b.resize(at + n);
    std::memcpy(b.data() + at, p, n);
}
// Low byte first, as WAV files store numbers: 0x1234 becomes 34 12. Bits above the lowest sixteen
// are dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    const uint8_t x[2] = {uint8_t(v), uint8_t(v >> 8)};
    Append(b, x, 2);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    // The low half goes first, so 0x00010002 is written as 02 00 01 00.
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Needs at least four characters; the terminating zero is not written.
void Tag(std::vector<uint8_t>& b, const char* t) { Append(b, t, 4); }

// Filled by position in the tests, so the order of the fields matters: {1, 2, 44100, 16} is tag,
// channels, rate, bits. Tag 1 is integer PCM and 3 is floating point.
struct Fmt {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    bool extensible = false;
};

// A WAV file built by hand, with an odd-sized chunk (and its pad byte) before the data.
std::vector<uint8_t> Wav(const Fmt& f, const std::vector<uint8_t>& samples) {
    // With a plain format chunk the layout is fixed, and other tests patch bytes by offset: 12
    // bytes of RIFF header, 24 of format chunk, 12 of LIST chunk, then the data tag at 48 and the
    // samples at 56.
    std::vector<uint8_t> b;
    Tag(b, "RIFF");
    Put32(b, 0); // patched below
    Tag(b, "WAVE");
    Tag(b, "fmt ");
    Put32(b, f.extensible ? 40 : 16);
    Put16(b, f.extensible ? 0xFFFE : f.tag);
    Put16(b, f.channels);
    Put32(b, f.rate);
    // Bytes in one sample frame: 2 channels of 16 bits give 4. The division drops remainders, so
    // 12-bit mono gives 1.
    const uint16_t block = uint16_t(f.channels * f.bits / 8);
    Put32(b, f.rate * block);
    Put16(b, block);
    Put16(b, f.bits);
    if (f.extensible) {
        // Size of the extension that follows: 2 bytes of valid bits, 4 of speaker mask and 16 of
        // GUID. With these 2 size bytes and the plain 16 it makes the 40 declared above.
        Put16(b, 22);
        Put16(b, f.bits);
        // Speaker mask: 3 is front left plus front right, 4 is front centre.
        Put32(b, f.channels == 2 ? 3 : 4);
        Put16(b, f.tag); // sub-format GUID starts with the plain tag
        const uint8_t rest[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        Append(b, rest, sizeof rest);
    }
    Tag(b, "LIST");
    // The declared size leaves out the pad byte, so a reader that steps by 3 instead of 4 misses
    // the data chunk.
    Put32(b, 3);
    Append(b, "abc", 4); // three bytes and the pad byte
    Tag(b, "data");
    Put32(b, uint32_t(samples.size()));
    if (!samples.empty()) Append(b, samples.data(), samples.size());
    // The RIFF size counts everything after the tag and the size field itself, hence the 8 taken
    // off.
    const uint32_t riff = uint32_t(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

// Copies the values in the host's own byte order, which matches a WAV file on little-endian
// machines.
template <class T>
std::vector<uint8_t> Bytes(std::initializer_list<T> values) {
    std::vector<uint8_t> b(values.size() * sizeof(T));
    std::memcpy(b.data(), values.begin(), b.size());
    return b;
}

TEST(WavReader, ReadsEverySupportedEncoding) {
    // Integers are divided by half their range. 8-bit samples are unsigned around 128, so 192
    // gives 64 / 128 = 0.5 and 0 gives -1. The 24-bit bytes 00 00 40 read as 0x400000, over 2^23
    // that is 0.5. Widths up to 16 bits are expected to stay Int16, wider ones to become Float32.
    struct Case {
        const char* what;
        Fmt fmt;
        std::vector<uint8_t> samples;
        SampleFormat format;
        std::vector<float> expect; // interleaved
    } cases[] = {
        {"8-bit", {1, 1, 8000, 8}, {0, 128, 255, 192}, SampleFormat::Int16, {-1.0f, 0.0f, 127 / 128.0f, 0.5f}},
        {"16-bit stereo", {1, 2, 44100, 16}, Bytes<int16_t>({-32768, 16384, 0, 32767}), SampleFormat::Int16,
         {-1.0f, 0.5f, 0.0f, 32767 / 32768.0f}},
        {"24-bit", {1, 1, 48000, 24}, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, SampleFormat::Float32, {0.5f, -0.5f}},
        {"32-bit", {1, 1, 48000, 32}, Bytes<int32_t>({1 << 30, -(1 << 30)}), SampleFormat::Float32, {0.5f, -0.5f}},
        {"float", {3, 2, 22050, 32}, Bytes<float>({0.25f, -0.75f}), SampleFormat::Float32, {0.25f, -0.75f}},
        {"double", {3, 1, 22050, 64}, Bytes<double>({0.125, -1.0}), SampleFormat::Float32, {0.125f, -1.0f}},
        {"extensible 16-bit", {1, 2, 8000, 16, true}, Bytes<int16_t>({8192, -8192}), SampleFormat::Int16,
         {0.25f, -0.25f}},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so the line count below belongs to this file alone.
        testing_support::LogCapture log;
        std::optional<ClipData> clip = ParseWav(Wav(c.fmt, c.samples), c.what);
        ASSERT_TRUE(clip) << c.what;
        EXPECT_EQ(log.Lines(), 0u) << c.what;
        EXPECT_EQ(clip->format, c.format) << c.what;
        EXPECT_EQ(clip->channels, c.fmt.channels) << c.what;
        EXPECT_EQ(clip->sampleRate, int(c.fmt.rate)) << c.what;
        // Stops here on a mismatch, because the loop below reads as many samples as are expected.
        ASSERT_EQ(clip->frames * size_t(clip->channels), c.expect.size()) << c.what;
        // Sample i belongs to frame i / channels and channel i % channels: in stereo, sample 3 is
        // the right side of frame 1.
        for (size_t i = 0; i < c.expect.size(); ++i)
            EXPECT_FLOAT_EQ(clip->Sample(i / size_t(clip->channels), int(i % size_t(clip->channels))), c.expect[i])
                << c.what << " sample " << i;
    }
}

TEST(WavReader, WriterRoundTripsBothFormats) {
    for (SampleFormat f : {SampleFormat::Int16, SampleFormat::Float32}) {
        ClipData a = audio_test::ConstantClip(0.5f, 0.01, 22050, 2, f, -0.25f);
        std::optional<ClipData> b = ParseWav(EncodeWav(a), "round trip");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->format, f);
        EXPECT_EQ(b->frames, a.frames);
        // Stored samples are compared exactly, with no tolerance, and the vector of the other
        // format has to agree as well.
        EXPECT_EQ(b->pcm16, a.pcm16);
        EXPECT_EQ(b->pcmFloat, a.pcmFloat);
    }
}

TEST(WavReader, EveryTruncationGivesOneLineAndNoCrash) {
    // 16-bit stereo, 50 frames: cut anywhere, the file either loads the whole frames before
    // the cut (with a warning) or loads nothing (with an error), never both, never silently.
    std::vector<uint8_t> samples;
    // The values climb to 29700 and so stay within a signed 16-bit sample.
    for (int i = 0; i < 100; ++i) Put16(samples, uint32_t(i * 300));
    const std::vector<uint8_t> file = Wav({1, 2, 8000, 16}, samples);
    const size_t dataAt = file.size() - samples.size();
    // Runs from an empty input to one byte short of the whole file; the uncut file would load
    // without a warning and does not belong here.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        testing_support::LogCapture log;
        std::optional<ClipData> clip =
            ParseWav(std::span<const uint8_t>(file.data(), cut), "cut.wav");
        ASSERT_EQ(log.Lines(), 1u) << "cut at " << cut;
        EXPECT_TRUE(log.Contains("sound file 'cut.wav'")) << "cut at " << cut;
        // Four bytes make one stereo frame, so this is the first cut that leaves a whole one. With
        // the data at 56, a cut at 63 still gives one frame, 64 gives two, and the last cut, at
        // 255, gives 199 / 4 = 49.
        if (cut >= dataAt + 4) {
            ASSERT_TRUE(clip) << "cut at " << cut;
            EXPECT_EQ(clip->frames, (cut - dataAt) / 4) << "cut at " << cut;
            EXPECT_TRUE(log.Contains("cut short"));
        } else {
            EXPECT_FALSE(clip) << "cut at " << cut;
        }
    }
}

TEST(WavReader, RefusesWhatItCannotReadWithOneLine) {
    const std::vector<uint8_t> pcm = Bytes<int16_t>({1, 2, 3, 4});
    std::vector<uint8_t> badBlock = Wav({1, 1, 8000, 16}, pcm);
    // Offset 32 is the block align field: 12 bytes of RIFF header, 8 of chunk header and 12 into
    // the format fields.
    badBlock[32] = 3; // block align no longer channels * bytes
    std::vector<uint8_t> rifx = Wav({1, 1, 8000, 16}, pcm);
    rifx[3] = 'X';
    std::vector<uint8_t> noData = Wav({1, 1, 8000, 16}, pcm);
    // Renames the data chunk's tag at offset 48, which leaves a well-formed chunk of an unknown
    // kind and no samples.
    std::memcpy(noData.data() + 48, "junk", 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Part of the message that must be logged. It shows that the file was refused for the
        // intended reason and not by some other check; a file with no channels, for one, also has
        // a block size of 0.
        const char* expect;
    } cases[] = {
        {"compressed", Wav({0x55, 1, 8000, 16}, pcm), "compressed"},
        {"no channels", Wav({1, 0, 8000, 16}, pcm), "channel count"},
        {"absurd rate", Wav({1, 1, 5, 16}, pcm), "sample rate"},
        {"12-bit", Wav({1, 1, 8000, 12}, pcm), "sample size"},
        {"bad block", badBlock, "block size"},
        {"not RIFF", rifx, "not a RIFF/WAVE"},
        {"no data", noData, "no 'data' chunk"},
        {"empty data", Wav({1, 1, 8000, 16}, {}), "no whole sample frame"},
    };
    for (const Case& c : cases) {
        testing_support::LogCapture log;
        EXPECT_FALSE(ParseWav(c.bytes, c.what)) << c.what;
        // Must stop on failure, since the next check reads the first captured line.
        ASSERT_EQ(log.Lines(), 1u) << c.what;
        EXPECT_TRUE(log.Contains(c.expect)) << c.what << ": " << log::Captured()[0].text;
        EXPECT_TRUE(log.Contains(std::string("sound file '") + c.what + "'")) << c.what;
    }
}

TEST(WavReader, NonFiniteSamplesAreSilencedWithOneWarning) {
    testing_support::LogCapture log;
    // Two bad samples in one file, yet a single warning is expected, and the good sample beside
    // them is kept.
    std::optional<ClipData> clip = ParseWav(Wav({3, 1, 8000, 32}, Bytes<float>({0.5f, NAN, INFINITY})), "nan.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->pcmFloat, (std::vector<float>{0.5f, 0.0f, 0.0f}));
    EXPECT_EQ(log.Lines(), 1u);
    EXPECT_TRUE(log.Contains("non-finite samples were silenced"));
}

TEST(WavReader, MissingFileAndBankLoadNameTheFile) {
    testing_support::LogCapture log;
    ClipBank bank;
    EXPECT_FALSE(bank.Load("/nonexistent/folder/boom.wav"));
    EXPECT_EQ(log.Lines(), 1u);
    EXPECT_TRUE(log.Contains("'/nonexistent/folder/boom.wav': cannot be opened"));
    // A failed load must not leave an empty entry behind.
    EXPECT_EQ(bank.Count(), 0u);
}

TEST(ClipBankIds, PutReplacesAndKeepsNamesFindable) {
    testing_support::LogCapture log;
    ClipBank bank;
    ClipData a = audio_test::ConstantClip(0.1f, 0.01);
    a.name = "gunshot";
    const SoundClip id = bank.Add(a);
    // Held across the Put below, to show that replacing a clip does not free or overwrite the old
    // data.
    const ClipData* first = bank.Get(id);
    EXPECT_EQ(bank.Find("gunshot"), id);
    ClipData b = audio_test::ConstantClip(0.2f, 0.02);
    b.name = "gunshot2";
    // The id stays the same while data and name change; the old name must stop resolving, and the
    // count stays at one.
    ASSERT_TRUE(bank.Put(id, b));
    EXPECT_EQ(bank.Get(id)->name, "gunshot2");
    EXPECT_EQ(first->name, "gunshot") << "replaced data stays alive for voices still playing it";
    EXPECT_FALSE(bank.Find("gunshot"));
    EXPECT_EQ(bank.Count(), 1u);
    EXPECT_EQ(bank.Get(SoundClip{99}), nullptr);
    ClipData broken = a;
    // A clip of a hundredth of a second holds far fewer samples than 5000 frames need, so Add has
    // to refuse it.
    broken.frames = 5000;
    EXPECT_FALSE(bank.Add(broken));
    EXPECT_EQ(log.Count("inconsistent data"), 1u);
}

TEST(ShippedSounds, EveryFileLoadsCleanAndTheSetIsSmall) {
    testing_support::LogCapture log;
    // Compared for equality below, so adding, renaming or removing a shipped sound means changing
    // this list too. The entries are clip names, without folder or extension.
    const std::set<std::string> expected = {"click", "type_click", "typing_loop", "gunshot", "punch", "kick",
                                            "flinch", "zombie_groan", "alarm", "count_loop", "menu_music",
                                            "footstep_1", "footstep_2", "footstep_3", "footstep_4",
                                            "amb_street", "amb_park", "amb_fire", "amb_wind", "amb_lab", "amb_house",
                                            "engine_loop"};
    std::set<std::string> found;
    uintmax_t bytes = 0;
    ClipBank bank;
    // Looks at this folder only and does not go into subfolders.
    for (const auto& entry : fs::directory_iterator(VELMORA_SOUNDS_DIR)) {
        if (entry.path().extension() != ".wav") continue;
        bytes += entry.file_size();
        const SoundClip id = bank.Load(entry.path().string());
        // The id must be good before the clip is dereferenced two lines on.
        ASSERT_TRUE(id) << entry.path();
        const ClipData& clip = *bank.Get(id);
        EXPECT_LE(clip.Seconds(), 20.0) << entry.path();
        found.insert(clip.name);
    }
    EXPECT_EQ(log.Lines(), 0u);
    EXPECT_EQ(found, expected);
    EXPECT_LT(bytes, 2u * 1024 * 1024);
}

} // namespace
