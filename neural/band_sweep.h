#pragma once
// The vector kernel of the field relaxer: one sweep of one band of columns, stored in
// anti-diagonal order, with the hand-over of its edge columns to the neighbouring bands.

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "neural/field_relaxer.h"

namespace wb {

// Room after a band's last diagonal for the loads of up to sixteen lanes that run past
// its end.
inline constexpr std::size_t kBandPadding = 32;

// How far a band has come in one of its sweeps, for its neighbours.
struct alignas(64) SweepProgress {
  // (sweep << 32) | its last finished diagonal; kSweepFinished as the diagonal when done.
  std::atomic<std::int64_t> done{-1};
};
inline constexpr int kSweepFinished = INT_MAX;

// A band of columns x0..x1 of the grid, kept privately in anti-diagonal order as a grid
// of its own: local column 0 is the ghost of column x0 - 1 (the left band's new values,
// or the border), local column w - 1 the ghost of column x1 + 1 (the right band's values
// of the previous sweep, or the border).
struct BandView {
  std::uint32_t* cells = nullptr;
  const std::uint8_t* kinds = nullptr;
  const std::ptrdiff_t* start = nullptr;  // local cell (x, s - x) of diagonal s: start[s] + x
  int w = 0, ny = 0;
  int rowBlock = 0;  // rows per tile
  std::uint32_t q = 0;
  // Cells at most this large keep the eight-lane 32-bit arithmetic exact:
  // q + 4 * exactLimit < 2^32.
  std::uint32_t exactLimit = 0;
  // At least every cell at the start of the sweep; the lanes run only while it and every
  // value read is at most exactLimit.
  std::uint32_t startMax = 0xFFFFFFFFu;

  // From the band on the left: its last column, row by row, as it is finished.
  const std::uint32_t* haloIn = nullptr;
  const std::atomic<int>* haloInRows = nullptr;
  // To the band on the right.
  std::uint32_t* haloOut = nullptr;
  std::atomic<int>* haloOutRows = nullptr;
  // The first column, for the band on the left at the start of the next sweep; and that of
  // the band on the right, for this band's right ghost.
  std::uint32_t* columnOut = nullptr;
  const std::uint32_t* columnIn = nullptr;

  // Pipelined bands run sweep after sweep without waiting for each other at its end: a
  // sweep writes cells and reads the band's previous sweep from source (centre, right and
  // upper neighbours), whose right ghost it fills from the right band's first column of
  // that sweep (eastIn) as far as that band has come. haloIn is then the left band's last
  // column of this sweep, ready as far as westProgress says. Without a source the band
  // sweeps in place and hands over as above.
  std::uint32_t* source = nullptr;
  long long sweep = 0;                // tags progress
  SweepProgress* progress = nullptr;  // this band's
  const SweepProgress* westProgress = nullptr;
  int westWidth = 0;  // w of the left band
  const SweepProgress* eastProgress = nullptr;
  const std::uint32_t* eastIn = nullptr;
  const std::atomic<bool>* cancel = nullptr;  // ends a wait for a neighbour early
};

struct BandResult {
  std::uint64_t sum = 0;
  std::uint32_t max = 0;
  bool overflow = false;
  bool cancelled = false;  // the sweep was abandoned while it waited; its values are partial
};

using BandFn = BandResult (*)(const BandView&);

// The kernel for the mode, in its widest form that the processor runs (lanes 0), or in
// eight lanes at most (lanes 8).
BandFn SelectBandFn(RelaxMode mode, int lanes = 0);

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Spins until the counter reaches target; returns the value seen.
inline int WaitAtLeast(const std::atomic<int>& counter, int target) {
  for (int spins = 0;; ++spins) {
    const int value = counter.load(std::memory_order_acquire);
    if (value >= target) return value;
    if (spins < 512) {
      CpuRelax();
    } else {
      std::this_thread::yield();
    }
  }
}

// Spins, then yields, until the sweep has finished the diagonal; returns the diagonal it
// has finished (kSweepFinished when all), or -1 when cancelled first.
inline int WaitForDiagonal(const SweepProgress& progress, long long sweep, int diagonal,
                           const std::atomic<bool>& cancel) {
  const std::int64_t target = (std::int64_t(sweep) << 32) | diagonal;
  for (int spins = 0;; ++spins) {
    const std::int64_t value = progress.done.load(std::memory_order_acquire);
    if (value >= target) return static_cast<int>(value & 0x7FFFFFFF);
    if (cancel.load(std::memory_order_relaxed)) return -1;
    if (spins < 512) {
      CpuRelax();
    } else {
      std::this_thread::yield();
    }
  }
}

}  // namespace wb
