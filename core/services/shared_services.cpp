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

std::optional<EqualScaleAxes> FitEqualScale(const EqualScaleInput& in) {
  const double m = in.flat ? 0.0 : 6.0;
  const double w = in.plotWidth - m;
  const double h = in.plotHeight - m;
  const double p = in.plotWidth * in.depthPercent / 100.0 - m;

  const double sX = in.maxX - in.minX;
  const double sV = in.flat ? in.maxZ - in.minZ : in.maxY - in.minY;
  const double sD = in.flat ? 0.0 : in.maxZ - in.minZ;

  double k = 0.0;
  if (w > 0) k = sX / w;
  if (h > 0) k = std::max(k, sV / h);
  if (p > 0) k = std::max(k, sD / p);
  if (!(k > 0) || !std::isfinite(k)) return std::nullopt;

  EqualScaleAxes axes;
  axes.unitsPerPixel = k;
  const double padX = ((w + m) * k - sX) / 2;
  const double padV = ((h + m) * k - sV) / 2;
  const double padD = ((p + m) * k - sD) / 2;
  axes.bottom = {in.minX - padX, in.maxX + padX};
  axes.left = {in.minY - padV, in.maxY + padV};
  axes.depth = {in.minZ - padD, in.maxZ + padD};
  return axes;
}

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
  pump_.ProcessEvents();
  while (pauseKey_.Down()) pump_.WaitForEvents();
}

}  // namespace wb
