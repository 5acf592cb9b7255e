#pragma once
// How the worker of one stage ended (a tool path, an analysis, a pass).

namespace wb {

// The numbers are the host's callback 1 convention and what the command-line summaries print.
enum class StageResult : int {
  Failed = -1,  // its message has been shown
  Stopped = 0,  // by the user, or nothing to do
  Done = 1,
};

// A host's answer: above 0 done, 0 stopped, below 0 failed.
constexpr StageResult StageResultOf(int code) {
  if (code < 0) return StageResult::Failed;
  return code == 0 ? StageResult::Stopped : StageResult::Done;
}

// The number a summary prints for it.
constexpr int StageResultCode(StageResult result) { return static_cast<int>(result); }

}  // namespace wb
