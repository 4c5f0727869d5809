/*
 * Reads WAV bytes into clips and writes clips back out as WAV. LoadWav pulls a file into memory
 * and hands it to ParseWav, which walks the chunks, has ReadFormat check the layout and only then
 * lets Decode convert the samples. In the other direction SaveWav writes what EncodeWav lays out
 * in memory. Damaged sample data is salvaged with a warning where at least one whole frame is
 * left, while an unusable header fails the load.
 */
#include "platform/audio/wav.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/log.h"

namespace platform {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kMaxFileBytes = 64u << 20;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, so a top byte of 128 or more does not land in the sign
// bit of an int.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

struct Format {
    uint16_t tag = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    // Bytes per frame across all channels; ParseWav divides by it, so it must have passed
    // ReadFormat first.
    int blockAlign = 0;
};

// What the fmt chunk says, or the reason it cannot be used.
const char* ReadFormat(const uint8_t* p, uint32_t size, Format& f) {
    if (size < 16) return "its 'fmt ' chunk is shorter than 16 bytes";
    f.tag = U16(p);
    f.channels = U16(p + 2);
    // A rate above the int range turns negative here and is refused by the lower bound below.
    f.rate = int(U32(p + 4));
    f.blockAlign = U16(p + 12);
    f.bits = U16(p + 14);
    if (f.tag == kFormatExtensible) {
        if (size < 40) return "its extensible 'fmt ' chunk is shorter than 40 bytes";
        f.tag = U16(p + 24); // first two bytes of the sub-format GUID carry the plain format tag
    }
    if (f.tag != kFormatPcm && f.tag != kFormatFloat) return "it is compressed (only PCM and float WAV files are read)";
    if (f.channels < 1 || f.channels > 8) return "its channel count is not 1 to 8";
    if (f.rate < 1000 || f.rate > 384000) return "its sample rate is not 1000 to 384000 Hz";
    const bool pcmBits = f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
    const bool floatBits = f.bits == 32 || f.bits == 64;
    if ((f.tag == kFormatPcm && !pcmBits) || (f.tag == kFormatFloat && !floatBits)) return "its sample size is not supported";
    // Decode steps through samples as tightly packed, so padded frames are refused: 16-bit stereo
    // must give 2 * 16 / 8 = 4. This also rules out a zero block size.
    if (f.blockAlign != f.channels * f.bits / 8) return "its block size does not match channels and sample size";
    return nullptr;
}

// Converts `frames` whole frames; returns how many samples were not finite (set to 0).
size_t Decode(const uint8_t* p, size_t frames, const Format& f, ClipData& clip) {
    const size_t n = frames * size_t(f.channels);
    size_t bad = 0;
    // 8-bit and 16-bit PCM fit Int16 without loss; wider samples go to float below.
    if (f.tag == kFormatPcm && f.bits <= 16) {
        clip.format = SampleFormat::Int16;
        clip.pcm16.resize(n);
        // 8-bit samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0 and
        // 255 becomes 32512.
        for (size_t i = 0; i < n; ++i)
            clip.pcm16[i] = f.bits == 8 ? int16_t((int(p[i]) - 128) * 256) : int16_t(U16(p + 2 * i));
        return 0;
    }
    clip.format = SampleFormat::Float32;
    clip.pcmFloat.resize(n);
    for (size_t i = 0; i < n; ++i) {
        float v = 0;
        if (f.tag == kFormatPcm && f.bits == 24) {
            const uint8_t* s = p + 3 * i;
            // The three bytes go to the top of the word so that the shift back down copies the
            // sign: FF FF FF becomes 0xFFFFFF00 and then -1.
            int32_t x = int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 8;
            v = float(x) / 8388608.0f;
        } else if (f.tag == kFormatPcm) {
            v = float(int32_t(U32(p + 4 * i))) / 2147483648.0f;
        } else if (f.bits == 32) {
            uint32_t bitsValue = U32(p + 4 * i);
            std::memcpy(&v, &bitsValue, 4);
        } else {
            uint64_t lo = U32(p + 8 * i), hi = U32(p + 8 * i + 4);
            uint64_t bitsValue = lo | (hi << 32);
            double d;
            std::memcpy(&d, &bitsValue, 8);
            v = float(d);
        }
        // Must come before the clamp, because a NaN fails both comparisons there and would pass
        // through.
        if (!std::isfinite(v)) {
            v = 0;
            ++bad;
        }
        clip.pcmFloat[i] = v < -1.f ? -1.f : v > 1.f ? 1.f : v;
    }
    return bad;
}

// Little-endian writer over a buffer sized up front.
struct Writer {
    // Moves on with each write and checks no bounds, so the buffer must already have room for
    // everything written.
    uint8_t* p;
    void U16(uint32_t v) {
        *p++ = uint8_t(v);
        *p++ = uint8_t(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // Copies exactly four characters, without a terminator.
    void Tag(const char* tag) {
        std::memcpy(p, tag, 4);
        p += 4;
    }
};

} // namespace

std::optional<ClipData> ParseWav(std::span<const uint8_t> bytes, std::string_view source, std::string* error) {
    const std::string name(source);
    // With an error string the reason goes to the caller and nothing is logged; without one it is
    // logged here. The warning about salvaged data further down is logged either way.
    auto fail = [&name, error](const char* why) -> std::optional<ClipData> {
        if (error) *error = why;
        else LOG_ERROR("sound file '%s': %s; sound not loaded", name.c_str(), why);
        return std::nullopt;
    };
    const uint8_t* b = bytes.data();
    const size_t size = bytes.size();
    if (size < 12) return fail("the file ends before its RIFF header");
    if (std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) return fail("it is not a RIFF/WAVE file");

    Format fmt;
    bool haveFmt = false;
    const uint8_t* data = nullptr;
    size_t dataBytes = 0;
    bool cut = false; // the data chunk claims more bytes than the file has
    // Chunks may come in any order, since decoding waits until the walk is over. Unknown chunks
    // are skipped by their size, and of several 'data' chunks the first is used.
    for (size_t at = 12; at < size;) {
        if (size - at < 8) {
            if (haveFmt && data) break; // trailing padding after the chunks we need
            return fail("the file ends inside a chunk header");
        }
        const uint8_t* chunk = b + at;
        const uint32_t chunkSize = U32(chunk + 4);
        const size_t body = at + 8;
        const size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize > available) return fail("the file ends inside its 'fmt ' chunk");
            if (const char* why = ReadFormat(b + body, chunkSize, fmt)) return fail(why);
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !data) {
            data = b + body;
            dataBytes = chunkSize;
            if (chunkSize > available) {
                // Keeps what is there, so a truncated file still plays up to the cut.
                dataBytes = available;
                cut = true;
            }
        }
        if (chunkSize > available) break; // nothing after a chunk that runs off the end
        // Chunks start on even offsets, so a 5-byte body is followed by one pad byte. If that last
        // pad byte is absent, at ends up one past size and the loop condition stops the walk.
        at = body + chunkSize + (chunkSize & 1u);
    }
    if (!haveFmt) return fail("it has no 'fmt ' chunk");
    if (!data) return fail("it has no 'data' chunk");

    const size_t frames = dataBytes / size_t(fmt.blockAlign);
    // Ten bytes of 4-byte frames give two frames; the two bytes left over are dropped and reported
    // as a cut.
    if (dataBytes % size_t(fmt.blockAlign) != 0) cut = true;
    if (frames == 0) return fail("it holds no whole sample frame");

    ClipData clip;
    clip.name = name;
    clip.channels = fmt.channels;
    clip.sampleRate = fmt.rate;
    clip.frames = frames;
    const size_t bad = Decode(data, frames, fmt, clip);
    if (cut || bad) {
        LOG_WARN("sound file '%s':%s%s; loaded %zu frames (%.3f s)", name.c_str(),
                 cut ? " the data chunk is cut short" : "", bad ? " non-finite samples were silenced" : "", frames,
                 clip.Seconds());
    }
    return clip;
}

std::optional<ClipData> LoadWav(const std::string& path, std::string* error) {
    auto fail = [&path, error](const std::string& why) -> std::optional<ClipData> {
        if (error) *error = why;
        else LOG_ERROR("sound file '%s': %s; sound not loaded", path.c_str(), why.c_str());
        return std::nullopt;
    };
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return fail(std::string("cannot be opened (") + std::strerror(errno) + ")");
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    bool tooBig = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Checked before appending, so the buffer never grows past the limit; a file of exactly 64
        // MiB still passes.
        if (bytes.size() + n > kMaxFileBytes) {
            tooBig = true;
            break;
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    // The read loop ends the same way on end of file and on error, and the stream can only be
    // asked which it was before it is closed.
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (tooBig) return fail("larger than 64 MiB");
    if (readError) return fail("read error");
    return ParseWav(bytes, path, error);
}

std::vector<uint8_t> EncodeWav(const ClipData& clip) {
    if (!clip.Valid()) return {};
    const bool isFloat = clip.format == SampleFormat::Float32;
    const uint32_t bits = isFloat ? 32 : 16;
    const uint32_t block = uint32_t(clip.channels) * bits / 8;
    const uint32_t dataBytes = uint32_t(clip.frames) * block;
    // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the 'fmt ' chunk and 8 for the
    // 'data' chunk header.
    std::vector<uint8_t> out(44 + size_t(dataBytes));
    Writer w{out.data()};
    w.Tag("RIFF");
    // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36. No pad byte is
    // needed, as 16-bit and 32-bit samples keep the data even.
    w.U32(36 + dataBytes);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.U32(16);
    w.U16(isFloat ? kFormatFloat : kFormatPcm);
    w.U16(uint32_t(clip.channels));
    w.U32(uint32_t(clip.sampleRate));
    // Bytes per second: mono 16-bit at 22050 Hz gives 22050 * 2 = 44100.
    w.U32(uint32_t(clip.sampleRate) * block);
    w.U16(block);
    w.U16(bits);
    w.Tag("data");
    w.U32(dataBytes);
    const size_t n = clip.frames * size_t(clip.channels);
    for (size_t i = 0; i < n; ++i) {
        if (isFloat) {
            uint32_t v;
            // Copies the float's bits unchanged; values outside -1..1 are written as they are and
            // clamped only when ParseWav reads them back.
            std::memcpy(&v, &clip.pcmFloat[i], 4);
            w.U32(v);
        } else {
            w.U16(uint16_t(clip.pcm16[i]));
        }
    }
    return out;
}

bool SaveWav(const std::string& path, const ClipData& clip) {
    // Checked before the file is opened, so a bad clip does not wipe an existing file.
    if (!clip.Valid()) {
        LOG_ERROR("sound file '%s': clip '%s' has inconsistent data; not written", path.c_str(), clip.name.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes = EncodeWav(clip);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        LOG_ERROR("sound file '%s': cannot be created (%s); not written", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here first. It
    // is a separate statement so that the file is closed even after a failed write.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        LOG_ERROR("sound file '%s': write failed; file incomplete", path.c_str());
        return false;
    }
    return true;
}

} // namespace platform
