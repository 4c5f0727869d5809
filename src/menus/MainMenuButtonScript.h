#pragma once
// The main menu's controller, on the menu camera: starts advertising (banner and
// a pre-loaded interstitial), answers taps on the menu's in-world buttons (play,
// more games, feedback, exit, the information panel and the sound switch), and
// on a phone hands the back key to the native exit dialog.
//
// The scene provides the buttons as objects with a sprite renderer (tinted grey
// for 0.2 s when pressed) and a collider; tutorialdlg needs neither. The object
// carrying this component carries the camera the taps are cast from. A tap that
// lands on an interface element (the quest board open over the menu) is left to
// the interface.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/services/native_bridge.h"

namespace platform {
template <class T> class TypeBuilder;
class Camera;
}

namespace game {

class MainMenuButtonScript : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef playButton;        // loads the next scene (the selection) 0.5 s after the press
    platform::ObjectRef moreButton;        // opens the more-games page
    platform::ObjectRef feedback;          // opens the feedback mail (and flashes moreButton)
    platform::ObjectRef exitButton;        // quits the application
    platform::ObjectRef infobtun;          // name bound by scenes; keep spelling
    platform::ObjectRef tutorialdlg;       // the information panel
    platform::ObjectRef closetutorialbutn; // name bound by scenes; keep spelling
    platform::ObjectRef soundon;           // shown while sound is on; pressing it turns sound off
    platform::ObjectRef soundoff;          // shown while sound is off; pressing it turns sound on

    // ---- working state ----
    platform::ComponentRef<platform::Camera> cam; // the camera on this object, found before the first frame
    platform::ObjectRef hit;                      // what the last tap hit

    static void Describe(platform::TypeBuilder<MainMenuButtonScript>& t);

    void Start() override;
    void Update() override;

    /// Waits 0.2 s of game time, then gives `button` its white sprite colour back.
    platform::Routine ButtonRestore(platform::ObjectRef button);
    /// Waits 0.5 s of game time, then loads the scene after this one.
    platform::Routine PlayRoutine();

private:
    void Press(platform::ObjectRef button);
    void ShowMenu(bool shown);
    void DesktopBack();

    platform::NativeObject exitDialog_;
};

} // namespace game
