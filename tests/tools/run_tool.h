#pragma once
// Runs the built wbtool as a user would and collects what it prints.

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace wbtool_test {

struct ToolRun {
  int exitCode;
  std::string out;
  std::string err;
};

// `shell` goes before the command in the same shell (a "ulimit -f 1; " for a full disk).
inline ToolRun RunTool(const std::string& arguments, const std::string& shell = {}) {
  const auto errPath = std::filesystem::temp_directory_path() /
                       ("wbtool_err_" + std::to_string(::getpid()) + ".txt");
  const std::string command =
      shell + std::string(WBTOOL_PATH) + " " + arguments + " 2>" + errPath.string();
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buffer;
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  const int status = pclose(pipe);
  std::ifstream errFile(errPath);
  std::string err{std::istreambuf_iterator<char>(errFile), std::istreambuf_iterator<char>()};
  std::filesystem::remove(errPath);
  return {WEXITSTATUS(status), out, err};
}

}  // namespace wbtool_test
