#pragma once
// The ad requester: one current banner and one current interstitial, shared by
// every scene for the whole run.
//
// On desktop the ads are the house's own, drawn by the front end from the state
// below; "loading" is a fixed delay of real time (Settings::adLoadSeconds), so a
// headless run loads and shows them on the same frames as a windowed one. Ad
// events (requested, loaded, failed, opened, closed) are only logged.
//
// Attach it to the world (it advances its loads at the start of each frame on
// the clock's real time) or call Tick() yourself.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/frame_system.h"
#include "platform/services/settings.h"

namespace platform {

class World;

enum class AdPosition : uint8_t { TopLeft };

struct BannerAd {
    bool present = false;                    // requested and not replaced
    bool loaded = false;                     // the front end draws it only once loaded
    bool failed = false;                     // it will never load (no ad unit configured)
    std::string unitId;
    int width = 320, height = 50;            // the standard banner size, in density-independent pixels
    AdPosition position = AdPosition::TopLeft;
    uint32_t serial = 0;                     // 1 for the first request, one more for each replacement
};

struct InterstitialAd {
    bool present = false;                    // requested and not replaced
    bool loaded = false;                     // ready to show; false again once shown
    bool failed = false;
    bool showing = false;                    // on screen, full-screen, until Close()
    bool shown = false;                      // spent: shown once, never loads again
    std::string unitId;
    uint32_t serial = 0;
};

class AdRequester : public FrameSystem {
public:
    explicit AdRequester(const Settings& settings);

    void Attach(World& world);
    void Detach(World& world);

    /// Starts the advertising package with the application identifier (an empty one is
    /// refused with one line). Requests made before it still load; the first says so once.
    void Initialize(std::string_view appId);
    bool Initialized() const { return initialized_; }

    /// Destroys the current banner if there is one and requests a new one of the standard
    /// size at the top left, for the configured banner unit (or `unitId` when given).
    void RequestBanner(std::string_view unitId = {});
    /// Destroys the current interstitial if there is one and requests a new one.
    void RequestInterstitial(std::string_view unitId = {});
    /// Shows the current interstitial if it has finished loading; otherwise logs exactly
    /// "Interstitial is not ready yet" and does nothing else. A shown interstitial is spent:
    /// showing again needs a new request.
    void ShowInterstitial();
    /// The interstitial's close button.
    void Close();

    const BannerAd& Banner() const { return banner_; }
    const InterstitialAd& Interstitial() const { return interstitial_; }

    /// Advances loads to real time `now` (seconds since start-up).
    void Tick(double now);
    void BeginFrame(World& world) override;

private:
    bool CanLoad(const std::string& unitId, const char* what);

    Settings settings_;
    BannerAd banner_;
    InterstitialAd interstitial_;
    double now_ = 0;
    double bannerReadyAt_ = 0, interstitialReadyAt_ = 0;
    bool initialized_ = false;
    bool toldUninitialized_ = false;
};

} // namespace platform
