#pragma once
// Small routines the whole workbench shares: reading typed numbers with either decimal
// separator, the two validity tests, the beep before message boxes, the progress report
// with its pause, and the arithmetic that gives a chart's axes one common scale.

#include <optional>
#include <string_view>

#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ports.h"

namespace wb {

// The number in a text typed by the user, or a quiet NaN. Either decimal separator is
// taken: the first "," becomes "." when the UI separator is "." and the first "." becomes
// "," when it is ","; then the strict parser of the UI locale reads it.
double StrToFloatLoose(std::string_view text);

// x is a number and x > 0 (infinity counts).
bool IsPositiveValue(double x);
// x is a number and x >= 0.
bool IsNonNegativeValue(double x);

// ---- Equal scale of a chart's axes -----------------------------------------------------------

struct EqualScaleInput {
  double plotWidth = 0;  // pixels of the plot area
  double plotHeight = 0;
  double depthPercent = 0;    // the chart's 3-D depth, percent of the plot width
  bool flat = false;          // a 2-D chart (the network chart)
  double minX = 0, maxX = 0;  // data extents on the bottom, left and depth axes
  double minY = 0, maxY = 0;
  double minZ = 0, maxZ = 0;
};

struct AxisRange {
  double min = 0;
  double max = 0;
  friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

struct EqualScaleAxes {
  AxisRange bottom;
  AxisRange left;
  AxisRange depth;
  double unitsPerPixel = 0;
};

// The ranges that give one data unit the same number of pixels on all three axes, the
// data fitting the plot with half the margin (6 pixels in 3-D, none when flat) to spare on
// each side of the tightest axis and centred on the others. nullopt when the data have no
// extent: the axes then stay automatic.
std::optional<EqualScaleAxes> FitEqualScale(const EqualScaleInput& input);

// ---- Window services -------------------------------------------------------------------------

// The services that work on the window's controls: the silence switch, the progress bar
// and the pause key. The window owns one and hands it to whoever needs it.
class SharedServices {
 public:
  SharedServices(vcl::CheckBox& noSoundCheck, vcl::ProgressBar& progressBar,
                 vcl::SpeedButton& pauseKey, vcl::BeepPort& beep, vcl::PumpPort& pump);

  // The system's default beep, unless `NoSoundCheck` ("Отключить звуки") is checked.
  void BeepUnlessSilent();

  // Shows the progress (percent), serves the waiting events once, and while `PauseKey` is
  // down keeps serving events (sleeping until they come) until the user releases it.
  void ReportProgress(int position);

 private:
  vcl::CheckBox& noSoundCheck_;
  vcl::ProgressBar& progressBar_;
  vcl::SpeedButton& pauseKey_;
  vcl::BeepPort& beep_;
  vcl::PumpPort& pump_;
};

}  // namespace wb
