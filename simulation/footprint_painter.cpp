#include "simulation/footprint_painter.h"

#include <new>
#include <system_error>

#include "model/usable_cores.h"

namespace wb {
namespace {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Spins briefly while the counter holds value; true when it moved meanwhile.
bool SpinWhile(const std::atomic<std::uint32_t>& counter, std::uint32_t value) {
  for (int spins = 0; spins < 2000; ++spins) {
    if (counter.load(std::memory_order_acquire) != value) return true;
    CpuRelax();
  }
  return false;
}

}  // namespace

std::unique_ptr<FootprintPainter> FootprintPainter::Start(EmulationPicture& picture,
                                                          const HeightRaster& raster,
                                                          const ToolStencil& disc) {
  if (UsableCores() < 2) return nullptr;
  try {
    std::unique_ptr<FootprintPainter> painter(new FootprintPainter(picture, raster, disc));
    painter->thread_ = std::thread([p = painter.get()] { p->Loop(); });
    return painter;
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::system_error&) {
    return nullptr;
  }
}

FootprintPainter::FootprintPainter(EmulationPicture& picture, const HeightRaster& raster,
                                   const ToolStencil& disc)
    : picture_(picture), raster_(raster), disc_(disc), ring_(kCapacity) {}

FootprintPainter::~FootprintPainter() {
  if (!thread_.joinable()) return;
  // The count moves so that a sleeping painter wakes; it sees quit_ before taking a job.
  quit_.store(true);
  published_.fetch_add(1);
  published_.notify_one();
  thread_.join();
}

void FootprintPainter::Add(const Cell& step, const Cell& previous, bool crescent,
                           PicturePoint place) {
  if (added_ - done_.load(std::memory_order_acquire) == kCapacity) {
    Publish(true);
    WaitForPainter(added_ - kCapacity + 1);
  }
  Job& job = ring_[added_ & (kCapacity - 1)];
  job.stepI = static_cast<std::int32_t>(step.i);
  job.stepJ = static_cast<std::int32_t>(step.j);
  job.stepH = static_cast<std::int32_t>(step.h);
  job.previousI = static_cast<std::int32_t>(previous.i);
  job.previousJ = static_cast<std::int32_t>(previous.j);
  job.place = place;
  job.crescent = crescent;
  ++added_;
  if (added_ % kBatch == 0) {
    Publish(added_ - done_.load(std::memory_order_relaxed) >= kWakeAt);
  }
}

void FootprintPainter::Finish() {
  Publish(true);
  WaitForPainter(added_);
}

void FootprintPainter::Publish(bool wake) {
  // Sequentially consistent with the painter's flag: either it sees the new count before it
  // sleeps, or this sees that it sleeps and wakes it.
  published_.store(added_);
  if (wake && painterSleeps_.load()) published_.notify_one();
}

// Until the painter has done the jobs up to the given count.
void FootprintPainter::WaitForPainter(std::uint32_t target) {
  const auto reached = [&] {
    return static_cast<std::int32_t>(done_.load(std::memory_order_acquire) - target) >= 0;
  };
  while (!reached()) {
    const std::uint32_t seen = done_.load(std::memory_order_acquire);
    if (SpinWhile(done_, seen)) continue;
    callerWaits_.store(true);
    if (done_.load() == seen) done_.wait(seen);
    callerWaits_.store(false);
  }
}

void FootprintPainter::Loop() {
  std::uint32_t taken = 0;
  for (;;) {
    const std::uint32_t available = published_.load(std::memory_order_acquire);
    if (quit_.load(std::memory_order_acquire)) return;
    if (available == taken) {
      if (SpinWhile(published_, taken)) continue;
      painterSleeps_.store(true);
      if (published_.load() == taken) published_.wait(taken);
      painterSleeps_.store(false);
      continue;
    }
    while (taken != available) {
      // A job published with this one was added before this one was painted, so nothing
      // read the picture between the two: what the next footprint covers is left to it.
      const Job* next = taken + 1 != available ? &ring_[(taken + 1) & (kCapacity - 1)] : nullptr;
      Paint(ring_[taken & (kCapacity - 1)], next);
      ++taken;
      if (taken % kBatch == 0 || taken == available) {
        done_.store(taken);
        if (callerWaits_.load()) done_.notify_one();
      }
    }
  }
}

void FootprintPainter::Paint(const Job& job, const Job* next) {
  const Cell step = job.Step();
  picture_.PaintFootprint(raster_, step, job.place, next ? &next->place : nullptr);
  // Lowered as the run lowered its raster; level 255 counts no cell.
  if (job.crescent) {
    const Cell previous{job.previousI, job.previousJ, 255};
    raster_.ScanCrescent(disc_, step, previous, true);
  } else {
    raster_.ScanDisc(disc_, step, 255, true);
  }
}

}  // namespace wb
