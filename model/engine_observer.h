#pragma once
// How a pure engine talks to whoever runs it (the window, wbtool, a test). Engines never
// touch a control; they report here. Each engine extends this with its own sinks.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/stages/stage_result.h"

namespace wb {

struct EngineResult {
  StageResult Code = StageResult::Failed;
  std::string Message;  // why it failed; empty otherwise
};

class EngineObserver {
 public:
  // The one clock of the engines: monotonic, for pump throttling and redraw intervals.
  using Clock = std::chrono::steady_clock;

  virtual ~EngineObserver() = default;

  // Serves pending window events. False once the user has stopped the calculation
  // (the window's Calculating flag is cleared): every loop leaves then.
  virtual bool Pump() { return true; }
  // Now on Clock; tests advance it by hand.
  virtual Clock::time_point Now() { return Clock::now(); }
  // The progress bar: position of max.
  virtual void Progress(long long /*position*/, long long /*max*/) {}
  // One line of the event log (the date is added by the log).
  virtual void Log(std::string_view /*line*/) {}
  // An error box of the workbench: beep unless silent, then the text (which begins
  // "Ошибка!\n") with one OK button.
  virtual void ErrorBox(std::string_view /*text*/) {}
  // A warning or information box, after a beep unless silent.
  virtual void InfoBox(std::string_view /*text*/) {}
};

}  // namespace wb
