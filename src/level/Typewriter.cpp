/*
 * Types one line of text into a field, a letter at a time, as one link in a chain of typewriters.
 * StartTyping picks the text, clears the field and starts the TypeText routine, which calls
 * StartTyping on the next link as soon as its last letter is shown. The link without a successor
 * schedules delayf instead, which opens the level's view. Mission texts are looked up by
 * PlayerPref::MissionNo, so that number must be set before typing begins.
 */
#include "level/Typewriter.h"

#include "level/AllMissionInfo.h"
#include "level/TaskTextDisplay.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"
#include "state/PlayerPref.h"

namespace game {

using namespace platform;

void Typewriter::Describe(TypeBuilder<Typewriter>& t) {
    t.Field("MissionDetailsTextField", &Typewriter::MissionDetailsTextField)
        .Field("letterDelay", &Typewriter::letterDelay)
        .Field("ads", &Typewriter::ads)
        .Field("doStart", &Typewriter::doStart)
        .Field("doSkip", &Typewriter::doSkip)
        .Field("nextTypewriter", &Typewriter::nextTypewriter)
        .Field("ObAllmissoninfo", &Typewriter::ObAllmissoninfo)
        .Field("IsName", &Typewriter::IsName)
        .Field("IsDate", &Typewriter::IsDate)
        .Field("IsLocation", &Typewriter::IsLocation)
        .Field("IsInitialize", &Typewriter::IsInitialize)
        .Field("info", &Typewriter::info)
        .Field("FlyingCamera", &Typewriter::FlyingCamera)
        .Field("textToWrite", &Typewriter::textToWrite)
        .Field("detailsTypingIndex", &Typewriter::detailsTypingIndex)
        .Method("StartTyping", &Typewriter::StartTyping)
        .Method("delayf", &Typewriter::delayf);
}

void Typewriter::Start() {
    if (doStart) StartTyping();
}

// Returns a reference, so the fallback is a static empty string that stays valid after the call.
const std::string& Typewriter::Table(const char* which) const {
    static const std::string kNone;
    const AllMissionInfo* tables = ObAllmissoninfo.Get();
    if (!tables) {
        SetUpFault(*this, "ObAllmissoninfo", "is not set; the mission's details are left empty");
        return kNone;
    }
    // Wrapped in a string_view so that == compares the characters and not the pointers. A name
    // other than the first two selects the location table.
    const std::string_view w(which);
    const auto& table = w == "MissionName" ? tables->MissionName
                        : w == "MissionDate" ? tables->MissionDate
                                             : tables->MissionLocation;
    return tables->Entry(table, which, PlayerPref::MissionNo);
}

// The flags are tried in order, so with both IsName and IsDate set the name wins. With none set,
// textToWrite keeps what it already held.
void Typewriter::StartTyping() {
    if (AudioSource* sound = ads.Get()) sound->Play();
    if (IsName)
        textToWrite = "Mission: " + Table("MissionName");
    else if (IsDate)
        textToWrite = "Date: " + Table("MissionDate");
    else if (IsLocation)
        textToWrite = "Location: " + Table("MissionLocation");
    else if (IsInitialize)
        textToWrite = "Initializing Mission Sequence...";
    else
        SetUpFault(*this, "IsName", "(nor IsDate, IsLocation, IsInitialize) is set; there is no text to type");
    // TypeText appends to whatever the field shows, so the old content has to go before the
    // routine starts.
    ShowText(MissionDetailsTextField, "", *this, "MissionDetailsTextField");
    StartRoutine(TypeText(), "TypeText");
}

Routine Typewriter::TypeText() {
    LOG_INFO("debug   ");
    // The text may be chosen again while this one types (a chain that loops back): work on a copy.
    const std::string text = textToWrite;
    for (size_t i = 0; i < text.size(); ++i) {
        if (doSkip) co_return;
        // The field itself holds the progress: each pass reads it back and adds one letter.
        // Another writer to the same field would have its text mixed in.
        ShowText(MissionDetailsTextField, TextOf(MissionDetailsTextField) + text[i], *this,
                 "MissionDetailsTextField");
        // The hand-over happens with the last letter and ahead of the final delay. The 32
        // characters of the initializing line at 0.02 s each reach this point after 31 waits,
        // about 0.62 s.
        if (i + 1 == text.size()) {
            LOG_INFO("debug   F");
            if (AudioSource* sound = ads.Get()) sound->Stop();
            if (Typewriter* next = nextTypewriter.Get())
                next->StartTyping();
            else
                Invoke(*this, "delayf", 1.0f);
        }
        co_await WaitSeconds(letterDelay);
    }
    // Reached only when the loop ran to its end; doSkip leaves the routine earlier and the index
    // stays as it was.
    ++detailsTypingIndex;
}

// The camera is switched on and info removed whether or not GP_Manager exists; only the task text
// depends on it. Removing info comes last, after the other steps have used this object.
void Typewriter::delayf() {
    GameObject* manager = GetWorld().Find("GP_Manager");
    SetActive(FlyingCamera, true);
    if (manager) {
        if (auto* display = manager->GetComponent<TaskTextDisplay>())
            display->ShowTaskText();
        else
            LOG_WARN("Typewriter on '%s': 'GP_Manager' carries no TaskTextDisplay; the task text is not shown",
                     Object().Path().c_str());
    }
    if (GameObject* o = info.Get()) GetWorld().Destroy(o);
}

VELMORA_REGISTER_COMPONENT(Typewriter)

} // namespace game
