/*
 * Produces a repeatable number sequence from one seed. Every draw advances the shared state, so
 * adding or removing a call shifts all later results; a range with nothing to choose from returns
 * lo without drawing.
 */
#include "platform/core/random.h"

namespace platform {
namespace {

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

} // namespace

void Random::Seed(uint64_t seed) {
    // SplitMix advances seed through its reference, so the four words differ and the state cannot
    // be all zero, which would yield only zeros.
    for (auto& s : s_) s = SplitMix(seed);
}

// xoshiro256** : small, fast, and the same sequence on every platform.
uint64_t Random::NextU64() {
    uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

float Random::Range(float lo, float hi) {
    if (!(hi > lo)) return lo;
    // 24 random bits over [0, 2^24] inclusive, so both ends can come up.
    uint64_t r = NextU64() % ((1ull << 24) + 1);
    float t = static_cast<float>(r) / static_cast<float>(1u << 24);
    float v = lo + (hi - lo) * t;
    return v > hi ? hi : v;
}

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widening first avoids int overflow. Range(-2, 3) has span 5, giving -2 to 2.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    return static_cast<int>(lo + static_cast<int64_t>(NextU64() % span));
}

} // namespace platform
