#pragma once
// The subcommand registry of wbtool. A command gets the words after its name and writes
// one JSON document to out; it returns the process exit code.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/replacement_file.h"

namespace wbtool {

using Args = std::span<const std::string>;
using Handler = std::function<int(Args args, std::ostream& out)>;

struct Command {
  std::string Path;   // "model force"
  std::string Usage;  // "AP AE D FZ KC1 MC"
  Handler Run;
};

// Registers at static initialisation; the file that does it is linked into wbtool.
struct Registration {
  Registration(std::string path, std::string usage, Handler run);
};

const std::vector<Command>& Commands();

// Bad command-line input: reported on stderr with the usage, exit code 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A number written with "." whatever the locale; the whole word must be the number.
double ParseNumber(std::string_view word);
std::int32_t ParseInteger(std::string_view word);
// Exactly n words, else UsageError.
void ExpectArgs(Args args, std::size_t n);

// Files a command reads and writes; failures throw std::runtime_error naming the file. Only
// a regular file is read, refused at once otherwise (a pipe would wait for a writer).
inline constexpr std::uintmax_t kMaxInputFileBytes = std::uintmax_t{1} << 30;
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
nlohmann::json ReadJsonFile(const std::filesystem::path& path);
// Written through a temporary file: on failure an existing file stays as it was.
void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// Throws the failure to write `path`, with the text of its cause.
[[noreturn]] void ThrowWriteFailure(const std::filesystem::path& path,
                                    const files::SaveResult& failure);

int Dispatch(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace wbtool
