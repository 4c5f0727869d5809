#pragma once
// The effects showcase: plays one of three effect sets (fire, magic, ray) when
// its button is pressed, one set at a time. On an object with a legacy clip
// player holding the clips "Fire", "Magic" and "Ray"; the scene provides the
// seven effect parts (particle systems, by index), the two lights and the
// three buttons.
//
//   fire:  clip "Fire", effects 0 and 1
//   magic: clip "Magic", magicLight's run, effects 5, and the magic ball on effects 6's object
//   ray:   clip "Ray", effects 2, 3 and 4, and fireLight's run
//
// A press while a set plays is dropped, not kept for later. The magic set plays
// once when the showcase starts.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
class Animation;
class ParticleSystem;
} // namespace platform

namespace game {

class AnimateLight;
class ShowcaseButton;

class PlayEffects : public platform::Component {
public:
    // ---- designer fields ----
    std::vector<platform::ComponentRef<platform::ParticleSystem>> effects; // parts, by index 0 to 6
    platform::ComponentRef<AnimateLight> magicLight;
    platform::ComponentRef<AnimateLight> fireLight;
    platform::ComponentRef<ShowcaseButton> fire;
    platform::ComponentRef<ShowcaseButton> magic;
    platform::ComponentRef<ShowcaseButton> ray;

    static void Describe(platform::TypeBuilder<PlayEffects>& t);

    void Start() override;
    void Update() override;

private:
    void PlayMagic();
    void PlayEffect(int index);
    static void StartLight(platform::ComponentRef<AnimateLight>& light);

    platform::ComponentRef<platform::Animation> anim_;
};

} // namespace game
