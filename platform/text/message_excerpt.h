#pragma once
// Words from outside (a file's junk, a script's line) as a message may quote them: short
// whatever their size, and with nothing in them that a terminal or a box would act on.

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// At most `maxBytes` of `word`, cut before a UTF-8 sequence rather than inside it, with "…"
// where it was cut.
std::string Excerpt(std::string_view word, std::size_t maxBytes);

// Control bytes (a NUL, a lone CR) and byte-order marks (which show as nothing and would hide
// the fault) as \xNN; everything else as it is.
std::string EscapeControlBytes(std::string_view text);

}  // namespace text
