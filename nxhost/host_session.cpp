#include "nxhost/host_session.h"

#include <dlfcn.h>

#include "nxopen/standin.h"

namespace nxhost {

HostSession::~HostSession() { Unload(); }

std::string HostSession::Load() {
  if (handle_ != nullptr) return {};
  handle_ = dlopen(pluginPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* error = dlerror();
    return error != nullptr ? error : "cannot load " + pluginPath_;
  }
  ufusr_ = reinterpret_cast<UF_ufusr_t>(dlsym(handle_, "ufusr"));
  askUnload_ = reinterpret_cast<UF_ufusr_ask_unload_t>(dlsym(handle_, "ufusr_ask_unload"));
  cleanup_ = reinterpret_cast<UF_ufusr_cleanup_t>(dlsym(handle_, "ufusr_cleanup"));
  if (ufusr_ == nullptr) {
    dlclose(handle_);
    handle_ = nullptr;
    return pluginPath_ + ": no user function ufusr";
  }
  return {};
}

void HostSession::Start() {
  if (ufusr_ == nullptr) return;
  char parameter[1] = {'\0'};
  int returnCode = 0;
  ufusr_(parameter, &returnCode, 0);
  AskUnload();
}

int HostSession::AskUnload() {
  unloadMode_ = askUnload_ != nullptr ? askUnload_() : UF_UNLOAD_IMMEDIATELY;
  return unloadMode_;
}

bool HostSession::Unload() {
  if (handle_ == nullptr) return true;
  if (cleanup_ != nullptr) cleanup_();
  dlclose(handle_);
  handle_ = nullptr;
  ufusr_ = nullptr;
  askUnload_ = nullptr;
  cleanup_ = nullptr;
  // A plug-in whose window stayed open (the user cancelled its question) kept itself in
  // memory: it is still loaded and is served as before.
  void* kept = dlopen(pluginPath_.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (kept == nullptr) return true;
  dlclose(kept);
  Load();  // the same library again: its state stays
  return false;
}

std::vector<std::string> HostSession::NewBoxes() {
  const std::vector<std::string>& boxes = nxopen::MessageBoxes();
  // The stand-in may have been reset: its list starts again.
  if (boxesSeen_ > boxes.size()) boxesSeen_ = 0;
  std::vector<std::string> fresh(boxes.begin() + static_cast<std::ptrdiff_t>(boxesSeen_),
                                 boxes.end());
  boxesSeen_ = boxes.size();
  return fresh;
}

}  // namespace nxhost
