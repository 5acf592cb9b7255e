/*
 * Checks the tool-deflection analysis from end to end. Force samples are encoded into byte records
 * and spread onto a uniform step by ForceResampler. Sliding windows of those steps are transformed
 * into band rows of a Spectrogram, and the largest band value, scaled by the tool's compliance and
 * any resonances, becomes MaxDeflection. DeflectionTest keeps one input with a tool set up and
 * re-encodes each series into bytes_ before calling CalcToolDeflection. Its Recorder keeps every
 * observer callback and can end the run from Pump after a chosen number of redraws.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "model/byte_io.h"
#include "model/force_sample.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "platform/text/ui_locale.h"
#include "simulation/cutting_model.h"
#include "simulation/deflection.h"
#include "simulation/deflection_resampler.h"
#include "simulation/spectrum_model.h"
#include "simulation/spectrum_windows.h"

namespace wb {
namespace {

constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Built from the same tool as the fixture's constructor, so a vibration's expected deflection is
// its peak force times this value.
const double kCompliance = ToolCompliance(10, 60, 30, 31600);

using Sample = TForceSample;

// Concatenates each sample's record in order; no samples give an empty byte vector.
std::vector<std::uint8_t> Encode(const std::vector<Sample>& samples) {
  std::vector<std::uint8_t> bytes;
  for (const Sample& sample : samples) {
    const auto record = EncodeForceSample(sample);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

// count records, record k ending at (k + 1)·dt with force f(k).
std::vector<Sample> Series(std::size_t count, double dt,
                           const std::function<std::array<double, 2>(std::size_t)>& f) {
  std::vector<Sample> samples;
  for (std::size_t k = 0; k < count; ++k) {
    const auto force = f(k);
    // Times are stored as float, so late times lose precision and forces are rounded to float
    // before the analysis sees them.
    samples.push_back({static_cast<float>(force[0]), static_cast<float>(force[1]),
                       static_cast<float>((k + 1) * dt)});
  }
  return samples;
}

class Recorder : public DeflectionObserver {
 public:
  // With stopAfterRedraws left at -1 it never stops the run; at 2 it returns false from the second
  // redraw on.
  bool Pump() override { return !(stopAfterRedraws >= 0 && redraws >= stopAfterRedraws); }
  void Progress(long long position, long long max) override {
    // Progress is always reported out of 100, as a percentage.
    EXPECT_EQ(max, 100);
    progress.push_back(position);
  }
  void Log(std::string_view line) override { logs.emplace_back(line); }
  void ErrorBox(std::string_view text) override { boxes.emplace_back(text); }
  void Redraw(const Spectrogram& s) override {
    ++redraws;
    // Keeps how many windows the spectrogram held at each redraw, so a redraw cadence can be
    // checked in windows.
    windowsAtRedraw.push_back(s.WindowCount());
  }
  void LoopEnded(const Spectrogram&) override { ++loopEnded; }
  void Finished(const Spectrogram&) override { ++finished; }

  int stopAfterRedraws = -1;
  int redraws = 0, loopEnded = 0, finished = 0;
  std::vector<std::size_t> windowsAtRedraw;
  std::vector<long long> progress;
  std::vector<std::string> logs, boxes;
};

class DeflectionTest : public ::testing::Test {
 protected:
  // ToolCompliance of these four values equals kCompliance.
  DeflectionTest() {
    input_.ToolD = 10;
    input_.ToolL = 60;
    input_.ToolFL = 30;
    input_.ToolYoung = 31600;
  }
  // Window of n samples over `width` seconds.
  void Window(std::int32_t n, double width, double shift, int method = 0) {
    // Dt = width / n, so Window(8, 1.0, 1.0) gives steps of 0.125 s, the spacing Series uses in
    // most tests, and each record then fills exactly one step.
    input_.Settings.N = n;
    input_.Settings.Dt = width / n;
    input_.Settings.Shift = shift;
    // The method number is cast as it stands; 0 is used where no window function must spread the
    // mean force.
    input_.Settings.Window = static_cast<WindowMethod>(method);
  }
  DeflectionResult Run(const std::vector<Sample>& samples) {
    // The encoded bytes are kept in the fixture so the records the input refers to live through
    // the run.
    bytes_ = Encode(samples);
    input_.ForceSamples = bytes_;
    return CalcToolDeflection(input_, spectrogram_, observer_);
  }

  DeflectionInput input_;
  std::vector<std::uint8_t> bytes_;
  Spectrogram spectrogram_;
  Recorder observer_;
};

// ---- Resampling --------------------------------------------------------------------------

std::vector<std::array<double, 2>> Resample(double dt, const std::vector<Sample>& samples) {
  // The callback returns false, so the resampler is never asked to stop and every step it emits is
  // kept.
  ForceResampler resampler(dt);
  std::vector<std::array<double, 2>> steps;
  for (const auto& s : samples) {
    resampler.Feed(s.Fx, s.Fy, s.Time, [&](double fx, double fy) {
      steps.push_back({fx, fy});
      return false;
    });
  }
  return steps;
}

TEST(ForceResampler, EachStepIsTheTimeWeightedMeanForce) {
  struct Case {
    const char* what;
    double dt;
    std::vector<Sample> samples;
    std::vector<std::array<double, 2>> steps;
  };
  // Each record covers the time from the previous record's end to its own. In the second case, 4
  // covers [0, 0.25] and (8, 4) covers [0.25, 1], so fx = 0.25·4 + 0.75·8 = 7 and fy = 0.75·4 = 3.
  // In the third, (4, 2) fills steps 1 to 3 and half of step 4, whose other half is (8, 0), giving
  // (6, 1).
  const Case cases[] = {
      {"two samples in one step", 1, {{10, -2, 0.25f}, {10, -2, 1}}, {{10, -2}}},
      {"a quarter and three quarters", 1, {{4, 0, 0.25f}, {8, 4, 1}}, {{7, 3}}},
      {"one sample over 3.5 steps", 1, {{4, 2, 3.5f}, {8, 0, 4}}, {{4, 2}, {4, 2}, {4, 2}, {6, 1}}},
      {"time standing still or going back adds nothing",
       1,
       {{5, 0, 1}, {100, 0, 1}, {100, 0, 0.5f}, {7, 0, 1.5f}, {7, 0, 2.5f}},
       {{5, 0}, {7, 0}, {7, 0}}},
      {"a record that ends exactly on a step", 0.5, {{3, 3, 0.5f}, {1, 1, 1}}, {{3, 3}, {1, 1}}},
  };
  for (const auto& c : cases) {
    const auto steps = Resample(c.dt, c.samples);
    ASSERT_EQ(steps.size(), c.steps.size()) << c.what;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_DOUBLE_EQ(steps[i][0], c.steps[i][0]) << c.what << " step " << i;
      EXPECT_DOUBLE_EQ(steps[i][1], c.steps[i][1]) << c.what << " step " << i;
    }
  }
}

TEST(ForceResampler, StopsWhenAStepSaysSoAndRefusesAnImpossibleTime) {
  ForceResampler resampler(1);
  int steps = 0;
  // Returns true on the second step, asking Feed to stop although time 10 would give ten steps.
  const auto count = [&](double, double) { return ++steps == 2; };
  EXPECT_EQ(resampler.Feed(1, 0, 10, count), ForceResampler::Outcome::kStopped);
  EXPECT_EQ(steps, 2);
  ForceResampler tiny(1e-6);
  // 3e30 s at steps of 1e-6 s would be 3e36 steps; Feed answers kBadTime instead of emitting them.
  EXPECT_EQ(tiny.Feed(1, 0, 3e30, count), ForceResampler::Outcome::kBadTime);
}

// ---- The analysis ------------------------------------------------------------------------

TEST_F(DeflectionTest, ConstantForceIsNoVibration) {
  // Eight records of 0.125 s fill one window of 1 s exactly, so there is one window, and a force
  // that never changes must give a deflection of exactly 0.
  Window(8, 1.0, 1.0);
  const auto result = Run(Series(8, 0.125, [](std::size_t) { return std::array{100.0, 0.0}; }));
  EXPECT_EQ(result.Code, StageResult::Done);
  EXPECT_EQ(result.MaxDeflection, 0.0);
  EXPECT_EQ(result.Windows, 1);
  EXPECT_EQ(spectrogram_.WindowCount(), 1u);
  EXPECT_TRUE(observer_.boxes.empty());
}

TEST_F(DeflectionTest, ConstantForceOffTheStepGridIsNoVibrationEither) {
  // Records every 0.1 s on steps of 1.3/64 s: the step means carry rounding noise, which
  // must not be scaled up into the deflection of the whole force (0.34 mm here).
  Window(64, 1.3, 1.0);
  // 200 records of 0.1 s make 20 s, cut into windows of 1.3 s every second.
  const auto result = Run(Series(200, 0.1, [](std::size_t) { return std::array{100.0, 30.0}; }));
  EXPECT_EQ(result.Code, StageResult::Done);
  EXPECT_GT(result.Windows, 10);
  EXPECT_GE(result.MaxDeflection, 0);
  EXPECT_LT(result.MaxDeflection, 1e-12);
}

TEST_F(DeflectionTest, SmallVibrationCountsWhereverItFallsInTheBands) {
  // 100 kgf with ±2^-14 kgf (eight float steps) alternating from sample to sample: a real
  // vibration, all of it in the highest bin (4096 Hz), the other bins rounding noise.
  struct Case {
    const char* what;
    std::int32_t perDecade;
    double fmin, fmax;  // NaN: automatic
    bool vibrates;      // scaled to the peak force, else (almost) nothing
  };
  const Case cases[] = {
      // Its band, 1 to 10 kHz, averages it over 18000 bins, far below the transform of the
      // force: still a vibration.
      {"one band per decade", 1, kNaN, kNaN, true},
      {"bands of the default layout", 128, kNaN, kNaN, true},
      // Bands that leave its bin out hold rounding noise only.
      {"bands of 10 to 20 Hz", 10, 10, 20, false},
  };
  // a = 2^-14 kgf; 16384 samples over 2 s alternate at half the 8192 Hz sampling rate.
  const double a = std::ldexp(1.0, -14);
  const auto samples = Series(16384, 2.0 / 16384, [a](std::size_t k) {
    return std::array{k % 2 ? 100 - a : 100 + a, 0.0};
  });
  for (const auto& c : cases) {
    Window(16384, 2.0, 2.0);
    BandSettings& bands = input_.Settings.Bands;
    bands.PointsPerDecade = c.perDecade;
    // A NaN limit in the case turns the automatic limit on instead.
    bands.MinFreqAuto = std::isnan(c.fmin);
    bands.MinFreq = c.fmin;
    bands.MaxFreqAuto = std::isnan(c.fmax);
    bands.MaxFreq = c.fmax;
    const auto result = Run(samples);
    ASSERT_EQ(result.Code, StageResult::Done) << c.what;
    if (c.vibrates) {
      // A vibration reports the peak force 100 + a times the compliance, not the tiny alternation
      // alone.
      EXPECT_NEAR(result.MaxDeflection, (100 + a) * kCompliance, 1e-12) << c.what;
    } else {
      EXPECT_LT(result.MaxDeflection, 1e-12) << c.what;
    }
  }
}

TEST_F(DeflectionTest, EmptyStreamIsDoneWithoutADeflection) {
  Window(8, 1.0, 1.0);
  const auto result = Run({});
  EXPECT_EQ(result.Code, StageResult::Done);
  // -1 marks that no deflection was computed; an empty stream still finishes without an error box.
  EXPECT_EQ(result.MaxDeflection, -1.0);
  EXPECT_EQ(result.Windows, 0);
  EXPECT_TRUE(observer_.boxes.empty());
  EXPECT_EQ(observer_.finished, 1);
}

TEST_F(DeflectionTest, PureToneDeflectsMostInItsBandAndTheTopBandCarriesThePeakForce) {
  // 200 + 50 sin(2π·5t) kgf along X, 256 samples over 2 s without a window function (a
  // window would spread the mean force into bin 1): bin width 0.5 Hz, the tone in bin 10,
  // [4.75, 5.25) Hz.
  Window(256, 2.0, 2.0, 0);
  const double dt = 2.0 / 256;
  const auto force = [dt](std::size_t k) {
    return std::array{200 + 50 * std::sin(2 * std::numbers::pi * 5 * k * dt), 0.0};
  };
  const auto result = Run(Series(256, dt, force));
  ASSERT_EQ(result.Code, StageResult::Done);
  ASSERT_EQ(spectrogram_.WindowCount(), 1u);

  double peak = 0;
  for (std::size_t k = 0; k < 256; ++k) {
    // The peak is taken over the float-rounded forces, as Series stores them.
    peak = std::max(peak, std::abs(static_cast<double>(static_cast<float>(force(k)[0]))));
  }
  EXPECT_NEAR(result.MaxDeflection, peak * kCompliance, 1e-12);

  std::size_t top = 0;
  for (std::size_t j = 0; j < spectrogram_.RowCount(); ++j) {
    // Finds the row with the largest value in the single window.
    if (spectrogram_.At(0, j) > spectrogram_.At(0, top)) top = j;
  }
  const auto edge = [&](std::size_t j) {
    // The lower edge of band j is 10^((BandBase + j) / PointsPerDecade); at 128 per decade each
    // band is about 1.8 % wider in frequency than the one below.
    return std::pow(10.0, static_cast<double>(spectrogram_.BandBase() + static_cast<int>(j)) /
                              spectrogram_.PointsPerDecade());
  };
  // The whole top band must lie inside the tone's bin [4.75, 5.25) Hz.
  EXPECT_GE(edge(top), 4.75);
  EXPECT_LE(edge(top + 1), 5.25);
  EXPECT_EQ(spectrogram_.PointsPerDecade(), 128);
}

TEST_F(DeflectionTest, ResonancesAmplifyEachBandAfterTheScale) {
  Window(256, 2.0, 2.0, 7);
  const double dt = 2.0 / 256;
  const auto samples = Series(256, dt, [dt](std::size_t k) {
    const double t = k * dt;
    return std::array{200 + 50 * std::sin(2 * std::numbers::pi * 5 * t),
                      20 * std::cos(2 * std::numbers::pi * 31 * t)};
  });
  Run(samples);
  // Kept without resonances, to compare each band after the gains below.
  const Spectrogram plain = spectrogram_;

  input_.Spindle = {true, 30, 2};
  input_.Blank = {true, 0, -1};  // the defaults 3.37 Hz and 2.78
  const auto result = Run(samples);
  ASSERT_EQ(result.Code, StageResult::Done);
  double largest = 0;
  for (std::size_t j = 0; j + 1 < plain.RowCount(); ++j) {
    const double f = std::pow(10.0, static_cast<double>(plain.BandBase() + static_cast<int>(j)) /
                                        plain.PointsPerDecade());
    // Each band is amplified by both gains taken at its lower edge, the blank's with the default
    // values it falls back to.
    const double gain = ResonanceGain(f, 30, 2) * ResonanceGain(f, 3.37, 2.78);
    EXPECT_NEAR(spectrogram_.At(0, j), plain.At(0, j) * gain, 1e-12 * plain.Largest() * gain)
        << "band " << j;
    largest = std::max(largest, spectrogram_.At(0, j));
  }
  // MaxDeflection is exactly the largest amplified band value.
  EXPECT_EQ(result.MaxDeflection, largest);
}

TEST(ResonanceGain, AtTheNaturalFrequencyTheDampingAloneLimitsIt) {
  // sqrt(0 + c²f²/f0⁴) = c·f/f0² at f = f0.
  EXPECT_DOUBLE_EQ(ResonanceGain(53.8, 53.8, 8.41), 53.8 / 8.41);
  // Far below the natural frequency the gain tends to 1, and far above it falls under 1e-3.
  EXPECT_NEAR(ResonanceGain(0.001, 53.8, 8.41), 1.0, 1e-6);
  EXPECT_LT(ResonanceGain(5000, 53.8, 8.41), 1e-3);
}

TEST_F(DeflectionTest, WindowsFollowTheShift) {
  struct Case {
    double shift;  // s; dt is 1 s
    std::int64_t windows;
  };
  // 64 steps, windows of 8: the first at step 8, then every Round(shift / dt) steps.
  const Case cases[] = {{0.3, 57}, {1, 57}, {3, 19}, {8, 8}, {16, 4}, {100, 1}};
  for (const auto& c : cases) {
    Window(8, 8.0, c.shift);
    const auto result = Run(Series(64, 1, [](std::size_t k) { return std::array{k * 1.0, 0.0}; }));
    EXPECT_EQ(result.Code, StageResult::Done) << c.shift;
    EXPECT_EQ(result.Windows, c.windows) << "shift " << c.shift;
    EXPECT_EQ(spectrogram_.WindowCount(), static_cast<std::size_t>(c.windows));
    // The spectrogram keeps the shift as given.
    EXPECT_EQ(spectrogram_.WindowShift(), c.shift);
  }
}

TEST_F(DeflectionTest, SlidingWindowsCarryTheRowsTheyShare) {
  // Steady force for 32 steps, then 8 steps that alternate: only the windows that reach
  // into the last 8 steps see a vibration.
  const auto force = [](std::size_t k) {
    // Alternating ±50 kgf from step 32 on.
    return std::array{k < 32 ? 100.0 : 100.0 + (k % 2 ? 50 : -50), 0.0};
  };
  struct Case {
    double shift;
    std::vector<bool> vibrates;
  };
  // With shift 4 the windows end at steps 8, 12, …, 40, which makes nine, and only those ending at
  // 36 and 40 reach step 32 or later.
  const Case cases[] = {
      {8, {false, false, false, false, true}},
      {4, {false, false, false, false, false, false, false, true, true}},
      {16, {false, false, true}},  // windows end at steps 8, 24 and 40
  };
  for (const auto& c : cases) {
    Window(8, 8.0, c.shift);
    Run(Series(40, 1, force));
    ASSERT_EQ(spectrogram_.WindowCount(), c.vibrates.size()) << c.shift;
    for (std::size_t x = 0; x < c.vibrates.size(); ++x) {
      double largest = 0;
      for (std::size_t j = 0; j < spectrogram_.RowCount(); ++j) {
        largest = std::max(largest, spectrogram_.At(x, j));
      }
      EXPECT_EQ(largest > 0, c.vibrates[x]) << "shift " << c.shift << " window " << x;
    }
  }
}

TEST_F(DeflectionTest, RecordShorterThanOneWindowFailsAfterShowingItPadded) {
  Window(8, 1.0, 1.0);
  // The decimal comma shows in the message: three missing steps of eight are 37,50 %.
  text::ScopedDecimalSeparator comma(',');
  const auto result = Run(Series(5, 0.125, [](std::size_t k) {
    return std::array{k * 10.0, 0.0};
  }));
  EXPECT_EQ(result.Code, StageResult::Failed);
  EXPECT_EQ(result.MaxDeflection, -1.0);
  ASSERT_EQ(observer_.boxes.size(), 1u);
  EXPECT_EQ(observer_.boxes[0],
            "Ошибка!\nНеверно выбрана ширина окна анализа. Окно анализа на 37,50% шире "
            "временного ряда.");
  EXPECT_EQ(result.Message, observer_.boxes[0]);
  // The padded window is still counted and drawn, and the loop-end and finish callbacks each run
  // once before the failure is reported.
  EXPECT_EQ(result.Windows, 1);
  ASSERT_EQ(spectrogram_.WindowCount(), 1u);
  EXPECT_GT(spectrogram_.Largest(), 0);  // the padded window is shown
  EXPECT_EQ(observer_.loopEnded, 1);
  EXPECT_EQ(observer_.finished, 1);
}

TEST_F(DeflectionTest, ALateSampleThatPromisesTooManyWindowsFailsBeforeTheLoop) {
  Window(8, 1.0, 1.0);
  // A record ending at 1e9 s promises about 1e9 windows; the run fails before it starts, so no
  // loop-end callback follows.
  const auto result = Run({{100, 0, 0.125}, {100, 0, 1e9}});
  EXPECT_EQ(result.Code, StageResult::Failed);
  EXPECT_FALSE(result.Started);
  EXPECT_EQ(result.Message,
            "*** Ошибка: Недостаточно памяти для анализа: окно 8 отсчетов, 1000000001 окон по "
            "130 полос.");
  EXPECT_EQ(result.Windows, 0);
  EXPECT_EQ(observer_.loopEnded, 0);
}

TEST_F(DeflectionTest, UnsoundInputsFailWithALoggedReason) {
  struct Case {
    const char* what;
    std::function<void(DeflectionInput&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"no tool diameter", [](DeflectionInput& in) { in.ToolD = 0; },
       "*** Ошибка: Податливость инструмента не определена"},
      {"tool length NaN", [](DeflectionInput& in) { in.ToolL = std::nan(""); },
       "*** Ошибка: Податливость инструмента не определена"},
      {"no samples per window", [](DeflectionInput& in) { in.Settings.N = 0; },
       "*** Ошибка: Неверный размер окна анализа: 0 отсчетов."},
      {"zero step", [](DeflectionInput& in) { in.Settings.Dt = 0; },
       "*** Ошибка: Неверный шаг дискретизации окна анализа."},
      {"step NaN", [](DeflectionInput& in) { in.Settings.Dt = std::nan(""); },
       "*** Ошибка: Неверный шаг дискретизации окна анализа."},
      {"shift 0", [](DeflectionInput& in) { in.Settings.Shift = 0; },
       "*** Ошибка: Неверный сдвиг окна анализа."},
      {"shift NaN", [](DeflectionInput& in) { in.Settings.Shift = std::nan(""); },
       "*** Ошибка: Неверный сдвиг окна анализа."},
      {"window buffers beyond memory",
       [](DeflectionInput& in) {
         // 2^24 samples per window.
         in.Settings.N = 1 << 24;
         in.Settings.Dt = 1.0 / (1 << 24);
       },
       "*** Ошибка: Недостаточно памяти для анализа: окно 16777216 отсчетов"},
      {"upper limit below lower",
       [](DeflectionInput& in) {
         in.Settings.Bands.MaxFreqAuto = false;
         in.Settings.Bands.MaxFreq = 0.1;
       },
       "*** Ошибка: Верхняя граница анализируемой частотной полосы ниже нижней."},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh input, so one spoilt field cannot leak into the next case.
    input_ = DeflectionInput{};
    input_.ToolD = 10;
    input_.ToolL = 60;
    input_.ToolFL = 30;
    Window(8, 1.0, 1.0);
    c.spoil(input_);
    // A fresh Recorder makes the log count belong to this case alone.
    observer_ = Recorder{};
    const auto result = Run(Series(16, 0.125, [](std::size_t k) {
      return std::array{k * 1.0, 0.0};
    }));
    EXPECT_EQ(result.Code, StageResult::Failed) << c.what;
    EXPECT_FALSE(result.Started) << c.what;
    EXPECT_EQ(result.MaxDeflection, -1.0) << c.what;
    // A prefix match, since some messages carry more text after the part checked here.
    EXPECT_EQ(result.Message.rfind(c.message, 0), 0u) << c.what << ": " << result.Message;
    // Each failure writes exactly one log line, equal to the message, and shows no box.
    ASSERT_EQ(observer_.logs.size(), 1u) << c.what;
    EXPECT_EQ(observer_.logs[0], result.Message);
    EXPECT_TRUE(observer_.boxes.empty()) << c.what;
    EXPECT_EQ(spectrogram_.WindowCount(), 0u) << c.what;
  }
}

TEST_F(DeflectionTest, NonFiniteForcesCountAsZeroAndRecordsWithoutTimeAreSkipped) {
  Window(8, 1.0, 0.5, 3);
  const auto force = [](std::size_t k) { return std::array{k % 3 ? 0.0 : 90.0, 5.0}; };
  Run(Series(40, 0.125, force));
  const Spectrogram clean = spectrogram_;

  auto spoilt = Series(40, 0.125, force);
  // NaN of both signs replaces forces at k = 1, 4, 7, …, and infinity replaces the force at k = 2.
  // In the clean series these forces are 0, so the spectrogram can only match if non-finite forces
  // count as zero.
  for (std::size_t k = 1; k < spoilt.size(); k += 3) spoilt[k].Fx = k % 2 ? kNaNf : -kNaNf;
  spoilt[2].Fx = std::numeric_limits<float>::infinity();
  // A record with NaN time and huge forces must be skipped entirely, or its forces would change
  // the spectrum.
  spoilt.insert(spoilt.begin() + 7, Sample{1e6f, 1e6f, kNaNf});
  Run(spoilt);
  ASSERT_EQ(spectrogram_.WindowCount(), clean.WindowCount());
  for (std::size_t i = 0; i < clean.Values().size(); ++i) {
    EXPECT_EQ(spectrogram_.Values()[i], clean.Values()[i]) << i;
  }
}

TEST_F(DeflectionTest, StopIsNoticedAfterTheNextWindow) {
  // The shift is one step, so windows follow each other densely; Pump turns false from the second
  // redraw on.
  Window(8, 1.0, 0.125);
  input_.Settings.RedrawInterval = 0;  // redraw (and pump) after every window
  observer_.stopAfterRedraws = 2;
  const auto result = Run(Series(64, 0.125, [](std::size_t k) {
    return std::array{k * 1.0, 0.0};
  }));
  // The stop comes after exactly two windows, and their deflection is still reported.
  EXPECT_EQ(result.Code, StageResult::Stopped);
  EXPECT_EQ(result.Windows, 2);
  EXPECT_EQ(spectrogram_.WindowCount(), 2u);
  EXPECT_GT(result.MaxDeflection, 0);
}

TEST_F(DeflectionTest, LiveDisplayEveryRedrawIntervalOfMachiningTime) {
  struct Case {
    double interval;
    std::vector<std::size_t> windowsAtRedraw;
  };
  // 12 windows one second apart.
  const Case cases[] = {
      {2, {2, 4, 6, 8, 10, 12}},
      {2.4, {2, 4, 6, 8, 10, 12}},  // whole seconds
      {5, {5, 10}},
      {-1, {}},
  };
  for (const auto& c : cases) {
    Window(8, 1.0, 1.0);
    input_.Settings.RedrawInterval = c.interval;
    observer_ = Recorder{};
    // 96 records of 0.125 s make 12 s, which gives 12 windows one second apart; an interval of -1
    // redraws never.
    Run(Series(96, 0.125, [](std::size_t k) { return std::array{k * 1.0, 0.0}; }));
    EXPECT_EQ(observer_.windowsAtRedraw, c.windowsAtRedraw) << c.interval;
  }
}

TEST_F(DeflectionTest, ProgressRunsInPercentAndEndsAtZero) {
  Window(8, 1.0, 1.0);
  Run(Series(400, 0.125, [](std::size_t k) { return std::array{k * 1.0, 0.0}; }));
  // Progress starts at 0, reaches 100, returns to 0 at the end, and rises strictly in between.
  ASSERT_GE(observer_.progress.size(), 3u);
  EXPECT_EQ(observer_.progress.front(), 0);
  EXPECT_EQ(observer_.progress.back(), 0);
  EXPECT_EQ(observer_.progress[observer_.progress.size() - 2], 100);
  for (std::size_t i = 2; i + 1 < observer_.progress.size(); ++i) {
    EXPECT_GT(observer_.progress[i], observer_.progress[i - 1]);
  }
}

TEST_F(DeflectionTest, PocketValuesThatAreNotPositiveTakeTheDefaults) {
  Window(64, 1.0, 1.0, 7);
  const auto samples = Series(64, 1.0 / 64, [](std::size_t k) {
    return std::array{100 + 20 * std::sin(0.9 * k), 10 * std::cos(0.3 * k)};
  });
  // Explicit spindle and blank values, checked below against the defaults.
  input_.Spindle = {true, 53.8, 8.41};
  input_.Blank = {true, 3.37, 2.78};
  Run(samples);
  const Spectrogram expected = spectrogram_;
  // A zero Young's modulus, zero spindle values, and negative or NaN blank values must give
  // exactly the spectrogram of 31600 and the values above.
  input_.ToolYoung = 0;
  input_.Spindle = {true, 0, 0};
  input_.Blank = {true, -1, std::nan("")};
  Run(samples);
  ASSERT_EQ(spectrogram_.Values().size(), expected.Values().size());
  for (std::size_t i = 0; i < expected.Values().size(); ++i) {
    EXPECT_EQ(spectrogram_.Values()[i], expected.Values()[i]);
  }
}

TEST(DeflectionOfOperation, WritesShiftAndMaxDeflection) {
  TPocketData pocket{};
  pocket.ToolD = 10;
  pocket.ToolL = 60;
  pocket.ToolFL = 30;
  // This overload reads its samples from the operation's stream and its tool from the pocket.
  auto operation = NewOperation(&pocket, 0);
  operation->ForceSampleStream->Write(Encode(Series(16, 0.125, [](std::size_t k) {
    return std::array{k % 2 ? 80.0 : 120.0, 0.0};
  })));
  DeflectionSettings settings;
  settings.N = 8;
  settings.Dt = 0.125;
  // 16 steps with windows of 8 every 4 steps end at steps 8, 12 and 16, which makes three windows.
  settings.Shift = 0.5;
  Spectrogram spectrogram;
  Recorder observer;
  auto result = CalcToolDeflection(operation.get(), settings, spectrogram, observer);
  EXPECT_EQ(result.Code, StageResult::Done);
  // A run that succeeds writes the shift and the maximum deflection onto the operation.
  EXPECT_EQ(operation->WindowShift, 0.5);
  EXPECT_GT(operation->MaxDeflection, 0);
  EXPECT_EQ(operation->MaxDeflection, result.MaxDeflection);
  EXPECT_EQ(result.Windows, 3);

  // A failed run: MaxDeflection back to -1, the shift untouched.
  operation->WindowShift = 1.0;
  // A negative step fails the run. MaxDeflection is reset to -1 and WindowShift keeps the value
  // set just before.
  settings.Dt = -1;
  result = CalcToolDeflection(operation.get(), settings, spectrogram, observer);
  EXPECT_EQ(result.Code, StageResult::Failed);
  EXPECT_EQ(operation->MaxDeflection, -1.0);
  EXPECT_EQ(operation->WindowShift, 1.0);

  // Without a pocket, or without an operation at all, the run fails before any analysis.
  operation->Pocket = nullptr;
  result = CalcToolDeflection(operation.get(), settings, spectrogram, observer);
  EXPECT_EQ(result.Code, StageResult::Failed);
  EXPECT_EQ(result.Message, "*** Ошибка: Нет данных кармана для расчета прогиба инструмента.");
  EXPECT_EQ(CalcToolDeflection(nullptr, settings, spectrogram, observer).Code, StageResult::Failed);
}

}  // namespace
}  // namespace wb
