#pragma once
// The clip options of the Setup page, as a snapshot the owners of clips read once when
// they start. The window fills it from its controls with AnimationSetupOf (or field by
// field); nothing here reads a control later.

#include <cstdint>

#include "app/clips/clip_layout.h"
#include "platform/avi/dib.h"

namespace vcl {
class CheckBox;
class ComboBox;
class RadioButton;
}  // namespace vcl

namespace wb {

struct AnimationSetup {
  bool Enabled = false;          // AnimationCheck
  std::int32_t PixelFormat = 0;  // item index of AnimationPixelFormatCombo (-1: none)
  bool FullArea = false;         // AnimationFullRadio
  bool MediumArea = false;       // AnimationMediumRadio
  std::int32_t ScreenBits = 32;  // bits per pixel of the screen ("Как на экране")
};

// The window's adapter: the snapshot from the Setup page's controls.
AnimationSetup AnimationSetupOf(const vcl::CheckBox& animationCheck,
                                const vcl::ComboBox& pixelFormatCombo,
                                const vcl::RadioButton& fullRadio,
                                const vcl::RadioButton& mediumRadio, std::int32_t screenBits);

// Items 1 to 7 mean 1, 4, 8, 15, 16, 24 and 32 bits per pixel; any other the screen's
// format (a screen depth that no bitmap format has counts as 32 bits).
avi::PixelFormat GetAnimationPixelFormat(const AnimationSetup& setup);

// 0 full chart, 1 plot and title, 2 plot only.
FrameArea GetAnimationAreaType(const AnimationSetup& setup);

}  // namespace wb
