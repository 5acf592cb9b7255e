// The plain sweep of the layer-1 field, cell by cell in grid order.
#include "neural/field_relaxer.h"
#include "neural/relax_cell.h"

namespace wb {

// Each mask cell, border included, gets one kind at the same index. A mask value of 0 gives
// kSweepZero. In EngageRefinement a mask value of 4 gives kSweepNeighbourMax, and every other
// value gives kSweepRelax.
std::vector<std::uint8_t> SweepKinds(const Grid<std::int32_t>& mask, RelaxMode mode) {
  std::vector<std::uint8_t> kinds(mask.Cells().size());
  const auto cells = mask.Cells();
  const bool refine = mode == RelaxMode::EngageRefinement;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const std::int32_t m = cells[i];
    kinds[i] = m == 0 ? kSweepZero : (refine && m == 4 ? kSweepNeighbourMax : kSweepRelax);
  }
  return kinds;
}

SweepResult ReferenceSweep(Grid<std::uint32_t>& field, std::span<const std::uint8_t> kinds,
                           std::uint32_t q, RelaxMode mode) {
  SweepResult result;
  const int nx = field.Nx(), ny = field.Ny();
  std::uint32_t* f = field.Cells().data();
  // Columns are the outer loop and rows the inner one, interior cells only. Each cell reads its
  // west and south neighbours already updated in this sweep, so the order of the loops fixes the
  // result.
  for (int x = 1; x <= nx - 2; ++x) {
    for (int y = 1; y <= ny - 2; ++y) {
      const std::size_t i = field.Index(x, y);
      const std::uint32_t v =
          mode == RelaxMode::Analysis
              ? RelaxCell<RelaxMode::Analysis>(f[i - ny], f[i - 1], f[i + ny], f[i + 1], f[i],
                                               kinds[i], q)
              : RelaxCell<RelaxMode::EngageRefinement>(f[i - ny], f[i - 1], f[i + ny], f[i + 1],
                                                       f[i], kinds[i], q);
      f[i] = v;
      // Max only grows, so the divergence limit is checked only when a new maximum appears. Past
      // the limit the sweep stops at once: later cells keep their old values, and Sum leaves out
      // that cell.
      if (v > result.Max) {
        result.Max = v;
        if (v > kFieldDivergenceLimit) {
          result.Overflow = true;
          return result;
        }
      }
      result.Sum += v;
    }
  }
  return result;
}

}  // namespace wb
