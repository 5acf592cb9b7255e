#pragma once
// Runs the built wbtool as a user would and collects what it prints.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace wbtool_test {

struct ToolRun {
  int exitCode;
  std::string out;
};

inline ToolRun RunTool(const std::string& arguments) {
  const std::string command = std::string(WBTOOL_PATH) + " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buffer;
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {WEXITSTATUS(status), out};
}

}  // namespace wbtool_test
