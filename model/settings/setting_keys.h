#pragma once
// The keys of the settings file as data: one row per key, in the order the window reads
// them, with the order it writes them. The settings file, the controls bound to it, the
// setup snapshot the engines read and wbtool's case files all take keys and defaults from
// here, so each key and each default is written once.
//
// Binding a key to the window: `Control` names the control that shows the value (for a
// radio pair the automatic radio, `OtherControl` the manual one), `Field` the window field
// that also receives it, `Then` the handler run right after the key is read; `Binding`
// says how the value maps onto the control and back. A key is written from its control
// unless `WrittenFromField`.
//
//   for (const SettingKey& k : SettingKeysInReadOrder()) ini.Read(k.Section, k.Key, ...);
//   for (const SettingKey* k : SettingKeysInWriteOrder()) ini.Write(k->Section, k->Key, ...);

#include <cstdint>
#include <span>
#include <string_view>

namespace wb {

enum class SettingType {
  kInteger,  // decimal text
  kBoolean,  // "1" or "0"; read as an integer, anything but 0 is true
  kReal,     // general format, up to 15 significant digits, the locale's separator
};

// How a value reaches its control and comes back from it.
enum class SettingBinding {
  kWindowState,      // 0 normal, 1 minimized, 2 maximized
  kItemIndex,        // a list's item index
  kLog2ItemIndex,    // item index Round(log2(value)); written as 2 to the power of the index
  kSpinValue,        // a spin edit's value
  kEditText,         // an edit's text as "%g"; written as the text read loosely (NaN kept)
  kChecked,          // a check box
  kAutoManualRadio,  // true checks Control, false OtherControl; written: Control checked
  kAreaRadio,        // 0 checks Control, 1 OtherControl, anything else ThirdControl;
                     // written 0, 1 or 2
  kFieldFirst,       // read into Field only (the next key's reading fills Control);
                     // written from Control as an edit's text read loosely
};

struct SettingKey {
  int Number;                // 1-based place in the read order
  std::string_view Section;  // "Main" or "CuttingParameters"
  std::string_view Key;
  SettingType Type;
  double Default;  // also for a missing or unreadable value
  SettingBinding Binding;
  std::string_view Control;       // "" when the value only goes to the window
  std::string_view OtherControl;  // the manual radio of a pair, the second of three
  std::string_view ThirdControl;  // the third radio of a group of three
  std::string_view Field;         // window field that receives the value too, or ""
  std::string_view Then;          // handler run after the key is read, or ""
  bool WrittenFromField = false;  // written from Field, never from the control's text
};

inline constexpr std::size_t kSettingKeyCount = 70;

std::span<const SettingKey> SettingKeysInReadOrder();
std::span<const SettingKey* const> SettingKeysInWriteOrder();
// The row of a key (names compare exactly); nullptr when there is none.
const SettingKey* FindSettingKey(std::string_view key);
// The row's default, for typed use.
inline std::int32_t DefaultInteger(const SettingKey& key) {
  return static_cast<std::int32_t>(key.Default);
}
inline bool DefaultBoolean(const SettingKey& key) { return key.Default != 0; }

}  // namespace wb
