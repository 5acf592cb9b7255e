#include "neural/solve_history.h"

#include <algorithm>
#include <optional>

namespace wb {

void SolveHistory::Started(std::shared_ptr<const FieldSolve> solve) {
  solve_ = std::move(solve);
  copy_.reset();
  copySweeps_ = 0;
}

void SolveHistory::Copied(long long sweeps, std::shared_ptr<Field> field) {
  if (!solve_ || (copy_ && sweeps < copySweeps_)) return;
  copy_ = std::move(field);
  copySweeps_ = sweeps;
}

SolveHistory::Spent SolveHistory::Ended() {
  copySweeps_ = 0;
  return {std::move(solve_), std::move(copy_)};  // which leaves both empty
}

SolveHistory::Field SolveHistory::FieldAt(long long sweeps) const {
  if (!solve_) return Field();
  if (copy_ && copySweeps_ <= sweeps) return Rebuild(*copy_, copySweeps_, sweeps);
  if (solve_->Start.Exists()) return Rebuild(solve_->Start, 0, sweeps);
  Field field;
  field.Allocate(solve_->Mask.Nx(), solve_->Mask.Ny());
  return Rebuild(std::move(field), 0, sweeps);
}

SolveHistory::Field SolveHistory::TakeFieldAt(long long sweeps, Spent* spent) {
  Field field;
  if (solve_ && copy_ && copySweeps_ <= sweeps && copy_.use_count() == 1) {
    field = Rebuild(std::move(*copy_), copySweeps_, sweeps);
  } else {
    field = FieldAt(sweeps);
  }
  Spent left = Ended();
  if (spent != nullptr) *spent = std::move(left);
  return field;
}

SolveHistory::Field SolveHistory::Rebuild(Field field, long long done, long long sweeps) const {
  if (done >= sweeps) return field;
  const FieldSolve& solve = *solve_;
  // The field is the same however the sweeps are shared. From a copy there are few of them:
  // one band on this thread, which is the quickest to set up.
  RelaxOptions options;
  options.Threads = 1;
  options.Split = RelaxSplit::Bands;
  std::optional<FieldRelaxer> relaxer;
  if (solve.Layout) {
    relaxer.emplace(field, solve.Mask, solve.Mode, solve.Q, *solve.Layout);
  } else {
    relaxer.emplace(field, solve.Mask, solve.Mode, solve.Q, options);
  }
  for (; done < sweeps; ++done) relaxer->Sweep();
  relaxer->Publish();
  return field;
}

}  // namespace wb
