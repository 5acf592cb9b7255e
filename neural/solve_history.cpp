#include "neural/solve_history.h"

#include <algorithm>

namespace wb {

void SolveHistory::Started(std::shared_ptr<const FieldSolve> solve) {
  solve_ = std::move(solve);
  copy_.reset();
  copySweeps_ = 0;
}

void SolveHistory::Copied(long long sweeps, std::shared_ptr<const Field> field) {
  if (!solve_ || (copy_ && sweeps < copySweeps_)) return;
  copy_ = std::move(field);
  copySweeps_ = sweeps;
}

void SolveHistory::Ended() {
  solve_.reset();
  copy_.reset();
  copySweeps_ = 0;
}

SolveHistory::Field SolveHistory::FieldAt(long long sweeps) const {
  Field field;
  if (!solve_) return field;
  const FieldSolve& solve = *solve_;
  long long done = 0;
  if (copy_ && copySweeps_ <= sweeps) {
    field = *copy_;
    done = copySweeps_;
  } else if (solve.Start.Exists()) {
    field = solve.Start;
  } else {
    field.Allocate(solve.Mask.Nx(), solve.Mask.Ny());
  }
  if (done >= sweeps) return field;
  Grid<std::int32_t> mask;
  mask.Allocate(solve.Mask.Nx(), solve.Mask.Ny());
  std::copy(solve.Mask.Cells().begin(), solve.Mask.Cells().end(), mask.Cells().begin());
  RelaxOptions options;
  options.Threads = solve.Threads;
  FieldRelaxer relaxer(field, mask, solve.Mode, solve.Q, options);
  for (; done < sweeps; ++done) relaxer.Sweep();
  relaxer.Publish();
  return field;
}

}  // namespace wb
