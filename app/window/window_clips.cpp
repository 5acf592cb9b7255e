#include "app/window/window_clips.h"

#include "app/window/form1.h"

namespace wb {

ClipHost ClipHostOf(TForm1& form) {
  return {form.Ports().files, form.Ports().boxes, form.Ports().pump, form.Services, form.Log};
}

AnimationSetup AnimationSetupOf(const TForm1& form) {
  return AnimationSetupOf(form.AnimationCheck, form.AnimationPixelFormatCombo,
                          form.AnimationFullRadio, form.AnimationMediumRadio, kScreenBits);
}

}  // namespace wb
