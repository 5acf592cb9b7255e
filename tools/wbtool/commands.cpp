/*
 * Registration objects add commands to one list during static initialisation. Dispatch runs the
 * command whose space-separated path is the longest prefix of the command-line words and hands it
 * the words that follow. If nothing matches, every command's usage is printed and 2 is returned. A
 * UsageError prints the message and that command's usage and returns 2, and any other
 * std::exception prints its message and returns 1. The parsing and file helpers report bad input
 * through these same exceptions.
 */
#include "tools/wbtool/commands.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/fs/replacement_file.h"
#include "tools/wbtool/case_file.h"

namespace wbtool {
namespace {
// A function-local static is built on first use, so it exists before any Registration in another
// file's static initialiser pushes into it.
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

// Splits on each single space: "syp info" gives "syp" and "info". An empty path gives one empty
// word, and two spaces in a row give an empty word between them.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t space = path.find(' ', start);
    words.push_back(path.substr(start, space - start));
    if (space == std::string::npos) break;
    start = space + 1;
  }
  return words;
}
}  // namespace

Registration::Registration(std::string path, std::string usage, Handler run) {
  Registry().push_back({std::move(path), std::move(usage), std::move(run)});
}

const std::vector<Command>& Commands() { return Registry(); }

// std::from_chars ignores the locale. The checks reject an empty word, trailing characters
// ("1.5x"), a leading '+' or blank, and values out of range.
double ParseNumber(std::string_view word) {
  double value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || word.empty()) {
    throw UsageError("not a number: \"" + std::string(word) + "\"");
  }
  return value;
}

// A value outside int32, e.g. "3000000000", fails with result_out_of_range and becomes a
// UsageError.
std::int32_t ParseInteger(std::string_view word) {
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || word.empty()) {
    throw UsageError("not an integer: \"" + std::string(word) + "\"");
  }
  return value;
}

void ExpectArgs(Args args, std::size_t n) {
  if (args.size() != n) {
    throw UsageError("expected " + std::to_string(n) + " arguments, got " +
                     std::to_string(args.size()));
  }
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  return ReadRegularFile(path, kMaxInputFileBytes);
}

nlohmann::json ReadJsonFile(const std::filesystem::path& path) {
  const auto bytes = ReadFileBytes(path);
  try {
    return nlohmann::json::parse(bytes.begin(), bytes.end());
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error("\"" + path.string() + "\": " + e.what());
  }
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  if (const files::SaveResult saved = files::SaveFile(path, bytes); !saved) {
    ThrowWriteFailure(path, saved);
  }
}

void ThrowWriteFailure(const std::filesystem::path& path, const files::SaveResult& failure) {
  throw std::runtime_error("cannot write \"" + path.string() +
                           "\": " + std::strerror(failure.error));
}

int Dispatch(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  const Command* best = nullptr;
  std::size_t bestLength = 0;
  for (const Command& command : Commands()) {
    const auto path = SplitPath(command.Path);
    // The strict comparison means only a longer path replaces the current best, so among equal
    // paths the first registered wins. A path with more words than the line is skipped before
    // std::equal could read past it.
    if (path.size() > words.size() || path.size() <= bestLength) continue;
    if (std::equal(path.begin(), path.end(), words.begin())) {
      best = &command;
      bestLength = path.size();
    }
  }
  if (!best) {
    err << "usage: wbtool COMMAND ...\ncommands:\n";
    for (const Command& command : Commands()) {
      err << "  wbtool " << command.Path << " " << command.Usage << "\n";
    }
    return 2;
  }
  try {
    // The handler sees only the words after its path; for "syp info f.syp" that is just "f.syp".
    return best->Run(Args(words).subspan(bestLength), out);
  } catch (const UsageError& e) {
    err << "wbtool " << best->Path << ": " << e.what() << "\nusage: wbtool " << best->Path << " "
        << best->Usage << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "wbtool " << best->Path << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace wbtool
