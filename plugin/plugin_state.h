#pragma once
// The plug-in's state, one set per process, and the ways it reports: the workbench's event
// log and the host's message box. Texts inside the plug-in are UTF-8 like the host's; the log
// line goes to the workbench in code page 1251.

#include <cstdint>
#include <set>
#include <string>

#include "api/workbench_api.h"
#include "nxopen/host_api.h"

namespace plugin {

// One slot per workbench export; a slot keeps what the look-up returned.
struct WorkbenchEntries {
  decltype(&::ShowForm) ShowForm = nullptr;
  decltype(&::ResizeForm) ResizeForm = nullptr;
  decltype(&::SetActivePage) SetActivePage = nullptr;
  decltype(&::AddLogString) AddLogString = nullptr;
  decltype(&::SetFormCaption) SetFormCaption = nullptr;
  decltype(&::AddCallBack) AddCallBack = nullptr;
  decltype(&::DestroyPockets) DestroyPockets = nullptr;
  decltype(&::AddPocket) AddPocket = nullptr;
  decltype(&::AddFloorCurve) AddFloorCurve = nullptr;
  decltype(&::GoToForm) GoToForm = nullptr;
  decltype(&::AddLineMotion) AddLineMotion = nullptr;
  decltype(&::AddCircleMotion) AddCircleMotion = nullptr;
  decltype(&::GetEpsilon) GetEpsilon = nullptr;
  decltype(&::SetUnits) SetUnits = nullptr;
};

struct PluginState {
  std::string OwnModulePath;
  std::string WorkbenchPath;
  void* WorkbenchModule = nullptr;
  bool WorkbenchBound = false;
  // A reference of the plug-in to itself while the workbench window outlives an unload the
  // user cancelled: the window calls back into the plug-in.
  void* SelfHold = nullptr;
  std::int32_t UnloadMode = UF_UNLOAD_SEL_DIALOG;
  WorkbenchEntries Workbench;

  std::string PartUnitsText;
  double PartUnitsFactor = 1.0;
  double ChordTolerance = 0.1;
  tag_t DisplayPart = NULL_TAG;
  tag_t CamSetup = NULL_TAG;

  // The operations and tools of the current scan: the only ones a tool-path request may set.
  std::set<tag_t> Operations;
  std::set<tag_t> Tools;
  bool Scanning = false;
  // Private folder of this process for the CLSF files (made on first use).
  std::string ClsfFolder;
};

PluginState& State();

// Keeps the plug-in in memory past the host's unload (once; ufusr_cleanup lets it go).
void HoldSelf();

// printf-style in the C locale, cut at 2047 bytes of code page 1251, to AddLogString (when
// that export has been looked up).
void LogToWorkbench(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf-style in the C locale, whatever locale the host process has set.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The host's message box, at most UF_MESSAGE_BOX_LEN characters.
void ShowBox(const std::string& text);

// The host's text for a code.
std::string FailMessage(int code);

// Box with the text and the host's message for a nonzero code.
void ShowHostError(const char* text, int code);

// Box with the system's message for the failure (prefix, text, "*", message).
void ShowSystemError(const char* prefix, const char* text, const std::string& systemMessage);

// The scan of the displayed part (run by every start).
void ScanDisplayedPart();

// Removes this process's CLSF folder and what is in it.
void RemoveClsfFolder();

// Callback 1 of the workbench.
std::int32_t CalcPocket(void* operation, std::int32_t hostMode);

}  // namespace plugin
