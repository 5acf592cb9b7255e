// Exports the workbench's functions by name and records every call.

#include "tests/plugin/fake_workbench.h"

#include <string>

#include "api/workbench_api.h"

namespace {

// One Workbench is shared by all the exported functions; it is created on first use as a
// function-local static.
fake::Workbench& W() {
  static fake::Workbench w;
  return w;
}

}  // namespace

extern "C" {

// Hands tests the same object the exported functions record into, so a test can set epsilon,
// unloadAnswer and reloadInAddPocket and read what was recorded.
fake::Workbench* FakeWorkbenchState() { return &W(); }

#ifndef FAKE_WITHOUT_SET_UNITS
// When FAKE_WITHOUT_SET_UNITS is defined, no SetUnits is exported.
void SetUnits(int32_t unitCode) { W().calls.push_back("SetUnits " + std::to_string(unitCode)); }
#endif

double GetEpsilon(void) { return W().epsilon; }

void AddCircleMotion(void* operation, float feed, float x, float y, float z, float cx, float cy,
                     float cz, float i, float j, float k, float radius, int32_t turns) {
  // Circle motions are recorded with true and with the centre, axis and radius grouped together;
  // line motions carry false, an empty group and zero turns.
  W().motions.push_back({operation, true, feed, x, y, z, {cx, cy, cz, i, j, k, radius}, turns});
}

void AddLineMotion(void* operation, float feed, float x, float y, float z) {
  W().motions.push_back({operation, false, feed, x, y, z, {}, 0});
}

void GoToForm(int32_t code) { W().calls.push_back("GoToForm " + std::to_string(code)); }

void AddFloorCurve(const double* points, int32_t count, uint32_t series) {
  for (fake::Pocket& p : W().pockets) {
    // points holds count triples, so 3 * count doubles are copied. Every pocket whose series
    // matches gets a copy, and if none matches the curve is dropped.
    if (p.record.GeometrySeries == series) p.curves.emplace_back(points, points + 3 * count);
  }
}

void DestroyPockets(void) {
  W().calls.push_back("DestroyPockets");
  W().pockets.clear();
}

void SetActivePage(int32_t pageCode) {
  W().calls.push_back("SetActivePage " + std::to_string(pageCode));
}

void SetFormCaption(const char* text) {
  W().calls.push_back(std::string("SetFormCaption ") + text);
}

void AddPocket(void* hostPocket) {
  auto* record = static_cast<wb::THostPocketData*>(hostPocket);
  // The caller's own record is stamped before it is copied, so both share the series number that
  // later AddFloorCurve calls match.
  record->GeometrySeries = W().nextSeries++;
  W().pockets.push_back({*record, {}});
  // When asked to, the callback registered at index 2 runs from inside AddPocket, before it
  // returns.
  if (W().reloadInAddPocket && W().callbacks[2] != nullptr) {
    reinterpret_cast<ReloadGeometryProc>(W().callbacks[2])();
  }
}

int32_t AddCallBack(void* procedure, int32_t index) {
  W().calls.push_back("AddCallBack " + std::to_string(index));
  // Every index is recorded in calls, but only 1 and 2 are kept, and they answer 1; any other
  // index answers 0.
  if (index != 1 && index != 2) return 0;
  W().callbacks[index] = procedure;
  return 1;
}

void AddLogString(const char* text) { W().log.emplace_back(text); }

void ResizeForm(int32_t stateCode) {
  W().calls.push_back("ResizeForm " + std::to_string(stateCode));
}

int32_t UnloadWorkbench(int32_t askFirst) {
  W().calls.push_back("UnloadWorkbench " + std::to_string(askFirst));
  return W().unloadAnswer;
}

void ShowForm(void* parent, const char* modulePath, const char* fileName) {
  // A null parent is written as 0 and null strings as empty text, so the recorded line never reads
  // through a null pointer.
  W().calls.push_back(std::string("ShowForm parent=") + (parent ? "1" : "0") + " path=" +
                      (modulePath ? modulePath : "") + " file=" + (fileName ? fileName : ""));
}

}  // extern "C"
