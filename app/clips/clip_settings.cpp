/*
 * Turns the Setup page's clip options into a plain AnimationSetup snapshot, then maps that
 * snapshot to a bitmap pixel format and a frame area. AnimationSetupOf reads the controls once,
 * and the two getters read only the snapshot.
 */
#include "app/clips/clip_settings.h"

#include "platform/vcl/buttons.h"
#include "platform/vcl/lists.h"

namespace wb {
namespace {

// A depth with no case of its own falls to Bits32, whether it is 32 or an odd value such as 2 or
// 0.
avi::PixelFormat FormatOfBits(std::int32_t bits) {
  switch (bits) {
    case 1:
      return avi::PixelFormat::Bits1;
    case 4:
      return avi::PixelFormat::Bits4;
    case 8:
      return avi::PixelFormat::Bits8;
    case 15:
      return avi::PixelFormat::Bits15;
    case 16:
      return avi::PixelFormat::Bits16;
    case 24:
      return avi::PixelFormat::Bits24;
    default:
      return avi::PixelFormat::Bits32;
  }
}

}  // namespace

AnimationSetup AnimationSetupOf(const vcl::CheckBox& animationCheck,
                                const vcl::ComboBox& pixelFormatCombo,
                                const vcl::RadioButton& fullRadio,
                                const vcl::RadioButton& mediumRadio, std::int32_t screenBits) {
  return {animationCheck.Checked(), pixelFormatCombo.ItemIndex(), fullRadio.Checked(),
          mediumRadio.Checked(), screenBits};
}

avi::PixelFormat GetAnimationPixelFormat(const AnimationSetup& setup) {
  // Combo index 3 maps to kBits[2], which is 8 bits. Index 0 and -1 (no selection) fall through to
  // the screen's depth.
  static constexpr std::int32_t kBits[] = {1, 4, 8, 15, 16, 24, 32};
  if (setup.PixelFormat >= 1 && setup.PixelFormat <= 7)
    return FormatOfBits(kBits[setup.PixelFormat - 1]);
  return FormatOfBits(setup.ScreenBits);
}

FrameArea GetAnimationAreaType(const AnimationSetup& setup) {
  // Full wins when both flags are set, as a hand-filled snapshot may have them; with neither set
  // the area is Small.
  if (setup.FullArea) return FrameArea::Full;
  if (setup.MediumArea) return FrameArea::Medium;
  return FrameArea::Small;
}

}  // namespace wb
