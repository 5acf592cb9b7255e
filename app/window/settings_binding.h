#pragma once
// The settings file and the window: every key of the key table read into its control and
// window field (with the handler that follows it) when the window is made, and written back
// from them when it goes.

#include <string>
#include <string_view>

#include "model/settings/setup_reader.h"
#include "platform/ini/ini_store.h"
#include "platform/vcl/form.h"

namespace wb {

struct ParametersPageControls;
struct SettingKey;

// The window as the settings file sees it: its state and its controls, found by the names the
// key table gives, and the window fields some keys are kept in.
struct SettingsBinding {
  vcl::Form& Window;
  double& Epsilon;
  // The recommendations kept beside the Parameters page's controls.
  ParametersPageControls& Recommendations;
};

// What the user is told of a settings file that was not read or not written.
namespace settings_texts {
inline constexpr std::string_view kNotRegular =
    "*** Ошибка: файл настроек «%s» не является обычным файлом; использованы значения по "
    "умолчанию";
// A file that is there but cannot be read is not written over at the end (see
// IniStore::KeepsUnreadFile); the line says so.
inline constexpr std::string_view kNotRead =
    "*** Ошибка: невозможно прочитать файл настроек «%s»; использованы значения по умолчанию, "
    "а сам файл останется без изменений";
inline constexpr std::string_view kTooLarge =
    "*** Ошибка: файл настроек «%s» слишком велик (больше 1 МБ); использованы значения по "
    "умолчанию";
inline constexpr std::string_view kNotWritten = "Ошибка!\nНевозможно записать файл настроек «";
// The log line (a format of the file's path) for a settings file not read with `error`.
std::string_view NotReadText(int error);
}  // namespace settings_texts

// The settings file of a host module: the module path with the extension of its file name
// replaced by ".ini" (appended when the name has none). Empty for an empty module path.
std::string SettingsFilePath(std::string_view modulePath);

// Reads the keys in table order. Putting a value into a control acts as the user's change;
// the handler the table names runs right after its key.
void ReadSettings(const SettingsBinding& window, const ini::IniStore& ini);

// Puts the keys into the store in write order (the store is saved by the caller).
void WriteSettings(const SettingsBinding& window, ini::IniStore& ini);

// The value of a key as the settings file gives it, or the key's default.
double SettingFileValue(const ini::IniStore& ini, const SettingKey& key);

// The Setup values as the window's controls (and the tolerance `epsilon`) hold them now, as the
// engines take them.
SetupSnapshot ReadSetupSnapshot(const vcl::Form& window, double epsilon);

}  // namespace wb
