// The user-function entry points, the binding of the workbench library and the unload.

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "plugin/plugin_state.h"
#include "plugin/workbench_path.h"

namespace plugin {

namespace {

constexpr std::int32_t kCalcPocketIndex = 1;
constexpr std::int32_t kReloadGeometryIndex = 2;

void ReloadGeometry();

std::string LastLoaderError() {
  const char* error = dlerror();
  return error != nullptr ? error : "";
}

// The plug-in's own file, as an absolute path.
std::string OwnModuleFile() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ReloadGeometry), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  std::string path = info.dli_fname;
  if (!path.empty() && path[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) path = std::string(cwd) + "/" + path;
  }
  return path;
}

bool LoadWorkbench(const char* suffix) {
  PluginState& s = State();
  s.OwnModulePath = OwnModuleFile();
  s.WorkbenchPath = WorkbenchPathOf(s.OwnModulePath, suffix);
  if (!PathFits(s.WorkbenchPath)) {
    // Reported whole, never cut down to a path that names another file.
    ShowSystemError("Ошибка загрузки модуля ", s.WorkbenchPath.c_str(),
                    std::strerror(ENAMETOOLONG));
    return false;
  }
  // A binding that failed midway left the library loaded: this load takes its place.
  if (s.WorkbenchModule != nullptr) {
    dlclose(s.WorkbenchModule);
    s.WorkbenchModule = nullptr;
  }
  // Kept mapped after it is freed: the host's Qt may still hold pieces of the window's code
  // (queued deletions, registered types) after the window is gone.
  s.WorkbenchModule = dlopen(s.WorkbenchPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (s.WorkbenchModule == nullptr) {
    ShowSystemError("Ошибка загрузки модуля ", s.WorkbenchPath.c_str(), LastLoaderError());
    return false;
  }
  return true;
}

template <typename Slot>
bool BindWorkbenchEntry(const char* name, Slot& slot) {
  PluginState& s = State();
  dlerror();
  slot = reinterpret_cast<Slot>(dlsym(s.WorkbenchModule, name));
  if (slot != nullptr) return true;
  std::string error = LastLoaderError();
  if (error.empty()) error = FormatC("%s: undefined symbol: %s", s.WorkbenchPath.c_str(), name);
  std::string prefix = FormatC("Ошибка загрузки функции «%s» из модуля ", name);
  ShowSystemError(prefix.c_str(), s.WorkbenchPath.c_str(), error);
  return false;
}

bool RegisterCallBack(const char* name, void* procedure, std::int32_t index) {
  PluginState& s = State();
  if (s.Workbench.AddCallBack(procedure, index) != 0) return true;
  ShowBox(FormatC("Ошибка регистрации обратного вызова функции «%s» с индексом %d*в модуле %s",
                  name, index, s.WorkbenchPath.c_str()));
  return false;
}

bool BindWorkbench() {
  if (!LoadWorkbench("d")) return false;
  WorkbenchEntries& e = State().Workbench;
  return BindWorkbenchEntry("ShowForm", e.ShowForm) &&
         BindWorkbenchEntry("ResizeForm", e.ResizeForm) &&
         BindWorkbenchEntry("SetActivePage", e.SetActivePage) &&
         BindWorkbenchEntry("AddLogString", e.AddLogString) &&
         BindWorkbenchEntry("SetFormCaption", e.SetFormCaption) &&
         BindWorkbenchEntry("AddCallBack", e.AddCallBack) &&
         BindWorkbenchEntry("DestroyPockets", e.DestroyPockets) &&
         BindWorkbenchEntry("AddPocket", e.AddPocket) &&
         BindWorkbenchEntry("AddFloorCurve", e.AddFloorCurve) &&
         BindWorkbenchEntry("GoToForm", e.GoToForm) &&
         BindWorkbenchEntry("AddLineMotion", e.AddLineMotion) &&
         BindWorkbenchEntry("AddCircleMotion", e.AddCircleMotion) &&
         BindWorkbenchEntry("GetEpsilon", e.GetEpsilon) &&
         BindWorkbenchEntry("SetUnits", e.SetUnits) &&
         RegisterCallBack("CalcPocket", reinterpret_cast<void*>(&CalcPocket), kCalcPocketIndex) &&
         RegisterCallBack("ReloadGeometry", reinterpret_cast<void*>(&ReloadGeometry),
                          kReloadGeometryIndex);
}

// A failed start before the workbench is bound lets the host unload the plug-in at once;
// once bound, the workbench window lives on and the mode stays.
void StartFailed() {
  PluginState& s = State();
  if (!s.WorkbenchBound) s.UnloadMode = UF_UNLOAD_IMMEDIATELY;
}

void Start() {
  PluginState& s = State();
  if (s.Scanning) {
    LogToWorkbench(
        "*** Ошибка: Анализ активного UG-файла уже выполняется, повторный запуск пропущен");
    return;
  }
  if (!UF_is_initialized()) {
    const int code = UF_initialize();
    if (code != 0) {
      ShowHostError("Ошибка загрузки API среды Unigraphics", code);
      StartFailed();
      return;
    }
  }
  bool camReady = false;
  if (UF_CAM_is_session_initialized(&camReady) != 0 || !camReady) {
    ShowBox(
        "Модуль мех.обработки не был инициализирован.*Откройте приложение «Обработка» и "
        "запустите эту программу снова.");
    StartFailed();
    return;
  }
  if (!s.WorkbenchBound) {
    if (!BindWorkbench()) {
      StartFailed();
      return;
    }
    // No parent window: the host's windows are not the plug-in's to reach.
    s.Workbench.ShowForm(nullptr, s.OwnModulePath.c_str(), nullptr);
    s.WorkbenchBound = true;
    s.UnloadMode = UF_UNLOAD_SEL_DIALOG;
  } else {
    s.Workbench.ShowForm(nullptr, s.OwnModulePath.c_str(), nullptr);
  }
  LogToWorkbench("Модуль мех.обработки инициализирован и готов к работе");
  s.Workbench.SetActivePage(0);
  s.Scanning = true;
  ScanDisplayedPart();
  s.Scanning = false;
}

void ReloadGeometry() { Start(); }

}  // namespace

void HoldSelf() {
  PluginState& s = State();
  if (s.SelfHold != nullptr) return;
  const std::string self = OwnModuleFile();
  if (!self.empty()) s.SelfHold = dlopen(self.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

}  // namespace plugin

extern "C" {

__attribute__((visibility("default"))) void ufusr(char* /*parameter*/, int* /*returnCode*/,
                                                  int /*parameterLength*/) {
  plugin::Start();
}

__attribute__((visibility("default"))) int ufusr_ask_unload(void) {
  plugin::PluginState& s = plugin::State();
  if (s.Workbench.AddLogString != nullptr) {
    plugin::LogToWorkbench(
        "Запрос выгрузки главного dll модуля («%s»)",
        s.UnloadMode == UF_UNLOAD_IMMEDIATELY ? "UNLOAD_IMMEDIATELY" : "UNLOAD_SEL_DIALOG");
  }
  return s.UnloadMode;
}

__attribute__((visibility("default"))) void ufusr_cleanup(void) {
  plugin::PluginState& s = plugin::State();
  if (s.WorkbenchModule != nullptr) {
    // The window goes (and writes its settings) while the host's Qt still lives. It first
    // asks about unsaved results as its close box does: Cancel keeps the window, and with
    // it the workbench and the plug-in, in memory and working.
    using Teardown = int32_t (*)(int32_t);
    if (auto unload = reinterpret_cast<Teardown>(dlsym(s.WorkbenchModule, "UnloadWorkbench"))) {
      if (unload(1) == 0) {
        plugin::LogToWorkbench("Выгрузка модуля отменена: результаты не сохранены");
        plugin::HoldSelf();
        return;
      }
    }
    dlclose(s.WorkbenchModule);
    s.WorkbenchModule = nullptr;
  }
  // Nothing of the library may be called any more.
  s.Workbench = plugin::WorkbenchEntries{};
  s.WorkbenchBound = false;
  plugin::RemoveClsfFolder();
  if (UF_is_initialized()) UF_terminate();
  // The host's own reference is the last one now: its unload takes the plug-in away.
  if (s.SelfHold != nullptr) {
    void* self = s.SelfHold;
    s.SelfHold = nullptr;
    dlclose(self);
  }
}

}  // extern "C"
