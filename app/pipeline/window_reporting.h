#pragma once
// An engine observer whose pump, progress, log and boxes are the window's.

#include <string_view>

#include "app/services/window_engine_observer.h"

namespace wb {

template <class Observer>
class WindowReporting : public Observer {
 public:
  bool Pump() override { return window_.Pump(); }
  void Progress(long long position, long long max) override { window_.Progress(position, max); }
  void Log(std::string_view line) override { window_.Log(line); }
  void ErrorBox(std::string_view text) override { window_.ErrorBox(text); }
  void InfoBox(std::string_view text) override { window_.InfoBox(text); }

 protected:
  explicit WindowReporting(const WindowEngineObserver& window) : window_(window) {}

 private:
  WindowEngineObserver window_;
};

}  // namespace wb
