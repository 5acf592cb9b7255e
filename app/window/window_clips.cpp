/*
 * Builds the clip options from the Setup page's animation check, pixel-format combo and size
 * radios, at 32-bit screen depth.
 */
#include "app/window/window_clips.h"

#include "app/window/form1.h"

namespace wb {

AnimationSetup AnimationSetupOf(const SetupPageControls& setup) {
  return AnimationSetupOf(setup.AnimationCheck, setup.AnimationPixelFormatCombo,
                          setup.AnimationFullRadio, setup.AnimationMediumRadio, kScreenBits);
}

}  // namespace wb
