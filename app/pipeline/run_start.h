#pragma once
// A run's start and end on the window: the settings it refuses before it starts, and the
// keys that wait for its end.

namespace vcl {
class TreeNode;
}

namespace wb {

class RunContext;

// Settings the run of the node cannot use, fit or finish: box and log line, and true.
bool RefusedBeforeRun(RunContext& run, const vcl::TreeNode& node);
// The running flag, the cursor and the keys that wait for the run's end.
void SetRunKeys(RunContext& run, bool running);

}  // namespace wb
