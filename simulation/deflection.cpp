#include "simulation/deflection.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "model/force_sample.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "platform/text/format.h"
#include "simulation/cutting_model.h"
#include "simulation/deflection_resampler.h"
#include "simulation/deflection_texts.h"
#include "simulation/fft.h"
#include "simulation/spectrum_model.h"
#include "simulation/spectrum_windows.h"

namespace wb {
namespace {

// Larger windows than this are no use for a spectrogram and would only exhaust memory.
constexpr std::int64_t kMaxWindowSize = std::int64_t{1} << 24;
// A window whose every banded bin stays below this share of the transform of a constant
// peak force (peak·√M) holds only rounding noise (about 1e-17 of it): scaling that up to
// the peak would invent a vibration. The test is on bins, not band means: a wide band
// averages a real vibration over many bins. Any sinusoid above 1e-12 of the peak, far
// below what a single-precision force can carry, still counts.
constexpr double kNoiseFloor = 1e-12;
// Memory a run may project at most: the spectrogram its latest sample time promises and the
// window buffers. A run that would need more fails before the loop instead of growing
// until memory runs out.
constexpr double kProjectedBytesAtMost = 1e9;
// Buffer bytes per window sample: the window, its weighted copy, the weights, the
// transform and the transform's own work rows.
constexpr double kBufferBytesPerSample = 16 + 16 + 8 + 16 + 32;
// Without live display the window is still served now and then inside long records.
constexpr std::int64_t kWindowsPerPump = 256;

bool FinitePositive(double v) { return std::isfinite(v) && v > 0; }

Resonance WithDefaults(const Resonance& r, double freq, double frict) {
  return {r.On, r.Freq > 0 ? r.Freq : freq, r.Frict > 0 ? r.Frict : frict};
}

// sqrt((1 − f²/f0²)² + c²·f²/f0⁴): the band value is divided by it.
double ResonanceDivisor(double f, double f0, double c) {
  const double u = 1 - f * f / (f0 * f0);
  return std::sqrt(u * u + c * c * f * f / (f0 * f0 * f0 * f0));
}

class DeflectionAnalysis {
 public:
  DeflectionAnalysis(const DeflectionInput& input, Spectrogram& spectrogram,
                     DeflectionObserver& observer)
      : input_(input), spectrogram_(spectrogram), observer_(observer) {}

  DeflectionResult Run();

 private:
  std::string Prepare();
  std::string Resample();
  bool StoreStep(double fx, double fy);
  // Serves the window; a stop stays noticed.
  void PumpEvents() {
    if (!observer_.Pump()) calculating_ = false;
  }
  bool AnalyseForceWindow();
  void AnalyseTooWideRecord();
  std::string ProjectMemory(std::size_t rows);

  const DeflectionInput& input_;
  Spectrogram& spectrogram_;
  DeflectionObserver& observer_;

  std::int64_t n_ = 0;  // samples per window
  double dt_ = 0;
  double shift_ = 0;
  std::int64_t slide_ = 1;  // samples the window moves by
  double compliance_ = 0;   // Rg, mm/kgf
  Resonance spindle_, blank_;
  double redrawInterval_ = -1;

  std::vector<TComplex> x_;         // the window being filled
  std::vector<TComplex> windowed_;  // x · w
  std::vector<double> weights_;     // w
  TComplexArray transform_;
  std::vector<double> bandValues_;
  std::vector<double> column_;
  ComplexFft fft_;
  LogBandSpectrum bands_;

  std::int64_t k_ = 0;  // fill index of x; negative while samples are skipped
  bool windowCompleted_ = false;
  bool calculating_ = true;
  std::int64_t windows_ = 0;
  std::size_t projectedWindows_ = 0;  // what the latest sample time promises
  std::int64_t redrawCounter_ = 0;
  double maxDeflection_ = -1.0;
};

DeflectionResult DeflectionAnalysis::Run() {
  spectrogram_.Clear();
  DeflectionResult result;
  if (std::string error = Prepare(); !error.empty()) {
    observer_.Log(error);
    result.Message = std::move(error);
    return result;
  }
  result.Started = true;
  spectrogram_.SetWindowShift(shift_);
  if (projectedWindows_ > 0) spectrogram_.Reserve(projectedWindows_, bands_.RowCount());

  observer_.Progress(0, 100);
  std::string error = Resample();
  observer_.LoopEnded(spectrogram_);
  observer_.Progress(0, 100);
  PumpEvents();

  if (!error.empty()) {
    observer_.Log(error);
    result.Message = std::move(error);
  } else if (!input_.ForceSamples.empty() && !windowCompleted_) {
    // Shorter than one window: say so, and still show the window padded with zeros.
    const double share = static_cast<double>(n_ - k_) / static_cast<double>(n_) * 100;
    result.Message = text::Format(deflection_texts::kWindowTooWide, share);
    observer_.ErrorBox(result.Message);
    AnalyseTooWideRecord();
  } else {
    result.Code = calculating_ ? StageResult::Done : StageResult::Stopped;
    result.MaxDeflection = maxDeflection_;
  }
  result.Windows = windows_;
  observer_.Finished(spectrogram_);
  return result;
}

std::string DeflectionAnalysis::Prepare() {
  const DeflectionSettings& settings = input_.Settings;
  if (settings.N < 1 || settings.N > kMaxWindowSize) {
    return text::Format(deflection_texts::kBadWindowSize, settings.N);
  }
  n_ = settings.N;
  dt_ = settings.Dt;
  if (!FinitePositive(dt_)) return std::string(deflection_texts::kBadTimeStep);

  const double young = input_.ToolYoung > 0 ? input_.ToolYoung : kDefaultYoung;
  compliance_ = ToolCompliance(input_.ToolD, input_.ToolL, input_.ToolFL, young);
  if (!FinitePositive(compliance_)) return std::string(deflection_texts::kBadCompliance);

  // The buffers alone first: laying out the bands of a huge window takes long already.
  if (std::string error = ProjectMemory(0); !error.empty()) return error;
  if (std::string error = bands_.Prepare(settings.Bands, FftSize(n_), dt_); !error.empty()) {
    return error;
  }

  shift_ = settings.Shift;
  if (!FinitePositive(shift_)) return std::string(deflection_texts::kBadShift);
  const double slide = std::nearbyint(shift_ / dt_);
  slide_ = slide >= 1 ? static_cast<std::int64_t>(std::min(slide, 0x1p62)) : 1;
  spindle_ = WithDefaults(input_.Spindle, kDefaultSpindelFreq, kDefaultSpindelFrict);
  blank_ = WithDefaults(input_.Blank, kDefaultBlankFreq, kDefaultBlankFrict);
  redrawInterval_ = settings.RedrawInterval >= 0 ? std::nearbyint(settings.RedrawInterval) : -1;

  if (std::string error = ProjectMemory(bands_.RowCount()); !error.empty()) return error;
  x_.assign(n_, TComplex{});
  windowed_.assign(n_, TComplex{});
  weights_ = WindowFunction(settings.Window, n_);
  bandValues_.assign(bands_.RowCount(), 0.0);
  column_.assign(bands_.RowCount(), 0.0);
  return "";
}

std::string DeflectionAnalysis::Resample() {
  const std::span<const std::uint8_t> bytes = input_.ForceSamples;
  const std::size_t records = bytes.size() / TForceSample::Size;
  ForceResampler resampler(dt_);
  const auto step = [this](double fx, double fy) { return StoreStep(fx, fy); };
  long long percent = 0;
  for (std::size_t r = 0; r < records; ++r) {
    const std::size_t at = r * TForceSample::Size;
    const TForceSample sample = DecodeForceSample(bytes, at);
    double forceX = sample.Fx;
    double forceY = sample.Fy;
    const double time = sample.Time;
    if (!std::isfinite(forceX)) forceX = 0;
    if (!std::isfinite(forceY)) forceY = 0;
    // A record without a time has no place on the time axis and is passed over.
    if (std::isfinite(time)) {
      const auto outcome = resampler.Feed(forceX, forceY, time, step);
      if (outcome == ForceResampler::Outcome::kStopped) break;
      if (outcome == ForceResampler::Outcome::kBadTime) {
        return std::string(deflection_texts::kBadSampleTime);
      }
    }
    const auto now = static_cast<long long>(std::nearbyint(
        100.0 * static_cast<double>(at + TForceSample::Size) / static_cast<double>(bytes.size())));
    if (now != percent) {
      percent = now;
      observer_.Progress(percent, 100);
      PumpEvents();
    }
  }
  return "";
}

// Puts one resampled step into the window; true when the run has been stopped.
bool DeflectionAnalysis::StoreStep(double fx, double fy) {
  if (k_ >= 0) x_[k_] = {fx, fy};
  ++k_;
  return k_ == n_ && AnalyseForceWindow();
}

// One full window; true when the run has been stopped.
bool DeflectionAnalysis::AnalyseForceWindow() {
  windowCompleted_ = true;
  double peakSquared = 0;  // one root at the end gives the same largest modulus
  for (std::int64_t i = 0; i < n_; ++i) {
    const TComplex v{x_[i].re * weights_[i], x_[i].im * weights_[i]};
    windowed_[i] = v;
    peakSquared = std::max(peakSquared, v.re * v.re + v.im * v.im);
  }
  const double peak = std::sqrt(peakSquared);
  fft_.Transform(windowed_, transform_);

  if (const std::size_t rows = bands_.RowCount(); rows > 0) {
    bands_.Compute(transform_, bandValues_);
    spectrogram_.SetBands(bands_.BandBase(), bands_.PointsPerDecade());
    const double top = *std::max_element(bandValues_.begin(), bandValues_.end());
    const double noise = kNoiseFloor * peak * std::sqrt(static_cast<double>(transform_.size()));
    const double scale = top > 0 && bands_.LargestAmplitude() > noise ? peak / top : 1.0;
    const std::span<const double> edges = bands_.Edges();
    for (std::size_t j = 0; j < rows; ++j) {
      double value = bandValues_[j];
      const double f = edges[j];
      if (spindle_.On) value = value / ResonanceDivisor(f, spindle_.Freq, spindle_.Frict);
      if (blank_.On) value = value / ResonanceDivisor(f, blank_.Freq, blank_.Frict);
      const double deflection = value * scale * compliance_;
      if (deflection > maxDeflection_) maxDeflection_ = deflection;
      column_[j] = deflection;
    }
    spectrogram_.AddWindow(column_);
  }
  ++windows_;
  ++redrawCounter_;

  if (redrawInterval_ >= 0 && static_cast<double>(redrawCounter_) * shift_ >= redrawInterval_) {
    redrawCounter_ = 0;
    observer_.Redraw(spectrogram_);
    PumpEvents();
  } else if (windows_ % kWindowsPerPump == 0) {
    PumpEvents();
  }

  // Slide: keep the rows the next window shares with this one; with a slide longer than
  // the window k turns negative and the samples in between are skipped.
  k_ -= slide_;
  if (k_ > 0) std::copy(x_.begin() + slide_, x_.end(), x_.begin());
  return !calculating_;
}

// The windows the latest sample time promises (reserved ahead, so that a long run does not
// move its spectrogram again and again while it grows) and the memory they and the window
// buffers take; more than a run may take is the memory error.
std::string DeflectionAnalysis::ProjectMemory(std::size_t bandRows) {
  const std::span<const std::uint8_t> bytes = input_.ForceSamples;
  double lastTime = -1;
  for (std::size_t at = 0; at + TForceSample::Size <= bytes.size(); at += TForceSample::Size) {
    const double time = DecodeForceSample(bytes, at).Time;
    if (std::isfinite(time)) lastTime = std::max(lastTime, time);
  }
  const double steps = lastTime / dt_;
  const double rows = static_cast<double>(bandRows);
  const double windows = steps >= static_cast<double>(n_) && rows > 0
                             ? std::floor((steps - static_cast<double>(n_)) / slide_) + 2
                             : 0;
  const double projected =
      windows * rows * sizeof(double) + static_cast<double>(n_) * kBufferBytesPerSample;
  if (!(projected <= kProjectedBytesAtMost)) {
    return text::Format(deflection_texts::kTooMuchMemory, n_,
                        static_cast<std::int64_t>(std::min(windows, 0x1p62)),
                        static_cast<std::int64_t>(rows));
  }
  projectedWindows_ = static_cast<std::size_t>(windows);
  return "";
}

void DeflectionAnalysis::AnalyseTooWideRecord() {
  std::fill(x_.begin() + std::max<std::int64_t>(k_, 0), x_.end(), TComplex{});
  k_ = n_;
  AnalyseForceWindow();
}

}  // namespace

double ResonanceGain(double f, double f0, double c) { return 1 / ResonanceDivisor(f, f0, c); }

DeflectionInput DeflectionInputOf(const TPocketData& pocket) {
  DeflectionInput input;
  input.ToolD = pocket.ToolD;
  input.ToolL = pocket.ToolL;
  input.ToolFL = pocket.ToolFL;
  input.ToolYoung = pocket.ToolMaterialYoung;
  input.Spindle = {pocket.SpindelResonance != 0, pocket.SpindelFreq, pocket.SpindelFrict};
  input.Blank = {pocket.BlankResonance != 0, pocket.BlankFreq, pocket.BlankFrict};
  return input;
}

DeflectionInput DeflectionInputOf(const TPocketData& pocket, const SetupSnapshot& setup) {
  DeflectionInput input;
  input.ToolD = pocket.ToolD;
  input.ToolL = pocket.ToolL;
  input.ToolFL = pocket.ToolFL;
  input.ToolYoung = setup.ToolMaterialYoungModulus;
  input.Spindle = {setup.EnableSpindelResonance, setup.SpindelResonaceFrequency,
                   setup.SpindelResonaceFriction};
  input.Blank = {setup.EnableBlankResonance, setup.BlankResonaceFrequency,
                 setup.BlankResonaceFriction};
  DeflectionSettings& settings = input.Settings;
  settings.N = setup.DynamicWindowSize;
  settings.Dt = setup.DynamicWindowWidth / settings.N;
  settings.Shift = setup.DynamicWindowShiftStep;
  settings.Window = static_cast<WindowMethod>(setup.PeriodogrammWindowMethod);
  settings.Bands = {setup.LogarithmicSpectrStep, setup.MinimalFrequency,
                    setup.MinimalFrequencyAutoSet, setup.MaximalFrequency,
                    setup.MaximalFrequencyAutoSet};
  return input;
}

DeflectionResult CalcToolDeflection(const DeflectionInput& input, Spectrogram& spectrogram,
                                    DeflectionObserver& observer) {
  return DeflectionAnalysis(input, spectrogram, observer).Run();
}

DeflectionResult CalcToolDeflection(TOperationData* operation, const DeflectionSettings& settings,
                                    Spectrogram& spectrogram, DeflectionObserver& observer) {
  if (operation) operation->MaxDeflection = -1.0;
  if (!operation || !operation->Pocket) {
    spectrogram.Clear();
    DeflectionResult result;
    result.Message = std::string(deflection_texts::kNoPocket);
    observer.Log(result.Message);
    return result;
  }
  DeflectionInput input = DeflectionInputOf(*operation->Pocket);
  input.Settings = settings;
  std::optional<StreamSnapshot> samples;
  if (operation->ForceSampleStream) {
    samples.emplace(*operation->ForceSampleStream);
    input.ForceSamples = samples->Bytes();
  }
  DeflectionResult result = CalcToolDeflection(input, spectrogram, observer);
  if (result.Started) operation->WindowShift = settings.Shift;
  operation->MaxDeflection = result.MaxDeflection;
  return result;
}

}  // namespace wb
