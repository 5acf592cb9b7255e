/*
 * Shortens and escapes outside text for messages: Excerpt cuts at a byte limit without splitting a
 * UTF-8 sequence and marks the cut with "…", while EscapeControlBytes writes control bytes and
 * byte-order marks as \xNN.
 */
#include "platform/text/message_excerpt.h"

namespace text {

std::string Excerpt(std::string_view word, std::size_t maxBytes) {
  if (word.size() <= maxBytes) return std::string(word);
  std::size_t cut = maxBytes;
  // Steps back over up to three continuation bytes (10xxxxxx); with maxBytes 4 and a three-byte
  // character at 2–4, cut goes 4→3→2.
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80;
       ++back)
    --cut;
  return std::string(word.substr(0, cut)) + "\xE2\x80\xA6";
}

std::string EscapeControlBytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&out](unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Checked before the control test, since the mark's bytes are all 0x80 or above and would
    // otherwise pass through.
    if (text.substr(i).starts_with(kBom)) {
      for (const char b : kBom) escape(static_cast<unsigned char>(b));
      i += kBom.size() - 1;
    } else if (byte < 0x20 || byte == 0x7F) {
      escape(byte);
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace text
