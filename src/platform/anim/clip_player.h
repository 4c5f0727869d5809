#pragma once
// The Animation component (the legacy clip player) lives in animation.h; this
// header still brings it in, so code that includes it builds as before.
#include "platform/anim/animation.h"
