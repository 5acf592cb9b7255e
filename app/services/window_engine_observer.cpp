/*
 * Turns engine callbacks into window actions. Events are served through the pump port, and
 * progress becomes a rounded percentage for SharedServices. Log lines go to the event log, and
 * both message boxes beep first unless sound is off.
 */
#include "app/services/window_engine_observer.h"

#include <cmath>
#include <string>

namespace wb {

WindowEngineObserver::WindowEngineObserver(SharedServices& services, EventLog& log,
                                           vcl::MessageBoxPort& boxes, vcl::PumpPort& pump,
                                           const bool& calculating)
    : services_(services), log_(log), boxes_(boxes), pump_(pump), calculating_(calculating) {}

bool WindowEngineObserver::Pump() {
  pump_.ProcessEvents();
  // The window's flag is read by reference, so a Stop key that clears it while events are served
  // makes this call return false.
  return calculating_;
}

void WindowEngineObserver::Progress(long long position, long long max) {
  // A max of zero or less gives 0 percent. Position 1 of 3 gives 33.33, which rounds to 33.
  const double percent =
      max > 0 ? 100.0 * static_cast<double>(position) / static_cast<double>(max) : 0.0;
  services_.ReportProgress(static_cast<int>(std::nearbyint(percent)));
}

void WindowEngineObserver::Log(std::string_view line) { log_.AppendLogLine(line); }

void WindowEngineObserver::ErrorBox(std::string_view text) {
  services_.BeepUnlessSilent();
  boxes_.ShowMessage(
      {std::string(text), std::string(), vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
}

void WindowEngineObserver::InfoBox(std::string_view text) {
  services_.BeepUnlessSilent();
  boxes_.ShowMessage(
      {std::string(text), std::string(), vcl::MsgIcon::kInformation, vcl::MsgButtons::kOk});
}

}  // namespace wb
