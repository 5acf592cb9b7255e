/*
 * Checks the loose number parsing and the value tests of the text layer, then the window services
 * built on a checkbox, a progress bar, a pause button and a scripted UI. Those services cover
 * beeping, progress reporting, and the pause that holds a report until the button is released.
 * Each parsing case runs under its own scoped decimal separator, which is restored when the scope
 * ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/services/shared_services.h"
#include "platform/text/format.h"
#include "platform/text/loose_number.h"
#include "platform/vcl/scripted_ports.h"

namespace {

TEST(StrToFloatLoose, TakesEitherSeparator) {
  struct Case {
    const char* text;
    char separator;
    double expected;  // NaN: not a number
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // With the separator set to '.' or ',', either character reads as the decimal point, and an
  // exponent is allowed. Repeated or mixed separators, spaces, hex, inf, nan and empty text all
  // give NaN.
  const Case cases[] = {
      {"2.5", ',', 2.5},   {"2,5", ',', 2.5},  {"-0.125", ',', -0.125}, {"1e3", ',', 1000},
      {"0,1", '.', 0.1},   {"0.1", '.', 0.1},  {"1.2.3", ',', nan},     {"1,2,3", '.', nan},
      {"1,2.3", ',', nan}, {"", ',', nan},     {"abc", ',', nan},       {"inf", ',', nan},
      {"nan", '.', nan},   {"0x10", '.', nan}, {"1 000", '.', nan},     {"1.000,5", ',', nan},
  };
  for (const Case& c : cases) {
    text::ScopedDecimalSeparator separator(c.separator);
    const double value = text::StrToFloatLoose(c.text);
    // NaN never compares equal, even to itself, so those rows are checked with isnan.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(value)) << '"' << c.text << "\" with " << c.separator;
    } else {
      EXPECT_EQ(value, c.expected) << '"' << c.text << "\" with " << c.separator;
    }
  }
}

TEST(StrToFloatLoose, AnyOtherSeparatorLeavesTheTextAlone) {
  // With a separator other than '.' or ',', only that character reads as the point, and '.' is
  // refused.
  text::ScopedDecimalSeparator separator('/');
  EXPECT_EQ(text::StrToFloatLoose("2/5"), 2.5);
  EXPECT_TRUE(std::isnan(text::StrToFloatLoose("2.5")));
}

TEST(ValidityTests, PositiveAndNonNegative) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(text::IsPositiveValue(0));
  EXPECT_TRUE(text::IsNonNegativeValue(0));
  EXPECT_FALSE(text::IsPositiveValue(nan));
  EXPECT_FALSE(text::IsNonNegativeValue(nan));
  EXPECT_TRUE(text::IsPositiveValue(inf));
  // Even the tiniest negative value fails the non-negative test; infinity counts as positive, and
  // NaN counts as neither.
  EXPECT_FALSE(text::IsNonNegativeValue(-1e-300));
}

class WindowServices : public ::testing::Test {
 protected:
  vcl::CheckBox noSound{"NoSoundCheck"};
  vcl::ProgressBar progress{"ProgressBar"};
  vcl::SpeedButton pause{"PauseKey"};
  vcl::ScriptedUi ui;
  wb::SharedServices services{noSound, progress, pause, ui, ui};
};

TEST_F(WindowServices, BeepUnlessSilent) {
  services.BeepUnlessSilent();
  noSound.SetChecked(true);
  services.BeepUnlessSilent();
  EXPECT_EQ(ui.BeepCount(), 1);
}

TEST_F(WindowServices, ProgressWithPauseUpPumpsOnce) {
  services.ReportProgress(50);
  EXPECT_EQ(progress.Position(), 50);
  // With the pause button up, a report sets the bar and pumps pending events once, without any
  // blocking wait.
  EXPECT_EQ(ui.ProcessEventsCalls(), 1);
  EXPECT_EQ(ui.WaitForEventsCalls(), 0);
}

TEST_F(WindowServices, ProgressWithPauseDownWaitsUntilReleased) {
  pause.SetToggle(true);
  pause.SetDown(true);
  // The releasing click is scheduled on the third wait, so the report returns only after three
  // blocking waits and a single pump.
  ui.ScheduleEvent([this] { pause.UserClick(); }, 3);
  services.ReportProgress(70);
  EXPECT_FALSE(pause.Down());
  EXPECT_EQ(ui.ProcessEventsCalls(), 1);
  EXPECT_EQ(ui.WaitForEventsCalls(), 3) << "the pause sleeps in the pump, it does not spin";
  EXPECT_EQ(progress.Position(), 70);
}

}  // namespace
