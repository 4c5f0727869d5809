/*
 * Checks clips and keeps them in a table indexed by handle id. Load goes through Add and Add
 * through Put, which refuses bad input before it touches any member, so a refusal leaves the bank
 * as it was. The table owns its clips through pointers, so growing it moves the pointers and not
 * the clips.
 */
#include "platform/audio/sound_clip.h"

#include <filesystem>

#include "platform/audio/wav.h"
#include "platform/core/log.h"

namespace platform {

bool ClipData::Valid() const {
    if (channels < 1 || channels > 8 || sampleRate < 1000 || sampleRate > 384000 || frames == 0) return false;
    const size_t n = frames * size_t(channels);
    return format == SampleFormat::Int16 ? pcm16.size() == n : pcmFloat.size() == n;
}

ClipBank& ClipBank::Shared() {
    static ClipBank bank;
    return bank;
}

SoundClip ClipBank::Add(ClipData clip) {
    // After a Put under id 5 the table has 6 slots, so the next id is 6, even if 1 to 4 are
    // unused.
    const SoundClip id{static_cast<uint32_t>(clips_.empty() ? 1 : clips_.size())};
    return Put(id, std::move(clip)) ? id : SoundClip{};
}

bool ClipBank::Put(SoundClip id, ClipData clip) {
    if (!id) {
        LOG_ERROR("ClipBank: sound '%s' given the empty id; not banked", clip.name.c_str());
        return false;
    }
    if (!clip.Valid()) {
        LOG_ERROR("ClipBank: sound '%s' has inconsistent data (%d channels, %d Hz, %zu frames); not banked",
                  clip.name.c_str(), clip.channels, clip.sampleRate, clip.frames);
        return false;
    }
    if (clips_.size() <= id.id) clips_.resize(id.id + 1);
    auto& slot = clips_[id.id];
    if (slot) {
        auto old = byName_.find(slot->name);
        // Two ids can share a name, and the entry then points at the later one; it goes only if it
        // still points here.
        if (old != byName_.end() && old->second == id.id) byName_.erase(old);
        retired_.push_back(std::move(slot));
    } else {
        ++count_;
    }
    // Must precede the move below, which takes clip.name with it.
    byName_[clip.name] = id.id;
    slot = std::make_unique<ClipData>(std::move(clip));
    return true;
}

SoundClip ClipBank::Load(const std::string& path) {
    std::optional<ClipData> clip = LoadWav(path);
    if (!clip) return {};
    clip->name = std::filesystem::path(path).stem().string();
    return Add(std::move(*clip));
}

SoundClip ClipBank::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? SoundClip{} : SoundClip{it->second};
}

void ClipBank::Clear() {
    clips_.clear();
    retired_.clear();
    byName_.clear();
    count_ = 0;
}

} // namespace platform
