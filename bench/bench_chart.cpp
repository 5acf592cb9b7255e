// Charts: drawing a million-point fast line, filling and drawing a 4096 × 4096 colour
// grid, drawing 200 000 3-D segments, and turning a motion stream into segments. Prints a
// summary of the fastest runs (milliseconds) and the grid's memory. Built without Qt, only
// the model's parts run (filling the grid, drawing the motion stream).
#include <benchmark/benchmark.h>

#if WB_CHART_RENDER
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/chart/qt/chart_painter.h"
#endif
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "app/plots/chart_schemes.h"
#include "app/plots/motion_drawing.h"
#include "bench/bench_main.h"
#include "model/motion_stream.h"
#include "model/result_stream.h"
#include "platform/chart/color_grid_series.h"
#include "platform/chart/vector_series.h"
#include "platform/chart/xy_series.h"

namespace {

// A function-local static, so the map exists before any benchmark calls Note and is still there
// when the summary prints it; std::map keeps the names sorted, which sets the summary's order.
std::map<std::string, double>& Best() {
  static std::map<std::string, double> best;
  return best;
}

// Keeps the smallest value per name: the first call inserts it, and later calls only lower it (5
// then 3 keeps 3, and then 7 still leaves 3). The MB figures pass through here too, so across
// iterations they also keep their minimum.
void Note(const std::string& name, double ms) {
  auto [it, fresh] = Best().emplace(name, ms);
  if (!fresh && ms < it->second) it->second = ms;
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

// Resident memory of the process in MB (Linux).
double ResidentMb() {
  // Reads whitespace-separated tokens until the "VmRSS:" key; the number after it is in kB, hence
  // the division by 1024.
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
  }
  // No VmRSS line, or no such file, gives 0, so a difference of two readings is then 0 as well.
  return 0;
}

#if WB_CHART_RENDER
void Paint(const chart::Chart& chart, QImage& image) {
  // The painter ends when the function returns, so painting is finished before the image is reused
  // or its bits are read.
  QPainter painter(&image);
  chart::PaintChart(chart, painter, image.width(), image.height());
}

// Only Paint is timed by the own clock; the million points are built once, before the loop.
// range(0) picks stairs (1) or plain lines (0) and also picks the name the time is noted under.
void BM_FastLineMillionPoints(benchmark::State& state) {
  chart::Chart chart;
  wb::SetDarkChartStyle(chart);
  auto& s = chart.AddNewSeries<chart::FastLineSeries>("ForceSeries");
  s.SetColor(chart::colors::kYellow);
  s.SetStairs(state.range(0) != 0);
  // A fixed seed makes the random walk the same on every run, so times compare between runs.
  std::mt19937 random(1);
  std::normal_distribution<double> noise(0, 1);
  double y = 200;
  s.Reserve(1'000'000);
  // x runs from 0 to about 3000 in steps of 0.003; y is a random walk plus a slow sine of
  // amplitude 50.
  for (int i = 0; i < 1'000'000; ++i) {
    y += noise(random);
    s.Add(i * 0.003, y + 50 * std::sin(i * 1e-4));
  }
  QImage image(1000, 400, QImage::Format_RGB32);
  for (auto _ : state) {
    const auto t = std::chrono::steady_clock::now();
    Paint(chart, image);
    Note(state.range(0) ? "fast line 10^6 points, stairs, 1000x400"
                        : "fast line 10^6 points, 1000x400",
         Ms(t));
  }
}
// Arg(0) and Arg(1) register the plain and the stairs runs.
BENCHMARK(BM_FastLineMillionPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

void BM_ColorGrid4096(benchmark::State& state) {
  constexpr int kSide = 4096;
  // Every iteration builds a fresh chart, so the fill time covers making the series, its 16 777
  // 216 cells and EndUpdate.
  for (auto _ : state) {
    const double rss0 = ResidentMb();
    auto t = std::chrono::steady_clock::now();
    chart::Chart chart;
    wb::SetDarkChartStyle(chart);
    auto& grid = chart.AddNewSeries<chart::ColorGridSeries>("Grid");
    grid.SetPaletteStyle(chart::PaletteStyle::Rainbow);
    grid.BeginUpdate();
    grid.SetNumXValues(kSide);
    grid.SetNumZValues(kSide);
    for (int x = 0; x < kSide; ++x) {
      // The value stays within 0..1254. For example, x 1, z 2 gives (7 + 26) % 1000 + (3 & 255) =
      // 36.
      for (int z = 0; z < kSide; ++z) grid.AddXYZ(x, (x * 7 + z * 13) % 1000 + ((x ^ z) & 255), z);
    }
    grid.EndUpdate();
    const double fill = Ms(t);
    Note("colour grid 4096x4096 fill", fill);
    Note("colour grid 4096x4096 storage MB", grid.StorageBytes() / 1048576.0);
#if WB_CHART_RENDER
    QImage image(1000, 400, QImage::Format_RGB32);
    t = std::chrono::steady_clock::now();
    Paint(chart, image);
    const double render = Ms(t);
    Note("colour grid 4096x4096 render 1000x400", render);
    Note("colour grid 4096x4096 fill + render", fill + render);
    benchmark::DoNotOptimize(image.bits());
#endif
    // Read while the chart is still in scope, so the growth includes the grid's storage.
    Note("colour grid 4096x4096 resident growth MB", ResidentMb() - rss0);
  }
}
// Three fixed iterations, since each one builds a 4096 × 4096 grid.
BENCHMARK(BM_ColorGrid4096)->Unit(benchmark::kMillisecond)->Iterations(3);

#if WB_CHART_RENDER
void BM_Vectors200k(benchmark::State& state) {
  chart::Chart chart;
  wb::SetDarkChartStyle(chart);
  chart::View3D& view = chart.View();
  view.enabled = true;
  view.rotation = 30;
  view.elevation = 340;
  auto& path = chart.AddNewSeries<chart::Vector3DSeries>("PathSeries");
  path.SetColor(chart::colors::kYellow);
  path.Reserve(200'000);
  // A spiral tool path descending in levels.
  double px = 50, py = 30, pz = 0;
  for (int i = 1; i <= 200'000; ++i) {
    // The radius grows from 5 to 45 over each block of 20 000 points and then starts again at 5;
    // the integer division lowers z by 1 for each block.
    const double a = i * 0.01, r = 5 + 40 * std::fmod(i / 20000.0, 1.0);
    const double x = 50 + r * std::cos(a), y = 30 + 0.6 * r * std::sin(a), z = -(i / 20000);
    // Each segment starts where the previous one ended; the first starts at (50, 30, 0).
    path.AddVector(px, py, pz, x, y, z);
    px = x, py = y, pz = z;
  }
  QImage image(1000, 600, QImage::Format_RGB32);
  for (auto _ : state) {
    const auto t = std::chrono::steady_clock::now();
    Paint(chart, image);
    Note("3-D segments 200000, 1000x600", Ms(t));
  }
}
BENCHMARK(BM_Vectors200k)->Unit(benchmark::kMillisecond);
#endif

void BM_DrawMotionStream(benchmark::State& state) {
  // 50 000 lines and 50 000 quarter arcs of radius 10 (6 chords each at 0.1).
  auto stream = wb::NewResultStream();
  for (int i = 0; i < 50'000; ++i) {
    // Integer division: z drops by 1 every 1000 line and arc pairs.
    const auto z = static_cast<float>(-i / 1000);
    wb::AppendMotion(*stream, {wb::kLineMotion, 10, 10, 0, z});
    const wb::TCircleMotionData arc{0, 0, z, 0, 0, 1, 10, 1};
    wb::AppendMotion(*stream, {wb::kArcMotion, 10, 0, -10, z}, &arc);
  }
  // The stream is set to its compressed level before timing, so the drawing reads it at that
  // level.
  stream->SetLevel(wb::ResultStream::kCompressed);
  chart::Vector3DSeries series;
  for (auto _ : state) {
    const auto t = std::chrono::steady_clock::now();
    wb::DrawMotionStream(stream.get(), &series, nullptr, 0.1, 0);
    Note("motion stream 100000 moves to segments", Ms(t));
  }
  // Taken from the series as the last iteration left it.
  state.counters["segments"] = static_cast<double>(series.Count());
}
BENCHMARK(BM_DrawMotionStream)->Unit(benchmark::kMillisecond);

#if WB_CHART_RENDER
const wb_bench::Setup kApplication([](int& argc, char** argv) -> std::shared_ptr<void> {
  // The offscreen platform is chosen only when QT_QPA_PLATFORM is unset, so the run needs no
  // display but still respects an explicit choice.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The shared_ptr<void> keeps the application alive while the benchmarks run.
  return std::make_shared<QGuiApplication>(argc, argv);
});
#endif

const wb_bench::Summary kSummary([] {
  std::printf("\nFastest runs:\n");
  // Values are milliseconds, except the entries whose names end in MB.
  for (const auto& [name, value] : Best()) std::printf("  %-48s %10.2f\n", name.c_str(), value);
});

}  // namespace
