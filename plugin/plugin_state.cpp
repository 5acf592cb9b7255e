/*
 * Holds the single process-wide PluginState and the plug-in's reporting helpers. Every
 * printf-style text goes through VFormatC, which switches the calling thread to the C locale for
 * its two vsnprintf passes. LogToWorkbench converts the result to code page 1251 and caps its
 * length. ShowBox trims the text to whole UTF-8 characters for the host's box, and the error
 * helpers build their texts with FormatC before ending in ShowBox.
 */
#include "plugin/plugin_state.h"

#include <locale.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>

#include "platform/text/cp1251.h"

namespace plugin {

namespace {

constexpr std::size_t kLogLineMax = 2047;

std::string VFormatC(const char* format, va_list args) {
  // The host may have set a locale with "," as the decimal separator; the texts use ".".
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  const locale_t previous = uselocale(cLocale);
  // A va_list is consumed by use, so the sizing pass works on a copy and the writing pass on the
  // original.
  va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (size > 0) {
    out.resize(static_cast<std::size_t>(size));
    std::vsnprintf(out.data(), out.size() + 1, format, args);
  }
  uselocale(previous);
  return out;
}

// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only lead bytes are counted, never continuation bytes of the form 10xxxxxx. With "aб" and
    // count 1 the result is "a", and б's two bytes are never split.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == count) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

}  // namespace

PluginState& State() {
  static PluginState state;
  return state;
}

std::string FormatC(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = VFormatC(format, args);
  va_end(args);
  return out;
}

void LogToWorkbench(const char* format, ...) {
  auto* addLog = State().Workbench.AddLogString;
  if (addLog == nullptr) return;
  va_list args;
  va_start(args, format);
  std::string line = text::Utf8ToCp1251(VFormatC(format, args));
  va_end(args);
  // The cut is in bytes, after the conversion; in code page 1251 each byte is one character.
  if (line.size() > kLogLineMax) line.resize(kLogLineMax);
  addLog(line.c_str());
}

void ShowBox(const std::string& text) {
  uc1601(FirstCharacters(text, UF_MESSAGE_BOX_LEN).c_str(), 1);
}

std::string FailMessage(int code) {
  char message[UF_FAIL_MESSAGE_LEN + 1] = {};
  if (UF_get_fail_message(code, message) != 0) return FormatC("Код ошибки %d", code);
  return message;
}

void ShowHostError(const char* text, int code) {
  const bool hasText = text != nullptr && *text != '\0';
  if (code != 0) {
    const std::string message = FailMessage(code);
    ShowBox(hasText ? FormatC("%s*%s", text, message.c_str())
                    : FormatC("Ошибка*%s", message.c_str()));
  } else {
    ShowBox(hasText ? std::string(text) : std::string("Ошибка!"));
  }
}

void ShowSystemError(const char* prefix, const char* text, const std::string& systemMessage) {
  const bool hasPrefix = prefix != nullptr && *prefix != '\0';
  const bool hasText = text != nullptr && *text != '\0';
  if (!hasPrefix) {
    ShowBox(FormatC("Ошибка*%s", systemMessage.c_str()));
  } else if (hasText) {
    ShowBox(FormatC("%s%s*%s", prefix, text, systemMessage.c_str()));
  } else {
    ShowBox(FormatC("%s*%s", prefix, systemMessage.c_str()));
  }
}

}  // namespace plugin
