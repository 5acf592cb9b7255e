#pragma once
// The settings file and the window: every key of the key table read into its control and
// window field (with the handler that follows it) when the window is made, and written back
// from them when it goes.

#include <string>
#include <string_view>

#include "model/settings/setup_reader.h"
#include "platform/ini/ini_store.h"

namespace wb {

class TForm1;
struct SettingKey;

// The settings file of a host module: the module path with the extension of its file name
// replaced by ".ini" (appended when the name has none). Empty for an empty module path.
std::string SettingsFilePath(std::string_view modulePath);

// Reads the keys in table order. Putting a value into a control acts as the user's change;
// the handler the table names runs right after its key.
void ReadSettings(TForm1& form, const ini::IniStore& ini);

// Puts the keys into the store in write order (the store is saved by the caller).
void WriteSettings(TForm1& form, ini::IniStore& ini);

// The value of a key as the settings file gives it, or the key's default.
double SettingFileValue(const ini::IniStore& ini, const SettingKey& key);

// The Setup values as the controls (and `Epsilon`) hold them now, as the engines take them.
SetupSnapshot ReadSetupSnapshot(const TForm1& form);

}  // namespace wb
