/*
 * Implements the window services over the given controls and ports. The beep reads the silence box
 * on every call. A progress report sets the bar, serves events once, then blocks while the pause
 * key stays down.
 */
#include "app/services/shared_services.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/text/format.h"

namespace wb {

SharedServices::SharedServices(vcl::CheckBox& noSoundCheck, vcl::ProgressBar& progressBar,
                               vcl::SpeedButton& pauseKey, vcl::BeepPort& beep, vcl::PumpPort& pump)
    : noSoundCheck_(noSoundCheck),
      progressBar_(progressBar),
      pauseKey_(pauseKey),
      beep_(beep),
      pump_(pump) {}

void SharedServices::BeepUnlessSilent() {
  if (!noSoundCheck_.Checked()) beep_.Beep();
}

void SharedServices::ReportProgress(int position) {
  progressBar_.SetPosition(position);
  pump_.ProcessEvents();
  while (pauseKey_.Down()) pump_.WaitForEvents();
}

}  // namespace wb
