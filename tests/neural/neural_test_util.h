/*
 * Builds NeuralInput values for simple pockets, and an observer that records the planner's
 * callbacks. BaseInput sets the shared parameters, and AddPolygon appends a closed contour;
 * RectangleInput and CircleInput combine the two. RecordingObserver counts or copies each report
 * it receives, and its StopAt lets a test end a run at a chosen Pump call.
 */
#pragma once
// Pockets and an observer for the planner's tests.

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "neural/neural_planner.h"

namespace wb::test {

using Point = std::pair<double, double>;

// Closed polygons, one segment per edge, at floor height -20.
inline void AddPolygon(NeuralInput& input, const std::vector<Point>& points) {
  // The modulo wraps the last vertex back to the first, so n points give n segments. An empty list
  // adds nothing, and a single point gives one zero-length segment.
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % points.size()];
    // Each segment holds the start x, y, z followed by the end x, y, z.
    input.Contour.push_back({a.first, a.second, -20, b.first, b.second, -20});
  }
}

// D 10, step 40 %, depth 100 %, pocket depth 20, safety 3, plunge 5°, table feed 1000
// mm/min, Epsilon 0.1, layer sizes 256 and 512 (indexes 2 and 1), one solver thread.
inline NeuralInput BaseInput(std::int32_t code = -1) {
  NeuralInput input;
  input.Code = code;
  input.Pocket.ToolD = 10;
  input.Pocket.CutStep = 40;
  input.Pocket.CutDepth = 100;
  input.Pocket.Depth = 20;
  input.Pocket.SafetyDistance = 3;
  input.Pocket.EngagesAngle = 5;
  input.Pocket.TableFeed = 1000;
  input.Epsilon = 0.1;
  input.Layer1SizeIndex = 2;
  input.Layer2SizeIndex = 1;
  input.SolverThreads = 1;
  return input;
}

inline std::vector<Point> Rectangle(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

inline NeuralInput RectangleInput(double w, double h, std::int32_t code = -1) {
  NeuralInput input = BaseInput(code);
  AddPolygon(input, Rectangle(0, 0, w, h));
  return input;
}

// The vertices are evenly spaced and lie on the circle, so every edge is a chord inside the
// radius. With the default 72 segments they are 5° apart.
inline NeuralInput CircleInput(double radius, int segments = 72) {
  NeuralInput input = BaseInput();
  std::vector<Point> points;
  for (int i = 0; i < segments; ++i) {
    const double a = 2 * std::numbers::pi * i / segments;
    points.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  AddPolygon(input, points);
  return input;
}

// Records what the planner reports; Pump answers false from call number stopAt on.
class RecordingObserver : public NeuralObserver {
 public:
  // The count is raised before the comparison. With StopAt 12, calls 1 to 11 answer true and call
  // 12 answers false. With StopAt 0 the first call already answers false, and any negative StopAt
  // never stops the run.
  bool Pump() override {
    ++Pumps;
    return StopAt < 0 || Pumps < StopAt;
  }
  void ErrorBox(std::string_view text) override { Errors.emplace_back(text); }
  void Log(std::string_view line) override { LogLines.emplace_back(line); }
  void ChartsReset(const NeuralCharts&) override { ++Resets; }
  void TitleChanged(const NeuralCharts& charts) override { Titles.push_back(charts.Title); }
  void SeriesChanged(NeuralSeries series, const NeuralCharts&) override {
    ++SeriesChanges;
    if (series == NeuralSeries::SynapColorGrid) ++GridShows;
  }
  void Progress(long long position, long long) override { LastProgress = position; }
  void ProgressEnabled(bool enabled) override { ProgressOn = enabled; }
  bool OpenClip(std::string_view title) override {
    ClipTitles.emplace_back(title);
    ++OpenClips;
    // AcceptClips starts false, so clips are refused unless a test turns it on.
    return AcceptClips;
  }
  void ClipFrame() override { ++Frames; }
  void CloseClip() override { ++ClosedClips; }
  void BoundaryBuilt(int layer, const Grid<std::int32_t>& states) override {
    // Only the layer-1 grid is kept; an observer can end the run once Boundary1.Exists() becomes
    // true.
    if (layer == 1) Boundary1 = states;
  }
  void Layer1Released(const Grid<std::uint32_t>& field, const Grid<std::int32_t>&) override {
    Field1 = field;
  }

  bool HasTitle(std::string_view title) const {
    for (const std::string& t : Titles) {
      if (t == title) return true;
    }
    return false;
  }

  long long StopAt = -1;
  long long Pumps = 0;
  bool AcceptClips = false;
  int Resets = 0, OpenClips = 0, ClosedClips = 0, SeriesChanges = 0, GridShows = 0;
  long long Frames = 0, LastProgress = -1;
  bool ProgressOn = false;
  std::vector<std::string> Errors, LogLines, Titles, ClipTitles;
  Grid<std::int32_t> Boundary1;
  Grid<std::uint32_t> Field1;
};

// Layer-1 cell of a point in mm.
inline CellXY Layer1Cell(const NeuralDerived& d, double x, double y) {
  // Scales the point, shifts it, then rounds it to the nearest cell. If s1 were 2 and offX1 were
  // 10, x = 30 would give cell 70.
  return {static_cast<std::int32_t>(std::nearbyint(x * d.s1 + d.offX1)),
          static_cast<std::int32_t>(std::nearbyint(y * d.s1 + d.offY1))};
}

}  // namespace wb::test
