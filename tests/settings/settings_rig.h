#pragma once
// A workbench window on scripted ports whose settings file lives in a fresh folder.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/window/form1.h"
#include "app/window_areas.h"
#include "platform/vcl/scripted_ports.h"

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A folder of its own per test, removed afterwards.
struct TestFolder {
  TestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = fs::temp_directory_path() / ("wb_settings_" + std::to_string(getpid()) + "_" +
                                        info->test_suite_name() + "_" + info->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TestFolder() { fs::remove_all(path); }
  fs::path path;
};

struct PortsRig {
  vcl::ScriptedUi ui;
  vcl::ScriptedClock clock;
  vcl::ScriptedMemory memory;
  vcl::UiPorts ports{ui, ui, ui, ui, ui, clock, memory};
};

// The window made and destroyed as a host would: module path, FormCreate, FormDestroy.
struct SettingsRig : PortsRig {
  explicit SettingsRig(const fs::path& modulePath) {
    form.HostModulePath = modulePath.string();
    areas.FormCreate();
  }
  void Destroy() { areas.FormDestroy(); }
  wb::TForm1 form{ports};
  wb::WindowAreas areas{form};
};
