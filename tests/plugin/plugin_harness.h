#pragma once
// The plug-in as the host loads it, copied under a chosen name into a folder of its own with
// a workbench library beside it (the recording fake unless a test names another). Every
// harness has fresh copies, so the plug-in's state starts as at load.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "nxopen/standin.h"
#include "platform/text/cp1251.h"
#include "tests/plugin/fake_workbench.h"

namespace plugintest {

class PluginHarness {
 public:
  // workbenchLibrary empty: no workbench beside the plug-in.
  explicit PluginHarness(const std::string& pluginName = "libCavitor.so",
                         const std::string& workbenchLibrary = WB_FAKE_WORKBENCH,
                         const std::string& workbenchName = "libCavitord.so") {
    std::string pattern = (std::filesystem::temp_directory_path() / "plugin-test-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    pluginPath_ = dir_ / pluginName;
    workbenchPath_ = dir_ / workbenchName;
    std::filesystem::copy_file(WB_PLUGIN_LIBRARY, pluginPath_);
    if (!workbenchLibrary.empty()) std::filesystem::copy_file(workbenchLibrary, workbenchPath_);
    handle_ = dlopen(pluginPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle_, nullptr) << dlerror();
    if (handle_ == nullptr) return;
    ufusr_ = reinterpret_cast<UF_ufusr_t>(dlsym(handle_, "ufusr"));
    askUnload_ = reinterpret_cast<UF_ufusr_ask_unload_t>(dlsym(handle_, "ufusr_ask_unload"));
    cleanup_ = reinterpret_cast<UF_ufusr_cleanup_t>(dlsym(handle_, "ufusr_cleanup"));
  }

  ~PluginHarness() {
    Cleanup();
    if (handle_ != nullptr) dlclose(handle_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  PluginHarness(const PluginHarness&) = delete;
  PluginHarness& operator=(const PluginHarness&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }
  const std::filesystem::path& WorkbenchPath() const { return workbenchPath_; }

  void Start() {
    char parameter[1] = {'\0'};
    int code = 0;
    ufusr_(parameter, &code, 0);
  }
  int AskUnload() { return askUnload_(); }
  void Cleanup() {
    if (cleanup_ != nullptr && !cleanedUp_) cleanup_();
    cleanedUp_ = true;
  }
  // The host's unload as a whole: cleanup, then the library let go. True when the plug-in
  // left memory.
  bool Unload() {
    if (handle_ == nullptr) return true;
    if (cleanup_ != nullptr) cleanup_();
    cleanedUp_ = true;
    dlclose(handle_);
    handle_ = nullptr;
    void* kept = dlopen(pluginPath_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (kept == nullptr) return true;
    handle_ = kept;  // still there, with its state: the host goes on with it
    cleanedUp_ = false;
    return false;
  }

  // The fake workbench the plug-in has loaded, or null.
  fake::Workbench* Fake() const {
    void* lib = dlopen(workbenchPath_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (lib == nullptr) return nullptr;
    auto state = reinterpret_cast<fake::Workbench* (*)()>(dlsym(lib, "FakeWorkbenchState"));
    dlclose(lib);
    return state != nullptr ? state() : nullptr;
  }

  // The plug-in's log lines in UTF-8.
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    if (fake::Workbench* w = Fake()) {
      for (const std::string& line : w->log) lines.push_back(text::Cp1251ToUtf8(line));
    }
    return lines;
  }
  bool Logged(const std::string& line) const {
    for (const std::string& l : Log()) {
      if (l == line) return true;
    }
    return false;
  }
  // Lines that begin with the text.
  std::vector<std::string> LogStartingWith(const std::string& head) const {
    std::vector<std::string> found;
    for (const std::string& l : Log()) {
      if (l.rfind(head, 0) == 0) found.push_back(l);
    }
    return found;
  }

 private:
  std::filesystem::path dir_, pluginPath_, workbenchPath_;
  void* handle_ = nullptr;
  UF_ufusr_t ufusr_ = nullptr;
  UF_ufusr_ask_unload_t askUnload_ = nullptr;
  UF_ufusr_cleanup_t cleanup_ = nullptr;
  bool cleanedUp_ = false;
};

}  // namespace plugintest
