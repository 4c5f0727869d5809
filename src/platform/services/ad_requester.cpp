/*
 * Simulates ad loading with timers: a request replaces the banner or interstitial and sets a
 * deadline, and Tick marks the ad loaded once the clock reaches it. Requests count from now_, the
 * time last given by Attach or Tick, so the ticks must keep coming for a load to finish. An ad
 * with no unit id is marked failed at the request, and Tick then passes it over.
 */
#include "platform/services/ad_requester.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {

AdRequester::AdRequester(const Settings& settings) : settings_(settings) {}

void AdRequester::Attach(World& world) {
    world.AddSystem(*this);
    world.SetService<AdRequester>(this);
    // Seeds the time so that a request made before the first Tick counts its delay from the
    // present, not from 0.
    now_ = world.GetClock().RealtimeSinceStartup();
}

void AdRequester::Detach(World& world) {
    world.RemoveSystem(*this);
    // Another requester may have taken over the service since; its registration is left alone.
    if (world.Service<AdRequester>() == this) world.SetService<AdRequester>(nullptr);
}

void AdRequester::Initialize(std::string_view appId) {
    if (appId.empty()) {
        LOG_WARN("AdRequester: Initialize with an empty application identifier (settings 'ads.appId'); the "
                 "configured ad units are still requested");
        return;
    }
    initialized_ = true;
    LOG_INFO("AdRequester: initialised for application %.*s", int(appId.size()), appId.data());
}

// Decides only whether a load may succeed: a missing Initialize is logged once and does not block
// it, an empty unit id does.
bool AdRequester::CanLoad(const std::string& unitId, const char* what) {
    if (!initialized_ && !toldUninitialized_) {
        // A scene started on its own (a scenario, a level opened from the editor) never passed the menu.
        LOG_INFO("AdRequester: %s requested before Initialize; loading it anyway", what);
        toldUninitialized_ = true;
    }
    if (unitId.empty()) {
        LOG_WARN("AdRequester: %s failed to load: no ad unit configured", what);
        return false;
    }
    return true;
}

void AdRequester::RequestBanner(std::string_view unitId) {
    if (banner_.present) LOG_INFO("AdRequester: banner %u destroyed", banner_.serial);
    // Read before the reset below, which sets serial back to 0; the third request thus gets 3, not
    // 1.
    const uint32_t serial = banner_.serial + 1;
    banner_ = BannerAd{};
    banner_.present = true;
    banner_.serial = serial;
    banner_.unitId = unitId.empty() ? settings_.bannerUnitId : std::string(unitId);
    banner_.failed = !CanLoad(banner_.unitId, "banner");
    // With now_ at 10 and a delay of 2, the first Tick at 12 or later loads it. Even a delay of 0
    // waits for a Tick.
    bannerReadyAt_ = now_ + settings_.adLoadSeconds;
    LOG_INFO("AdRequester: banner %u requested (%dx%d, top left)", serial, banner_.width, banner_.height);
}

void AdRequester::RequestInterstitial(std::string_view unitId) {
    if (interstitial_.present) LOG_INFO("AdRequester: interstitial %u destroyed", interstitial_.serial);
    const uint32_t serial = interstitial_.serial + 1;
    interstitial_ = InterstitialAd{};
    interstitial_.present = true;
    interstitial_.serial = serial;
    interstitial_.unitId = unitId.empty() ? settings_.interstitialUnitId : std::string(unitId);
    interstitial_.failed = !CanLoad(interstitial_.unitId, "interstitial");
    interstitialReadyAt_ = now_ + settings_.adLoadSeconds;
    LOG_INFO("AdRequester: interstitial %u requested", serial);
}

void AdRequester::ShowInterstitial() {
    if (!interstitial_.loaded) {
        LOG_INFO("Interstitial is not ready yet");
        return;
    }
    interstitial_.loaded = false;
    interstitial_.showing = true;
    interstitial_.shown = true;
    LOG_INFO("AdRequester: interstitial %u opened", interstitial_.serial);
}

void AdRequester::Close() {
    if (!interstitial_.showing) return;
    interstitial_.showing = false;
    LOG_INFO("AdRequester: interstitial %u closed", interstitial_.serial);
}

void AdRequester::Tick(double now) {
    now_ = now;
    if (banner_.present && !banner_.loaded && !banner_.failed && now >= bannerReadyAt_) {
        banner_.loaded = true;
        LOG_INFO("AdRequester: banner %u loaded", banner_.serial);
    }
    // The deadline stays in the past after Close, so without the shown test a spent interstitial
    // would load again on the next Tick.
    if (interstitial_.present && !interstitial_.loaded && !interstitial_.showing && !interstitial_.failed &&
        !interstitial_.shown && now >= interstitialReadyAt_) {
        interstitial_.loaded = true;
        LOG_INFO("AdRequester: interstitial %u loaded", interstitial_.serial);
    }
}

void AdRequester::BeginFrame(World& world) { Tick(world.GetClock().RealtimeSinceStartup()); }

} // namespace platform
