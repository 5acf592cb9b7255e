#pragma once
// The bad inputs of one area: tests/data/bad-inputs/<area>/expected.txt names each input file
// of the folder and what reading it must give, one "file: expected" a line ('#' comments).

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace wbtest {

struct BadInput {
  std::string file;
  std::vector<std::uint8_t> bytes;
  std::string expected;
};

inline std::vector<BadInput> BadInputs(const std::string& area) {
  const std::string folder = std::string(WB_TEST_DATA_DIR) + "/bad-inputs/" + area + "/";
  std::ifstream list(folder + "expected.txt");
  if (!list) throw std::runtime_error("no " + folder + "expected.txt");
  std::vector<BadInput> inputs;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) throw std::runtime_error("bad line: " + line);
    BadInput input{line.substr(0, colon), {}, line.substr(colon + 2)};
    std::ifstream in(folder + input.file, std::ios::binary);
    if (!in) throw std::runtime_error("missing " + folder + input.file);
    input.bytes.assign(std::istreambuf_iterator<char>(in), {});
    inputs.push_back(std::move(input));
  }
  return inputs;
}

}  // namespace wbtest
