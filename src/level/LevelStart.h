#pragma once
// Starts a story level: after levelStartTime it brings in the briefing (level
// 1 slides its intro panel Md in; the others scale the briefing panel Md2 in and
// switch its Missions text on), and half a second later switches the level
// timer off until play starts. A skip button brings the briefing in at once and
// leaves the timer running. Levels 6, 13 and 15 run a short intro alongside, in
// which one character model takes another's place.
//
// The scene provides: Md (level 1) or Md2 (a panel with a Missions component in
// its hierarchy, at scale 0 until it comes in), btn_skip, and for the intros
// man, boy (scene objects or templates) and, in level 6, wolf (its fifth child
// carries the skinned mesh that gets newMaterial). The level timer is found on
// the object tagged "MainCamera".
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/reflect/asset_ref.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class LevelStart : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef Md;       // level 1's intro panel, moved to local x 0
    platform::ObjectRef Md2;      // the briefing panel of the other levels, scaled in
    platform::ObjectRef btn_skip;
    platform::ObjectRef man, boy; // the two models the intros swap
    platform::ObjectRef wolf;     // level 6: its fifth child carries the skinned mesh
    std::vector<platform::MaterialAsset> newMaterial;
    float levelStartTime = 0;     // seconds from the level's start to the briefing
    int32_t levelNum = 0;         // 1: the intro panel; 6, 13, 15: the intro sequences

    // ---- game-wide values ----
    static bool isSkipped;

    static void Describe(platform::TypeBuilder<LevelStart>& t);

    void Start() override;

    /// The skip button: brings the briefing in at once and cuts the level 6 intro short.
    void skip();
    /// Waits one frame, then switches on the first Missions found on Md2 or under it.
    platform::Routine enableMission();

    platform::Routine levelStart();
    platform::Routine level6Video();
    platform::Routine level13Video();
    platform::Routine level15Video();

private:
    /// A copy of `model` at the place of `place`, which is destroyed.
    void ReplaceModel(platform::ObjectRef model, const char* modelField, platform::ObjectRef place,
                      const char* placeField);
};

} // namespace game
