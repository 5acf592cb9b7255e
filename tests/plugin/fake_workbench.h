#pragma once
// A workbench library stand-in for the plug-in's tests: it records what the plug-in hands it.
// Built twice: whole, and without SetUnits.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "api/host_pocket.h"

namespace fake {

struct Pocket {
  wb::THostPocketData record{};
  std::vector<std::vector<double>> curves;  // X, Y, Z per point
};

struct Motion {
  void* operation = nullptr;
  bool arc = false;
  float feed = 0, x = 0, y = 0, z = 0;
  std::array<float, 7> arcData{};
  std::int32_t turns = 0;
};

struct Workbench {
  std::vector<std::string> log;    // as received, code page 1251
  std::vector<std::string> calls;  // "ShowForm parent=0 path=... file=", "SetUnits 2", ...
  std::array<void*, 3> callbacks{};
  std::vector<Pocket> pockets;
  std::vector<Motion> motions;
  double epsilon = 0.01;
  std::uint32_t nextSeries = 1;
  bool reloadInAddPocket = false;  // calls callback 2 from inside AddPocket
  std::int32_t unloadAnswer = 1;   // UnloadWorkbench: 0 as after a Cancel
};

}  // namespace fake

extern "C" fake::Workbench* FakeWorkbenchState();
