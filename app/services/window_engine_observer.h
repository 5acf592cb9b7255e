#pragma once
// An engine observer that reports to the window: the progress bar with its pause, the
// event pump and the Stop key (through the window's Calculating flag), the event log and
// the workbench's message boxes.

#include <string_view>

#include "app/services/event_log.h"
#include "app/services/shared_services.h"
#include "model/engine_observer.h"
#include "platform/vcl/ports.h"

namespace wb {

class WindowEngineObserver : public EngineObserver {
 public:
  // `calculating` is the window's flag that the Stop key clears.
  WindowEngineObserver(SharedServices& services, EventLog& log, vcl::MessageBoxPort& boxes,
                       vcl::PumpPort& pump, const bool& calculating);

  // Serves the waiting events once; false once the user has stopped the calculation.
  bool Pump() override;
  // ReportProgress with the percentage (which also serves events and holds the pause).
  void Progress(long long position, long long max) override;
  void Log(std::string_view line) override;
  // Beep unless silent, then the error box with one OK button.
  void ErrorBox(std::string_view text) override;
  // Beep unless silent, then an information box with one OK button.
  void InfoBox(std::string_view text) override;

 private:
  SharedServices& services_;
  EventLog& log_;
  vcl::MessageBoxPort& boxes_;
  vcl::PumpPort& pump_;
  const bool& calculating_;
};

}  // namespace wb
