#pragma once
// The emulation picture's footprints painted on a thread of their own. A footprint shows
// the raster as it was before its step, so the painter keeps a copy of the raster that
// follows the run's: every step that lowered cells is handed over with how it lowered
// them, and the painter paints the footprint from its copy and then lowers its copy the
// same way. The picture comes out pixel for pixel as when every footprint is painted in
// turn on the run's own raster, while the run scans each step once.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "simulation/emulation_picture.h"
#include "simulation/raster.h"

namespace wb {

class FootprintPainter {
 public:
  // Null when the process has one core to run on or the copy of the raster cannot be had:
  // the run then paints in turn. The raster is copied as it stands; the picture and the
  // disc must outlive the painter.
  static std::unique_ptr<FootprintPainter> Start(EmulationPicture& picture,
                                                 const HeightRaster& raster,
                                                 const ToolStencil& disc);
  ~FootprintPainter();
  FootprintPainter(const FootprintPainter&) = delete;
  FootprintPainter& operator=(const FootprintPainter&) = delete;

  // A step that lowered cells: its footprint at the place, then its lowering (the crescent
  // left by the previous step's cell, or the whole disc).
  void Add(const Cell& step, const Cell& previous, bool crescent, PicturePoint place);
  // Returns when every footprint handed over is on the picture; until the next Add the
  // picture is the caller's.
  void Finish();

 private:
  // Half a cache line: the ring's lines pass from the caller's core to the painter's, so
  // the fewer the better. Steps lie on the raster (its sides fit 32 bits) and cut below
  // level 255; the previous cell counts only for a crescent, which follows a step on it.
  struct Job {
    std::int32_t stepI = 0, stepJ = 0, stepH = 0;
    std::int32_t previousI = 0, previousJ = 0;
    PicturePoint place;
    bool crescent = false;
    Cell Step() const { return {stepI, stepJ, stepH}; }
  };
  static_assert(sizeof(Job) <= 32);
  static constexpr std::uint32_t kCapacity = 4096;  // jobs in the ring, a power of two
  static constexpr std::uint32_t kBatch = 64;       // jobs handed over at a time
  // A sleeping painter is woken when this many jobs wait (or the caller waits for it).
  static constexpr std::uint32_t kWakeAt = kCapacity / 2;

  FootprintPainter(EmulationPicture& picture, const HeightRaster& raster, const ToolStencil& disc);
  void Publish(bool wake);
  void WaitForPainter(std::uint32_t done);
  void Loop();
  // The job's footprint, less what the next job's covers (null: none known yet), then its
  // lowering.
  void Paint(const Job& job, const Job* next);

  EmulationPicture& picture_;
  HeightRaster raster_;
  const ToolStencil& disc_;
  std::vector<Job> ring_;
  std::uint32_t added_ = 0;  // jobs added (the caller's count; counts wrap)
  // The caller's side: jobs the painter may take, and whether the caller sleeps until the
  // painter is done with more.
  alignas(64) std::atomic<std::uint32_t> published_{0};
  std::atomic<bool> callerWaits_{false};
  // The painter's side: jobs painted, and whether it sleeps until more are published.
  alignas(64) std::atomic<std::uint32_t> done_{0};
  std::atomic<bool> painterSleeps_{false};
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

}  // namespace wb
