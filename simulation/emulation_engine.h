#pragma once
// The state of one EmulateCutting call and its stages: the driver (emulation.cpp), the
// replay of lines and arcs (emulation_replay.cpp) and the raster step with its picture
// (emulation_step.cpp). Private to the emulation.

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "model/arc_geometry.h"
#include "model/motion_stream.h"
#include "simulation/cutting_model.h"
#include "simulation/emulation.h"
#include "simulation/emulation_picture.h"
#include "simulation/emulation_samples.h"
#include "simulation/raster.h"

namespace wb {

class FootprintPainter;

class CuttingEmulation {
 public:
  CuttingEmulation(TOperationData& operation, const EmulationInput& input, RunKind run,
                   std::span<TForceDataItem> rows, EmulationObserver& observer);
  ~CuttingEmulation();
  EmulationReport Run();

  // Caps checked before allocating: raster cells, stencil side, how far outside the
  // raster (in cells or levels) a move may end, and coordinates.
  static constexpr double kMaxRasterCells = 268435456.0;  // 2^28
  static constexpr std::int64_t kMaxStencilSide = 16384;
  static constexpr std::int64_t kMaxCellReach = std::int64_t{1} << 24;
  static constexpr double kMaxCoordinate = 1e6;  // mm
  static constexpr double kMaxArcWalkCells = 268435456.0;

 private:
  // Driver.
  bool CheckInputs();
  bool SetUpFullRun();
  bool SetUpPicture();
  void EndOfRun();
  EmulationReport Fail(std::string message);
  EmulationReport Report(StageResult result);

  // Replay.
  void Replay();
  double EstimatePathSteps() const;
  bool Admissible(const Vec3& point) const;
  void StartToolPath(const Vec3& point);
  void ReplayLine(const Vec3& point);
  void ReplayArcMove(const Vec3& end, const TCircleMotionData& arc);
  std::optional<ArcPlan> WalkableArc(const Vec3& from, const Vec3& end,
                                     const TCircleMotionData& arc, double& walkCells) const;
  void ReplayArc(const ArcPlan& plan, const Vec3& arcEnd, const TCircleMotionData& arc);
  double CellArcAngle(const ArcPlan& plan, const Cell& cell) const;
  // The angle of local (u, v) unwrapped to within half a turn of alpha.
  static double UnwrappedArcAngle(const ArcLocal& local, double alpha);
  // How far a neighbour of the arc walk lies off the arc, given its angle beta.
  static double ArcCellError(const ArcPlan& plan, const ArcLocal& local, double beta, double alpha0,
                             double sweep, bool arrives);
  // One step of the arc walk: the advancing neighbour nearest to the arc and its angle
  // (found false when none advances).
  struct ArcStep {
    bool found = false;
    Cell cell;
    double angle = 0;
  };
  ArcStep NearestArcNeighbour(const ArcPlan& plan, const Cell& walk, const Cell& target,
                              bool lastTurn, double alpha, double alpha0, double sweep) const;
  ArcStep NearestArcNeighbourByAngles(const ArcPlan& plan, const Cell& walk, const Cell& target,
                                      bool lastTurn, double alpha, double alpha0,
                                      double sweep) const;
  void UpdateArcFeedDirection(const Cell& cell, const Vec3& centre, const Vec3& axis);

  // Step.
  void EmulateToolStep(Cell cell, double time, double pathLength);
  CutTally CutStep(const Cell& cell, PicturePoint place);
  void AfterStepOnPicture(PicturePoint place, double pathLength);
  void MarkSevereSamples();
  void WriteClipFrame();
  // Every footprint on the picture, before anything else draws on it or reads it.
  void PictureInHand();
  void ReportProgress(double time);
  void PumpIfDue();
  void SetStatusBit(std::uint32_t bit);
  void DrawEmulationWarnings();

  TOperationData& operation_;
  const EmulationInput& input_;
  const bool fullRun_;
  std::span<TForceDataItem> rows_;
  EmulationObserver& observer_;

  // Constants of the run.
  RasterGeometry geometry_;
  double rapidSpeed_ = 0;
  double limit_ = 0;  // A
  bool protection_ = false;
  double kc1_ = 0, oneMinusMc_ = 1, exponent_ = 1, toothPeriod_ = 0;
  CuttingForceMemo forceMemo_;
  std::int64_t toolCells_ = 1, crescent_ = 1, halfWindow_ = 0;
  double previousDuration_ = -1;

  // Full runs.
  std::unique_ptr<HeightRaster> raster_;
  std::unique_ptr<ToolStencil> disc_;
  std::unique_ptr<ForceSampleWriter> samples_;
  std::optional<PictureLayout> layout_;
  std::unique_ptr<EmulationPicture> picture_;
  std::unique_ptr<FootprintPainter> painter_;  // null: footprints painted in turn
  bool recording_ = false;
  // The samples are written in batches (nothing shows them at their steps): the corners of
  // the steps whose samples wait to be judged for the overload marks.
  bool batchedSamples_ = false;
  std::int64_t stepsOnPicture_ = 0;
  std::deque<PicturePoint> waitingMarks_;
  double nextTick_ = 0;
  int tickCounter_ = 0;
  ToolMarker marker_;

  // Replay state.
  Vec3 position_;
  Cell cell_;
  Cell previousCell_;
  bool previousStepCut_ = false;
  double speed_ = 0;
  double dirX_ = 1, dirY_ = 0;
  double pathLength_ = 0, time_ = 0;
  std::int64_t steps_ = 0;
  std::int64_t motionPos_ = 0;
  double lastStepTime_ = 0;
  bool firstMove_ = true;
  bool stopped_ = false;
  bool tooLong_ = false;  // the path took more steps than allowed
  EngineObserver::Clock::time_point lastPump_;
  EngineObserver::Clock::time_point lastReading_;
  std::int32_t clockStride_ = 1;     // calls of PumpIfDue from one clock reading to the next
  std::int32_t callsToReading_ = 1;  // calls left until the next reading
  int lastProgress_ = -1;
  std::int64_t refusedMoves_ = 0;
  std::int64_t fastSteps_ = 0;
  std::string failure_;  // the message of a failed check
};

}  // namespace wb
