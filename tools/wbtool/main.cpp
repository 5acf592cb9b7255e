// wbtool: a developer's command line over the pure engines, JSON out.
#include <iostream>

#include "tools/wbtool/commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  return wbtool::Dispatch(words, std::cout, std::cerr);
}
