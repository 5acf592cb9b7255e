#include "app/window/window_clips.h"

#include "app/window/form1.h"

namespace wb {

ClipHost ClipHostOf(TForm1& form) {
  return {form.Ports().files, form.Ports().boxes, form.Ports().pump, form.Services, form.Log};
}

AnimationSetup AnimationSetupOf(const SetupPageControls& setup) {
  return AnimationSetupOf(setup.AnimationCheck, setup.AnimationPixelFormatCombo,
                          setup.AnimationFullRadio, setup.AnimationMediumRadio, kScreenBits);
}

}  // namespace wb
