// The cutting emulation on a zig-zag pocket path: raster steps per second of the fast
// path and of the literal full scan, with and without the picture, at several raster
// sizes; and the time at 32 and 96 cells per mm.
//
// Pocket 0..100 × 0..60 mm, depth 10, D 10, Z 4, V 100, material row 0, rapid 15000;
// rapid to (5, 5, 15), plunge at 600 mm/min to z 5, zig-zag x 5↔95, y 5..53 step 4 at
// 600 mm/min, rapid retract.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "core/model/motion_stream.h"
#include "core/model/records.h"
#include "core/model/result_stream.h"
#include "platform/avi/dib.h"
#include "simulation/emulation.h"

namespace {

constexpr double kEpsilon = 0.1;

struct Scene {
  wb::TPocketData pocket{};
  std::unique_ptr<wb::TOperationData> operation;
  wb::EmulationInput input;
  avi::Dib picture;
};

std::unique_ptr<Scene> MakeScene(std::int32_t arraySize, double floorRadius, bool withPicture,
                                 bool reference) {
  auto scene = std::make_unique<Scene>();
  wb::TPocketData& p = scene->pocket;
  p.Depth = 10;
  p.ToolD = 10;
  p.ToolZ = 4;
  p.CutSpeed = 100;
  p.Rapid = 15000;
  p.FloorRadius = floorRadius;
  scene->operation = wb::NewOperation(&p, 0);
  wb::TOperationData& op = *scene->operation;
  wb::WriteLineMotion(op, 0, 5, 5, 15);
  wb::WriteLineMotion(op, 600, 5, 5, 5);
  double x = 5;
  for (double y = 5; y <= 55; y += 4) {
    if (y > 5) wb::WriteLineMotion(op, 600, float(x), float(y), 5);
    x = x == 5 ? 95 : 5;
    wb::WriteLineMotion(op, 600, float(x), float(y), 5);
  }
  wb::WriteLineMotion(op, 0, float(x), 53, 15);

  wb::EmulationInput& in = scene->input;
  in.Contour = {
      {0, 0, 0, 100, 0, 0}, {100, 0, 0, 100, 60, 0}, {100, 60, 0, 0, 60, 0}, {0, 60, 0, 0, 0, 0}};
  in.FloorRadius = floorRadius;
  in.Depth = p.Depth;
  in.ToolD = p.ToolD;
  in.ToolZ = p.ToolZ;
  in.CutSpeed = p.CutSpeed;
  in.Rapid = p.Rapid;
  in.MaterialIndex = 0;
  in.Epsilon = kEpsilon;
  in.ArraySize = arraySize;
  in.ForceLimit = 313;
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

// Stops the run once a time budget is spent (the literal scan at large rasters would take
// hours over the whole path).
class BudgetObserver : public wb::EmulationObserver {
 public:
  explicit BudgetObserver(double budget) : budget_(budget), start_(Clock()) {}
  bool Pump() override { return Clock() - start_ < budget_; }

 private:
  double budget_;
  double start_;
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
    const auto measure = wb::EmulateCutting(*scene->operation, scene->input, false, {}, quiet);
    scene->operation->ForceSampleStream->SetSize(measure.Steps * 12);
    wb::TForceDataItem1DArray rows(measure.Steps);
    BudgetObserver observer(reference ? 20.0 : 1e9);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    const auto report = wb::EmulateCutting(*scene->operation, scene->input, true, rows, observer);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    figure = {report.Steps / seconds, seconds, report.Steps, report.Result == 1};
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
    const auto measure = wb::EmulateCutting(*scene->operation, scene->input, false, {}, quiet);
    scene->operation->ForceSampleStream->SetSize(measure.Steps * 12);
    wb::TForceDataItem1DArray rows(measure.Steps);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    const auto report = wb::EmulateCutting(*scene->operation, scene->input, true, rows, quiet);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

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
    std::printf("%d cells per mm (k %.3f): full run %.3f s\n", cells, figure.first, figure.second);
  }
  return 0;
}
