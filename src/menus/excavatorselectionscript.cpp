/*
 * Runs the vehicle choice around one number, exnumber, which the arrows change and the other steps
 * read. Each frame first works out from the stored cash whether that model is locked, then shows
 * the model, and handles a tap last. A tap on an arrow therefore shows its effect on the next
 * frame, and a tap on "Select" relies on the sel value worked out earlier in the same frame.
 */
#include "menus/excavatorselectionscript.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/services/application.h"
#include "platform/physics/physics.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "state/GameServices.h"
#include "state/WorldTap.h"
#include "state/StoredKeys.h"

namespace game {

using namespace platform;
using C = excavatorselectionscript;

bool excavatorselectionscript::sel = false;
int32_t excavatorselectionscript::bus = 1;

void excavatorselectionscript::Describe(TypeBuilder<excavatorselectionscript>& t) {
    t.Field("textLocked", &C::textLocked)
        .Field("prizeObj", &C::prizeObj)
        .Field("red", &C::red)
        .Field("yellow", &C::yellow)
        .Field("left", &C::left)
        .Field("right", &C::right)
        .Field("three", &C::three)
        .Field("four", &C::four)
        .Field("prices", &C::prices)
        .Field("totalSCore", &C::totalSCore)
        .Field("exnumber", &C::exnumber)
        .Field("isChanged", &C::isChanged)
        .Static("sel", &C::sel)
        .Static("bus", &C::bus);
}

void excavatorselectionscript::Start() {
    MutableTime().SetTimeScale(1);
    Required(yellow, *this, "yellow");
    Required(red, *this, "red");
    Required(three, *this, "three");
    Required(four, *this, "four");
    Required(left, *this, "left");
    Required(right, *this, "right");
    Required(textLocked, *this, "textLocked");
    Required(prizeObj, *this, "prizeObj");
    // The statics outlive this component, so they are reset here; otherwise a second visit would
    // begin with the values of the last one.
    bus = 1;
    sel = false;
    exnumber = 1;
    Store* store = GameStore(GetWorld());
    // Without a store the cash counts as 0, which leaves only model 1 unlocked.
    const int32_t cash = store ? Read(*store, keys::myCash) : 0;
    if (TextMesh* t = totalSCore.Get())
        t->SetText(std::to_string(cash));
    else
        SetUpFault(*this, "totalSCore", "is not set; the cash is not shown");
}

void excavatorselectionscript::Update() {
    if (Input().Platform() == PlatformKind::Android && Input().GetKeyUp(Key::Escape))
        LoadScene(GetWorld(), CurrentSceneIndex(GetWorld()) - 1);

    Store* store = GameStore(GetWorld());
    CheckLock(store ? Read(*store, keys::myCash) : 0);
    // Written every frame as the screen always has; the store commits only the first write.
    if (store) Write(*store, keys::choice, 1);
    LOG_FRAME("update");
    ShowModel();

    if (Input().PointerDown()) Tapped();
}

void excavatorselectionscript::SetPrice(const char* text) {
    if (TextMesh* t = prices.Get())
        t->SetText(text);
    else
        SetUpFault(*this, "prices", "is not set; prices are not shown");
}

void excavatorselectionscript::CheckLock(int32_t cash) {
    // Model numbers start at 1 and the tables at 0. With 500 cash, model 2 (300) is open and model
    // 3 (1000) is locked; cash equal to the price is enough. The range test also keeps the index
    // inside the table.
    const bool locked = exnumber >= 2 && exnumber <= 4 && cash < kPrices[static_cast<size_t>(exnumber - 1)];
    SetActive(textLocked, locked);
    SetActive(prizeObj, locked);
    if (locked) SetPrice(kPriceTexts[static_cast<size_t>(exnumber - 1)]);
    sel = !locked;
}

void excavatorselectionscript::ShowModel() {
    // The order sets the model numbers, so it must match kPrices and kPriceTexts: yellow is 1 and
    // four is 4.
    const ObjectRef models[4] = {yellow, red, three, four};
    for (int i = 0; i < 4; ++i) SetActive(models[i], exnumber == i + 1);
    bus = exnumber;
    // Model 1 is never locked, so CheckLock leaves its text alone and the blank is set here. An
    // unlocked model 2 to 4 keeps whatever text was last set.
    if (exnumber == 1) SetPrice(kPriceTexts[0]);
    LOG_FRAME("left click%d%s", bus, exnumber == 1 ? "xx" : "yy");
}

void excavatorselectionscript::Tapped() {
    Camera* cam = Camera::Main(GetWorld());
    if (!cam) {
        SetUpFault(*this, "hit", "finds no camera tagged 'MainCamera' to cast taps from");
        return;
    }
    GameObject* tapped = TappedObject(GetWorld(), *cam);
    if (!tapped) return;
    hit = tapped;
    const ObjectRef o = tapped;
    const std::string& name = tapped->Name();
    LOG_INFO("%s", name.c_str());
    // The four tests run in this order on the same hit.
    if (o == left) {
        LOG_INFO("left click%d", bus);
        // Stepping stops at both ends without wrapping: 3 becomes 4 and 4 stays, while the test on
        // the other arrow keeps 1 from becoming 0.
        if (exnumber <= 3) ++exnumber;
    }
    if (o == right && exnumber > 1) {
        LOG_INFO("rite click%d", bus);
        --exnumber;
    }
    // Select and Back are recognised by object name, unlike the arrows, so renaming those objects
    // in the scene disconnects them.
    if (name == "Select" && sel) LoadScene(GetWorld(), CurrentSceneIndex(GetWorld()) + 1);
    if (name == "Select" && !sel && exnumber >= 2 && exnumber <= 4) {
        // A locked ride: say why nothing happens.
        if (Application* app = GetWorld().Service<Application>())
            app->Notify(std::string(kPriceTexts[static_cast<size_t>(exnumber - 1)]) + " needed");
    }
    if (name == "Back") LoadScene(GetWorld(), CurrentSceneIndex(GetWorld()) - 1);
}

VELMORA_REGISTER_COMPONENT(excavatorselectionscript)

} // namespace game
