/*
 * Draws the ImGui windows that lie over the game and keeps what callers ask about them afterwards.
 * Draw must run inside the ImGui frame: it clears the button list and the modal flag, lets the
 * window methods fill both again, then adds the in-world focus ring if no modal window is up. What
 * to show comes from services looked up in the world, and presses go straight back to them.
 * ButtonCentre and Modal answer from the latest Draw.
 */
#include "frontend/screen_dialogs.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>
#include <cmath>
#include <iterator>

#include "frontend/game_fonts.h"
#include "frontend/window.h"
#include "platform/core/world.h"
#include "platform/engine/desktop_controls.h"
#include "platform/engine/game_settings.h"
#include "platform/reflect/type_registry.h"
#include "platform/services/ad_requester.h"
#include "platform/services/exit_dialog.h"

namespace frontend {
namespace {

// Code places these windows on each frame, so they neither move nor save their position.
// NoFocusOnAppearing is why the exit and settings windows claim focus themselves; NoNav keeps out
// ImGui's own key navigation, as the focus comes from DesktopControls and GameSettings.
constexpr ImGuiWindowFlags kPlain = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing |
                                    ImGuiWindowFlags_NoNav;

const ImU32 kNight = IM_COL32(16, 18, 38, 255);
const ImU32 kDusk = IM_COL32(92, 38, 92, 255);
const ImU32 kAmber = IM_COL32(244, 152, 44, 255);
const ImU32 kRing = IM_COL32(255, 214, 64, 255);

// The focus ring: a bright rounded frame a little outside the button, with a dark
// edge so it reads on light and dark buttons alike.
void Ring(ImDrawList& dl, ImVec2 a, ImVec2 b, float dp) {
    // At dp 1 the yellow stroke covers 3.5 to 6.5 outside the button and the dark one 3.5 to 8.5,
    // so the dark one, drawn first, shows as a rim 2 wide.
    const float pad = 5 * dp;
    a = ImVec2(a.x - pad, a.y - pad), b = ImVec2(b.x + pad, b.y + pad);
    dl.AddRect(ImVec2(a.x - dp, a.y - dp), ImVec2(b.x + dp, b.y + dp), IM_COL32(0, 0, 0, 200), 8 * dp, 0, 5 * dp);
    dl.AddRect(a, b, kRing, 7 * dp, 0, 3 * dp);
}

// A skyline of blocks along the bottom of a rectangle, with lit windows: the house ads' art.
void Skyline(ImDrawList& dl, ImVec2 a, ImVec2 b, float unit) {
    // Sizes and lit windows follow from the block index and the coordinates, not from random
    // numbers, so the same rectangle looks the same on every frame. `unit` must be above zero, or
    // x would not advance and the loop would not end.
    const float h = b.y - a.y;
    float x = a.x;
    int i = 0;
    while (x < b.x) {
        // Widths cycle through 3, 5, 7, 4 and 6 units, heights through 25, 37, 49 and 61 percent;
        // with cycles of five and four, a pairing returns only after twenty blocks.
        const float w = unit * (3.0f + float((i * 7) % 5));
        const float top = b.y - h * (0.25f + 0.12f * float((i * 5) % 4));
        dl.AddRectFilled(ImVec2(x, top), ImVec2(std::min(x + w, b.x), b.y), IM_COL32(8, 9, 20, 255));
        for (float wy = top + unit; wy + unit * 0.6f < b.y; wy += unit * 1.4f)
            for (float wx = x + unit * 0.6f; wx + unit * 0.6f < std::min(x + w, b.x); wx += unit * 1.2f)
                if (((int(wx) / 3 + int(wy) / 5 + i) % 3) == 0)
                    dl.AddRectFilled(ImVec2(wx, wy), ImVec2(wx + unit * 0.5f, wy + unit * 0.6f), IM_COL32(255, 200, 110, 200));
        x += w + unit * 0.5f;
        ++i;
    }
}

void CentredText(ImDrawList& dl, ImFont* font, float size, ImVec2 centre, ImU32 col, const char* text) {
    const ImVec2 s = font->CalcTextSizeA(size, 1e9f, 0, text);
    dl.AddText(font, size, ImVec2(centre.x - s.x * 0.5f + 1, centre.y - s.y * 0.5f + 2), IM_COL32(0, 0, 0, 140), text);
    dl.AddText(font, size, ImVec2(centre.x - s.x * 0.5f, centre.y - s.y * 0.5f), col, text);
}

} // namespace

// A window 1440 points high gets dp 2; one of 720 or less keeps 1, so nothing shrinks below its
// base size.
void ScreenDialogs::Draw(platform::World& world, const SurfaceSize& surface, const FrameStats& stats) {
    // One density-independent pixel: a point on a phone-sized view of 720 rows.
    const float dp = std::max(1.0f, float(surface.windowHeight) / 720.0f);
    // The calls below rebuild both, so they are cleared first. modal_ is final only once the
    // dialogs have run, which is why the focus ring comes after them.
    drawnCount_ = 0;
    modal_ = false;
    DrawBanner(world, dp);
    DrawInterstitial(world, dp);
    DrawExitDialog(world, dp);
    DrawSettings(world, dp);
    DrawNotice(dp);
    if (!modal_) DrawFocusRing(world, surface, dp);
    if (overlayVisible) DrawOverlay(world, stats);
}

// Remembers where the button just drawn sits, so tests and bots can press it.
void ScreenDialogs::Record(const char* label) {
    // Reads ImGui's last item, so another item between the button and this call would record the
    // wrong place. Entries beyond 16 are dropped. Only the label pointer is kept, so its text must
    // outlive the frame, as a literal does.
    if (drawnCount_ >= int(std::size(drawn_))) return;
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    drawn_[drawnCount_++] = {label, (a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}

// Compares the label's text, not its pointer, and returns the first match in drawing order. On
// false, x and y are left as they were.
bool ScreenDialogs::ButtonCentre(std::string_view label, float& x, float& y) const {
    for (int i = 0; i < drawnCount_; ++i)
        if (label == drawn_[i].label) {
            x = drawn_[i].x;
            y = drawn_[i].y;
            return true;
        }
    return false;
}

void ScreenDialogs::DrawBanner(platform::World& world, float dp) {
    const platform::AdRequester* ads = world.Service<platform::AdRequester>();
    if (!ads) return;
    const platform::BannerAd& banner = ads->Banner();
    if (!banner.present || !banner.loaded || banner.failed) return;
    const ImVec2 size(float(banner.width) * dp, float(banner.height) * dp);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    if (ImGui::Begin("##banner", nullptr, kPlain | ImGuiWindowFlags_NoBackground)) {
        ImDrawList& dl = *ImGui::GetWindowDrawList();
        const ImVec2 a = ImGui::GetWindowPos(), b(a.x + size.x, a.y + size.y);
        // Corner colours go clockwise from the top left, so this gradient runs left to right; the
        // interstitial's runs top to bottom.
        dl.AddRectFilledMultiColor(a, b, kNight, kDusk, kDusk, kNight);
        Skyline(dl, ImVec2(a.x + size.x * 0.55f, a.y), b, 3 * dp);
        dl.AddText(fonts_.ForPixels(20 * dp), 20 * dp, ImVec2(a.x + 10 * dp, a.y + 6 * dp), kAmber, "VELMORA");
        dl.AddText(fonts_.ForPixels(13 * dp), 13 * dp, ImVec2(a.x + 10 * dp, a.y + 29 * dp), IM_COL32(230, 230, 240, 255),
                   "More night missions");
        dl.AddRectFilled(ImVec2(b.x - 22 * dp, a.y + 3 * dp), ImVec2(b.x - 3 * dp, a.y + 15 * dp), IM_COL32(255, 255, 255, 200), 2);
        dl.AddText(fonts_.ForPixels(10 * dp), 10 * dp, ImVec2(b.x - 19 * dp, a.y + 3 * dp), IM_COL32(30, 30, 40, 255), "AD");
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
}

void ScreenDialogs::DrawInterstitial(platform::World& world, float dp) {
    platform::AdRequester* ads = world.Service<platform::AdRequester>();
    if (!ads || !ads->Interstitial().showing) return;
    modal_ = true;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    if (ImGui::Begin("##interstitial", nullptr, kPlain | ImGuiWindowFlags_NoBackground)) {
        ImDrawList& dl = *ImGui::GetWindowDrawList();
        const ImVec2 a(0, 0), b = io.DisplaySize;
        dl.AddRectFilledMultiColor(a, b, kNight, kNight, kDusk, kDusk);
        // A moon and the city.
        dl.AddCircleFilled(ImVec2(b.x * 0.78f, b.y * 0.22f), 46 * dp, IM_COL32(250, 236, 200, 255), 48);
        // A second disc in the night colour, 16 dp right and 8 dp up, covers most of the moon and
        // leaves a crescent up to about 24 dp wide at the lower left.
        dl.AddCircleFilled(ImVec2(b.x * 0.78f + 16 * dp, b.y * 0.22f - 8 * dp), 40 * dp, kNight, 48);
        Skyline(dl, ImVec2(0, b.y * 0.55f), b, 9 * dp);
        CentredText(dl, fonts_.ForPixels(84 * dp), 84 * dp, ImVec2(b.x * 0.5f, b.y * 0.30f), kAmber, "VELMORA");
        CentredText(dl, fonts_.ForPixels(30 * dp), 30 * dp, ImVec2(b.x * 0.5f, b.y * 0.30f + 70 * dp),
                    IM_COL32(240, 240, 250, 255), "The city never sleeps. Neither do you.");
        // The close button, top right.
        const float s = 44 * dp;
        ImGui::SetCursorPos(ImVec2(b.x - s - 16 * dp, 16 * dp));
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0.55f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.2f, 0.2f, 0.25f, 0.8f));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, s * 0.5f);
        // Taken before the button, which moves the cursor on. The cross is drawn from this corner,
        // after the button so that it lies on top.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const bool closed = ImGui::Button("##close", ImVec2(s, s));
        Record("Close");
        if (closed) ads->Close();
        ImGui::PopStyleVar();
        ImGui::PopStyleColor(2);
        const float m = s * 0.32f;
        dl.AddLine(ImVec2(at.x + m, at.y + m), ImVec2(at.x + s - m, at.y + s - m), IM_COL32_WHITE, 3 * dp);
        dl.AddLine(ImVec2(at.x + s - m, at.y + m), ImVec2(at.x + m, at.y + s - m), IM_COL32_WHITE, 3 * dp);
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
}

void ScreenDialogs::DrawExitDialog(platform::World& world, float dp) {
    platform::ExitDialog* dialog = world.Service<platform::ExitDialog>();
    if (!dialog || !dialog->Visible()) return;
    modal_ = true;
    const ImGuiIO& io = ImGui::GetIO();
    // Dim the game behind it.
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), io.DisplaySize, IM_COL32(0, 0, 0, 120));
    const ImVec2 size(420 * dp, 190 * dp);
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(size);
    // A kPlain window takes no focus on appearing, so it is claimed here on each frame, which also
    // brings the dialog in front of other windows.
    ImGui::SetNextWindowFocus();
    if (ImGui::Begin("##exit", nullptr, kPlain)) {
        ImGui::PushFont(fonts_.ForPixels(30 * dp));
        // The ratio brings the text to 30 dp whatever size the font reports: a font of 24 wanted
        // at 30 gets 1.25. The scale returns to 1 before the next font because GetFontSize
        // includes it, and the next ratio would come out wrong.
        ImGui::SetWindowFontScale(30 * dp / ImGui::GetFontSize());
        ImGui::TextUnformatted(platform::ExitDialog::kTitle);
        ImGui::SetWindowFontScale(1);
        ImGui::PopFont();
        ImGui::PushFont(fonts_.ForPixels(22 * dp));
        ImGui::SetWindowFontScale(22 * dp / ImGui::GetFontSize());
        ImGui::TextUnformatted(platform::ExitDialog::kMessage);
        ImGui::Dummy(ImVec2(0, 14 * dp));
        // Two buttons and one gap fill the width inside the padding: with padding and spacing of 8
        // at dp 1, (420 - 16 - 8) / 2 = 198 each.
        const float w = (size.x - ImGui::GetStyle().WindowPadding.x * 2 - ImGui::GetStyle().ItemSpacing.x) * 0.5f;
        const bool yes = ImGui::Button(platform::ExitDialog::kYes, ImVec2(w, 48 * dp));
        Record(platform::ExitDialog::kYes);
        ImGui::SameLine();
        const bool no = ImGui::Button(platform::ExitDialog::kNo, ImVec2(w, 48 * dp));
        Record(platform::ExitDialog::kNo);
        if (const platform::DesktopControls* desk = platform::DesktopControls::Of(world)) {
            const int f = desk->ExitDialogFocus();
            // Yes and No are the last two entries, so focus 0 picks Yes and 1 picks No. If an
            // interstitial has recorded its Close first, the count is 3 and the picks are entries
            // 1 and 2. Recording another button after No would shift them.
            const Drawn& d = drawn_[std::max(0, drawnCount_ - 2 + f)];
            // Only centres are stored, so the frame is rebuilt from the button size; 24 dp is half
            // the 48 used above and must change with it.
            const float hw = w * 0.5f, hh = 24 * dp;
            Ring(*ImGui::GetForegroundDrawList(), ImVec2(d.x - hw, d.y - hh), ImVec2(d.x + hw, d.y + hh), dp);
        }
        if (yes) dialog->Yes();
        if (no) dialog->No();
        ImGui::SetWindowFontScale(1);
        ImGui::PopFont();
    }
    ImGui::End();
}

void ScreenDialogs::DrawSettings(platform::World& world, float dp) {
    using platform::GameSettings;
    GameSettings* settings = world.Service<GameSettings>();
    if (!settings || !settings->IsOpen()) return;
    modal_ = true;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), io.DisplaySize, IM_COL32(0, 0, 0, 150));
    const ImVec2 size(std::min(860 * dp, io.DisplaySize.x - 16), std::min(560 * dp, io.DisplaySize.y - 16));
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(size);
    ImGui::SetNextWindowFocus();
    if (ImGui::Begin("##settings", nullptr, kPlain)) {
        ImDrawList& fg = *ImGui::GetForegroundDrawList();
        ImGui::PushFont(fonts_.ForPixels(34 * dp));
        ImGui::SetWindowFontScale(34 * dp / ImGui::GetFontSize());
        ImGui::TextColored(ImVec4(0.96f, 0.6f, 0.17f, 1), "SETTINGS");
        ImGui::SetWindowFontScale(1);
        ImGui::PopFont();
        ImGui::PushFont(fonts_.ForPixels(20 * dp));
        ImGui::SetWindowFontScale(20 * dp / ImGui::GetFontSize());
        const float rowH = 38 * dp, labelW = size.x * 0.30f, controlW = size.x * 0.30f;
        // A working copy: sliders write into it, and one Set after the rows hands it back, only if
        // something moved. Presses go to the service at once.
        platform::PlayerSettings v = settings->Values();
        bool changed = false;
        std::array<char, 32> text{};
        // The group turns the rows into one item, so the SameLine after it puts the key list
        // beside the whole block, not beside the last row.
        ImGui::BeginGroup();
        for (int i = 0; i < GameSettings::kRows; ++i) {
            const auto row = static_cast<GameSettings::Row>(i);
            const std::string_view label = GameSettings::RowLabel(row);
            // The sliders share the label ##v and value buttons can show equal texts; the row
            // index keeps their ImGui IDs apart.
            ImGui::PushID(i);
            const ImVec2 rowStart = ImGui::GetCursorScreenPos();
            if (row == GameSettings::Row::Close) {
                ImGui::Dummy(ImVec2(0, 6 * dp));
                if (ImGui::Button(label.data(), ImVec2(labelW * 0.7f, rowH))) settings->Press(row);
                Record(label.data());
            } else {
                ImGui::AlignTextToFramePadding();
                ImGui::TextUnformatted(label.data(), label.data() + label.size());
                ImGui::SameLine(labelW);
                ImGui::SetNextItemWidth(controlW);
                const std::string_view value = settings->RowValue(row, text);
                int percent = 0;
                float* volume = row == GameSettings::Row::Master    ? &v.masterVolume
                                : row == GameSettings::Row::Music   ? &v.musicVolume
                                : row == GameSettings::Row::Effects ? &v.effectsVolume
                                                                    : nullptr;
                if (volume) {
                    // Rounded, so a stored value a hair under 0.58 shows as 58 and not 57. The
                    // fraction is written back only when the slider moves, so merely showing the
                    // screen does not round the volume.
                    percent = int(std::lround(*volume * 100));
                    if (ImGui::SliderInt("##v", &percent, 0, 100, "%d %%")) *volume = float(percent) / 100.0f, changed = true;
                } else if (row == GameSettings::Row::Sensitivity) {
                    changed |= ImGui::SliderFloat("##v", &v.sensitivity, GameSettings::kMinSensitivity,
                                                  GameSettings::kMaxSensitivity, "%.1f");
                } else if (ImGui::Button(std::string(value).c_str(), ImVec2(controlW, 0))) {
                    settings->Press(row);
                    // The press may have changed the settings; without a fresh copy, a later Set
                    // would write the old values over them.
                    v = settings->Values();
                }
                Record(label.data());
            }
            if (settings->Focus() == row) {
                // The last item is the row's control, so its corner closes the ring begun at the
                // label. The Close button fills only 0.7 of the label column; the max widens its
                // ring to the whole column.
                const ImVec2 end = ImGui::GetItemRectMax();
                Ring(fg, ImVec2(rowStart.x, rowStart.y), ImVec2(std::max(end.x, rowStart.x + labelW), end.y), dp * 0.8f);
            }
            ImGui::PopID();
        }
        ImGui::EndGroup();
        if (changed) settings->Set(v);
        // The keys, beside the rows.
        ImGui::SameLine(labelW + controlW + 48 * dp);
        ImGui::BeginGroup();
        ImGui::TextColored(ImVec4(0.96f, 0.6f, 0.17f, 1), "Keys");
        for (std::string_view line : GameSettings::kKeyLines) ImGui::TextUnformatted(line.data(), line.data() + line.size());
        ImGui::EndGroup();
        ImGui::SetWindowFontScale(1);
        ImGui::PopFont();
    }
    ImGui::End();
}

// Around the button the keyboard or controller has the focus on, in-world or interface alike.
void ScreenDialogs::DrawFocusRing(platform::World& world, const SurfaceSize& surface, float dp) {
    const platform::DesktopControls* desk = platform::DesktopControls::Of(world);
    platform::Rect r;
    if (!desk || !desk->FocusRect(r)) return;
    // Pixels (origin bottom-left) to ImGui points (origin top-left).
    const float sx = surface.ScaleX(), sy = surface.ScaleY(), h = float(surface.drawableHeight);
    // YMax is the upper edge with the origin at the bottom, so it gives the smaller y. In a
    // drawable 1440 high at scale 2, a rect from y 100 to 200 lands at 620 to 670 points.
    const ImVec2 a(r.x / sx, (h - r.YMax()) / sy), b(r.XMax() / sx, (h - r.y) / sy);
    Ring(*ImGui::GetForegroundDrawList(), a, b, dp);
}

void ScreenDialogs::DrawNotice(float dp) {
    if (notice_.empty()) return;
    const ImGuiIO& io = ImGui::GetIO();
    // The pivot (0.5, 1) pins the middle of the bottom edge, so a notice that wraps over more
    // lines grows upwards.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y - 24 * dp), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowBgAlpha(0.92f);
    if (ImGui::Begin("##notice", nullptr, kPlain | ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::PushTextWrapPos(io.DisplaySize.x * 0.6f);
        ImGui::TextUnformatted(notice_.c_str());
        ImGui::PopTextWrapPos();
        ImGui::SameLine();
        const bool ok = ImGui::Button("OK");
        Record("OK");
        // Cleared after the text is drawn. The notice is not modal and stays until this press or a
        // SetNotice with empty text.
        if (ok) notice_.clear();
    }
    ImGui::End();
}

void ScreenDialogs::DrawOverlay(platform::World& world, const FrameStats& stats) {
    // Placed once, unlike the dialogs, so the overlay can be dragged and resized and stays where
    // it was put.
    ImGui::SetNextWindowPos(ImVec2(10, 60), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(500, 440), ImGuiCond_Once);
    ImGui::SetNextWindowBgAlpha(0.82f);
    if (ImGui::Begin("Debug (`)", &overlayVisible, ImGuiWindowFlags_NoSavedSettings)) {
        // The rate is 1000 over the average: 20 ms gives 50 fps. An average of 0 prints 0 instead
        // of dividing by it.
        ImGui::Text("frame %.2f ms (avg %.2f ms, %.0f fps)", stats.frameMs, stats.averageMs,
                    stats.averageMs > 0 ? 1000.0 / stats.averageMs : 0.0);
        ImGui::Text("render %.2f ms, %d draws, %d particles", stats.renderMs, stats.drawCalls, stats.particles);
        ImGui::Text("objects %zu, time scale %.2f", world.ObjectCount(), world.GetClock().TimeScale());
        ImGui::Separator();
        if (ImGui::BeginTable("values", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
            for (const platform::StaticInfo& s : platform::AllStatics()) {
                valueText_ = platform::ValueToString(platform::GetStaticValue(s));
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(s.name.c_str());
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(valueText_.c_str());
            }
            ImGui::EndTable();
        }
    }
    ImGui::End();
}

} // namespace frontend
