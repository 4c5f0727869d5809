/*
 * Describes a 3D text's fields and estimates its block size from line count and longest line.
 */
#include "platform/render/text_mesh.h"

#include <algorithm>

#include "platform/reflect/type_registry.h"

namespace platform {

void TextMesh::Describe(TypeBuilder<TextMesh>& t) {
    t.Base<Renderer>()
        .Field("text", &TextMesh::text)
        .Field("color", &TextMesh::color)
        .Field("characterSize", &TextMesh::characterSize)
        .Field("fontSize", &TextMesh::fontSize)
        .Field("anchor", &TextMesh::anchor);
}
VELMORA_REGISTER_COMPONENT(TextMesh)

void TextMesh::SetText(std::string_view t) {
    text.assign(t);
    ShapeChanged();
}

Bounds TextMesh::LocalBounds() const {
    size_t lines = 1, longest = 0, run = 0;
    for (char ch : text) {
        if (ch == '\n') {
            ++lines;
            run = 0;
        } else {
            // Counts bytes, so a multi-byte UTF-8 character widens the estimate. "ab\ncde" gives 2
            // lines and a longest run of 3.
            longest = std::max(longest, ++run);
        }
    }
    const float line = characterSize * static_cast<float>(fontSize > 0 ? fontSize : 10) / 10.0f;
    const float w = 0.6f * line * static_cast<float>(longest);
    const float h = line * static_cast<float>(lines);
    // An anchor outside the enum is treated as upper left.
    const int a = anchor >= kUpperLeft && anchor <= kLowerRight ? anchor : kUpperLeft;
    const float fx = static_cast<float>(a % 3) * 0.5f;       // 0 left, 0.5 centre, 1 right
    const float fy = 1.0f - static_cast<float>(a / 3) * 0.5f; // 1 upper, 0.5 middle, 0 lower
    // The box centre is shifted so that the anchor lands on the origin. kLowerRight (8) gives fx 1
    // and fy 0, so the centre is at (-w/2, h/2) and the block lies left of and above the object.
    return {{w * (0.5f - fx), h * (0.5f - fy), 0}, {w * 0.5f, h * 0.5f, 0}};
}

} // namespace platform
