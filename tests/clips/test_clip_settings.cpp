/*
 * Tests that turn the setup page into animation settings. GetAnimationPixelFormat maps list items
 * 1 to 7 to fixed formats, and item 0, a negative item or one past the list to the screen's own
 * bit depth. AnimationSetupOf reads the check box, the format list, the full and medium radios and
 * the screen bits; the small radio is not passed, so the small area is what remains when neither
 * of the others is checked.
 */
#include <gtest/gtest.h>

#include "app/clips/clip_settings.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/lists.h"

namespace {

using avi::PixelFormat;
using wb::AnimationSetup;

TEST(ClipSettings, PixelFormatOfTheListOrOfTheScreen) {
  struct Case {
    int item, screenBits;
    PixelFormat expected;
  };
  const Case cases[] = {
      {1, 32, PixelFormat::Bits1},
      {2, 32, PixelFormat::Bits4},
      {3, 32, PixelFormat::Bits8},
      {4, 32, PixelFormat::Bits15},
      {5, 32, PixelFormat::Bits16},
      {6, 32, PixelFormat::Bits24},
      {7, 24, PixelFormat::Bits32},
      // "Как на экране", no item, or one the list does not have: the screen's format.
      {0, 32, PixelFormat::Bits32},
      {0, 24, PixelFormat::Bits24},
      {0, 16, PixelFormat::Bits16},
      {-1, 8, PixelFormat::Bits8},
      {8, 24, PixelFormat::Bits24},
      {0, 30, PixelFormat::Bits32},
  };
  for (const Case& c : cases) {
    // The trace key packs both inputs, e.g. item 8 on a 24-bit screen shows 824.
    SCOPED_TRACE(c.item * 100 + c.screenBits);
    AnimationSetup setup;
    setup.PixelFormat = c.item;
    setup.ScreenBits = c.screenBits;
    EXPECT_EQ(wb::GetAnimationPixelFormat(setup), c.expected);
  }
}

TEST(ClipSettings, AreaFromTheRadiosOfTheSetupPage) {
  vcl::CheckBox check("AnimationCheck");
  vcl::ComboBox combo("AnimationPixelFormatCombo");
  combo.SetItems({"Как на экране", "1", "4", "8", "15", "16", "24", "32"});
  vcl::RadioButtonGroup group;
  vcl::RadioButton full("AnimationFullRadio"), medium("AnimationMediumRadio"),
      small("AnimationSmallRadio");
  // The shared group unchecks the other radios, so each later SetChecked switches the area alone.
  for (vcl::RadioButton* radio : {&full, &medium, &small}) radio->SetGroup(&group);
  check.SetChecked(true);
  // Item 3 is "8", hence Bits8 below.
  combo.SetItemIndex(3);

  small.SetChecked(true);
  AnimationSetup setup = wb::AnimationSetupOf(check, combo, full, medium, 24);
  EXPECT_TRUE(setup.Enabled);
  EXPECT_EQ(wb::GetAnimationPixelFormat(setup), PixelFormat::Bits8);
  EXPECT_EQ(wb::GetAnimationAreaType(setup), wb::FrameArea::Small);

  medium.SetChecked(true);
  EXPECT_EQ(wb::GetAnimationAreaType(wb::AnimationSetupOf(check, combo, full, medium, 24)),
            wb::FrameArea::Medium);
  full.SetChecked(true);
  EXPECT_EQ(wb::GetAnimationAreaType(wb::AnimationSetupOf(check, combo, full, medium, 24)),
            wb::FrameArea::Full);
}

}  // namespace
