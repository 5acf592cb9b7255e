#pragma once
// The neural paths a run of a node will make anew, told before the run starts so that they
// can be planned ahead.

#include <vector>

#include "app/pipeline/neural_path_due.h"

namespace vcl {
class TreeNode;
}

namespace wb {

struct RunWindow;

// In the order the run comes to them, as far as can be told before it.
std::vector<NeuralPathDue> NeuralPathsDue(const RunWindow& window, vcl::TreeNode& node);

}  // namespace wb
