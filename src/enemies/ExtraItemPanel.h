#pragma once
// The extra-item panel on "GP_Manager": shows its notice that a suicide attacker
// is near for noticeSeconds.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class ExtraItemPanel : public platform::Component {
public:
    platform::ObjectRef suicideNotice;  // the notice shown
    float noticeSeconds = 3;

    static void Describe(platform::TypeBuilder<ExtraItemPanel>& t);

    void Start() override;
    void ShowSuicideNear();

private:
    platform::Routine HideLater();
};

} // namespace game
