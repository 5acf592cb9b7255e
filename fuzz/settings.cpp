// The settings store: any text is read, written to and read back with its values intact.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ini/ini_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ini::IniStore store("/nonexistent/fuzz.ini");
  store.SetText(text);
  // Names are taken from the text itself so that real sections and keys are hit.
  std::string_view section = "Main";
  std::string_view key = "Key";
  if (const auto open = text.find('['); open != std::string_view::npos) {
    const auto close = text.find(']', open);
    const auto name = text.substr(open + 1, close == std::string_view::npos ? 0 : close - open - 1);
    // Line breaks or outer blanks in a name could not be written back as the same name.
    if (!name.empty() && name.find_first_of("\r\n") == std::string_view::npos &&
        name.find_first_of(" \t") != 0 && name.find_last_of(" \t") != name.size() - 1) {
      section = name;
    }
  }
  if (const auto split = ini::SplitKeyLine(text.substr(0, text.find('\n')))) key = split->first;

  (void)store.ReadString(section, key, "");
  (void)store.ReadInteger(section, key, 7);
  (void)store.ReadBool(section, key, true);
  (void)store.ReadFloat(section, key, 0.5);

  store.WriteInteger(section, "FuzzInteger", -2147483647 - 1);
  store.WriteFloat(section, "FuzzFloat", 0.1);
  store.WriteString("Fuzz Section", "FuzzText", "value");
  ini::IniStore back("/nonexistent/fuzz.ini");
  back.SetText(store.Text());
  if (back.Text() != store.Text()) __builtin_trap();
  if (back.ReadInteger(section, "FuzzInteger", 0) != -2147483647 - 1) __builtin_trap();
  if (back.ReadFloat(section, "FuzzFloat", 0) != 0.1) __builtin_trap();
  return 0;
}
