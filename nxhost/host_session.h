#pragma once
// The CAM host's side of a user function: it loads the plug-in library, starts it, asks how
// it may be unloaded after each start, and unloads it. The host's message boxes (recorded by
// the stand-in API) are handed on as they come.

#include <string>
#include <vector>

#include "nxopen/host_api.h"

namespace nxhost {

class HostSession {
 public:
  explicit HostSession(std::string pluginPath) : pluginPath_(std::move(pluginPath)) {}
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // Empty on success, else why the library cannot be used.
  std::string Load();
  bool Loaded() const { return handle_ != nullptr; }
  // ufusr, then the unload question as the CAM system asks it after every start.
  void Start();
  int AskUnload();
  // ufusr_cleanup and away with the library. False when the plug-in stayed loaded (its
  // workbench kept its window after the unsaved-results question).
  bool Unload();
  int UnloadMode() const { return unloadMode_; }
  const std::string& PluginPath() const { return pluginPath_; }

  // The message boxes shown since the last call.
  std::vector<std::string> NewBoxes();

 private:
  std::string pluginPath_;
  void* handle_ = nullptr;
  UF_ufusr_t ufusr_ = nullptr;
  UF_ufusr_ask_unload_t askUnload_ = nullptr;
  UF_ufusr_cleanup_t cleanup_ = nullptr;
  int unloadMode_ = 0;
  std::size_t boxesSeen_ = 0;
};

}  // namespace nxhost
