#pragma once
// The game's icon, drawn in code at any size: a night-blue disc with a warm
// ring and a white "V". The window shows it; the install puts a 256-pixel PNG
// of it where desktops look for application icons.
#include "frontend/image_io.h"

namespace frontend {

/// The icon as RGBA, `size` x `size` pixels, transparent outside the disc.
Image DrawAppIcon(int size);

} // namespace frontend
