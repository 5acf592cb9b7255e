#pragma once
// How the neural planner reports: the engine observer plus the network pages. The planner
// keeps the content of every series of the network charts itself (NeuralCharts) and tells
// the observer what changed; the window mirrors it into its chart models, and the result
// streams are written from it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/engine_observer.h"
#include "neural/field_relaxer.h"
#include "neural/neural_grid.h"
#include "neural/solve_history.h"

namespace wb {

enum class NeuralSeries : int {
  SynapColorGrid,
  ContourSeries,
  ExtremumSeries0a,
  ExtremumSeries0b,
  ExtremumSeries1,
  ExtremumSeries2a,
  ExtremumSeries2b,
  ExtremumSeries2c,
  EngageLineSeries,
  SpiralSeries1,
  SpiralSeries2,
  SpiralSeries3,
  NonLinearSeries,
  PerimeterSeries,
};
inline constexpr int kNeuralSeriesCount = 14;

struct ChartPoint {
  double X = 0, Y = 0;
  friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};
struct ChartArrow {
  double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  friend bool operator==(const ChartArrow&, const ChartArrow&) = default;
};

struct NeuralSeriesData {
  bool Active = false;
  std::vector<ChartPoint> Points;  // point series
  std::vector<ChartArrow> Arrows;  // arrow series (ContourSeries, ExtremumSeries2b)
  ChartArrow Shape;                // the rectangle of ExtremumSeries2c: two corners
};

// The colour grid: NumX x NumZ values, X outer, as it was filled.
struct NeuralGridData {
  std::int32_t NumX = 0, NumZ = 0;
  std::vector<std::uint32_t> Values;
};

struct NeuralCharts {
  std::array<NeuralSeriesData, kNeuralSeriesCount> Series;
  NeuralGridData Grid;  // content of SynapColorGrid
  std::string Title;    // of SynapChart

  NeuralSeriesData& operator[](NeuralSeries s) { return Series[static_cast<int>(s)]; }
  const NeuralSeriesData& operator[](NeuralSeries s) const { return Series[static_cast<int>(s)]; }
};

// What a stop at one of the planner's pumps does.
struct PlannerPumpKind {
  // The planner goes on to its next pump whatever the answer (a field solve's pumps: the
  // solve ends there and the field it reached is shown first).
  bool Passing = false;
  // On its way out the planner resets and hides the path stages' progress bar.
  bool HidesBar = false;
  // A field solve's pump: after this many sweeps; -1 for any other.
  long long Sweeps = -1;
};

class NeuralObserver : public EngineObserver {
 public:
  // The planner's pumps, with its charts as they stand: some series grow between their
  // reports.
  virtual bool PlannerPump(const NeuralCharts& /*charts*/, const PlannerPumpKind& /*kind*/) {
    return Pump();
  }
  // The planner's reports will never be shown: it leaves its field solve at the next sweep.
  virtual bool Abandoned() const { return false; }
  // Where the field solves go for a replay that rebuilds the field of a sweep instead of
  // keeping every one; none when nobody rebuilds them.
  virtual SolveLog* Solves() { return nullptr; }

  // Stage 1: every series has been cleared and deactivated and the title emptied; the
  // window hides the titles of the perimeter and non-linear charts, remembers the page of
  // PageControl2 and brings the network chart to the front.
  virtual void ChartsReset(const NeuralCharts& /*charts*/) {}
  // The title of SynapChart is now charts.Title.
  virtual void TitleChanged(const NeuralCharts& /*charts*/) {}
  // The content or the visibility of one series (SynapColorGrid: of charts.Grid) changed.
  virtual void SeriesChanged(NeuralSeries /*series*/, const NeuralCharts& /*charts*/) {}
  // FitChartAxesEqualScale of SynapChart.
  virtual void FitNetworkAxes() {}
  // The progress bar is enabled (at position 0) or reset to 0 and disabled: the solver's.
  virtual void ProgressEnabled(bool /*enabled*/) {}
  // The progress bar is made visible (at position 0) or reset to 0 and hidden: the path
  // stages'.
  virtual void ProgressShown(bool /*shown*/) {}
  // The non-linear scale is drawn: the titles of NonLinearChart and of its axes are shown.
  virtual void NonLinearChartShown() {}
  // The spiral begins: PerimeterChart's left axis is automatic, its bottom axis runs from
  // bottomMin to bottomMax (mm), its title and axis titles are shown.
  virtual void PerimeterChartShown(double /*bottomMin*/, double /*bottomMax*/) {}
  // PageControl3 brings this page of the network charts to the front.
  enum class Page { Network, Perimeter };
  virtual void PageShown(Page /*page*/) {}

  // AVI clips of SynapChart. OpenClip shows the save dialog with this title and opens the
  // clip; false when cancelled or failed (the writer has shown its message).
  virtual bool OpenClip(std::string_view /*dialogTitle*/) { return false; }
  virtual void ClipFrame() {}
  virtual void CloseClip() {}

  // Inspection, in place only (a plan made ahead does not carry them): a layer's cell states
  // right after its boundary was built (1 admissible, 0 not), and layer 1 as it is released
  // after the transfer to layer 2.
  virtual void BoundaryBuilt(int /*layer*/, const Grid<std::int32_t>& /*states*/) {}
  virtual void Layer1Released(const Grid<std::uint32_t>& /*field*/,
                              const Grid<std::int32_t>& /*mask*/) {}
};

}  // namespace wb
