// The path streams, which the trochoidal engage creates.
#include "neural/neural_planner.h"

namespace wb {

void NeuralPlanner::CreatePathStreams() {
  plungeStream_.emplace();
  pathStream_.emplace();
  pathCells_ = std::make_unique<PathCells>(layer2State_, layer2Zone_, charts_, derived_.Ae2);
}

void NeuralPlanner::ReleasePathStreams() {
  plungeStream_.reset();
  pathStream_.reset();
  pathCells_.reset();
  transitionStream_.reset();
}

}  // namespace wb
