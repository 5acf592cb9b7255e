#pragma once
// A workbench window on scripted ports with its areas, with its charts styled as at creation.

#include <functional>

#include "app/window/form1.h"
#include "app/window_areas.h"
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
  // What the window's owner would do on Reload and on the chart export key (empty: nothing).
  std::function<void()> reloadGeometry;
  std::function<void(chart::Chart&)> exportChart;
  wb::WindowAreas areas{form,
                        {[this] {
                           if (reloadGeometry) reloadGeometry();
                         },
                         [this](chart::Chart& c) {
                           if (exportChart) exportChart(c);
                         }}};
};
