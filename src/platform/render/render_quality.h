#pragma once
// What the scene renderer may spend on a frame. The player's graphics setting
// picks one (the world's service RenderQuality); a renderer with none draws at
// High().
//
//   render scale      share of the window's pixels (each way) the 3D scene is drawn
//                     at, then scaled up; the interface is always drawn at full size
//   lights            point lights per object, and per camera
//   particle budget   billboards drawn per frame, over every particle system
//   fog               distance fog on or off
namespace platform {

struct RenderQuality {
    float renderScale = 1.0f;     // 0.25..1
    int lightsPerObject = 4;      // 0..4
    int lightsPerCamera = 32;     // 0..32
    int particleBudget = 1 << 20; // billboards per frame
    bool fog = true;

    static constexpr RenderQuality High() { return {}; }
    static constexpr RenderQuality Low() {
        return {.renderScale = 0.5f, .lightsPerObject = 1, .lightsPerCamera = 4, .particleBudget = 150, .fog = false};
    }
};

} // namespace platform
