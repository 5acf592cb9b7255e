#pragma once
// The workbench library's interface to its hosts (libCavitord.so): the 14 functions a host
// binds by name, and the teardown a host calls while its Qt application still lives.
// Texts are zero-terminated code page 1251, paths file-system bytes; a null text is empty.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Callback 1 ("CalcPocket"): the operation record and the host mode; above 0 the motions are
// in place, 0 stopped, below 0 failed. Callback 2 ("ReloadGeometry").
typedef int32_t (*CalcPocketProc)(void* operation, int32_t hostMode);
typedef void (*ReloadGeometryProc)(void);

void SetUnits(int32_t unitCode);
double GetEpsilon(void);
void AddCircleMotion(void* operation, float feedPerMinute, float x, float y, float z, float cx,
                     float cy, float cz, float i, float j, float k, float radius, int32_t turns);
void AddLineMotion(void* operation, float feedPerMinute, float x, float y, float z);
void GoToForm(int32_t code);
void AddFloorCurve(const double* points, int32_t count, uint32_t series);
void DestroyPockets(void);
void SetActivePage(int32_t pageCode);
void SetFormCaption(const char* text);
void AddPocket(void* hostPocket);
int32_t AddCallBack(void* procedure, int32_t index);
void AddLogString(const char* text);
void ResizeForm(int32_t stateCode);
// parent: the host's QWidget* that owns the workbench window, or null.
void ShowForm(void* parent, const char* modulePath, const char* fileName);

// Destroys the workbench window (its settings file is written) while Qt is alive. With
// askFirst, the unsaved-results question comes first and 0 means the user kept the window.
// 1 when no window is left. 2 while a results file is being read or written: the window
// stays for now (a load is stopped, a save goes on); ask again once control is back in the
// event loop.
int32_t UnloadWorkbench(int32_t askFirst);

#ifdef __cplusplus
}
#endif
