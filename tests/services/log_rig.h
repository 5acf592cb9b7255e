#pragma once
// The controls and scripted ports the event log and the services work on, wired as the
// window wires them.

#include "app/services/event_log.h"
#include "app/services/shared_services.h"
#include "platform/text/ui_locale.h"
#include "platform/vcl/scripted_ports.h"

struct LogRig {
  LogRig() { text::UiLocale::SetDateTimeFormats("%d.%m.%Y", "%H:%M:%S"); }

  vcl::Memo memo{"LogMemo"};
  vcl::CheckBox noSound{"NoSoundCheck"};
  vcl::ProgressBar progress{"ProgressBar"};
  vcl::SpeedButton pause{"PauseKey"};
  vcl::ScriptedUi ui;
  vcl::ScriptedClock clock;
  wb::SharedServices services{noSound, progress, pause, ui, ui};
  wb::EventLog log{memo, services, ui, ui, ui, clock};
};
