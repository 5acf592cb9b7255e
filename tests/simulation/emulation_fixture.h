#pragma once
// A pocket, an operation and the emulation's input for the emulation tests, with an
// observer that records what the run reports.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/motion_stream.h"
#include "model/records.h"
#include "model/result_stream.h"
#include "platform/avi/dib.h"
#include "simulation/emulation.h"
#include "simulation/emulation_runner.h"
#include "simulation/emulation_samples.h"
#include "simulation/raster.h"

namespace wb::testing {

class RecordingObserver : public EmulationObserver {
 public:
  // FNV-1a of the picture's bytes.
  static std::uint64_t HashOf(const avi::Dib& picture) {
    std::uint64_t h = 14695981039346656037ull;
    for (const std::uint8_t b : picture.Bits()) h = (h ^ b) * 1099511628211ull;
    return h;
  }

  // The clock advances by tick at every reading (0: it stands still, so only the
  // unthrottled pumps run).
  Clock::duration tick{};
  // Pump answers false from this pump on (counted from 1); 0: never.
  int stopAtPump = 0;
  // WriteClipFrame answers false from this frame on (counted from 1); 0: never.
  int failFrame = 0;
  bool clipOpens = true;
  // A picture the window takes at every pump (its hash joins pictureHashes); null: none.
  const avi::Dib* pumpPicture = nullptr;

  // The clock stands for this many readings before it starts to advance by tick.
  int stillReadings = 0;
  int readings = 0;
  Clock::time_point Now() override { return ++readings > stillReadings ? now += tick : now; }
  bool Pump() override {
    ++pumps;
    if (pumpPicture != nullptr) pictureHashes.push_back(HashOf(*pumpPicture));
    return stopAtPump == 0 || pumps < stopAtPump;
  }
  void Progress(long long position, long long max) override {
    progress.push_back(position);
    EXPECT_EQ(max, 100);
  }
  void Log(std::string_view line) override { logs.emplace_back(line); }
  void ErrorBox(std::string_view text) override { errors.emplace_back(text); }
  void Beep() override { ++beeps; }
  void ForcePoint(double time, double force) override { points.push_back({time, force}); }
  void ShowLimitLine(ForceLimitKind which) override { limitLines.push_back(which); }
  void DrawContour(avi::Dib&, const PictureLayout& l, std::span<const ContourSegment> contour,
                   int penWidth) override {
    layout = l;
    contourPen = penWidth;
    contourSegments = contour.size();
  }
  void DrawWarning(avi::Dib& picture, std::string_view text, int y) override {
    warnings.push_back({std::string(text), y});
    pictureHashes.push_back(HashOf(picture));
  }
  void PaintOverloadMarks(avi::Dib&, std::span<const PicturePoint> m, int size) override {
    marks.assign(m.begin(), m.end());
    markSize = size;
    ++markPaints;
  }
  void ShowToolMarker(const ToolMarker& marker) override { markers.push_back(marker); }
  void HideToolMarker() override { ++markerHides; }
  bool OpenClip(const avi::Dib&, const PictureLayout&) override {
    ++clipOpenings;
    return clipOpens;
  }
  bool WriteClipFrame(const avi::Dib& picture, const PictureLayout&,
                      const ToolMarker& marker) override {
    ++frameAttempts;
    if (failFrame != 0 && frameAttempts >= failFrame) return false;
    frames.push_back(marker);
    pictureHashes.push_back(HashOf(picture));
    return true;
  }
  void CloseClip() override { ++clipClosings; }
  void RasterDone(const HeightRaster& done) override {
    raster = done.ColumnMajor();
    rasterX = done.NX();
    rasterY = done.NY();
  }

  Clock::time_point now{};
  int pumps = 0;
  int beeps = 0;
  std::vector<long long> progress;
  std::vector<std::string> logs, errors;
  struct Point {
    double time, force;
  };
  std::vector<Point> points;
  std::vector<ForceLimitKind> limitLines;
  PictureLayout layout;
  int contourPen = 0;
  std::size_t contourSegments = 0;
  struct Warning {
    std::string text;
    int y;
  };
  std::vector<Warning> warnings;
  std::vector<PicturePoint> marks;
  int markSize = 0, markPaints = 0;
  std::vector<ToolMarker> markers;
  int markerHides = 0;
  int clipOpenings = 0, clipClosings = 0, frameAttempts = 0;
  std::vector<ToolMarker> frames;
  // The picture as each clip frame, each warning and each pump with pumpPicture found it.
  std::vector<std::uint64_t> pictureHashes;
  std::vector<std::uint8_t> raster;
  std::int32_t rasterX = 0, rasterY = 0;
};

// Pocket 0..40 × 0..40 mm, floor at z 0, depth 10; tool D 10, Z 4, V 100; material row 0;
// rapid 15000 mm/min; raster of 2^20 cells; admissible force 313 kgf.
struct EmulationCase {
  TPocketData pocket{};
  std::unique_ptr<TOperationData> operation;
  EmulationInput input;
  avi::Dib picture;

  EmulationCase() {
    pocket.Depth = 10;
    pocket.ToolD = 10;
    pocket.ToolZ = 4;
    pocket.CutSpeed = 100;
    pocket.Rapid = 15000;
    operation = NewOperation(&pocket, 0);
    input.Contour = {
        {0, 0, 0, 40, 0, 0}, {40, 0, 0, 40, 40, 0}, {40, 40, 0, 0, 40, 0}, {0, 40, 0, 0, 0, 0}};
    input.Depth = 10;
    input.ToolD = 10;
    input.ToolZ = 4;
    input.CutSpeed = 100;
    input.Rapid = 15000;
    input.Epsilon = 0.1;
    input.ArraySize = 1;
    input.ForceLimit = 313;
    input.ToolLimitLine = 313;
    input.SpindelLimitLine = 1039.76;
  }

  void Line(float feedPerMinute, float x, float y, float z) {
    WriteLineMotion(*operation, feedPerMinute, x, y, z);
  }
  void Arc(float feedPerMinute, float x, float y, float z, float cx, float cy, float cz, float i,
           float j, float k, float r, std::int32_t turns) {
    WriteCircleMotion(*operation, feedPerMinute, x, y, z, cx, cy, cz, i, j, k, r, turns);
  }
  void WithPicture(std::int32_t width = 200, std::int32_t height = 160, std::int32_t line = 12) {
    input.Picture = &picture;
    input.PictureWidth = width;
    input.PictureHeight = height;
    input.LineHeight = line;
  }

  EmulationReport Measure(EmulationObserver& observer) {
    return EmulateCutting(*operation, input, RunKind::Measure, {}, observer);
  }
  // A quiet measure run, then one full run, as the pipeline's first pass; the overload rows
  // stay for further passes.
  EmulationReport Full(EmulationObserver& observer, bool protection = false) {
    EmulationObserver quiet;
    EmulationPasses run = RunEmulationPasses(
        *operation, input,
        {.FullPasses = 1, .OverloadProtection = protection, .MeasureObserver = &quiet}, observer);
    rows = std::move(run.Rows);
    return run.Report;
  }

  std::vector<TForceSample> Samples() const {
    return DecodeForceSamples(StreamSnapshot(*operation->ForceSampleStream).Bytes());
  }
  std::vector<std::uint8_t> MotionBytes() const {
    const StreamSnapshot snapshot(*operation->MotionStream);
    return {snapshot.Bytes().begin(), snapshot.Bytes().end()};
  }

  TForceDataItem1DArray rows;
};

// The point of a cell on a raster whose floor is at z 0.
inline Vec3 CellCentre(const EmulationReport& r, double i, double j, double h) {
  return {(i - r.OffX) / r.K, (j - r.OffY) / r.K, h / r.ZScale};
}

}  // namespace wb::testing
