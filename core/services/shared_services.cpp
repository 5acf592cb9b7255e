/*
 * Reads numbers the user types, tests values, and serves the window's controls. SharedServices
 * only keeps the references it is given, so the controls and ports must outlive it.
 */
#include "core/services/shared_services.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/text/format.h"

namespace wb {

double StrToFloatLoose(std::string_view text) {
  const char separator = text::UiLocale::DecimalSeparator();
  std::string typed(text);
  // A separator other than '.' or ',' leaves other as '\0' and the text unchanged. With ',' as the
  // separator, "1.5" becomes "1,5".
  const char other = separator == '.' ? ',' : (separator == ',' ? '.' : '\0');
  if (other != '\0') {
    const std::size_t at = typed.find(other);
    if (at != std::string::npos) typed[at] = separator;
  }
  const std::optional<double> value = text::ParseFloat(typed, separator);
  return value ? *value : std::numeric_limits<double>::quiet_NaN();
}

bool IsPositiveValue(double x) { return !std::isnan(x) && x > 0; }

bool IsNonNegativeValue(double x) { return !std::isnan(x) && x >= 0; }

SharedServices::SharedServices(vcl::CheckBox& noSoundCheck, vcl::ProgressBar& progressBar,
                               vcl::SpeedButton& pauseKey, vcl::BeepPort& beep, vcl::PumpPort& pump)
    : noSoundCheck_(noSoundCheck),
      progressBar_(progressBar),
      pauseKey_(pauseKey),
      beep_(beep),
      pump_(pump) {}

void SharedServices::BeepUnlessSilent() {
  if (!noSoundCheck_.Checked()) beep_.Beep();
}

void SharedServices::ReportProgress(int position) {
  progressBar_.SetPosition(position);
  // Events are served before the pause check so that a press of the pause key is seen; while the
  // key stays down, the loop sleeps in WaitForEvents.
  pump_.ProcessEvents();
  while (pauseKey_.Down()) pump_.WaitForEvents();
}

}  // namespace wb
