/*
 * Owns the SDL window, its OpenGL context and the ImGui context, and drives one frame as a pair of
 * calls: PumpEvents, then Render. PumpEvents first shows the picture drawn by the previous Render,
 * then measures the frame time and turns SDL events into the state of the InputState. Render draws
 * the scene, optionally through a smaller off-screen target, lays the interface over it and leaves
 * the result in the back buffer, where SaveScreenshot can still read it. The Push methods put
 * synthetic events on SDL's queue, so they take the same path as real input at the next pump.
 */
#include "frontend/window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "frontend/app_icon.h"
#include "frontend/game_fonts.h"
#include "frontend/gl_program.h"
#include "frontend/image_io.h"
#include "frontend/interface_painter.h"
#include "frontend/marker_painter.h"
#include "frontend/native_window.h"
#include "frontend/scene_renderer.h"
#include "frontend/screen_dialogs.h"
#include "frontend/texture_cache.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/core/input_state.h"
#include "platform/render/render_quality.h"
#include "platform/services/application.h"

namespace frontend {

using platform::Key;
using platform::Vec2;

namespace {

// Several SDL keys may share one Key, as both shift keys do, and a key without a mapping gives
// Key::None.
Key KeyFromSdl(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE: case SDLK_AC_BACK: return Key::Escape;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Return;
    case SDLK_SPACE: return Key::Space;
    case SDLK_f: return Key::F;
    case SDLK_w: return Key::W;
    case SDLK_a: return Key::A;
    case SDLK_s: return Key::S;
    case SDLK_d: return Key::D;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_q: return Key::Q;
    case SDLK_e: return Key::E;
    case SDLK_r: return Key::R;
    case SDLK_c: return Key::C;
    case SDLK_p: return Key::P;
    case SDLK_v: return Key::V;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKQUOTE: return Key::Backquote;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return Key::LeftShift;
    case SDLK_LCTRL: return Key::LeftControl;
    default: break;
    }
    // Digits are mapped by offset: SDLK_3 is 3 past SDLK_0 and so becomes Alpha0 + 3. This relies
    // on the ten Alpha values of Key being consecutive and in order.
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    return Key::None;
}

// The game's icon for the window's title bar and task switcher.
SDL_Surface* MakeIcon() {
    const Image icon = DrawAppIcon(32);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, icon.width, icon.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    // Copied row by row because the surface's pitch may be larger than width * 4, while the
    // image's rows are tightly packed.
    for (int y = 0; y < icon.height; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, icon.rgba.data() + size_t(y) * size_t(icon.width) * 4,
                    size_t(icon.width) * 4);
    return s;
}

// The text is logged even when the caller passes no error string, so a failed start leaves a trace
// either way.
void SetError(std::string* error, std::string text) {
    LOG_ERROR("front end: %s", text.c_str());
    if (error) *error = std::move(text);
}

} // namespace

// Member order matters: painter and dialogs are built with references to fonts and textures, so
// those two must be declared first. The sdlVideo and imgui flags and the null handles record how
// far Open got, and the destructor undoes just that much.
struct Window::Impl {
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool sdlVideo = false;
    bool imgui = false;

    TextureCache textures;
    GameFonts fonts;
    // Held by pointer so that the destructor can drop it early, before the GL context is deleted.
    std::unique_ptr<SceneRenderer> scene = std::make_unique<SceneRenderer>();
    InterfacePainter painter{fonts, textures};
    MarkerPainter markers;
    ScreenDialogs dialogs{fonts};
    FrameStats stats;

    // True from the end of Render until Present swaps; meanwhile the back buffer holds a finished
    // frame.
    bool pendingSwap = false;
    bool quit = false;
    bool fullScreen = false;
    bool glErrorLogged = false;
    bool focused = true;
    uint64_t lastPump = 0;
    float frameSeconds = 1.0f / 60.0f;
    // Ring of the last 120 frame times in milliseconds, indexed by the frame count modulo 120.
    double frameHistory[120] = {};

    // Input that spans frames.
    SDL_FingerID primaryFinger = -1;
    bool havePrimaryFinger = false;
    bool pressedThisPump = false;
    // Set when a press and its release arrive in the same pump; the next pump then delivers the
    // release.
    bool releaseDeferred = false;
    // The last value written to the stick, kept so that letting go writes one final zero.
    Vec2 lastStick{};
    int16_t padX = 0, padY = 0;
    SDL_GameController* pad = nullptr;
    int cursorLocked = -1, cursorVisible = -1; // what was last applied; -1 none yet

    // The scene drawn at a lower resolution (the render scale of the graphics setting),
    // then scaled up to the window; the interface is drawn at full size on top.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneW = 0, sceneH = 0;
    bool SceneTarget(int w, int h);

    ~Impl();
    SurfaceSize Size() const;
    void HandleEvent(const SDL_Event& e, platform::InputState& input, const SurfaceSize& size);
    void FeedStick(platform::InputState& input);
    static void FeedTrigger(platform::InputState& input, Key key, int16_t value);
    void ApplyCursor(const platform::InputState& input);
    void Present();
    void SyncApplication(platform::World& world);
};

// The application's full-screen request and the window's real state and focus meet here,
// once a frame (the model keeps no pointer to the window, nor the window to the model).
void Window::Impl::SyncApplication(platform::World& world) {
    platform::Application* app = world.Service<platform::Application>();
    if (!app) return;
    // Taking the request consumes it. Asking for the mode the window is already in does nothing,
    // so SDL is not called needlessly.
    if (const std::optional<bool> want = app->TakeFullScreenRequest(); want && *want != fullScreen) {
        fullScreen = *want;
        SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    // Reported after the request is applied, so the application sees the new mode in the same
    // frame, and also learns of changes made with the F key or SetFullScreen.
    app->SetFullScreen(fullScreen);
    app->SetFocused(focused);
    if (std::optional<std::string> notice = app->TakeNotice()) dialogs.SetNotice(std::move(*notice));
}

Window::Impl::~Impl() {
    // GL objects go while their context is still current.
    scene.reset();
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    // Called by hand because the member's own destructor runs after this body, when the context is
    // already deleted.
    textures.Release();
    // The ImGui backends are shut down while the window and the GL context they were given still
    // exist, and before the ImGui context that holds their state.
    if (imgui) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (pad) SDL_GameControllerClose(pad);
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

// Window sizes are in points and drawable sizes in pixels; on a high-density screen an 800x600
// window may have a 1600x1200 drawable. Each value is kept at 1 or more, so ratios between them
// never divide by zero.
SurfaceSize Window::Impl::Size() const {
    SurfaceSize s;
    SDL_GetWindowSize(window, &s.windowWidth, &s.windowHeight);
    SDL_GL_GetDrawableSize(window, &s.drawableWidth, &s.drawableHeight);
    s.windowWidth = std::max(s.windowWidth, 1);
    s.windowHeight = std::max(s.windowHeight, 1);
    s.drawableWidth = std::max(s.drawableWidth, 1);
    s.drawableHeight = std::max(s.drawableHeight, 1);
    return s;
}

// Each failure returns early and lets impl's destructor undo the steps already taken, so the order
// of the steps and the flags set along the way must stay in line with that destructor.
std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        SetError(error, std::string("no display: ") + SDL_GetError());
        return nullptr;
    }
    impl->sdlVideo = true;

    // The context attributes have to be set before the window is created, since SDL picks the
    // window's pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(options.width, 64), std::max(options.height, 64), flags);
    if (!impl->window) {
        SetError(error, std::string("cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    impl->fullScreen = options.fullScreen;
    // The icon is optional: if no surface can be made, the window opens without one. SDL keeps its
    // own copy, so the surface is freed at once.
    if (SDL_Surface* icon = MakeIcon()) {
        SDL_SetWindowIcon(impl->window, icon);
        SDL_FreeSurface(icon);
    }
    impl->gl = SDL_GL_CreateContext(impl->window);
    if (!impl->gl) {
        SetError(error, std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->gl);
    // epoxy reports the version as major * 10 + minor, so 3.3 reads as 33. It asks the current
    // context, which is why this follows SDL_GL_MakeCurrent.
    if (epoxy_gl_version() < 33) {
        SetError(error, "the OpenGL driver offers less than version 3.3");
        return nullptr;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    impl->imgui = true;
    ImGuiIO& io = ImGui::GetIO();
    // With no file names, ImGui writes neither its layout nor its log to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Fonts go in before the device objects are created below, because that step builds the atlas
    // and uploads it as a texture.
    impl->fonts.Load(options.fontPath);
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 10;
    style.FrameRounding = 8;
    style.WindowBorderSize = 0;
    style.WindowPadding = ImVec2(18, 16);
    style.FramePadding = ImVec2(14, 8);
    style.ItemSpacing = ImVec2(12, 10);
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.07f, 0.08f, 0.14f, 0.94f);
    style.Colors[ImGuiCol_Button] = ImVec4(0.93f, 0.55f, 0.15f, 1.0f);
    style.Colors[ImGuiCol_ButtonHovered] = ImVec4(1.0f, 0.66f, 0.25f, 1.0f);
    style.Colors[ImGuiCol_ButtonActive] = ImVec4(0.80f, 0.44f, 0.10f, 1.0f);
    style.Colors[ImGuiCol_Text] = ImVec4(0.96f, 0.96f, 0.98f, 1.0f);
    ImGui_ImplSDL2_InitForOpenGL(impl->window, impl->gl);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // ImGui would otherwise do this lazily at the first new frame; done here, the atlas already
    // has its texture name when it is read below.
    ImGui_ImplOpenGL3_CreateDeviceObjects();

    impl->textures.Init();
    GlTexture font;
    // The OpenGL backend stores the GL texture name in TexID, so the cast gets the plain number
    // back.
    font.id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(io.Fonts->TexID));
    font.width = io.Fonts->TexWidth;
    font.height = io.Fonts->TexHeight;
    impl->textures.SetFont(font);
    std::string why;
    // The renderer is given the texture cache, so this comes after the built-in textures and the
    // font atlas are in place.
    if (!impl->scene->Init(impl->textures, &why)) {
        SetError(error, "scene renderer: " + why);
        return nullptr;
    }
    impl->dialogs.overlayVisible = options.debugOverlay;
    // Started last, so the time spent loading does not count towards the first frame.
    impl->lastPump = SDL_GetPerformanceCounter();
    const SurfaceSize s = impl->Size();
    LOG_INFO("front end: window %dx%d (drawable %dx%d), %s, font atlas %dx%d", s.windowWidth, s.windowHeight,
             s.drawableWidth, s.drawableHeight, reinterpret_cast<const char*>(glGetString(GL_RENDERER)), font.width,
             font.height);
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here rather than in the header because destroying the unique_ptr needs the complete
// Impl type.
Window::~Window() = default;

// Does nothing when no frame is waiting, so pumping twice without a Render does not swap in a
// stale or undefined back buffer.
void Window::Impl::Present() {
    if (!pendingSwap) return;
    SDL_GL_SwapWindow(window);
    pendingSwap = false;
}

// Call once per frame, before Render. The return value turns false once a quit has been asked for,
// and stays false.
bool Window::PumpEvents(platform::InputState& input) {
    Impl& m = *impl_;
    m.Present();

    const uint64_t now = SDL_GetPerformanceCounter();
    const double seconds = double(now - m.lastPump) / double(SDL_GetPerformanceFrequency());
    m.lastPump = now;
    // The step handed to the game is capped, while the statistics keep the true time: after a
    // stall of 2 seconds frameSeconds is 0.25 but frameMs is 2000.
    m.frameSeconds = static_cast<float>(std::clamp(seconds, 0.0, 0.25));
    m.stats.frameMs = seconds * 1000.0;
    // The slot is chosen before the count goes up: with 125 frames counted so far this is slot 5,
    // which overwrites the time from 120 frames earlier.
    m.frameHistory[m.stats.frames % 120] = m.stats.frameMs;
    ++m.stats.frames;
    double sum = 0;
    // Until the ring is full only the filled slots are averaged; after the third pump n is 3. The
    // count was just raised, so n is at least 1.
    const uint64_t n = std::min<uint64_t>(m.stats.frames, 120);
    for (uint64_t i = 0; i < n; ++i) sum += m.frameHistory[i];
    m.stats.averageMs = sum / double(n);

    input.BeginFrame();
    m.pressedThisPump = false;
    // Delivered before the new events, so that a fresh press in this pump comes after the old
    // release rather than being cancelled by it.
    if (m.releaseDeferred) {
        input.ReleasePointer();
        m.releaseDeferred = false;
    }
    const SurfaceSize size = m.Size();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // ImGui gets every event, including those that HandleEvent then ignores or that a dialog
        // keeps from the game.
        ImGui_ImplSDL2_ProcessEvent(&e);
        m.HandleEvent(e, input, size);
    }
    input.SetScreenSize(Vec2{float(size.drawableWidth), float(size.drawableHeight)});
    // Runs after the queue is empty, so the stick follows the final key and axis state of this
    // pump and not each step on the way.
    m.FeedStick(input);
    m.ApplyCursor(input);
    return !m.quit;
}

void Window::Impl::HandleEvent(const SDL_Event& e, platform::InputState& input, const SurfaceSize& size) {
    // ImGui works out WantCaptureMouse when a frame begins, so this reflects the interface as it
    // was last drawn.
    const bool uiHasMouse = dialogs.Modal() || (imgui && ImGui::GetIO().WantCaptureMouse);
    switch (e.type) {
    case SDL_QUIT: quit = true; break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Keys let go while another window has the focus may never be reported here, so the
            // input state is reset rather than left with them held.
            input.Reset();
            focused = false;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat is dropped; otherwise holding F would keep flipping full screen on and off.
        if (e.key.repeat) break;
        const Key k = KeyFromSdl(e.key.keysym.sym);
        if (e.type == SDL_KEYUP) {
            input.ReleaseKey(k);
            break;
        }
        input.PressKey(k);
        if (k == Key::F && options.fullScreenKey) {
            fullScreen = !fullScreen;
            SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        }
        if (k == Key::Backquote) dialogs.overlayVisible = !dialogs.overlayVisible;
        break;
    }
    case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches. The finger cases below handle those touches,
        // so taking both would press the pointer twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        input.SetPointerPosition(WindowPointToPixel(float(e.motion.x), float(e.motion.y), size));
        input.AddMouseMotion(WindowMotionToPixels(float(e.motion.xrel), float(e.motion.yrel), size));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        input.SetPointerPosition(WindowPointToPixel(float(e.button.x), float(e.button.y), size));
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            if (uiHasMouse) break; // a dialog took the press
            input.PressPointer();
            // Only presses that reached the game set this. Releases are not held back by
            // uiHasMouse, so a press begun in the game still ends if a dialog opens in between.
            pressedThisPump = true;
        } else if (pressedThisPump) {
            // Press and release in one frame (a quick tap): let the game see the press for a
            // whole frame, and the release in the next.
            releaseDeferred = true;
        } else {
            input.ReleasePointer();
        }
        break;
    case SDL_MOUSEWHEEL: {
        float y = float(e.wheel.y);
        // A flipped wheel (natural scrolling) reports the opposite sign; undoing it gives the game
        // one direction on all systems.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        input.AddScroll(y);
        break;
    }
    case SDL_FINGERDOWN:
        // The first finger down acts as the pointer until it lifts; further fingers are ignored
        // meanwhile, so the pointer does not jump between them.
        if (havePrimaryFinger) break;
        havePrimaryFinger = true;
        primaryFinger = e.tfinger.fingerId;
        input.SetPointerPosition(TouchToPixel(e.tfinger.x, e.tfinger.y, size));
        // The finger is tracked even when the interface takes the press, so its later motion and
        // lift are still recognised.
        if (!uiHasMouse) {
            input.PressPointer();
            pressedThisPump = true;
        }
        break;
    case SDL_FINGERMOTION:
        if (!havePrimaryFinger || e.tfinger.fingerId != primaryFinger) break;
        input.SetPointerPosition(TouchToPixel(e.tfinger.x, e.tfinger.y, size));
        // SDL gives finger motion as a fraction of the window: a dx of 0.1 on a drawable 1000
        // pixels wide is 100 pixels. The sign of y is turned because SDL counts downwards and the
        // game's pixels count upwards.
        input.AddMouseMotion(Vec2{e.tfinger.dx * float(size.drawableWidth), -e.tfinger.dy * float(size.drawableHeight)});
        break;
    case SDL_FINGERUP:
        if (!havePrimaryFinger || e.tfinger.fingerId != primaryFinger) break;
        havePrimaryFinger = false;
        input.SetPointerPosition(TouchToPixel(e.tfinger.x, e.tfinger.y, size));
        if (pressedThisPump)
            releaseDeferred = true;
        else
            input.ReleasePointer();
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // One controller is used at a time; a second one is ignored while the first is open.
        if (!pad) {
            pad = SDL_GameControllerOpen(e.cdevice.which);
            if (pad) LOG_INFO("front end: game controller '%s' connected", SDL_GameControllerName(pad));
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        // For a removal, which is a joystick instance id, whereas for the addition above it is a
        // device index; the two must not be compared with each other.
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
            // No further axis event will come from it, so a stick held at that moment would
            // otherwise stay pushed.
            padX = padY = 0;
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        // Buttons are reported as keys, so the game needs no separate controller handling. The
        // directional pad gives the arrow keys and therefore also moves the stick through
        // FeedStick.
        Key k = Key::None;
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: k = Key::Return; break;
        case SDL_CONTROLLER_BUTTON_B: k = Key::Escape; break;
        case SDL_CONTROLLER_BUTTON_START: k = Key::Pause; break;
        case SDL_CONTROLLER_BUTTON_Y: k = Key::V; break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: k = Key::Up; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: k = Key::Down; break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: k = Key::Left; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: k = Key::Right; break;
        default: break;
        }
        if (k == Key::None) break;
        if (e.type == SDL_CONTROLLERBUTTONDOWN)
            input.PressKey(k);
        else
            input.ReleaseKey(k);
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        // Stick axes are only stored here and combined once per pump in FeedStick; the triggers
        // act at once as keys.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) padX = e.caxis.value;
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) padY = e.caxis.value;
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) FeedTrigger(input, Key::RightTrigger, e.caxis.value);
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) FeedTrigger(input, Key::LeftTrigger, e.caxis.value);
        break;
    default: break;
    }
}

// The movement keys and the controller's stick stand in for the on-screen stick. The stick is
// only written when one of them moves it (or lets it go), so an on-screen stick driven by
// touch keeps its own value.
void Window::Impl::FeedStick(platform::InputState& input) {
    // Keys win over the controller: the axes are looked at only when the keys give no direction,
    // which includes opposite keys cancelling out if they sum to zero.
    Vec2 v = StickFromKeys(input.GetKey(Key::A) || input.GetKey(Key::Left), input.GetKey(Key::D) || input.GetKey(Key::Right),
                           input.GetKey(Key::S) || input.GetKey(Key::Down), input.GetKey(Key::W) || input.GetKey(Key::Up));
    if (v == Vec2{}) v = StickFromAxes(padX, padY);
    // After D is let go, v is zero but lastStick is not, so one zero is written; from the next
    // pump on this line returns and leaves the stick alone.
    if (v == Vec2{} && lastStick == Vec2{}) return;
    input.SetStick(v);
    lastStick = v;
}

// A trigger reads as a held key once pulled past half way (with a little slack on the way
// back, so a finger resting near the middle does not flicker it).
void Window::Impl::FeedTrigger(platform::InputState& input, Key key, int16_t value) {
    // For example, a pull to 17000 presses the key, easing back to 14000 keeps it held, and 12000
    // releases it. Between the two limits the current state stands.
    const bool held = input.GetKey(key);
    if (!held && value > 16384) input.PressKey(key);
    if (held && value < 12288) input.ReleaseKey(key);
}

void Window::Impl::ApplyCursor(const platform::InputState& input) {
    // The first call applies both settings because -1 matches neither 0 nor 1; later calls reach
    // SDL only on a change.
    const int locked = input.CursorLocked() ? 1 : 0, visible = input.CursorVisible() ? 1 : 0;
    if (locked != cursorLocked) SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    if (visible != cursorVisible) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    cursorLocked = locked;
    cursorVisible = visible;
}

bool Window::Impl::SceneTarget(int w, int h) {
    // Reuses the target while the size stays the same. On a new size the same GL objects get fresh
    // storage, so nothing has to be deleted.
    if (sceneFbo && w == sceneW && h == sceneH) return true;
    if (!sceneFbo) {
        glGenFramebuffers(1, &sceneFbo);
        glGenRenderbuffers(1, &sceneColor);
        glGenRenderbuffers(1, &sceneDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The window's own framebuffer is bound again on success and on failure, so the caller can
    // fall back to drawing straight into it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        LOG_WARN("front end: no %dx%d scene target; the scene is drawn at full size", w, h);
        return false;
    }
    sceneW = w, sceneH = h;
    return true;
}

float Window::FrameSeconds() const { return impl_->frameSeconds; }

void Window::Render(platform::World& world) {
    Impl& m = *impl_;
    const uint64_t start = SDL_GetPerformanceCounter();
    m.SyncApplication(world);
    const SurfaceSize size = m.Size();
    glViewport(0, 0, size.drawableWidth, size.drawableHeight);
    // The scissor test also limits glClear, so one left on would clear only part of the surface.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    const platform::RenderQuality* quality = world.Service<platform::RenderQuality>();
    // Without a quality service the scene is drawn at full size. At a scale of 0.5 a drawable of
    // 1600x900 gives a scene of 800x450.
    const float scale = quality ? std::clamp(quality->renderScale, 0.25f, 1.0f) : 1.0f;
    const int sw = std::max(1, int(float(size.drawableWidth) * scale)), sh = std::max(1, int(float(size.drawableHeight) * scale));
    // The target is made only when the scale is really below 1, and if it cannot be made the else
    // branch draws at full size.
    if (scale < 0.999f && m.SceneTarget(sw, sh)) {
        // The scaled-up scene covers the whole window, so only the small target is cleared.
        glBindFramebuffer(GL_FRAMEBUFFER, m.sceneFbo);
        glViewport(0, 0, sw, sh);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        m.scene->Draw(world, sw, sh, m.stats);
        // Drawing the scene may have turned the scissor test on, and it would cut off the blit as
        // well.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Only colour is copied: GL permits linear filtering in a blit for colour alone, not for
        // depth or stencil.
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, size.drawableWidth, size.drawableHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        m.scene->Draw(world, size.drawableWidth, size.drawableHeight, m.stats);
    }

    // What is drawn through ImGui has to be issued between NewFrame and Render, and both backends
    // must start their frame before ImGui does.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (m.dialogs.overlayVisible) m.markers.Draw(world, size); // editor markers, under the interface
    m.painter.Draw(world, size);
    // The statistics shown here carry the renderMs of the previous frame, as this frame's value is
    // set only at the end.
    m.dialogs.Draw(world, size, m.stats);
    ImGui::Render();
    glViewport(0, 0, size.drawableWidth, size.drawableHeight);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    if (!m.glErrorLogged) {
        if (const std::string errors = TakeGlErrors(); !errors.empty()) {
            LOG_WARN("front end: GL errors in frame %llu: %s (reported once)",
                     static_cast<unsigned long long>(m.stats.frames), errors.c_str());
            m.glErrorLogged = true;
        }
    }
    // The exit dialog's Yes (or any quit request) ends the loop at the next pump.
    if (const platform::Application* app = world.Service<platform::Application>())
        if (app->QuitRequested()) m.quit = true;
    // The swap waits for the next pump, which leaves the back buffer readable until then and keeps
    // any wait for vertical sync out of renderMs.
    m.pendingSwap = true;
    m.stats.renderMs = double(SDL_GetPerformanceCounter() - start) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

// Works only between Render and the next PumpEvents, because the contents of the back buffer are
// undefined after a swap.
bool Window::SaveScreenshot(const std::string& pngPath) {
    Impl& m = *impl_;
    if (!m.pendingSwap) {
        LOG_WARN("screenshot '%s': nothing drawn since the last present; call it right after Render()",
                 pngPath.c_str());
        return false;
    }
    const SurfaceSize s = m.Size();
    Image image;
    image.width = s.drawableWidth;
    image.height = s.drawableHeight;
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // glReadPixels returns the bottom row first, while an image file starts with the top one.
    FlipRows(image.rgba.data(), image.width, image.height, 4);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255; // the window is opaque
    if (!WritePng(pngPath, image)) {
        LOG_WARN("screenshot '%s': the file cannot be written", pngPath.c_str());
        return false;
    }
    LOG_INFO("screenshot '%s': %dx%d written", pngPath.c_str(), image.width, image.height);
    return true;
}

void Window::ShowNotice(std::string text) { impl_->dialogs.SetNotice(std::move(text)); }

// The application service learns of the change at the next Render, through SyncApplication.
void Window::SetFullScreen(bool on) {
    Impl& m = *impl_;
    if (on == m.fullScreen) return;
    m.fullScreen = on;
    SDL_SetWindowFullscreen(m.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::FullScreen() const { return impl_->fullScreen; }
void Window::SetOverlayVisible(bool on) { impl_->dialogs.overlayVisible = on; }
SurfaceSize Window::Size() const { return impl_->Size(); }
const FrameStats& Window::Stats() const { return impl_->stats; }

uint64_t Window::NativeId() const { return NativeWindowId(impl_->window); }

// Gives the button's centre in the pixels PushClick expects. With a 1600x1200 drawable on an
// 800x600 window, a centre at point (100, 50) becomes pixel (200, 1100). When no such button is
// found, pixel is left untouched.
bool Window::DialogButton(const std::string& label, Vec2& pixel) const {
    float x = 0, y = 0;
    if (!impl_->dialogs.ButtonCentre(label, x, y)) return false;
    const SurfaceSize s = impl_->Size();
    pixel = {x * s.ScaleX(), float(s.drawableHeight) - y * s.ScaleY()};
    return true;
}

// Only queues the events; they take effect at the next pump. Both halves of the click arrive in
// that pump, so if the game gets the press, its release follows one pump later.
void Window::PushClick(Vec2 pixel) {
    const SurfaceSize s = impl_->Size();
    // Back from pixels (origin bottom-left) to window points (origin top-left).
    const int x = int(pixel.x / s.ScaleX());
    const int y = int((float(s.drawableHeight) - pixel.y) / s.ScaleY());
    // Moving the real pointer keeps SDL's own pointer state (which the dialogs read) in step.
    SDL_WarpMouseInWindow(impl_->window, x, y);
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        SDL_Event b{};
        b.type = type;
        b.button.windowID = SDL_GetWindowID(impl_->window);
        b.button.button = SDL_BUTTON_LEFT;
        b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        b.button.clicks = 1;
        b.button.x = x;
        b.button.y = y;
        SDL_PushEvent(&b);
    }
}

void Window::PushKey(Key key) {
    SDL_Keycode code = SDLK_UNKNOWN;
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_RETURN, SDLK_TAB, SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE, SDLK_f, SDLK_v})
        if (KeyFromSdl(k) == key) code = k;
    if (code == SDLK_UNKNOWN) return;
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(impl_->window);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = code;
        SDL_PushEvent(&e);
    }
}

// The pull runs from 0 to 1 and meets the same limits as a real trigger: 0.6 becomes 19660 and
// presses the key, 0.4 becomes 13106 and leaves it as it was, 0 releases it.
void Window::PushControllerTrigger(bool right, float pull) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = right ? SDL_CONTROLLER_AXIS_TRIGGERRIGHT : SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    e.caxis.value = static_cast<Sint16>(std::clamp(pull, 0.0f, 1.0f) * 32767.0f);
    SDL_PushEvent(&e);
}

// The size is in window points, not pixels; Render and PumpEvents ask for the current size each
// time, so nothing else needs updating.
void Window::SetSize(int width, int height) { SDL_SetWindowSize(impl_->window, std::max(width, 1), std::max(height, 1)); }
void Window::Minimise() { SDL_MinimizeWindow(impl_->window); }
void Window::Restore() { SDL_RestoreWindow(impl_->window); }

} // namespace frontend
