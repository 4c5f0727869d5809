#include "frontend/screen_dialogs.h"

#include <imgui.h>

#include <cstdio>

#include "frontend/game_fonts.h"
#include "frontend/window.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"

namespace frontend {

void ScreenDialogs::Draw(platform::World& world, const SurfaceSize& surface, const FrameStats& stats, bool& quit) {
    (void)quit;
    DrawNotice(surface);
    if (overlayVisible) DrawOverlay(world, stats);
}

void ScreenDialogs::DrawNotice(const SurfaceSize&) {
    if (notice_.empty()) return;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y - 24), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowBgAlpha(0.92f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
    if (ImGui::Begin("##notice", nullptr, flags)) {
        ImGui::PushTextWrapPos(io.DisplaySize.x * 0.6f);
        ImGui::TextUnformatted(notice_.c_str());
        ImGui::PopTextWrapPos();
        ImGui::SameLine();
        if (ImGui::Button("OK")) notice_.clear();
    }
    ImGui::End();
}

void ScreenDialogs::DrawOverlay(platform::World& world, const FrameStats& stats) {
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(360, 420), ImGuiCond_Once);
    ImGui::SetNextWindowBgAlpha(0.80f);
    if (ImGui::Begin("Debug", &overlayVisible, ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::Text("frame %.2f ms (avg %.2f ms, %.0f fps)", stats.frameMs, stats.averageMs,
                    stats.averageMs > 0 ? 1000.0 / stats.averageMs : 0.0);
        ImGui::Text("render %.2f ms, %d draws, %d particles", stats.renderMs, stats.drawCalls, stats.particles);
        ImGui::Text("objects %zu, time scale %.2f", world.ObjectCount(), world.GetClock().TimeScale());
        ImGui::Separator();
        for (const platform::StaticInfo& s : platform::AllStatics()) {
            valueText_ = platform::ValueToString(platform::GetStaticValue(s));
            ImGui::Text("%s = %s", s.name.c_str(), valueText_.c_str());
        }
    }
    ImGui::End();
}

} // namespace frontend
