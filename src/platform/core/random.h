#pragma once
// The one seeded random source of a run (headless runs pick the seed, so the
// same inputs give the same run).
#include <cstdint>

namespace platform {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    /// Uniform in [lo, hi], both ends included; lo when hi < lo.
    float Range(float lo, float hi);
    /// Uniform in [lo, hi), the top excluded; lo when hi <= lo.
    int Range(int lo, int hi);
    /// Uniform in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }
    uint64_t NextU64();
    /// The generator's whole state folded to one number (state hashes of recorded runs).
    uint64_t StateDigest() const { return s_[0] ^ (s_[1] * 3) ^ (s_[2] * 5) ^ (s_[3] * 7); }

private:
    uint64_t s_[4];
};

} // namespace platform
