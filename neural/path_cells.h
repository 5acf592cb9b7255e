#pragma once
// The path stages' tool path as a chain of layer-2 cells (the PathCells stream), the swept
// marks that every recorded cell stamps into Layer2State, and BridgeGap, the wave search
// that joins two cells of the path through admissible cells of the calling stage's zone.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "neural/neural_grid.h"
#include "neural/neural_observer.h"
#include "neural/swept_border.h"

namespace wb {

// Bits of Layer2State during the path stages.
namespace Layer2Bit {
inline constexpr std::int32_t kAdmissible = 1;   // the tool centre may stand here
inline constexpr std::int32_t kSwept = 2;        // in the Ae2 disc of a recorded cell
inline constexpr std::int32_t kSweptBehind = 4;  // as kSwept, once recording moved on by the lag
}  // namespace Layer2Bit

// Layer2Zone values of 8 and above are wave labels; 1 to 7 are passable marks of the
// calling stage, 0 is not passable.
inline constexpr std::int32_t kFirstWaveLabel = 8;

// BridgeGap modes.
inline constexpr int kBridgeAlongGap = 1;        // hugs the skipped cells (GapCells), lagged
inline constexpr int kBridgeThroughMiddle = 2;   // far from the swept region's edge, lagged
inline constexpr int kBridgeMiddleUnlagged = 3;  // as 2, recorded unlagged

// DrawCellLine modes.
inline constexpr int kLineRecord = 0;  // record every cell, shown in SpiralSeries1
inline constexpr int kLineShow = 1;    // only show it in SpiralSeries2

// One helix point of the engage: mm, DZ above the level being cut. 24 bytes stored.
struct TPlungePoint {
  double X = 0, Y = 0, DZ = 0;
  friend bool operator==(const TPlungePoint&, const TPlungePoint&) = default;
};

// One point of PathStream or TransitionStream, mm. 24 bytes stored (Cutting, then zeros).
struct TPathPoint {
  double X = 0, Y = 0;
  std::uint8_t Cutting = 0;
  friend bool operator==(const TPathPoint&, const TPathPoint&) = default;
};

// A run of cells in one column, Y0 to Y1 included.
struct CellRun {
  std::int32_t X = 0, Y0 = 0, Y1 = 0;
};

// The PathCells stream with its recording rules. Created by the engage stage and freed with
// the other path streams; it works on layer 2's state and zone grids and fills the spiral
// series of the network chart, all borrowed from the planner. Between recordings the swept
// marks may only be added to, never cleared (path assembly reduces them after the last one).
// Positions count records (8 bytes each in the stored layout): position p is record p.
class PathCells {
 public:
  // ae2: the radial step in layer-2 cells (above 0); fixes the Ae2 disc and SweptLag.
  PathCells(Grid<std::int32_t>& state, Grid<std::int32_t>& zone, NeuralCharts& charts, double ae2);

  // RecordPathCell: appends (x, y) and stamps the disc around it with kSwept; unlagged also
  // with kSweptBehind, lagged gives kSweptBehind to the disc of the record SweptLag back.
  void Record(std::int32_t x, std::int32_t y, bool lagged);
  void Record(CellXY c, bool lagged) { Record(c.X, c.Y, lagged); }

  // The straight line of cells from (x0, y0), excluded, to (x1, y1), included, stepping
  // along the longer axis (X when both are equal).
  void DrawCellLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int mode);

  // Records the chain of admissible, passable cells that leads from `from` to `to` (neither
  // end recorded); true when the chain ends on a 4-neighbour of `to`. Nothing is recorded
  // when no such chain exists. Leaves no wave label in the zone grid.
  bool BridgeGap(CellXY from, CellXY to, int mode);

  // The squared distance from (x, y) to the nearest cell of the current reference set;
  // 1e308 when it is empty.
  double ReferenceDistance(std::int32_t x, std::int32_t y) const;

  // The interior cells marked swept with a 4-neighbour that is not, in no set order: found
  // by a scan the first time, then kept up as recordings sweep more cells (the swept marks
  // may change only through this object from then on).
  const std::vector<CellXY>& SweptBorder();

  const std::vector<CellXY>& Cells() const { return cells_; }
  std::size_t Position() const { return cells_.size(); }  // the end of the stream
  // The cell appended last; X is -1 before the first one (and after the caller resets it).
  CellXY& LastRecorded() { return lastRecorded_; }
  const CellXY& LastRecorded() const { return lastRecorded_; }
  // Cells the spiral passed over without joining them to the path (BridgeGap's mode-1
  // reference set).
  std::vector<CellXY>& GapCells() { return gapCells_; }
  int SweptLag() const { return sweptLag_; }
  // While a log is given, every run of cells that a recording newly marks swept is appended
  // to it, so that a caller can follow the swept region's growth without rescanning the grid.
  void LogSweptRuns(std::vector<CellRun>* log) { sweptLog_ = log; }
  // Where the caller may have left wave labels in the zone grid: given a list of cells (grid
  // indexes), a bridge clears only those before its wave; without one, the whole grid.
  void LabelsOnlyAt(const std::vector<std::uint32_t>* cells) { foreignLabels_ = cells; }
  const DiskMask& Disc() const { return disc_; }

 private:
  void Stamp(CellXY centre, std::int32_t bits);
  void StampBit(CellXY centre, std::int32_t bit, CellXY& last);
  bool Wave(CellXY from, CellXY to);  // labels from `to` until `from` has one
  void ClearLabels();                 // every label back to 1

  Grid<std::int32_t>& state_;
  Grid<std::int32_t>& zone_;
  NeuralCharts& charts_;
  DiskMask disc_;
  std::vector<std::int32_t> discSpan_;  // per disc column i, the half height of its run
  int sweptLag_ = 0;
  CellXY lastSwept_{-1, -1}, lastBehind_{-1, -1};  // centres last stamped with each bit
  std::vector<CellXY> cells_;
  CellXY lastRecorded_{-1, -1};
  std::vector<CellXY> gapCells_;
  void KeepBorder(int x, int y0, int y1);  // cells x, y0..y1 newly swept
  std::vector<CellXY> sweptBorder_;        // SweptBorder()'s, and cells swept since
  bool borderKept_ = false;                // sweptBorder_ is kept up
  NearestCellIndex borderIndex_;           // of sweptBorder_
  const std::vector<CellXY>* reference_ = nullptr;
  std::vector<CellXY> labelled_;  // the cells the current wave search labelled, by label
  std::vector<CellRun>* sweptLog_ = nullptr;
  const std::vector<std::uint32_t>* foreignLabels_ = nullptr;
};

}  // namespace wb
