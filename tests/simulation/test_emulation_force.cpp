// Full emulation runs: checks, forces, samples, the picture, the clip and stopping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <numbers>
#include <random>

#include "emulation_fixture.h"
#include "platform/text/ui_locale.h"
#include "simulation/cutting_model.h"

namespace wb {
namespace {

using testing::EmulationCase;
using testing::RecordingObserver;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every spoiled input must fail the same way under both run kinds: one formatted error reaches the
// observer, Duration drops to -1, the force sample stream is rewound to 0, and path length and
// step count stay 0.
TEST(EmulationChecks, EachFailedCheckShowsItsMessageAndLeavesNothing) {
  using namespace emulation_text;
  // name labels the failure output; spoil breaks one field of an otherwise valid input; text is
  // the message template with one "%f"; value is what the message must show in its place, written
  // with the comma separator set below.
  struct Case {
    const char* name;
    void (*spoil)(EmulationInput&);
    std::string_view text;
    const char* value;
  };
  const Case cases[] = {
      {"epsilon 0", [](EmulationInput& in) { in.Epsilon = 0; }, kBadEpsilon, "0,00"},
      {"epsilon NaN", [](EmulationInput& in) { in.Epsilon = kNaN; }, kBadEpsilon, "NAN"},
      {"no width",
       [](EmulationInput& in) {
         // Both points of the contour share X = 5, so the X span is zero; widened by the −0.3
         // margin on each side it gives the −0,60 the message expects.
         in.Contour = {{5, 0, 0, 5, 40, 0}};
         in.FloorRadius = -2.5;  // margin −0.3
       },
       kBadSpanX, "-0,60"},
      {"no height",
       [](EmulationInput& in) {
         // Here both points share Y = 5, so the Y span is the one that comes out at −0,60.
         in.Contour = {{0, 5, 0, 40, 5, 0}};
         in.FloorRadius = -2.5;
       },
       kBadSpanY, "-0,60"},
      {"depth", [](EmulationInput& in) { in.Depth = -1; }, kBadDepth, "-1,00"},
      {"tool", [](EmulationInput& in) { in.ToolD = 0; }, kBadToolD, "0,00"},
      {"rapid", [](EmulationInput& in) { in.Rapid = 0; }, kBadRapid, "0,00"},
  };
  // Each case runs under Measure and Full, so the check must come before either kind of run does
  // any work.
  for (const auto& c : cases) {
    for (const RunKind run : {RunKind::Measure, RunKind::Full}) {
      EmulationCase e;
      // Two lines make a valid path, so the spoiled field is the only reason left to fail.
      e.Line(600, 10, 0, 5);
      e.Line(600, 20, 0, 5);
      // The scope sets a comma separator, which is why the expected values read "0,00" and
      // "-1,00"; it ends with each iteration.
      const text::ScopedDecimalSeparator comma(',');
      c.spoil(e.input);
      // A Duration of 7 and a four-sample stream left at sample 2 give the run state to clear, so
      // the expectations on -1 and position 0 show the failure reset them.
      e.operation->Duration = 7;
      e.operation->ForceSampleStream->SetSize(4 * TForceSample::Size);
      e.operation->ForceSampleStream->Seek(2 * TForceSample::Size);
      RecordingObserver observer;
      const auto r = EmulateCutting(*e.operation, e.input, run, {}, observer);
      std::string expected(c.text);
      // The value replaces the first "%f" of the template to form the exact text expected in both
      // the report and the observer.
      expected.replace(expected.find("%f"), 2, c.value);
      EXPECT_EQ(r.Code, StageResult::Failed) << c.name;
      EXPECT_EQ(r.Message, expected) << c.name;
      // ASSERT ends the case before errors[0] is read when no error arrived.
      ASSERT_EQ(observer.errors.size(), 1u) << c.name;
      EXPECT_EQ(observer.errors[0], expected) << c.name;
      EXPECT_EQ(e.operation->Duration, -1) << c.name;
      EXPECT_EQ(e.operation->ForceSampleStream->Position(), 0) << c.name;
      EXPECT_EQ(r.PathLength, 0) << c.name;
      EXPECT_EQ(r.Steps, 0) << c.name;
    }
  }
  // One text spelled out, byte for byte.
  EXPECT_EQ(std::string(kNoMemory),
            "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0!\n\xD0\x9D\xD0\xB5\xD0\xB2\xD0\xBE"
            "\xD0\xB7\xD0\xBC\xD0\xBE\xD0\xB6\xD0\xBD\xD0\xBE \xD1\x80\xD0\xB0\xD1\x81\xD0\xBF"
            "\xD1\x80\xD0\xB5\xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB8\xD1\x82\xD1\x8C \xD0\xBF\xD0\xB0"
            "\xD0\xBC\xD1\x8F\xD1\x82\xD1\x8C \xD0\xB4\xD0\xBB\xD1\x8F \xD1\x8D\xD0\xBC\xD1\x83"
            "\xD0\xBB\xD1\x8F\xD1\x86\xD0\xB8\xD0\xB8 \xD0\xBE\xD0\xB1\xD1\x80\xD0\xB0\xD0\xB1"
            "\xD0\xBE\xD1\x82\xD0\xBA\xD0\xB8");
}

// Values that pass a sign check but no machine could use must also be refused, by a Measure run
// alone, with a message naming the field and printing the value in exponent form.
TEST(EmulationChecks, ValuesBeyondAnyMachineAreRefusedBeforeTheRun) {
  // name is the field name the message quotes, so it must match the spelling the check uses.
  struct Case {
    const char* name;
    void (*spoil)(EmulationInput&);
    const char* value;
  };
  const Case cases[] = {
      {"Depth", [](EmulationInput& in) { in.Depth = 1e308; }, "1E308"},
      {"CutSpeed", [](EmulationInput& in) { in.CutSpeed = 1e-300; }, "1E-300"},
      {"Rapid", [](EmulationInput& in) { in.Rapid = 1e-300; }, "1E-300"},
      {"ErrorOfApproximation", [](EmulationInput& in) { in.Epsilon = kInf; }, "INF"},
      {"ToolD", [](EmulationInput& in) { in.ToolD = kInf; }, "INF"},
  };
  for (const auto& c : cases) {
    EmulationCase e;
    e.Line(600, 10, 0, 5);
    e.Line(600, 20, 0, 5);
    c.spoil(e.input);
    RecordingObserver observer;
    const auto r = e.Measure(observer);
    EXPECT_EQ(r.Code, StageResult::Failed) << c.name;
    EXPECT_EQ(r.Message,
              "Ошибка!\nПроцедура эмуляции процесса резания закончилась неудачей. "
              "Значение \"" +
                  std::string(c.name) + "\" вне допустимого диапазона: " + c.value + ".")
        << c.name;
  }
}

// The cap counts steps inclusively: a cap equal to the measured count passes and one fewer fails.
TEST(EmulationChecks, StepsAreCountedAgainstTheCapToo) {
  // A run may take exactly the steps allowed, not one more.
  EmulationCase e;
  e.Line(600, 10, 0, 5);
  e.Line(600, 20, 0, 5);
  RecordingObserver quiet;
  // A run under the default cap gives the count to set the cap from.
  const auto all = e.Measure(quiet);
  ASSERT_EQ(all.Code, StageResult::Done);
  e.input.MaxPathSteps = all.Steps;
  EXPECT_EQ(e.Measure(quiet).Code, StageResult::Done);
  // If the path took 120 steps, a cap of 119 must fail.
  e.input.MaxPathSteps = all.Steps - 1;
  const auto cut = e.Measure(quiet);
  EXPECT_EQ(cut.Code, StageResult::Failed);
  // A run stopped by the cap reports 0 steps, not the count it reached.
  EXPECT_EQ(cut.Steps, 0);
}

// These checks belong to the Full run only: picture scale, grid memory, picture size and the step
// cap; each failure must still leave Duration at -1.
TEST(EmulationChecks, FullRunNeedsAPictureScaleAndBoundedGrids) {
  struct Case {
    const char* name;
    void (*spoil)(EmulationCase&);
    std::string_view text;
  };
  const Case cases[] = {
      {"no picture width", [](EmulationCase& e) { e.WithPicture(0, 100, 12); },
       emulation_text::kScaleTooSmall},
      {"no room under the band", [](EmulationCase& e) { e.WithPicture(100, 12, 12); },
       emulation_text::kScaleTooSmall},
      {"tool of 23000 cells", [](EmulationCase& e) { e.input.ToolD = 1000; },
       emulation_text::kNoMemory},
      {"picture wider than any screen",
       [](EmulationCase& e) { e.WithPicture(2147483647, 2147483647, 12); },
       "Ошибка!\nПроцедура эмуляции процесса резания закончилась неудачей. Слишком большой размер "
       "изображения эмуляции: 2147483647 X 2147483647 точек."},
      {"more steps than allowed", [](EmulationCase& e) { e.input.MaxPathSteps = 100; },
       "Ошибка!\nПроцедура эмуляции процесса резания закончилась неудачей. Траектория инструмента "
       "требует больше 100 шагов эмуляции."},
  };
  for (const auto& c : cases) {
    EmulationCase e;
    e.Line(600, 10, 0, 5);
    e.Line(600, 20, 0, 5);
    c.spoil(e);
    RecordingObserver observer;
    const auto r = e.Full(observer);
    EXPECT_EQ(r.Code, StageResult::Failed) << c.name;
    EXPECT_EQ(r.Message, c.text) << c.name;
    EXPECT_EQ(e.operation->Duration, -1) << c.name;
  }
}

// The averaged forces of the samples whose time lies in [from, to].
std::vector<TForceSample> SamplesBetween(const std::vector<TForceSample>& all, double from,
                                         double to) {
  std::vector<TForceSample> out;
  for (const auto& s : all) {
    // Both ends are inclusive, so a sample exactly at from or to is kept; order follows all.
    if (s.Time >= from && s.Time <= to) out.push_back(s);
  }
  return out;
}

// 4 · 100 · 1000 / 60 ≈ 6666.67 and π · 10 ≈ 31.416, so the period is about 0.0047124; the run
// must report this to within 1e-15.
double ToothPeriod() { return std::numbers::pi * 10 / (4 * 100 * 1000 / 60.0); }

TEST(EmulationForce, FullWidthSlotCutsWithTheWholeDiameter) {
  EmulationCase e;
  e.Line(0, 2, 20, 15);
  // The plunge from Z 15 to 5 ends 1 s into the run.
  e.Line(600, 2, 20, 5);   // 1 s
  e.Line(600, 38, 20, 5);  // along +X at 10 mm/s
  RecordingObserver observer;
  const auto r = e.Full(observer);
  // Without a finished run the sample reads below would measure nothing.
  ASSERT_EQ(r.Code, StageResult::Done);
  // Full runs write one sample per step.
  EXPECT_EQ(r.Samples, r.Steps);
  EXPECT_NEAR(r.ToothPeriod, ToothPeriod(), 1e-15);
  // Levels 255 and 128 differ by 127, and 127 / 25.5 ≈ 4.98 is the depth the level grid gives.
  const double ap = (255 - 128) / 25.5;
  // 10 mm/s over one tooth period is about 0.047 mm.
  const double expected = CuttingForce(ap, 10, 10, 10 * ToothPeriod(), 1500, 0.75);
  // At 10 mm/s, 1.3 s and 2.3 s after the plunge put the tool at X 15 and 25, well inside the 2 to
  // 38 slot and away from its entry and exit.
  const auto middle = SamplesBetween(e.Samples(), 1 + 1.3, 1 + 2.3);
  // Enough samples so the loop below cannot pass by being empty.
  ASSERT_GT(middle.size(), 100u);
  for (const auto& s : middle) {
    // To the right of +X is −Y.
    EXPECT_EQ(s.Fx, 0);
    // Within 3% of the model force, all of it along −Y.
    EXPECT_NEAR(-s.Fy, expected, 0.03 * expected);
  }
}

// A slot cut along the diagonal must load the tool like a straight one: the average force
// magnitude over the middle of each may differ by at most 4%.
TEST(EmulationForce, DiagonalSlotCountsTheDiagonalCrescent) {
  auto slotForce = [](bool diagonal) {
    EmulationCase e;
    e.Line(0, 5, 5, 15);
    e.Line(600, 5, 5, 5);
    // Both branches end at X 35; only Y tells the diagonal (35, 35) from the straight (35, 5).
    e.Line(600, diagonal ? 35 : 35, diagonal ? 35 : 5, 5);
    RecordingObserver observer;
    e.Full(observer);
    // 30 mm straight, or 30√2 ≈ 42.43 mm diagonally.
    const double cruise = diagonal ? 30 * std::sqrt(2.0) : 30;
    // The window covers 35% to 65% of the cruise after the 1 s plunge; straight, that is 2.05 s to
    // 2.95 s.
    const auto middle = SamplesBetween(e.Samples(), 1 + 0.35 * cruise / 10, 1 + 0.65 * cruise / 10);
    double sum = 0;
    for (const auto& s : middle) sum += std::hypot(s.Fx, s.Fy);
    return sum / middle.size();
  };
  const double straight = slotForce(false), diagonal = slotForce(true);
  EXPECT_NEAR(diagonal, straight, 0.04 * straight);
}

// A move at Z 12 never meets material, so every sample must have zero force, and the last one must
// carry the run's end time.
TEST(EmulationForce, StepsAboveTheMaterialWriteZeroSamples) {
  EmulationCase e;
  e.Line(0, 5, 5, 12);
  e.Line(600, 35, 20, 12);
  RecordingObserver observer;
  const auto r = e.Full(observer);
  const auto samples = e.Samples();
  ASSERT_EQ(samples.size(), static_cast<std::size_t>(r.Steps));
  for (const auto& s : samples) EXPECT_EQ(std::hypot(s.Fx, s.Fy), 0);
  // Sample times are floats, so the run time is cast before comparing.
  EXPECT_EQ(samples.back().Time, static_cast<float>(r.Time));
}

// FlushForceSamples as the algorithm reads, over a plain list: the reference the writer
// (which keeps terms and drops released records in batches) must match bit for bit.
std::vector<double> LiteralAverages(const std::vector<TCuttingStep>& steps, std::int64_t w) {
  // Holds at most 2w + 2 records after a push, trimmed to 2w + 1; flushed runs in step with it.
  std::deque<TCuttingStep> list;
  std::deque<bool> flushed;
  std::vector<double> out;
  // Averages every unflushed record whose window is complete; final also takes the last w records,
  // whose windows are padded by clamping.
  auto flush = [&](bool final) {
    const auto n = static_cast<std::int64_t>(list.size());
    // Before the end a record needs w successors, so only indices up to n − 1 − w are ready.
    const std::int64_t last = final ? n - 1 : n - 1 - w;
    for (std::int64_t i = 0; i <= last; ++i) {
      // A record kept for later windows may have been averaged already and must not be emitted
      // twice.
      if (flushed[i]) continue;
      double fa;
      if (w == 0) {
        fa = list[i].Force;
      } else {
        double sum = 0, weight = 0;
        // The window spans the w intervals before record i and the w after it, each weighted by
        // the time step of its left record.
        for (std::int64_t m = i - w; m <= i + w - 1; ++m) {
          // Clamping repeats the first or last record where the window runs past the list; a
          // record averaged at n − 1 − w has w records on each side, so only the run's ends are
          // padded.
          const auto p = std::clamp<std::int64_t>(m, 0, n - 1);
          const auto q = std::clamp<std::int64_t>(m + 1, 0, n - 1);
          sum += (list[p].Force + list[q].Force) / 2 * list[p].TimeStep;
          weight += list[p].TimeStep;
        }
        // With all weights zero every term was multiplied by zero, so sum is 0 and the average is
        // 0.
        fa = weight > 0 ? sum / weight : sum;
      }
      out.push_back(fa);
      flushed[i] = true;
    }
  };
  for (const auto& step : steps) {
    list.push_back(step);
    flushed.push_back(false);
    flush(false);
    // The oldest record leaves only when no pending window can still reach it.
    while (static_cast<std::int64_t>(list.size()) > 2 * w + 1) {
      list.pop_front();
      flushed.pop_front();
    }
  }
  flush(true);
  return out;
}

TEST(ForceSampleWriter, TimeWeightedWindowByHand) {
  // w 1; forces 10, 20, 40 at times 0, 1, 3 (time steps 0, 1, 2). The first window has no
  // weight; the last repeats the end record: ((20 + 40) / 2 · 1 + 40 · 2) / 3.
  auto stream = NewResultStream();
  EmulationObserver observer;
  // Window half-width 1 and no rows; only the encoded stream is checked.
  ForceSampleWriter writer(1, *stream, {}, 100, {}, observer);
  const double forces[] = {10, 20, 40}, times[] = {0, 1, 3}, steps[] = {0, 1, 2};
  for (int i = 0; i < 3; ++i) writer.AddStep({0, -1, forces[i], times[i], steps[i]});
  // Record 2 has no successor yet, so only records 0 and 1 are written.
  EXPECT_EQ(writer.Samples(), 2);  // the last waits for a successor
  writer.Finish();
  const auto samples = DecodeForceSamples(StreamSnapshot(*stream).Bytes());
  ASSERT_EQ(samples.size(), 3u);
  // Record 0's window has only zero time steps, so its average is 0; with (0, −1) in the first two
  // fields it lands in Fy with a minus sign.
  EXPECT_FLOAT_EQ(samples[0].Fy, -0.0f);
  // (20 + 40) / 2 · 1 over weight 1 gives 30, shown as −30.
  EXPECT_FLOAT_EQ(samples[1].Fy, -30);
  EXPECT_FLOAT_EQ(samples[2].Fy, -110.0f / 3);
  EXPECT_FLOAT_EQ(samples[2].Time, 3);
}

TEST(ForceSampleWriter, MatchesTheLiteralWindowBitForBit) {
  // At each step, and in batches (windows summed side by side) whose averages are taken
  // at random steps, as the overload marks take them.
  using Timing = ForceSampleWriter::Timing;
  // A fixed seed keeps the steps and the take points the same each run.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> force(0, 500), gap(0, 0.01);
  for (const Timing timing : {Timing::AtEachStep, Timing::BatchedKeepingAverages}) {
    // w 0 averages nothing; w 40 exceeds counts 1, 2 and 5, so those windows are padded on both
    // sides.
    for (const std::int64_t w : {0, 1, 2, 7, 40}) {
      for (const int count : {1, 2, 5, 100, 9000}) {
        std::vector<TCuttingStep> steps;
        double time = 0;
        for (int i = 0; i < count; ++i) {
          // Every eleventh step takes no time, giving zero-weight terms and zero-weight windows.
          const double dt = i % 11 == 0 ? 0 : gap(random);  // some steps take no time
          time += dt;
          // Every thirteenth force is zero; the first step's time step is its own time, which is
          // 0.
          steps.push_back({1, 0, i % 13 == 0 ? 0 : force(random), time, i == 0 ? time : dt});
        }
        auto stream = NewResultStream();
        EmulationObserver observer;
        std::vector<TForceDataItem> rows(count);
        ForceSampleWriter writer(w, *stream, rows, 250, {}, observer, timing);
        std::vector<double> taken;
        const auto take = [&] {
          const std::span<const double> a = writer.TakeAveraged();
          taken.insert(taken.end(), a.begin(), a.end());
        };
        for (auto& s : steps) {
          // Each step's MotionPos is its index, so rows can be checked for order below.
          s.MotionPos = &s - steps.data();
          writer.AddStep(s);
          // About one step in fifty takes the averages, at unpredictable points.
          if (random() % 50 == 0) take();
        }
        // After Flush(false) every record with w successors is averaged: count 100 and w 7 give
        // 93, count 5 and w 7 give 0.
        if (timing != Timing::AtEachStep) {
          writer.Flush(false);
          take();
          // Every sample whose window the steps completed.
          EXPECT_EQ(taken.size(), static_cast<std::size_t>(std::max<std::int64_t>(0, count - w)));
        }
        // Finish emits the padded averages of the last records.
        writer.Finish();
        take();
        const auto expected = LiteralAverages(steps, w);
        const auto samples = DecodeForceSamples(StreamSnapshot(*stream).Bytes());
        ASSERT_EQ(samples.size(), expected.size());
        ASSERT_EQ(writer.RowsFilled(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
          // The float written must equal the reference cast to float, not merely be close.
          ASSERT_EQ(samples[i].Fx, static_cast<float>(expected[i])) << "w " << w << " sample " << i;
          // Each row's ratio is the average over the 250 passed to the writer, exactly.
          ASSERT_EQ(rows[i].ForceRatio, expected[i] / 250) << "w " << w << " row " << i;
          ASSERT_EQ(rows[i].MotionPos, static_cast<std::int64_t>(i));
          if (timing != Timing::AtEachStep) {
            ASSERT_EQ(taken[i], expected[i]) << "w " << w;
          }
        }
        if (timing == Timing::AtEachStep) {
          // Writing at each step keeps no averages to take.
          EXPECT_TRUE(taken.empty());
        }
        EXPECT_EQ(writer.LastAveraged(), expected.back());
      }
    }
  }
}

// Two rows take only the first two of five samples, while every sample still reaches the stream
// and the observer.
TEST(ForceSampleWriter, RowsStopAtTheEndOfTheArrayAndLimitLinesShowOnce) {
  auto stream = NewResultStream();
  RecordingObserver observer;
  std::vector<TForceDataItem> rows(2);
  ForceSeriesSink sink{true, 100, 300, false, false};
  ForceSampleWriter writer(0, *stream, rows, 100, sink, observer);
  for (const double f : {50.0, 150.0, 120.0, 400.0, 10.0}) writer.AddStep({0, 1, f, 0, 0});
  writer.Finish();
  EXPECT_EQ(writer.Samples(), 5);
  EXPECT_EQ(writer.RowsFilled(), 2u);
  EXPECT_EQ(observer.points.size(), 5u);
  // Each kind of limit line appears once, though several forces lie above 100.
  EXPECT_EQ(observer.limitLines,
            (std::vector<ForceLimitKind>{ForceLimitKind::Tool, ForceLimitKind::Spindel}));
  // With w 0 each force is its own average, so the largest is 400 and the last 10.
  EXPECT_EQ(writer.LargestAveraged(), 400);
  EXPECT_EQ(writer.LastAveraged(), 10);
}

// A wide contour draws with pen 3 in four segments; the slot floor and the band within the tool's
// reach show level 128, and ground the tool never passed stays black.
TEST(EmulationPicture, SlotLeavesItsDepthInBlueAndTheUncutTopAhead) {
  EmulationCase e;
  e.WithPicture(220, 200, 12);
  e.input.WideContour = true;
  e.Line(0, 2, 20, 15);
  e.Line(600, 2, 20, 5);
  e.Line(600, 36, 20, 5);
  RecordingObserver observer;
  ASSERT_EQ(e.Full(observer).Code, StageResult::Done);
  EXPECT_EQ(observer.contourPen, 3);
  EXPECT_EQ(observer.contourSegments, 4u);
  ASSERT_EQ(e.picture.Width(), 220);
  ASSERT_EQ(e.picture.BitCount(), 24);
  // 24-bit rows store blue, green, red, so the bytes are reversed into the color.
  auto pixel = [&](double x, double y) {
    const PicturePoint p = observer.layout.ToPixel(x, y);
    const std::uint8_t* bytes = e.picture.ScanLine(p.Y) + 3 * p.X;
    return bgr::Color::FromChannels(bytes[2], bytes[1], bytes[0]);
  };
  EXPECT_EQ(pixel(20, 20), LevelColor(128));    // the slot's floor
  EXPECT_EQ(pixel(20, 24.3), LevelColor(128));  // within the tool's radius
  EXPECT_EQ(pixel(20, 33), bgr::kBlack);        // never under the tool
  EXPECT_EQ(LevelColor(255), bgr::Color{0x400000});
  EXPECT_EQ(LevelColor(0), bgr::kBlue);
}

// The pixel under a footprint shows the level the cells had before the step, not after it.
TEST(EmulationPicture, FootprintShowsTheCellsBeforeTheStep) {
  EmulationCase e;
  e.WithPicture(220, 200, 12);
  e.Line(0, 20, 20, 15);
  e.Line(600, 20, 20, 9.5f);  // down to level Round(242.25) = 242
  RecordingObserver observer;
  ASSERT_EQ(e.Full(observer).Code, StageResult::Done);
  const PicturePoint p = observer.layout.ToPixel(20, 20);
  const std::uint8_t* bgr = e.picture.ScanLine(p.Y) + 3 * p.X;
  // 0.75 · 243 = 182.25 rounds to 182, so blue is 255 − 182 = 73.
  EXPECT_EQ(bgr[0], 255 - std::nearbyint(0.75 * 243));  // the level the step before left
  EXPECT_EQ(bgr[1], 0);
  EXPECT_EQ(bgr[2], 0);
}

// Painting a footprint with the next place given must leave exactly the same bytes as painting
// both footprints whole.
TEST(EmulationPicture, FootprintLeavesWhatTheNextOneCoversToIt) {
  // A footprint painted knowing the next one, then the next, gives the same pixels as both
  // painted whole: moves of no pixel, one pixel each way, a jump, and footprints that
  // cross the picture's edges or leave the raster.
  std::mt19937 random(5);
  HeightRaster raster(40, 30);
  const ToolStencil disc(9);
  std::uniform_int_distribution<int> column(0, 39), row(0, 29), level(0, 254);
  for (int k = 0; k < 40; ++k) {
    // Forty random discs leave uneven levels, so skipped or repeated pixels would show.
    raster.ScanDisc(disc, {column(random), row(random), level(random)}, 255, true);
  }
  PictureLayout layout;
  layout.Width = 50;
  layout.Height = 40;
  layout.ToolDiameter = 13;
  struct Case {
    Cell step, next;
    PicturePoint place, nextPlace;
  };
  const Case cases[] = {
      {{10, 10, 0}, {11, 10, 0}, {20, 20}, {20, 20}},
      {{10, 10, 0}, {11, 10, 0}, {20, 20}, {21, 20}},
      {{10, 10, 0}, {10, 9, 0}, {20, 20}, {20, 21}},
      {{10, 10, 0}, {9, 11, 0}, {20, 20}, {19, 19}},
      {{10, 10, 0}, {13, 12, 0}, {20, 20}, {23, 17}},
      {{10, 10, 0}, {30, 20, 0}, {20, 20}, {45, 5}},
      {{1, 1, 0}, {0, 0, 0}, {2, 37}, {1, 38}},
      {{38, 28, 0}, {39, 29, 0}, {48, 2}, {49, 1}},
      {{-3, 15, 0}, {-4, 15, 0}, {-2, 20}, {-3, 20}},
      {{20, 31, 0}, {20, 32, 0}, {25, -4}, {25, -5}},
  };
  for (const Case& c : cases) {
    avi::Dib whole(layout.Width, layout.Height, avi::PixelFormat::Bits24, avi::RowOrder::TopDown);
    // Random bytes make any pixel painted in one picture and not the other visible.
    for (std::uint8_t& b : whole.Bits()) b = static_cast<std::uint8_t>(random());
    avi::Dib ahead = whole;
    // Painting each footprint whole gives the reference.
    EmulationPicture a(whole, layout, disc.Size());
    a.PaintFootprint(raster, c.step, c.place);
    a.PaintFootprint(raster, c.next, c.nextPlace);
    EmulationPicture b(ahead, layout, disc.Size());
    // Told the next place, this paint may leave out what the next footprint covers.
    b.PaintFootprint(raster, c.step, c.place, &c.nextPlace);
    b.PaintFootprint(raster, c.next, c.nextPlace);
    EXPECT_TRUE(std::ranges::equal(whole.Bits(), ahead.Bits()))
        << c.place.X << "," << c.place.Y << " then " << c.nextPlace.X << "," << c.nextPlace.Y;
  }
}

// One mark paint and one marker hide happen in every case; marks appear only under a low limit,
// and markers only when the picture is visible.
TEST(EmulationPicture, MarkerAndMarksFollowTheOverload) {
  struct Case {
    double limit;
    bool visible;
    bool marks;
  };
  // A limit of 1e6 is never reached; 20 is, once with the picture shown and once hidden.
  const Case cases[] = {{1e6, true, false}, {20, true, true}, {20, false, true}};
  for (const auto& c : cases) {
    EmulationCase e;
    e.WithPicture();
    e.input.PictureVisible = c.visible;
    e.input.ForceLimit = c.limit;
    e.Line(0, 2, 20, 15);
    e.Line(600, 2, 20, 5);
    e.Line(600, 30, 20, 5);
    RecordingObserver observer;
    const auto r = e.Full(observer);
    EXPECT_EQ(observer.markPaints, 1);
    EXPECT_EQ(observer.markerHides, 1);
    EXPECT_EQ(!observer.marks.empty(), c.marks) << c.limit;
    EXPECT_EQ(observer.markSize, observer.layout.ToolDiameter);
    if (!c.visible) {
      EXPECT_TRUE(observer.markers.empty());
      continue;
    }
    // A visible picture gets one marker per step.
    EXPECT_EQ(observer.markers.size(), static_cast<std::size_t>(r.Steps));
    bool severe = false;
    for (const auto& m : observer.markers) {
      severe = severe || m.State == ToolMarkerState::SeverelyOverloaded;
      // Under an unreachable limit each marker stays clear.
      if (c.limit > 1e5) {
        EXPECT_EQ(m.State, ToolMarkerState::Clear);
      }
    }
    EXPECT_EQ(severe, c.marks);
    // The marker stands on the tool: its corner half a tool left of and above its place.
    const auto place = observer.layout.ToPixel(30, 20);
    // Half a tool diameter from the place, within a pixel for rounding.
    EXPECT_NEAR(observer.markers.back().Left, place.X - observer.layout.ToolDiameter / 2, 1);
    EXPECT_NEAR(observer.markers.back().Top, place.Y - observer.layout.ToolDiameter / 2, 1);
  }
}

// Drawing the picture and recording a clip must leave the force samples, the rewritten motion
// stream, the status and the duration unchanged.
TEST(EmulationPicture, PictureAndClipDoNotChangeTheResults) {
  auto run = [](bool visual) {
    EmulationCase e;
    e.input.ForceLimit = 60;  // overloaded: rows, marks, lowered feeds
    if (visual) {
      e.WithPicture();
      e.input.PictureVisible = true;
      e.input.RecordClip = true;
    }
    e.Line(0, 2, 20, 15);
    e.Line(600, 2, 20, 5);
    e.Line(600, 30, 20, 5);
    e.Arc(600, 30, 30, 5, 30, 25, 5, 0, 0, 1, 5, 1);
    e.Line(1200, 5, 30, 4);
    RecordingObserver observer;
    const auto r = e.Full(observer, true);
    EXPECT_EQ(r.Code, StageResult::Done);
    EXPECT_EQ(observer.frames.empty(), !visual);
    return std::tuple(
        StreamSnapshot(*e.operation->ForceSampleStream).Bytes().size(),
        [&] {
          const StreamSnapshot s(*e.operation->ForceSampleStream);
          return std::vector<std::uint8_t>(s.Bytes().begin(), s.Bytes().end());
        }(),
        e.MotionBytes(), e.operation->Status, e.operation->Duration);
  };
  const auto plain = run(false), visual = run(true);
  EXPECT_GT(std::get<0>(plain), 0u);
  EXPECT_EQ(std::get<1>(plain), std::get<1>(visual));
  EXPECT_EQ(std::get<2>(plain), std::get<2>(visual));
  EXPECT_EQ(std::get<3>(plain), std::get<3>(visual));
  // The limit of 60 does overload the cut, so the compared results include lowered feeds.
  EXPECT_EQ(std::get<3>(plain) & OperationStatus::kFeedLowered, OperationStatus::kFeedLowered);
  EXPECT_EQ(std::get<4>(plain), std::get<4>(visual));
}

TEST(EmulationClip, FramesEveryFifthTickAndAFailedFrameEndsTheClip) {
  // Held on the heap so both can be returned from the lambda without moving the objects.
  auto run = [](int failFrame, bool opens) {
    auto e = std::make_unique<EmulationCase>();
    e->WithPicture();
    e->input.RecordClip = true;
    e->input.ForceLimit = 1e6;
    e->Line(0, 2, 20, 15);
    e->Line(600, 2, 20, 5);
    e->Line(600, 30, 20, 5);
    auto observer = std::make_unique<RecordingObserver>();
    observer->failFrame = failFrame;
    observer->clipOpens = opens;
    EXPECT_EQ(e->Full(*observer).Code, StageResult::Done);
    return std::pair(std::move(e), std::move(observer));
  };
  {
    const auto [e, o] = run(0, true);
    EXPECT_EQ(o->clipOpenings, 1);
    EXPECT_EQ(o->clipClosings, 1);
    // A tick once D / 64 of path has passed since the last (counted from the step that
    // ticked), a frame every fifth tick, one more at the end.
    const double ticks = (10 + 28) / (10.0 / 64);
    EXPECT_GE(static_cast<double>(o->frames.size()), 0.8 * ticks / 5);
    EXPECT_LE(static_cast<double>(o->frames.size()), ticks / 5 + 1);
    EXPECT_TRUE(o->logs.empty());
  }
  {
    // The second frame fails: one frame remains, one message is logged with one beep, and the clip
    // is still closed.
    const auto [e, o] = run(2, true);
    EXPECT_EQ(o->frames.size(), 1u);
    EXPECT_EQ(o->frameAttempts, 2);
    EXPECT_EQ(o->logs, std::vector<std::string>{std::string(emulation_text::kClipFrameFailed)});
    EXPECT_EQ(o->beeps, 1);
    EXPECT_EQ(o->clipClosings, 1);
  }
  {
    // A clip that does not open gets no frame attempts and no closing.
    const auto [e, o] = run(0, false);
    EXPECT_EQ(o->frameAttempts, 0);
    EXPECT_EQ(o->clipClosings, 0);
  }
}

// A stop requested at the 40th pump must end the run as Stopped, reset Duration, flush the samples
// of the steps taken, and close the clip and hide the marker.
TEST(EmulationStop, StopReturnsZeroAndReleasesEverything) {
  EmulationCase e;
  e.WithPicture();
  e.input.RecordClip = true;
  e.Line(0, 2, 20, 15);
  e.Line(600, 2, 20, 5);
  e.Line(600, 30, 20, 5);
  RecordingObserver observer;
  // A one-second tick makes every step pump.
  observer.tick = std::chrono::seconds(1);  // every step pumps
  observer.stopAtPump = 40;
  const auto r = e.Full(observer);
  EXPECT_EQ(r.Code, StageResult::Stopped);
  EXPECT_EQ(e.operation->Duration, -1);
  EXPECT_EQ(observer.pumps, 40);
  // Every step pumps, and so does the end of the first move: the 40th pump came after the
  // 39th step.
  EXPECT_EQ(r.Steps, 39);
  EXPECT_EQ(e.Samples().size(), 39u);  // the window's last records are flushed too
  EXPECT_EQ(observer.clipClosings, 1);
  EXPECT_EQ(observer.markerHides, 1);
  EXPECT_FALSE(observer.raster.empty());
}

// When the previous Duration underestimates the run, progress must still start at 0, stay within 0
// to 100, reach 100 and return to 0.
TEST(EmulationProgress, PercentOfThePreviousTimeStaysWithinTheBar) {
  EmulationCase e;
  e.Line(0, 2, 20, 15);
  e.Line(600, 2, 20, 5);
  e.Line(600, 30, 20, 5);
  RecordingObserver quiet;
  const auto measure = e.Measure(quiet);
  // The stream is sized as if a previous full run had written all its samples.
  e.operation->ForceSampleStream->SetSize(measure.Steps *
                                          static_cast<std::int64_t>(TForceSample::Size));
  e.operation->Duration = measure.Time / 3;  // the previous time falls short
  RecordingObserver observer;
  EmulateCutting(*e.operation, e.input, RunKind::Full, {}, observer);
  ASSERT_GE(observer.progress.size(), 3u);
  EXPECT_EQ(observer.progress.front(), 0);
  EXPECT_EQ(observer.progress.back(), 0);  // the bar goes back at the end
  for (const long long p : observer.progress) {
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 100);
  }
  EXPECT_NE(std::ranges::find(observer.progress, 100), observer.progress.end());
}

}  // namespace
}  // namespace wb
