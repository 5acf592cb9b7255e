#pragma once
// Small routines the whole workbench shares: the beep before message boxes, the progress report
// with its pause.

#include <string_view>

#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ports.h"

namespace wb {

// ---- Window services -------------------------------------------------------------------------

// The services that work on the window's controls: the silence switch, the progress bar
// and the pause key. The window owns one and hands it to whoever needs it.
class SharedServices {
 public:
  SharedServices(vcl::CheckBox& noSoundCheck, vcl::ProgressBar& progressBar,
                 vcl::SpeedButton& pauseKey, vcl::BeepPort& beep, vcl::PumpPort& pump);

  // The system's default beep, unless `NoSoundCheck` ("Отключить звуки") is checked.
  void BeepUnlessSilent();

  // Shows the progress (percent), serves the waiting events once, and while `PauseKey` is
  // down keeps serving events (sleeping until they come) until the user releases it.
  void ReportProgress(int position);

 private:
  vcl::CheckBox& noSoundCheck_;
  vcl::ProgressBar& progressBar_;
  vcl::SpeedButton& pauseKey_;
  vcl::BeepPort& beep_;
  vcl::PumpPort& pump_;
};

}  // namespace wb
