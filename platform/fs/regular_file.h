#pragma once
// Opening a file for reading only when it is a regular file: a pipe would wait for a writer
// in open(), a device may never end. Checked on the open file, so that what is read is what
// was checked.

#include <filesystem>
#include <istream>
#include <memory>

namespace files {

// A descriptor open for reading (blocking reads, close-on-exec), or -1 with errno set: the
// open's own error, or EINVAL for a pipe, a device, a folder or anything else that is not a
// regular file. Never waits for a writer.
int OpenRegularFile(const std::filesystem::path& path);

// The same file as an input stream that closes the descriptor with itself, or nullptr with
// errno set as above.
std::unique_ptr<std::istream> OpenRegularFileStream(const std::filesystem::path& path);

}  // namespace files
