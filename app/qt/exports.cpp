// The functions the workbench library exports. Each forwards to the one Workbench of the
// process; the rules with and without a window live there.

#include <QCoreApplication>

#include "api/workbench_api.h"
#include "app/qt/qt_shell.h"
#include "app/workbench.h"
#include "platform/text/ui_locale.h"

namespace {

std::string_view Text(const char* text) { return text != nullptr ? text : std::string_view(); }

struct Library {
  wb::QtWindowShell shell;
  wb::PocketPort pockets;
  wb::Workbench workbench{shell, pockets};
  bool postRoutineAdded = false;

  ~Library();
};

void UnloadBeforeQtEnds();

Library::~Library() {
  if (postRoutineAdded && QCoreApplication::instance() != nullptr) {
    qRemovePostRoutine(UnloadBeforeQtEnds);
  }
  // Unloaded with the window still there: it can go only while Qt lives.
  if (workbench.Form1() != nullptr && QCoreApplication::instance() != nullptr) {
    workbench.Unload(false);
  }
}

Library& Lib() {
  static Library library;
  return library;
}

// A host that ends its QApplication without the teardown call still gets its settings
// written: Qt runs this while the widgets can still be destroyed.
void UnloadBeforeQtEnds() { Lib().workbench.Unload(false); }

}  // namespace

extern "C" {

void SetUnits(int32_t unitCode) { Lib().workbench.SetUnits(unitCode); }

double GetEpsilon(void) { return Lib().workbench.GetEpsilon(); }

void AddCircleMotion(void* operation, float feedPerMinute, float x, float y, float z, float cx,
                     float cy, float cz, float i, float j, float k, float radius, int32_t turns) {
  Lib().workbench.AddCircleMotion(static_cast<wb::TOperationData*>(operation), feedPerMinute, x, y,
                                  z, cx, cy, cz, i, j, k, radius, turns);
}

void AddLineMotion(void* operation, float feedPerMinute, float x, float y, float z) {
  Lib().workbench.AddLineMotion(static_cast<wb::TOperationData*>(operation), feedPerMinute, x, y,
                                z);
}

void GoToForm(int32_t code) { Lib().workbench.GoToForm(code); }

void AddFloorCurve(const double* points, int32_t count, uint32_t series) {
  Lib().workbench.AddFloorCurve(points, count, series);
}

void DestroyPockets(void) { Lib().workbench.DestroyPockets(); }

void SetActivePage(int32_t pageCode) { Lib().workbench.SetActivePage(pageCode); }

void SetFormCaption(const char* text) { Lib().workbench.SetFormCaption(Text(text)); }

void AddPocket(void* hostPocket) {
  Lib().workbench.AddPocket(static_cast<wb::THostPocketData*>(hostPocket));
}

int32_t AddCallBack(void* procedure, int32_t index) {
  return Lib().workbench.AddCallBack(procedure, index) ? 1 : 0;
}

void AddLogString(const char* text) { Lib().workbench.AddLogString(Text(text)); }

void ResizeForm(int32_t stateCode) { Lib().workbench.ResizeForm(stateCode); }

void ShowForm(void* parent, const char* modulePath, const char* fileName) {
  Library& lib = Lib();
  if (lib.workbench.Form1() == nullptr) {
    text::UiLocale::InitFromSystem();
    lib.shell.Ports();  // a QApplication exists from here on
    if (!lib.postRoutineAdded) {
      qAddPostRoutine(UnloadBeforeQtEnds);
      lib.postRoutineAdded = true;
    }
  }
  lib.workbench.ShowForm(parent, Text(modulePath), Text(fileName));
}

int32_t UnloadWorkbench(int32_t askFirst) {
  Library& lib = Lib();
  const bool busy = lib.workbench.FileBusy();
  if (!lib.workbench.Unload(askFirst != 0)) return busy ? 2 : 0;
  lib.shell.ReleaseApplication();
  return 1;
}

}  // extern "C"
