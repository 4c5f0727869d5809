#pragma once
// A small RIFF/WAVE reader and writer.
//
// Reads uncompressed PCM (8, 16, 24, 32 bits) and IEEE float (32, 64 bits),
// plain or in the extensible header, any channel count from 1 to 8. 8- and
// 16-bit files load as Int16, the rest as Float32. Bad files never crash: a
// file that cannot be read gives no clip and one log line naming it; a data
// chunk cut short loads the whole frames it has, with one warning.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/sound_clip.h"

namespace platform {

/// Decodes a WAV file held in memory; `source` names it in messages and becomes the clip's name.
/// With `error` given, the reason a file is refused is written there instead of to the log
/// (for a caller that reports it itself); warnings about a loaded clip are logged either way.
std::optional<ClipData> ParseWav(std::span<const uint8_t> bytes, std::string_view source,
                                 std::string* error = nullptr);
/// Reads and decodes a WAV file (at most 64 MiB); `error` as for ParseWav.
std::optional<ClipData> LoadWav(const std::string& path, std::string* error = nullptr);

/// A canonical WAV of the clip: 16-bit PCM for Int16 clips, 32-bit float for Float32 ones.
std::vector<uint8_t> EncodeWav(const ClipData& clip);
/// Writes EncodeWav(clip) to `path`; false (one log line) on failure.
bool SaveWav(const std::string& path, const ClipData& clip);

} // namespace platform
