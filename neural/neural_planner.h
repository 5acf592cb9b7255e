#pragma once
// The neural path planner: models a pocket on the two square-celled layers of a cellular
// neural network, relaxes a field on layer 1, traces its ridge (the extremum line, the
// pocket's axis of symmetry) and transfers the field to layer 2, on which the tool paths
// are built. One object runs one strategy of one pocket; the stages are its methods and
// share its grids.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/stages/stage_result.h"
#include "neural/extremum_fit.h"
#include "neural/field_relaxer.h"
#include "neural/neural_analysis.h"
#include "neural/neural_grid.h"
#include "neural/neural_input.h"
#include "neural/neural_observer.h"
#include "neural/neural_setup.h"
#include "neural/path_cells.h"

namespace wb {

struct TOperationData;

// A display marker of the tracing, in layer-1 cells.
struct ExtremumMarker {
  double X = 0, Y = 0;
  bool Kept = false;
};

// What the last field solve did.
struct RelaxStats {
  RelaxMode Mode = RelaxMode::Analysis;
  long long Sweeps = 0;
  bool Capped = false;    // ended by the sweep cap
  bool Overflow = false;  // a cell passed the divergence limit
  bool Stopped = false;   // the user stopped it
  std::uint32_t Max = 0;
  std::uint64_t Sum = 0;
  int Threads = 1;
  double Seconds = 0;  // wall time of the sweeps
};

// Cell states of Layer1Mask.
namespace Layer1State {
inline constexpr std::int32_t kBlocked = 0;     // outside, on the contour or within the tool
inline constexpr std::int32_t kAdmissible = 1;  // admissible tool centre
inline constexpr std::int32_t kAtLevel = 2;     // at or above the trace's current level
inline constexpr std::int32_t kReached = 3;     // reached by the trace's flood
inline constexpr std::int32_t kEngage = 4;      // engage zone: largest neighbour
}  // namespace Layer1State

// What ShowLayer1Grid puts into the colour grid.
enum class Layer1View {
  Field,               // Layer1Field
  Mask,                // Layer1Mask
  FieldOutsideEngage,  // Layer1Field with 0 on the engage cells
};

// What ShowLayer2Grid puts into the colour grid.
enum class Layer2View {
  Field,  // Layer2Field
  State,  // Layer2State
  Zone,   // Layer2Zone
};

// What BuildPocketBoundary found.
enum class BoundaryResult {
  Done,
  Stopped,
  Open,          // the pocket's outline reaches the grid's edge
  ToolTooLarge,  // the tool disc is wider than any layer
};

class NeuralPlanner {
 public:
  // Takes its own copy of the input; the window's analysis and the observer outlive it.
  NeuralPlanner(const NeuralInput& input, NeuralAnalysis& analysis, NeuralObserver& observer);
  ~NeuralPlanner();
  NeuralPlanner(const NeuralPlanner&) = delete;
  NeuralPlanner& operator=(const NeuralPlanner&) = delete;

  // Stages 0 to 10: set-up, the field and the extremum line on layer 1 (or the analysis
  // taken over from an earlier strategy of the pocket), the engage-zone refinement of code
  // -2 and the transfer to layer 2. Done: layer 2 is ready for the path stages; Stopped:
  // stopped or not a neural code; Failed: after the observer's error box.
  StageResult RunAnalysis();

  const NeuralDerived& Derived() const { return derived_; }
  bool ReuseAnalysis() const { return reuseAnalysis_; }
  const Grid<std::uint32_t>& Layer1Field() const { return layer1Field_; }
  const Grid<std::int32_t>& Layer1Mask() const { return layer1Mask_; }
  const Grid<std::uint32_t>& Layer2Field() const { return layer2Field_; }
  const Grid<std::int32_t>& Layer2State() const { return layer2State_; }
  const Grid<std::int32_t>& Layer2Zone() const { return layer2Zone_; }
  bool CopyComplete() const { return copyComplete_; }
  // minX, maxX, minY, maxY of the chain, layer-2 cells.
  const std::array<std::int32_t, 4>& ChainBox() const { return chainBox_; }
  double R2() const { return R2_; }
  double Rp2() const { return Rp2_; }
  double Rw2() const { return Rw2_; }
  const NeuralCharts& Charts() const { return charts_; }
  // The charts for a caller that outlives the planner, without a copy of their grid.
  NeuralCharts TakeCharts() { return std::move(charts_); }
  // The solve of this mode in this run (no sweeps when it did not run).
  const RelaxStats& Relax(RelaxMode mode) const { return relax_[static_cast<int>(mode)]; }

  // The boundary of one layer on its grid (Layer1Mask or Layer2State). The layer-2 boundary
  // needs R2, set by the transfer.
  BoundaryResult BuildPocketBoundary(int layer);

  // ---- Path stages: path cells and streams ----
  // The path streams; each exists from its creation (the engage, or the assembly for the
  // transition) to ReleasePathStreams.
  const PathCells* PathCellStream() const { return pathCells_.get(); }
  const std::optional<std::vector<TPlungePoint>>& PlungeStream() const { return plungeStream_; }
  const std::optional<std::vector<TPathPoint>>& PathStream() const { return pathStream_; }
  const std::optional<std::vector<TPathPoint>>& TransitionStream() const {
    return transitionStream_;
  }
  // The layer-2 cell of the first helix point (every level plunges there) and of the last
  // engage loop point (the spiral starts there); X is -1 until set.
  CellXY PlungeCell() const { return plungeCell_; }
  CellXY EngageEnd() const { return engageEnd_; }
  // The position of PathCells after the engage cells (a record count).
  std::size_t EngageEndPos() const { return engageEndPos_; }

  // Stages 11 to 14, after RunAnalysis was done: the spiral set-up with the layer-2
  // boundary, the trochoidal engage, the opening of the neural clip, the start-radius check
  // and, for codes -1 and -2, the spiral. Done: PathCells ends with the spiral's last cell
  // (code -3: the engage's), the clip stays open; Stopped, or Failed after its error box,
  // both with the path streams released and the clip closed.
  StageResult BuildEngageAndSpiral();
  // The seam: E on the chain, F the admissible border cell farthest from it.
  CellXY SeamStart() const { return seamStart_; }
  CellXY SeamEnd() const { return seamEnd_; }
  // Code -2: the field along the seam.
  struct TScaleRow {
    std::uint32_t Value = 0;  // the field, 1 where it is 0
    double Distance = 0;      // cells from E
  };
  const std::vector<TScaleRow>& NonLinearScale() const { return nonLinearScale_; }

 private:
  friend struct NeuralPlannerProbe;  // tests reach the stages' routines
  friend struct NeuralPathProbe;     // and the path stages' ones

  // Stages, by their number in the planner's sequence.
  int RunStages();           // 0 to 10
  int Setup();               // 0 entry, 1 chart reset, 2 set-up checks, 3 allocation
  int AnalyseLayer1();       // 4 boundary and field on layer 1
  int TraceExtremumLine();   // 5
  int SmoothExtremumLine();  // 6
  int FinishExtremumLine();  // 7 polyline, vertices and chain
  void ComputeChainBox();    // 8
  int RefineEngageZones();   // 9 code -2 only
  void TransferToLayer2();   // 10

  // Field.
  struct RelaxRun;  // the state of one RelaxLayer call
  void RelaxLayer(RelaxMode mode);
  bool ShowRelaxLive(RelaxRun& run);  // false when stopped
  void ReportRelaxProgress(RelaxRun& run);
  bool TakeRelaxFrame(RelaxRun& run);  // false when stopped
  bool RelaxFinished(RelaxRun& run);   // the stop rules
  bool RelaxPump(RelaxRun& run);       // false when stopped
  void FitAxesOnce(RelaxRun& run);
  void ShowLayer1Grid(Layer1View view);
  void ShowLayer2Grid(Layer2View view);

  // Extremum line.
  bool FindNextRidgeCell(std::int32_t& x, std::int32_t& y);
  void AppendExtremumPoint(std::int32_t x, std::int32_t y);
  bool NearestBlockedCell(std::int32_t x, std::int32_t y, CellXY& cell, double& squared) const;
  void IndexBlockedCells();
  void ShowExtremumStage();
  bool Visualising() const;

  // Refinement and transfer.
  void StampEngageZone(std::int32_t x, std::int32_t y);
  void CopyLayer1ToLayer2();

  // Path cells and streams.
  void CreatePathStreams();  // PlungeStream, PathStream and PathCells, empty
  void ReleasePathStreams();

  // Spiral set-up (stage 11).
  int PrepareSpiral();
  void ComputeChainDistance();
  int FindSeam();
  int BuildNonLinearScale();
  std::uint32_t ScaleLevel(double d) const;

  // Trochoidal engage (stage 12).
  int RunEngage();  // releases the path streams unless it returns 1
  bool BuildTrochoidalEngage(double hLevel);
  void AddHelixPoint(double angle, double dz);
  void AddLoopPoint(double angle, ChartPoint centre);

  // Spiral (stages 13 and 14).
  int CheckStartRadius();
  int RunSpiral();
  int WindSpiral();
  bool SpiralVisualising() const;
  void ShowSpiralSeries();
  void OrderCellsByChainDistance(double maxRadius);
  void MarkSweptRegion(int mode, double r);
  bool IsZoneBorderCell(std::int32_t x, std::int32_t y) const;
  bool FindLapStart(CellXY cur, CellXY& start) const;
  std::size_t TraceLap(CellXY start);

  // Reporting.
  int Fail(std::string_view text);
  int PathFail(std::string_view text);  // a path stage's: the progress bar is hidden first
  int FailBoundary1(
      BoundaryResult boundary);          // the message of a layer-1 boundary that did not succeed
  bool SetTitle(std::string_view text);  // title, pump; false when stopped
  bool Pump() { return observer_.PlannerPump(charts_, {.HidesBar = stopHidesBar_}); }
  bool PassingPump() {
    return observer_.PlannerPump(charts_, {.Passing = true, .HidesBar = stopHidesBar_});
  }
  bool SolvePump(long long sweeps) {
    return observer_.PlannerPump(charts_, {.Passing = true, .Sweeps = sweeps});
  }
  void ShowSeries(NeuralSeries series, bool visible);
  void SeriesChanged(NeuralSeries series) { observer_.SeriesChanged(series, charts_); }
  void OpenClip(std::string_view title);
  void ClipFrame();
  void CloseClip();
  NeuralGridKey GridKey() const;

  const NeuralInput input_;
  NeuralAnalysis& analysis_;
  NeuralObserver& observer_;
  NeuralDerived derived_;
  bool reuseAnalysis_ = false;
  bool clipOpen_ = false;
  // A stop now hides the path stages' progress bar on the way out (the spiral's, the wall
  // passes').
  bool stopHidesBar_ = false;

  Grid<std::uint32_t> layer1Field_;
  Grid<std::int32_t> layer1Mask_;
  Grid<std::uint32_t> layer2Field_;
  Grid<std::int32_t> layer2State_;
  Grid<std::int32_t> layer2Zone_;
  std::vector<CellXY> cellList_;  // stack of the boundary's fills, the spiral's lap
  DiskMask diskMask_;
  DiskMask zoneMask_;
  bool copyComplete_ = false;
  bool copyStopped_ = false;
  std::array<std::int32_t, 4> chainBox_{};
  double R2_ = 0, Rp2_ = 0, Rw2_ = 0;

  // Extremum line.
  std::vector<ExtremumPoint> extremumPoints_;
  std::vector<ExtremumPoint> extremumWindow_;
  std::vector<ExtremumMarker> extremumMarkers_;
  bool tracing_ = false;
  double jump_ = 3;
  std::array<std::int32_t, 4> admissibleBox_{};          // x0, x1, y0, y1 of the admissible cells
  std::vector<std::vector<std::int32_t>> blockedByRow_;  // x of the state-0 cells per row

  NeuralCharts charts_;
  RelaxStats relax_[2];  // by RelaxMode

  // Path streams and the engage's cells.
  std::optional<std::vector<TPlungePoint>> plungeStream_;
  std::optional<std::vector<TPathPoint>> pathStream_;
  std::unique_ptr<PathCells> pathCells_;
  std::optional<std::vector<TPathPoint>> transitionStream_;
  CellXY plungeCell_{-1, -1};
  CellXY engageEnd_{-1, -1};
  std::size_t engageEndPos_ = 0;
  ChartPoint engageCentre_;  // C0, mm

  // Spiral.
  CellXY seamStart_{-1, -1}, seamEnd_{-1, -1};
  std::vector<TScaleRow> nonLinearScale_;
  Grid<std::uint32_t> chainDistance_;            // squared cells to the nearest chain cell
  std::vector<std::uint32_t> spiralOrder_;       // interior cells (grid index) by chain distance
  std::vector<std::uint32_t> ringStart_;         // first of them at each squared distance
  std::size_t spiralNext_ = 0;                   // the first of them not yet in the zone
  std::vector<std::uint32_t> spiralPending_;     // code -2: in reach, waiting for the sweep
  std::vector<std::uint32_t> spiralBelowLevel_;  // and those waiting for the level (a heap)

  // ---- The end of the path: wall stage, safe retract, assembly, stored streams ----------
 public:
  // GenerateNeuralToolPath: every stage of one neural strategy. The line motions are
  // appended to the operation's motion stream and the network charts stored into its
  // streams. Stopped also for a code that is not neural; Failed after the error box.
  StageResult Generate(TOperationData& operation);
  // Where the tool leaves the pocket, layer-2 cell.
  CellXY RetractCell() const { return retractCell_; }
  // Inspection: a copy of PathCells as the assembly found it, kept when asked before
  // Generate.
  void KeepPathCells(bool keep) { keepPathCells_ = keep; }
  const std::vector<CellXY>& KeptPathCells() const { return keptPathCells_; }

 private:
  struct ZoneMark {
    std::int32_t X = 0, Y = 0, Value = 0;
  };
  friend struct NeuralPathEndProbe;  // tests reach the wall stage and the assembly
  int GenerateStages(TOperationData& operation);
  int CleanWalls();        // 15
  bool MarkWallZone();     // false when every border is on the path
  bool RebuildWallZone();  // MarkWallZone from scratch
  bool UpdateWallZone();   // MarkWallZone where the zone or its sources changed
  // A zone cell of the region that a pass wrote (a label, a candidate, its trace).
  void MarkZoneStale(std::int32_t x, std::int32_t y) {
    wallTrack_.Stale.push_back(static_cast<std::uint32_t>(layer2Zone_.Index(x, y)));
  }
  void StopWallTracking();
  bool IsWallContinuation(std::int32_t x, std::int32_t y) const;
  int FindNextWallStart(std::int32_t& x, std::int32_t& y);  // 0 failed, 1 none left, 2 found
  int CountUnswept() const;                                 // admissible interior cells never swept
  void ShowPathSeries(int frames);
  int FindSafeRetract();                        // 16
  int AssemblePath(TOperationData& operation);  // 17
  int StoreResults(TOperationData& operation);  // 18

  std::vector<ZoneMark> savedZoneMarks_;  // in scan order (X, then Y)
  // The wall stage's zone between passes: built whole once, then rebuilt only where it was
  // written, where cells were newly swept (and their neighbours) and where cells were newly
  // recorded; a pass changes a thin band along one wall, not the grid.
  struct WallZoneTrack {
    bool Built = false;
    bool Plain = false;                  // rebuild whole every time (the tests' reference)
    std::vector<CellRun> SweptRuns;      // logged by PathCells since the build
    std::vector<std::uint32_t> Stale;    // zone cells a pass wrote since the build, grid index
    std::vector<std::uint8_t> Recorded;  // per cell: on the path
    std::size_t PathSeen = 0;            // path cells already in Recorded
  };
  WallZoneTrack wallTrack_;
  bool wallLabelsLeft_ = false;    // a start search labelled the zone since it was rebuilt
  std::size_t cuttingEndPos_ = 0;  // PathCells records before the flat transition
  CellXY lastCutting_{-1, -1};
  CellXY retractCell_{-1, -1};
  bool keepPathCells_ = false;
  std::vector<CellXY> keptPathCells_;
  // ---- end of the path's end ----------------------------------------------------------------
};

}  // namespace wb
