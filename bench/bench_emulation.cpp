// The cutting emulation on a zig-zag pocket path: raster steps per second of the fast
// path and of the literal full scan, with and without the picture, at several raster
// sizes; the time at 32 and 96 cells per mm; and the raster scan alone at 32 and 96 cells
// per mm, in cell updates per second.
//
// A cell update is one cell of a step's crescent: a cell of the tool's disc at the step
// that its disc at the step before did not cover, which the scan reads, counts and lowers.
// The count comes from the stencil alone (the sizes of its crescents), so it is the same
// whatever the raster's layout and whichever scan walks it.
//
// The scene is tests/data/emulation/zigzag.json: pocket 0..100 × 0..60 mm, depth 10, D 10,
// Z 4, V 100, material row 0, rapid 15000; rapid to (5, 5, 15), plunge at 600 mm/min to
// z 5, zig-zag x 5↔95, y 5..53 step 4 at 600 mm/min, rapid retract.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "bench/bench_main.h"
#include "model/motion_stream.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "platform/avi/dib.h"
#include "simulation/emulation_runner.h"
#include "simulation/emulation_samples.h"
#include "simulation/raster.h"
#include "tools/wbtool/case_file.h"

namespace {

constexpr double kEpsilon = 0.1;  // the scene's ErrorOfApproximation, for its margin

struct Scene {
  wbtool::CaseFile file;
  std::unique_ptr<wb::TOperationData> operation;
  wb::EmulationInput input;
  avi::Dib picture;
};

std::unique_ptr<Scene> MakeScene(std::int32_t arraySize, double floorRadius, bool withPicture,
                                 bool reference) {
  auto scene = std::make_unique<Scene>();
  scene->file = wbtool::ReadCaseFile(wb_bench::DataPath("emulation/zigzag.json"),
                                     {.OwnKeys = {"picture"}, .NeedsContour = true});
  wbtool::CaseFile& c = scene->file;
  c.Pocket.FloorRadius = floorRadius;
  c.Setup.EmulationArraySize = arraySize;
  scene->operation = wbtool::NewCaseOperation(c);
  wb::EmulationInput& in = scene->input;
  in = wb::EmulationInputOf(c.Pocket, c.Contour, c.Setup);
  in.ReferenceScan = reference;
  if (withPicture) {
    in.Picture = &scene->picture;
    in.PictureWidth = 800;
    in.PictureHeight = 600;
    in.LineHeight = 16;
    in.PictureVisible = true;
  }
  return scene;
}

// The thread's CPU time: on a loaded machine the wall clock also counts other programs'
// turns on the core.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The full run's start: its first progress report (a measure run reports none).
class FullRunClock : public wb::EmulationObserver {
 public:
  void Progress(long long, long long) override {
    if (!start) {
      start = Now();
      cpuStart = ThreadSeconds();
    }
  }
  double Seconds() { return std::chrono::duration<double>(Now() - *start).count(); }
  double CpuSeconds() const { return ThreadSeconds() - cpuStart; }
  std::optional<Clock::time_point> start;
  double cpuStart = 0;
};

// Stops the run once a time budget is spent (the literal scan at large rasters would take
// hours over the whole path).
class BudgetObserver : public FullRunClock {
 public:
  explicit BudgetObserver(double budget) : budget_(budget), start_(Now()) {}
  bool Pump() override { return Now() - start_ < budget_; }

 private:
  std::chrono::duration<double> budget_;
  Clock::time_point start_;
};

struct Figure {
  double stepsPerSecond = 0;
  double seconds = 0;
  std::int64_t steps = 0;
  bool complete = false;
};
std::map<std::tuple<int, bool, bool>, Figure> figures;  // (size, reference, picture)

void BM_Emulation(benchmark::State& state) {
  const auto size = static_cast<std::int32_t>(state.range(0));
  const bool reference = state.range(1) != 0;
  const bool picture = state.range(2) != 0;
  Figure figure;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = MakeScene(size, 0, picture, reference);
    wb::EmulationObserver quiet;
    BudgetObserver observer(reference ? 20.0 : 1e9);
    state.ResumeTiming();
    const auto report =
        wb::RunEmulationPasses(*scene->operation, scene->input,
                               {.FullPasses = 1, .MeasureObserver = &quiet}, observer)
            .Report;
    const double seconds = observer.Seconds();
    figure = {report.Steps / seconds, seconds, report.Steps, report.Code == wb::StageResult::Done};
  }
  state.counters["steps"] = static_cast<double>(figure.steps);
  state.counters["steps_per_s"] = figure.stepsPerSecond;
  figures[{size, reference, picture}] = figure;
}
BENCHMARK(BM_Emulation)
    ->ArgsProduct({{1, 8, 32, 128}, {0}, {0, 1}})
    ->ArgsProduct({{1, 8, 32, 128}, {1}, {0}})
    ->ArgNames({"size", "reference", "picture"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The array size and the floor radius (which widens the box's margin) that give k cells
// per mm on this pocket.
std::pair<std::int32_t, double> SizeForCellsPerMm(double k) {
  const double baseMargin = 2 * kEpsilon + 2;
  const double smallest = (100 + 2 * baseMargin) * (60 + 2 * baseMargin) * k * k / 1048576.0;
  const auto size = static_cast<std::int32_t>(std::ceil(smallest));
  // (100 + 2m)(60 + 2m) = size · 2^20 / k²
  const double area = size * 1048576.0 / (k * k);
  const double m = (-320 + std::sqrt(320.0 * 320 - 16 * (6000 - area))) / 8;
  return {size, m - baseMargin};
}

std::map<int, std::pair<double, double>> peerTimes;  // cells per mm → (k, seconds)

void BM_CellsPerMm(benchmark::State& state) {
  const double k = static_cast<double>(state.range(0));
  const auto [size, floorRadius] = SizeForCellsPerMm(k);
  double seconds = 0, actualK = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = MakeScene(size, floorRadius, false, false);
    wb::EmulationObserver quiet;
    FullRunClock observer;
    state.ResumeTiming();
    const auto report =
        wb::RunEmulationPasses(*scene->operation, scene->input,
                               {.FullPasses = 1, .MeasureObserver = &quiet}, observer)
            .Report;
    seconds = observer.CpuSeconds();
    actualK = report.K;
    state.counters["k"] = report.K;
    state.counters["steps"] = static_cast<double>(report.Steps);
  }
  peerTimes[static_cast<int>(k)] = {actualK, seconds};
}
BENCHMARK(BM_CellsPerMm)
    ->Arg(32)
    ->Arg(96)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The raster scan alone, on the scene's box at k cells per mm with its 10 mm tool: the
// tool put down at level 128 at the first point, then moved cell by cell along straight
// legs through the others, at that level.
struct ScanPath {
  const char* name;
  std::vector<std::pair<double, double>> points;  // mm
};
const std::vector<ScanPath>& ScanPaths() {
  static const std::vector<ScanPath> paths = [] {
    std::vector<ScanPath> p = {{"x", {{5, 5}, {95, 5}}},
                               {"y", {{5, 5}, {5, 55}}},
                               {"diagonal", {{5, 5}, {55, 55}}},
                               {"zigzag", {}}};
    // The scene's zig-zag: x 5↔95 at y 5, 9, … 53, joined by steps of 4 mm along y.
    for (int leg = 0; leg <= 12; ++leg) {
      const double y = 5 + 4 * leg;
      p.back().points.push_back({leg % 2 == 0 ? 5 : 95, y});
      p.back().points.push_back({leg % 2 == 0 ? 95 : 5, y});
    }
    return p;
  }();
  return paths;
}

struct ScanFigure {
  double updatesPerSecond = 0, seconds = 0;
  long long updates = 0, steps = 0;
};
std::map<std::pair<int, int>, ScanFigure> scanFigures;  // (cells per mm, path)

void BM_RasterScan(benchmark::State& state) {
  const double k = static_cast<double>(state.range(0));
  const ScanPath& path = ScanPaths()[static_cast<std::size_t>(state.range(1))];
  const double margin = 2 * kEpsilon + 2;
  const auto nX = static_cast<std::int32_t>(std::lround((100 + 2 * margin) * k));
  const auto nY = static_cast<std::int32_t>(std::lround((60 + 2 * margin) * k));
  const auto nD = static_cast<std::int32_t>(std::lround(10 * k));
  const wb::ToolStencil disc(nD);
  long long sizes[3][3] = {};
  for (int di = -1; di <= 1; ++di) {
    for (int dj = -1; dj <= 1; ++dj) {
      for (const auto& run : disc.Crescent(di, dj))
        sizes[di + 1][dj + 1] += run.Last - run.First + 1;
    }
  }
  const auto cellOf = [&](std::pair<double, double> p) {
    return wb::Cell{std::llround((p.first + margin) * k), std::llround((p.second + margin) * k),
                    128};
  };
  ScanFigure figure;
  for (auto _ : state) {
    state.PauseTiming();
    auto raster = std::make_unique<wb::HeightRaster>(nX, nY);
    wb::Cell at = cellOf(path.points.front());
    raster->ScanDisc(disc, at, 255, true);
    long long updates = 0, steps = 0, sum = 0;
    state.ResumeTiming();
    const double start = ThreadSeconds();
    for (std::size_t p = 1; p < path.points.size(); ++p) {
      const wb::Cell to = cellOf(path.points[p]);
      while (at.i != to.i || at.j != to.j) {
        const wb::Cell next{at.i + (to.i > at.i) - (to.i < at.i),
                            at.j + (to.j > at.j) - (to.j < at.j), 128};
        sum += raster->ScanCrescent(disc, next, at, true).Count;
        updates += sizes[next.i - at.i + 1][next.j - at.j + 1];
        ++steps;
        at = next;
      }
    }
    const double seconds = ThreadSeconds() - start;
    benchmark::DoNotOptimize(sum);
    figure = {updates / seconds, seconds, updates, steps};
  }
  state.counters["cell_updates_per_s"] = figure.updatesPerSecond;
  scanFigures[{static_cast<int>(k), static_cast<int>(state.range(1))}] = figure;
}
BENCHMARK(BM_RasterScan)
    ->ArgsProduct({{32, 96}, {0, 1, 2, 3}})
    ->ArgNames({"cells_per_mm", "path"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The force samples alone: a step's record in, its sample out, at each step and in
// batches, for two half-windows; CPU time per sample.
std::map<std::pair<int, bool>, double> sampleFigures;  // (w, batched) → ns per sample

void BM_ForceSamples(benchmark::State& state) {
  const std::int64_t w = state.range(0);
  const bool batched = state.range(1) != 0;
  constexpr int kSteps = 1 << 20;
  std::vector<wb::TCuttingStep> steps(kSteps);
  std::uint32_t seed = 7;
  for (int i = 0; i < kSteps; ++i) {
    seed = seed * 1664525u + 1013904223u;
    steps[i] = {0.6, -0.8, static_cast<double>(seed >> 20), i * 1e-4, 1e-4};
  }
  double seconds = 0;
  for (auto _ : state) {
    auto stream = wb::NewResultStream();
    // The second round is timed: the stream's memory is in hand by then.
    for (int round = 0; round < 2; ++round) {
      stream->Seek(0);
      wb::EmulationObserver quiet;
      wb::ForceSampleWriter writer(w, *stream, {}, 100, {}, quiet,
                                   batched ? wb::ForceSampleWriter::Timing::Batched
                                           : wb::ForceSampleWriter::Timing::AtEachStep);
      const double start = ThreadSeconds();
      for (const wb::TCuttingStep& step : steps) writer.AddStep(step);
      writer.Finish();
      seconds = ThreadSeconds() - start;
      benchmark::DoNotOptimize(writer.LargestAveraged());
    }
  }
  sampleFigures[{static_cast<int>(w), batched}] = seconds / kSteps * 1e9;
}
BENCHMARK(BM_ForceSamples)
    ->ArgsProduct({{8, 32}, {0, 1}})
    ->ArgNames({"w", "batched"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The replay alone (a measure run): concentric circles about vertical axes, each walked
// cell by cell, at 32 cells per mm; CPU time per raster step.
double arcWalkNs = 0;
std::int64_t arcWalkSteps = 0;

void BM_ArcWalk(benchmark::State& state) {
  auto scene = MakeScene(SizeForCellsPerMm(32).first, SizeForCellsPerMm(32).second, false, false);
  wb::TOperationData& op = *scene->operation;
  op.MotionStream->SetSize(0);
  wb::WriteLineMotion(op, 0, 50, 30, 5);
  for (int ring = 1; ring <= 12; ++ring) {
    const float r = 2.0f * static_cast<float>(ring);
    wb::WriteLineMotion(op, 600, 50 + r, 30, 5);
    wb::WriteCircleMotion(op, 600, 50 + r, 30, 5, 50, 30, 5, 0, 0, 1, r, 1);
  }
  for (auto _ : state) {
    wb::EmulationObserver quiet;
    const double start = ThreadSeconds();
    const auto report = wb::EmulateCutting(op, scene->input, wb::RunKind::Measure, {}, quiet);
    const double seconds = ThreadSeconds() - start;
    arcWalkSteps = report.Steps;
    arcWalkNs = seconds / static_cast<double>(std::max<std::int64_t>(1, report.Steps)) * 1e9;
  }
}
BENCHMARK(BM_ArcWalk)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

const wb_bench::Summary kSummary([] {
  std::printf("\nsteps per second (reference runs stop after 20 s and count the steps done)\n");
  std::printf("%5s %8s %14s %14s %8s %16s %12s\n", "size", "steps", "fast", "reference", "ratio",
              "fast+picture", "picture cost");
  for (int size : {1, 8, 32, 128}) {
    const auto fast = figures.find({size, false, false});
    const auto ref = figures.find({size, true, false});
    const auto pic = figures.find({size, false, true});
    if (fast == figures.end()) continue;
    const double refRate = ref != figures.end() ? ref->second.stepsPerSecond : 0;
    const double picRate = pic != figures.end() ? pic->second.stepsPerSecond : 0;
    std::printf("%5d %8lld %14.0f %14.0f%s %7.1fx %16.0f %11.2fx\n", size,
                static_cast<long long>(fast->second.steps), fast->second.stepsPerSecond, refRate,
                ref != figures.end() && !ref->second.complete ? "*" : " ",
                refRate > 0 ? fast->second.stepsPerSecond / refRate : 0.0, picRate,
                picRate > 0 ? fast->second.stepsPerSecond / picRate : 0.0);
  }
  for (const auto& [cells, figure] : peerTimes) {
    std::printf("%d cells per mm (k %.3f): full run %.3f s of CPU time\n", cells, figure.first,
                figure.second);
  }
  if (!scanFigures.empty()) {
    std::printf("\nraster scan: cell updates per second (crescent cells of one-cell steps)\n");
    std::printf("%12s %9s %10s %14s %10s %16s\n", "cells per mm", "path", "steps", "updates",
                "CPU s", "updates per s");
  }
  for (const auto& [key, ns] : sampleFigures) {
    std::printf("force samples, w %d, %s: %.1f ns of CPU time per sample\n", key.first,
                key.second ? "batched" : "at each step", ns);
  }
  if (arcWalkSteps > 0) {
    std::printf("arc walk (measure run, %lld steps): %.1f ns of CPU time per step\n",
                static_cast<long long>(arcWalkSteps), arcWalkNs);
  }
  for (const auto& [key, figure] : scanFigures) {
    std::printf("%12d %9s %10lld %14lld %10.4f %16.4g\n", key.first,
                ScanPaths()[static_cast<std::size_t>(key.second)].name, figure.steps,
                figure.updates, figure.seconds, figure.updatesPerSecond);
  }
});

}  // namespace
