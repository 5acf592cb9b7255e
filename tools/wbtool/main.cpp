// wbtool: a developer's command line over the pure engines, JSON out.
#include <csignal>
#include <iostream>

#include "tools/wbtool/commands.h"

int main(int argc, char** argv) {
  // Past a file-size limit a write fails (and is reported) instead of killing the tool.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> words(argv + 1, argv + argc);
  return wbtool::Dispatch(words, std::cout, std::cerr);
}
