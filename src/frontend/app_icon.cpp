#include "frontend/app_icon.h"

#include <algorithm>
#include <cmath>

namespace frontend {

Image DrawAppIcon(int size) {
    Image img;
    const int n = std::max(size, 1);
    img.width = img.height = n;
    img.rgba.assign(size_t(n) * size_t(n) * 4, 0);
    // Each pixel is the average of 4 x 4 samples, so larger icons keep smooth edges.
    constexpr int kSub = 4;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float acc[4] = {};
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const float fx = (float(x) + (float(sx) + 0.5f) / kSub) / float(n) * 2 - 1;
                    const float fy = (float(y) + (float(sy) + 0.5f) / kSub) / float(n) * 2 - 1;
                    const float r = std::sqrt(fx * fx + fy * fy);
                    if (r >= 1) continue;
                    float cr = 0.08f, cg = 0.10f, cb = 0.22f;
                    if (r > 0.82f) cr = 0.95f, cg = 0.62f, cb = 0.20f;
                    // The V: two strokes meeting at the bottom centre.
                    const float t = (0.55f - fy) / 1.1f; // 0 at the top of the letter, 1 at the bottom
                    if (t >= 0 && t <= 1 && std::fabs(std::fabs(fx) - 0.5f * (1 - t)) < 0.12f) cr = cg = cb = 0.96f;
                    acc[0] += cr, acc[1] += cg, acc[2] += cb, acc[3] += 1;
                }
            uint8_t* p = img.rgba.data() + (size_t(y) * size_t(n) + size_t(x)) * 4;
            const float cover = acc[3] / float(kSub * kSub);
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(acc[3] > 0 ? acc[c] / acc[3] * 255.0f : 0);
            p[3] = uint8_t(cover * 255.0f);
        }
    return img;
}

} // namespace frontend
