#pragma once
// The field solves of a planner as a replay keeps them: how the solve under way started and
// the last copy of its field, enough to rebuild the field it had after any later sweep. A
// copy of a whole field after every sweep would take as much memory as the sweeps; a start
// and a copy now and then take little, and the rebuild sweeps only from that copy on.

#include <cstdint>
#include <memory>

#include "neural/field_relaxer.h"
#include "neural/neural_grid.h"

namespace wb {

// How a field solve starts: enough to sweep it again to any of its sweeps.
struct FieldSolve {
  RelaxMode Mode = RelaxMode::Analysis;
  std::uint32_t Q = 0;
  int Threads = 1;
  Grid<std::int32_t> Mask;    // Layer1Mask, as the solver takes it
  Grid<std::uint32_t> Start;  // the field before the first sweep; none when all 0
  // The rebuild's band, laid out when the solve starts by whoever records it, so that a Stop
  // does not wait for it; none: the rebuild lays it out. Only the rebuild touches it.
  std::shared_ptr<OneBandLayout> Layout;
};

// What a planner tells of its field solves to whoever may have to rebuild one of their
// fields: the start before the first sweep, its field after `sweeps` sweeps now and then, and
// the end once the sweeps are over (`progressReported`: the solver reported its progress, and
// resets the bar next).
class SolveLog {
 public:
  virtual void Started(const FieldSolve& solve) = 0;
  virtual void Copied(long long sweeps, const Grid<std::uint32_t>& field) = 0;
  virtual void Ended(bool progressReported) = 0;
  // Whether whoever shows the solve has not yet reached its start or its last copy: a stop
  // may then come at any sweep since, and the field it reached is rebuilt from there.
  virtual bool Behind() const { return false; }

 protected:
  ~SolveLog() = default;
};

class SolveHistory {
 public:
  using Field = Grid<std::uint32_t>;

  // What a solve holds when it ends (its start and its last copy: whole fields), for
  // whoever frees them.
  struct Spent {
    std::shared_ptr<const FieldSolve> Solve;
    std::shared_ptr<Field> Copy;
  };

  // A solve begins; what was kept of the one before goes.
  void Started(std::shared_ptr<const FieldSolve> solve);
  // Its field after `sweeps` sweeps. A copy of an earlier sweep than the one kept is ignored.
  void Copied(long long sweeps, std::shared_ptr<Field> field);
  // Its sweeps are over: nothing of it is rebuilt any more.
  Spent Ended();
  // A solve is under way.
  bool Solving() const { return solve_ != nullptr; }

  // The field of the solve under way after `sweeps` sweeps, swept on from the copy kept when
  // it is not later than that, else from the start. Empty when no solve is under way.
  Field FieldAt(long long sweeps) const;
  // The same, for a solve that goes no further: the copy, when nobody else holds it, is
  // swept on where it lies instead of copied (a whole field, on the largest layers a good
  // part of the time a stop takes). The solve ends; what it held goes to `spent` when given.
  Field TakeFieldAt(long long sweeps, Spent* spent = nullptr);

 private:
  Field Rebuild(Field field, long long done, long long sweeps) const;

  std::shared_ptr<const FieldSolve> solve_;
  std::shared_ptr<Field> copy_;
  long long copySweeps_ = 0;
};

}  // namespace wb
