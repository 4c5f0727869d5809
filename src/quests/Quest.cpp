/*
 * Runs a quest board: builds the task texts, works out progress from the stored play statistics
 * and fills the rows in the scene. Start refreshes before it counts, because the count reads the
 * percentages the refresh has just written to the store. resetQuest reads the same percentages,
 * sorts the quests and lets LogItems show them. A percentage also carries the state: 100 or more
 * is ready to claim, a negative one is claimed, and the rest are in progress.
 */
#include "quests/Quest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"
#include "platform/store/store.h"
#include "platform/ui/selectable.h"
#include "state/GameServices.h"
#include "state/PlayerPref.h"
#include "state/StoredKeys.h"

namespace game {

using namespace platform;

void Quest::Describe(TypeBuilder<Quest>& t) {
    t.Field("Target", &Quest::Target)
        .Field("medal", &Quest::medal)
        .Field("TextTotalQuest", &Quest::TextTotalQuest)
        .Field("QuestTask", &Quest::QuestTask)
        .Field("totalquest", &Quest::totalquest)
        .Method("resetQuest", &Quest::resetQuest)
        .Method("LogItems", &Quest::LogItems);
}

namespace {

// Where a quest's progress comes from.
enum class Source { Kills, Minutes, Mission, HeadShots, Sniper, Shotgun, M4, AK47, M1911, MP5, FNP, Distance };

// A quest's kind follows from the last digit of its index (and, for three digits, from
// which half of the board it is in): the task text around the target, and the source.
struct Kind {
    const char* before;
    const char* after;
    Source source;
};

Kind KindOf(int i) {
    // Matters for the digits 5, 6 and 7 only: index 35 is a ShotGun quest and 75 an M4 one, while
    // 34 and 74 are both Sniper.
    const bool upper = i >= 50;
    switch (i % 10) {
    case 0: return {"Kill ", " Enemyies", Source::Kills}; // text shown as players know it; keep spelling
    case 1: return {"Loyalty Bonus  ", "(MINUTE)", Source::Minutes};
    case 2: return {"Clear Mission ", "", Source::Mission};
    case 3: return {"", " HeadShots", Source::HeadShots};
    case 4: return {"Sniper [", "] Kills", Source::Sniper};
    case 5: return upper ? Kind{"M4 [", "] Kills", Source::M4} : Kind{"ShotGun [", "] Kills", Source::Shotgun};
    case 6: return upper ? Kind{"M9 [", "] Kills", Source::M1911} : Kind{"AK-47 [", "] Kills", Source::AK47};
    case 7: return upper ? Kind{"FNP-90 [", "] Kills", Source::FNP} : Kind{"MP5 [", "] Kills", Source::MP5};
    case 8: return {"Clear Mission ", "", Source::Mission};
    default: return {"DISTANCE SHOT ", "(METERS)", Source::Distance};
    }
}

/// Mission of a "Clear Mission" quest: 1..10 for the digit 2, 11..20 for the digit 8.
int MissionOf(int i) { return i % 10 == 2 ? i / 10 + 1 : i / 10 + 11; }

// The play statistics, read once per refresh.
struct Statistics {
    int32_t kills, headShots, sniper, m4, ak47, shotgun, m1911, mp5, fnp, distance;
    float secondsPlayed;

    // The weapon names select the stored counts, so they must match the names the kills are stored
    // under.
    explicit Statistics(const Store& s)
        : kills(Read(s, keys::TotalKills)),
          headShots(Read(s, keys::TotalHeadShot)),
          sniper(ReadInt(s, NamedKey(keys::KillsByWeapon, "Sniper"))),
          m4(ReadInt(s, NamedKey(keys::KillsByWeapon, "M4"))),
          ak47(ReadInt(s, NamedKey(keys::KillsByWeapon, "AK47"))),
          shotgun(ReadInt(s, NamedKey(keys::KillsByWeapon, "Shotgun"))),
          m1911(ReadInt(s, NamedKey(keys::KillsByWeapon, "M1911"))),
          mp5(ReadInt(s, NamedKey(keys::KillsByWeapon, "MP5"))),
          fnp(ReadInt(s, NamedKey(keys::KillsByWeapon, "FNP"))),
          distance(Read(s, keys::TotalDistanceShot)),
          secondsPlayed(Read(s, keys::TotalTimePlayed)) {}

    int32_t Count(Source src) const {
        switch (src) {
        case Source::Kills: return kills;
        case Source::HeadShots: return headShots;
        case Source::Sniper: return sniper;
        case Source::Shotgun: return shotgun;
        case Source::M4: return m4;
        case Source::AK47: return ak47;
        case Source::M1911: return m1911;
        case Source::MP5: return mp5;
        case Source::FNP: return fnp;
        case Source::Distance: return distance;
        // Minutes and Mission have no count here; RefreshProgress handles both before it would
        // call this.
        default: return 0;
        }
    }
};

// Stops at the nearer end of the 32-bit range: 3000000000 becomes 2147483647 instead of wrapping.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

/// statistic * 100 / target, truncated toward zero. Worked out in 64 bits so a large
/// statistic cannot wrap into a negative percentage (which would read as claimed);
/// a result past the 32-bit range stops at its end.
int32_t CountPercent(int32_t statistic, int32_t target) {
    // TargetOf gives 0 for a quest past the end of Target; it reads as no progress instead of
    // dividing by zero.
    if (target == 0) return 0;
    // 7 of 30 gives 700 / 30 = 23. 45 of 30 gives 150, which needs no cap because ready means 100
    // or more.
    return Saturate(int64_t{statistic} * 100 / target);
}

/// Whole minutes played * 100 / target, in single precision, truncated toward zero.
int32_t MinutesPercent(float seconds, int32_t target) {
    if (target == 0) return 0;
    // Only full minutes count: 150 s are 2 minutes, which against a target of 8 make 25 %.
    const float minutes = std::floor(seconds / 60.0f);
    const float p = std::trunc(minutes * 100.0f / static_cast<float>(target));
    // Comes before the range checks because every comparison with NaN is false: it would slip past
    // both and reach the cast.
    if (std::isnan(p)) return 0;
    // Converting a float outside the int range is undefined: clamp first.
    if (p >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
    // This limit is exact as a float. The upper one is the largest float below 2^31, since
    // 2147483647 has no float of its own.
    if (p <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(p);
}

// Row names count from 1 and quest indexes from 0, so "quest1 (1)" shows index 0 when the board is
// walked.
std::string RowName(int k) { return "quest1 (" + std::to_string(k) + ")"; }

} // namespace

void Quest::Start() {
    BuildTasks();
    if (Store* store = GameStore(GetWorld())) {
        RefreshProgress(*store);
        CountReady(*store);
    } else {
        // TotalQuest is static and may hold the count of an earlier board, which ShowCount would
        // otherwise display.
        PlayerPref::TotalQuest = 0;
    }
    // Both lists stay empty until resetQuest fills them; LogItems has nothing to show before that.
    items.clear();
    quest.clear();
    ShowCount();
}

int32_t Quest::TargetOf(int i) {
    if (i >= 0 && static_cast<size_t>(i) < Target.size()) return Target[static_cast<size_t>(i)];
    SetUpFault(*this, "Target", "has fewer than 100 entries; the quests past its end get a target of 0 (0 %)");
    return 0;
}

int32_t Quest::MedalOf(int row) {
    if (row >= 0 && static_cast<size_t>(row) < medal.size()) return medal[static_cast<size_t>(row)];
    SetUpFault(*this, "medal", "has fewer entries than the board has rows; the rows past its end get a reward of 0");
    return 0;
}

void Quest::BuildTasks() {
    QuestTask.assign(kQuestCount, std::string());
    for (int i = 0; i < kQuestCount; ++i) {
        const Kind k = KindOf(i);
        // A mission quest shows its mission number and never asks for a target, so index 12 reads
        // "Clear Mission 2". Index 10 with a target of 200 reads "Kill 200 Enemyies".
        const std::string middle = k.source == Source::Mission ? std::to_string(MissionOf(i)) : std::to_string(TargetOf(i));
        QuestTask[static_cast<size_t>(i)] = k.before + middle + k.after;
    }
}

void Quest::RefreshProgress(Store& store) {
    const Statistics stats(store);
    for (int i = 0; i < kQuestCount; ++i) {
        if (ReadInt(store, KeyOf(keys::TaskCompleted, i)) != 0) continue; // claimed: never recomputed
        const Source src = KindOf(i).source;
        int32_t p = 0;
        if (src == Source::Minutes) {
            p = MinutesPercent(stats.secondsPlayed, TargetOf(i));
        } else if (src == Source::Mission) {
            // Index 42 gives mission 5 (4 + 1), and index 48 gives mission 15 (4 + 11).
            const int k = MissionOf(i);
            const int32_t total = ReadInt(store, KeyOf(keys::EnemiesInMission, k));
            if (total == 0) continue; // no enemy total recorded: the old value stays
            const int64_t ratio = int64_t{ReadInt(store, KeyOf(keys::KillsInMission, k))} * 100 / total;
            // Unlike the counted kinds, a mission stops at 100: 18 kills of 24 give 75, and 30 of
            // 24 give 100 rather than 125.
            p = static_cast<int32_t>(std::clamp<int64_t>(ratio, kClaimed, 100));
        } else {
            p = CountPercent(stats.Count(src), TargetOf(i));
        }
        WriteInt(store, KeyOf(keys::TempPercentage, i), p);
    }
}

// Calls onRow for the quest rows in child order, with their index from 0, and leaves the number
// found in totalquest. The rows must stand in rising order: other children in between do no harm,
// but with the rows 1, 3, 2 the third is passed over before its name is expected, and the walk
// finds only two.
template <class OnRow>
void Quest::WalkRows(OnRow onRow) {
    totalquest = 0;
    std::string expected = RowName(1);
    for (Transform* child : GetTransform().Children()) {
        GameObject& row = child->Owner();
        if (row.Name() != expected) continue; // not the next row: passed over
        // Checked before onRow, so the index stays below kQuestCount and can be used on QuestTask.
        if (totalquest >= kQuestCount) {
            SetUpFault(*this, "children", "hold more than 100 quest rows; the rows after quest1 (100) are left out");
            return;
        }
        onRow(row, totalquest);
        ++totalquest;
        expected = RowName(totalquest + 1);
    }
}

void Quest::CountReady(const Store& store) {
    PlayerPref::TotalQuest = 0;
    WalkRows([&](GameObject&, int n) {
        // The refresh leaves a claimed quest's percentage alone, so it may still stand at 100 or
        // more; TaskCompleted is what keeps such a quest out of the count.
        if (ReadInt(store, KeyOf(keys::TaskCompleted, n)) == 0 && ReadInt(store, KeyOf(keys::TempPercentage, n)) >= 100)
            ++PlayerPref::TotalQuest;
    });
}

void Quest::resetQuest() {
    items.clear();
    quest.clear();
    // A control may run this before the board's first frame; the texts do not depend on the store.
    if (QuestTask.size() < static_cast<size_t>(kQuestCount)) BuildTasks();
    const Store* store = GameStore(GetWorld());
    WalkRows([&](GameObject& row, int n) {
        quest.emplace_back(&row);
        QuestItem item;
        item.No = n;
        item.Task = QuestTask[static_cast<size_t>(n)];
        item.medal = MedalOf(n);
        if (store) {
            item.Percentage = ReadInt(*store, KeyOf(keys::TaskCompleted, n)) != 0
                                  ? kClaimed
                                  : ReadInt(*store, KeyOf(keys::TempPercentage, n));
        }
        items.push_back(std::move(item));
    });
    // Only items is sorted; quest keeps the rows in board order, so the top row gets the quest
    // with the highest percentage. Claimed quests, being negative, sink to the end, and equal
    // percentages stay in index order: 40, 100, 40 becomes 100, then the two 40s as they stood.
    std::stable_sort(items.begin(), items.end(),
                     [](const QuestItem& a, const QuestItem& b) { return a.Percentage > b.Percentage; });
    LogItems();
    ShowCount();
}

void Quest::LogItems() {
    // resetQuest fills both lists in step; the smaller size guards the indexing should they ever
    // differ.
    const size_t n = std::min(quest.size(), items.size());
    for (size_t j = 0; j < n; ++j)
        if (GameObject* row = quest[j].Get()) ShowRow(*row, items[j]);
}

GameObject* Quest::RowChild(GameObject& row, const char* path) {
    if (Transform* t = row.GetTransform().Find(path)) return &t->Owner();
    const std::string where = row.Name() + "/" + path;
    SetUpFault(*this, where.c_str(), "is missing: the row has no such child, so that part of it is not shown");
    return nullptr;
}

void Quest::ShowRow(GameObject& row, const QuestItem& item) {
    // Exactly one of the three states holds: from 100 up ready, below 0 claimed, 0 to 99 in
    // progress.
    const bool ready = item.Percentage >= 100;
    const bool claimed = item.Percentage < 0;
    const bool inProgress = !ready && !claimed;

    auto show = [&](const char* path, bool on) {
        if (GameObject* o = RowChild(row, path)) o->SetActive(on);
    };
    auto text = [&](const char* path, const std::string& s) {
        if (GameObject* o = RowChild(row, path)) ShowText(ObjectRef(o), s, *this, (row.Name() + "/" + path).c_str());
    };
    auto slider = [&](const char* path, int32_t value) {
        GameObject* o = RowChild(row, path);
        if (!o) return;
        if (Slider* s = o->GetComponent<Slider>())
            s->SetValue(static_cast<float>(value));
        else
            SetUpFault(*this, (row.Name() + "/" + path).c_str(), "carries no Slider; its value is not set");
    };

    // All parts get their values first, including those the show calls below then hide.
    text("Txt_percent", std::to_string(item.Percentage) + "%");
    text("Text_medal", "+" + std::to_string(item.medal));
    // After sorting, a row's position no longer tells which quest it shows, so the quest's own
    // index is stored in this slider.
    slider("Claim/No", item.No);
    slider("Claim/Price", item.medal);
    slider("slider_percentage", item.Percentage);
    text("Task", item.Task);

    show("slider_percentage", inProgress);
    show("Txt_percent", inProgress);
    show("Completed", claimed);
    show("GOOD", claimed);
    show("Text_medal", !claimed);
    show("Claim", ready);
}

void Quest::ShowCount() {
    // The longest int takes 11 characters and a terminator, so 16 is enough. A count of 7 shows as
    // "07".
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(PlayerPref::TotalQuest));
    ShowText(TextTotalQuest, buf, *this, "TextTotalQuest");
}

VELMORA_REGISTER_COMPONENT(Quest)

} // namespace game
