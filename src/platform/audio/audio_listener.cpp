/*
 * Gives the two game-wide sound values their starting state and describes them as statics of the
 * component.
 */
#include "platform/audio/audio_listener.h"

namespace platform {

float AudioListener::volume = 1.0f;
bool AudioListener::pause = false;

void AudioListener::Describe(TypeBuilder<AudioListener>& t) {
    t.Static("volume", &AudioListener::volume).Static("pause", &AudioListener::pause);
}
VELMORA_REGISTER_COMPONENT(AudioListener)

} // namespace platform
