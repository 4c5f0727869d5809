#pragma once
// Draws the editor markers of a world (platform/render/gizmos.h) over the
// scene while the debug overlay is shown: wire spheres as three outline
// circles, solid spheres as filled discs, seen through the main camera (or the
// first camera when no main camera is tagged). Markers behind the camera or
// outside its viewport are skipped. Drawn under the interface.
#include "frontend/screen_mapping.h"
#include "platform/render/gizmos.h"

namespace platform {
class World;
}

namespace frontend {

class MarkerPainter {
public:
    void Draw(platform::World& world, const SurfaceSize& surface);
    /// Markers drawn by the last Draw (for the overlay's figures and the tests).
    int Drawn() const { return drawn_; }

private:
    platform::GizmoList list_;
    int drawn_ = 0;
};

} // namespace frontend
