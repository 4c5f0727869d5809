#pragma once
// The game's window: an OpenGL 3.3 view of the world with its interface on
// top, fed by the player's mouse, touch, keyboard and game controller.
//
// One frame of the application loop:
//
//   auto window = frontend::Window::Open({}, &error);
//   while (window->PumpEvents(world.Input())) {   // presents the last frame, feeds input
//       world.Frame(window->FrameSeconds());
//       window->Render(world);                    // draws into the back buffer
//       // window->SaveScreenshot("shot.png") here reads exactly this frame
//   }
//
// Everything SDL, OpenGL and Dear ImGui stays inside the front end's .cpp files.
#include <cstdint>
#include <memory>
#include <string>

#include "frontend/screen_mapping.h"
#include "platform/core/math.h"

namespace platform {
enum class Key : uint8_t;
class InputState;
class World;
} // namespace platform

namespace frontend {

struct WindowOptions {
    std::string title = "Velmora";
    int width = 1280;          // window points
    int height = 720;
    bool fullScreen = false;   // desktop-sized full screen
    bool vsync = true;
    bool resizable = true;
    bool highDpi = true;       // drawable in device pixels on a high-density screen
    bool fullScreenKey = true; // the F key toggles full screen (the key still reaches the game)
    bool debugOverlay = false; // start with the overlay shown (backquote toggles it)
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

/// Figures of the last frames, for the overlay and the benchmark.
struct FrameStats {
    double frameMs = 0;      // real time between the last two presented frames
    double averageMs = 0;    // over the last 120 frames
    double renderMs = 0;     // CPU time of the last Render()
    int drawCalls = 0;       // scene draw calls of the last Render()
    int particles = 0;       // billboards drawn
    uint64_t frames = 0;
};

class Window {
public:
    /// Opens the window, its GL context and the interface renderer. nullptr (with the
    /// reason in `error`, and one log line) when there is no display or no GL 3.3.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Presents the frame Render() drew, then starts the input frame (InputState::BeginFrame)
    /// and feeds it this frame's events: pointer and touch in drawable pixels (origin
    /// bottom-left), keys, wheel, controller, the stick from movement keys, the screen size.
    /// Applies the cursor lock and visibility the game asked for. False once the player
    /// closed the window (or the exit dialog's Yes was pressed).
    bool PumpEvents(platform::InputState& input);
    /// Real seconds since the previous PumpEvents, for World::Frame.
    float FrameSeconds() const;

    /// Draws the world's cameras, then its interface, the overlay and the dialogs, into
    /// the back buffer. The next PumpEvents shows it.
    void Render(platform::World& world);

    /// Writes what the last Render() drew as a PNG (top row first). False, with a log line,
    /// when there is nothing drawn yet or the file cannot be written.
    bool SaveScreenshot(const std::string& pngPath);

    /// A message shown on screen until the player dismisses it (a store that had to be
    /// replaced, say). An empty text removes it.
    void ShowNotice(std::string text);

    void SetFullScreen(bool on);
    bool FullScreen() const;
    void SetOverlayVisible(bool on);
    SurfaceSize Size() const;
    const FrameStats& Stats() const;

    /// The window system's id of the window (an X11 window id), 0 when unknown: lets a
    /// test drive the real pointer through the display server.
    uint64_t NativeId() const;
    /// Pixel centre (origin bottom-left) of a dialog button drawn by the last Render():
    /// "Yes"/"No" of the exit dialog, "Close" of an interstitial, "OK" of the notice.
    bool DialogButton(const std::string& label, platform::Vec2& pixel) const;
    /// Puts a press and release at a pixel (origin bottom-left) into the window's own
    /// event queue, for when the display server cannot be driven from outside.
    void PushClick(platform::Vec2 pixel);
    /// Puts a key press and release into the window's own event queue (as PushClick).
    void PushKey(platform::Key key);
    /// Puts a game controller's trigger movement (0 let go .. 1 pulled) into the window's own
    /// event queue, as a pad sends it: for tests on machines without one.
    void PushControllerTrigger(bool right, float pull);

    /// The window's size in points (held to at least 1 x 1), as a player dragging its edge would.
    void SetSize(int width, int height);
    void Minimise();
    void Restore();

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace frontend
