#pragma once
// The player's settings and the settings screen's state: volumes, look
// sensitivity, graphics quality, full screen and auto fire. They are kept in
// the run's store, each change written (and committed) the moment it is made,
// and carried out at once: volumes on the mixer, sensitivity on the input's look
// axes, quality on the render quality the scene renderer reads, full screen
// through the application; auto fire, the sensitivity and whether effects sound
// also go to the game-wide values PlayerPref.AutoFire, .Sensitivity and .IsSoundOn.
//
// Stored keys (ints are percent or 0/1; absent keys give the defaults below):
//   "sound"         effects volume, 0..100          (default 100)
//   "music"         music volume, 0..100            (default 80)
//   "mastervolume"  master volume, 0..100           (default 100)
//   "sensivity"     look sensitivity, float 0.2..3  (default 1)
//   "lowquality"    1 for the low graphics quality  (default 0)
//   "fullscreen"    1 for full screen               (default 0)
//   "autoshoot"     1 for auto fire                 (default 1)
// A stored value out of range is held to its range, with one log line naming the key.
//
// The screen is a list of rows; the keyboard and a game controller walk it (up and
// down), change the focused row (left and right), press it (Return) and close it
// (Escape). The front end draws it and lets the pointer work the same rows.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/render/render_quality.h"

namespace platform {

class Application;
class AudioSystem;
class InputState;
class Store;
class World;

struct PlayerSettings {
    float masterVolume = 1.0f;  // 0..1
    float musicVolume = 0.8f;   // 0..1
    float effectsVolume = 1.0f; // 0..1
    float sensitivity = 1.0f;   // look speed factor, kMinSensitivity..kMaxSensitivity
    bool lowQuality = false;
    bool fullScreen = false;
    bool autoShoot = true;
    bool operator==(const PlayerSettings&) const = default;
};

class GameSettings {
public:
    static constexpr float kMinSensitivity = 0.2f, kMaxSensitivity = 3.0f;

    // The screen's rows, top to bottom.
    enum class Row : uint8_t { Master, Music, Effects, Sensitivity, Quality, FullScreen, AutoShoot, Close, Count };
    static constexpr int kRows = static_cast<int>(Row::Count);
    static std::string_view RowLabel(Row r);
    /// The value column of a row as shown ("80 %", "Low", "On", ...), written into `buffer`.
    std::string_view RowValue(Row r, std::array<char, 32>& buffer) const;
    /// The keys the screen lists, one "key: action" line each.
    static constexpr std::array<std::string_view, 12> kKeyLines = {
        "Escape / B: back, pause",   "Return / A: press",        "Arrows, Tab, d-pad: focus",
        "Start: pause",              "W A S D, arrows: move",    "Left Shift: walk",
        "Space / Q / E: punch, left, kick", "R: rifle, click: fire", "C: head light",
        "F: full screen",            "Mouse / touch: tap",       "Backquote: frame figures"};

    GameSettings() = default;
    GameSettings(const GameSettings&) = delete;
    GameSettings& operator=(const GameSettings&) = delete;

    /// Where the settings are kept and carried out; any may be null (left alone).
    void Bind(Store* store, AudioSystem* audio, InputState* input, Application* app);
    /// Reads the stored settings and carries them out.
    void Load();
    const PlayerSettings& Values() const { return values_; }
    /// Takes new values: held to range, every changed key written, then carried out.
    void Set(PlayerSettings values);
    /// The render quality of the current graphics setting (the renderer reads it as a service).
    const RenderQuality& Quality() const { return quality_; }
    RenderQuality& Quality() { return quality_; }

    // ---- the screen ----
    void Open();
    void Close();
    bool IsOpen() const { return open_; }
    Row Focus() const { return focus_; }
    void SetFocus(Row r) { focus_ = r; }
    void MoveFocus(int step);
    /// Left (-1) or right (+1) on a row: a volume or the sensitivity by one step, a choice flipped.
    void Step(Row r, int direction);
    /// Return on a row: a choice flipped, Close closes.
    void Press(Row r);
    /// This frame's keys while the screen is open; true when it took them.
    bool HandleKeys(const InputState& input);

    /// Held to the ranges above (NaN gives the default).
    static PlayerSettings Held(PlayerSettings v);

private:
    void Apply();
    void Write(const PlayerSettings& before);

    Store* store_ = nullptr;
    AudioSystem* audio_ = nullptr;
    InputState* input_ = nullptr;
    Application* app_ = nullptr;
    PlayerSettings values_;
    RenderQuality quality_ = RenderQuality::High();
    bool open_ = false;
    Row focus_ = Row::Master;
};

} // namespace platform
