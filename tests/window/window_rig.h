#pragma once
// A workbench window on scripted ports, with its charts styled as at creation.

#include "app/window/form1.h"
#include "platform/vcl/scripted_ports.h"

struct WindowRig {
  explicit WindowRig(bool styled = true) {
    if (!styled) return;
    for (chart::Chart* c :
         {&form.GeometryChart, &form.ForceChart, &form.FreqChart, &form.SynapChart,
          &form.NonLinearChart, &form.PerimeterChart, &form.RatingChart, &form.CNCChart}) {
      form.StyleChart(*c);
    }
  }

  vcl::ScriptedUi ui;
  vcl::ScriptedClock clock;
  vcl::ScriptedMemory memory;
  vcl::UiPorts ports{ui, ui, ui, ui, ui, clock, memory};
  wb::TForm1 form{ports};
};
