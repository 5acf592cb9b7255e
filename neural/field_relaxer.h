#pragma once
// Sweeps of the layer-1 field: integer Gauss-Seidel with over-relaxation, in place, x outer
// and y inner. ReferenceSweep is the plain loop. FieldRelaxer gives exactly the same
// fields, sums and maxima faster: with the five-point stencil every cell depends only on
// the anti-diagonal before it (new values) and the one after it (old values), so it
// sweeps anti-diagonals, stored contiguously, eight cells at a time, and may split the
// columns into bands that follow each other one diagonal apart on several cores, or run
// consecutive sweeps at once, each a few diagonals behind the one before.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "neural/neural_grid.h"

namespace wb {

// Which solve of the planner runs.
enum class RelaxMode : int {
  // The first solve: every admissible cell relaxes, corrections grow by up to 1.9375.
  Analysis = 0,
  // The engage-zone refinement: engage cells take their largest neighbour, the others
  // relax with corrections grown by up to 1.5.
  EngageRefinement = 1,
};

// A cell above this value ends the relaxation (divergence).
inline constexpr std::uint32_t kFieldDivergenceLimit = 4278190080u;  // 0xFF000000

// How a cell is updated, from its mask state and the mode.
enum SweepCellKind : std::uint8_t {
  kSweepZero = 0,         // mask 0: the cell is set to 0
  kSweepRelax = 1,        // relaxation step
  kSweepNeighbourMax = 2  // refinement, mask 4: the largest of the four neighbours
};

std::vector<std::uint8_t> SweepKinds(const Grid<std::int32_t>& mask, RelaxMode mode);

struct SweepResult {
  std::uint64_t Sum = 0;  // of every swept cell after its update, in 64 bits
  std::uint32_t Max = 0;  // largest swept cell after its update
  bool Overflow = false;  // a cell passed the divergence limit; the sweep stopped there
  friend bool operator==(const SweepResult&, const SweepResult&) = default;
};

// One sweep over the interior in the plain order. Sums and averages are formed in 64 bits;
// the analysis multiplies a correction by up to 1 + 1/2 + 1/4 + 1/8 + 1/16, the refinement
// by up to 1.5, each term truncated toward zero.
SweepResult ReferenceSweep(Grid<std::uint32_t>& field, std::span<const std::uint8_t> kinds,
                           std::uint32_t q, RelaxMode mode);

// How several threads share the sweeps.
enum class RelaxSplit {
  // Bands where the grid is wide enough for more than one, else pipelined sweeps.
  Auto,
  // Bands of columns, each on its thread, one sweep at a time.
  Bands,
  // Consecutive sweeps at once, each on its thread a few diagonals behind the one before,
  // reading the values that one has just written.
  Sweeps,
};

struct RelaxOptions {
  // Threads (fewer on narrow or small grids). 0: the cores the process may run on, with
  // one band per 256 columns and at most four.
  int Threads = 1;
  bool Reference = false;  // use ReferenceSweep
  // Cells a vector step takes: 0 the widest the processor has, 8 at most eight.
  int Lanes = 0;
  RelaxSplit Split = RelaxSplit::Auto;
  // Chosen automatically, pipelined bands and one band take turns, measured in time; a
  // positive number here ends every turn after as many sweeps instead.
  int SweepsPerTurn = 0;
};

// One band's layout of a grid and its sweep kinds, made ahead, on another thread, for a
// relaxer that has to start at once: its buffers are allocated and touched already.
struct OneBandLayout {
  int Nx = 0, Ny = 0;
  std::vector<std::ptrdiff_t> Start;
  std::vector<std::uint8_t> Kinds;
  std::vector<std::uint32_t> Cells;
  std::size_t Bytes() const {
    return Start.size() * sizeof(std::ptrdiff_t) + Kinds.size() +
           Cells.size() * sizeof(std::uint32_t);
  }
};
std::shared_ptr<OneBandLayout> MakeOneBandLayout(const Grid<std::int32_t>& mask, RelaxMode mode);

class FieldRelaxer {
 public:
  FieldRelaxer(Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask, RelaxMode mode,
               std::uint32_t q, RelaxOptions options);
  // One band on the calling thread, in the buffers of `layout` (made for this mask and
  // mode), which it holds until it is destroyed. The field grid, untouched but by Publish,
  // stands for the relaxer's first copy of its work, and the mask must outlive it.
  FieldRelaxer(Grid<std::uint32_t>& field, const Grid<std::int32_t>& mask, RelaxMode mode,
               std::uint32_t q, OneBandLayout& layout);
  ~FieldRelaxer();
  FieldRelaxer(const FieldRelaxer&) = delete;
  FieldRelaxer& operator=(const FieldRelaxer&) = delete;

  // One sweep with the result of ReferenceSweep on the same field.
  SweepResult Sweep();
  // Brings the field grid up to date (the relaxer works on its own copy).
  void Publish();
  int Threads() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wb
