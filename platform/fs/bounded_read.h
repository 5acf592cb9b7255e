#pragma once
// Reading a whole file that the user names, with a size bound: a file far larger than any
// real one of its kind is refused before it is read, so junk in its place costs neither
// memory nor time.

#include <cstdint>
#include <filesystem>
#include <string>

namespace files {

// Reads the regular file at `path` into `text`. False with errno set when it cannot: the
// open's own error, EINVAL when it is not a regular file (never waited on), EFBIG when it
// holds more than `maxBytes` (judged by its size before anything is read, and again by what
// the reads bring, for a file that grows or tells no size), else the read's error. `text` is
// left empty on failure.
bool ReadBoundedFile(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string& text);

}  // namespace files
