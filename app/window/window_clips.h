#pragma once
// The window's side of clips: the Setup page's clip options, for every owner of a clip (the
// run's stages and the neural planner's charts).

#include <cstdint>

#include "app/clips/avi_clip.h"
#include "app/clips/clip_settings.h"

namespace wb {

struct SetupPageControls;

// The depth of a clip frame "as on the screen".
inline constexpr std::int32_t kScreenBits = 32;

// The clip options as the Setup page shows them now.
AnimationSetup AnimationSetupOf(const SetupPageControls& setup);

}  // namespace wb
