#pragma once
// The bad inputs of one area: tests/data/bad-inputs/<area>/expected.txt names each input file
// of the folder and what reading it must give, one "file: expected" a line ('#' comments).

#include <cstdint>
#include <filesystem>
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

// Bad inputs too large to keep in the tree: tests/data/bad-inputs/<area>/generated.txt names
// each one, its size and what reading it must give, "file size: expected" a line ('#'
// comments), "%s" in the expected text standing for the file's path. Each is a file of zero
// bytes only, made (sparse, so at no cost in disk or time) in a folder of the test's own.
struct GeneratedBadInput {
  std::string file;
  std::uintmax_t size = 0;
  std::string expected;

  // Makes the file in `folder`; answers its path.
  std::filesystem::path MakeIn(const std::filesystem::path& folder) const {
    const std::filesystem::path path = folder / file;
    std::ofstream(path, std::ios::binary).close();
    std::filesystem::resize_file(path, size);
    return path;
  }
  // The expected text for the file made at `path`.
  std::string ExpectedFor(const std::filesystem::path& path) const {
    std::string text = expected;
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
      text.replace(at, 2, path.string());
    return text;
  }
};

inline std::vector<GeneratedBadInput> GeneratedBadInputs(const std::string& area) {
  const std::string list = std::string(WB_TEST_DATA_DIR) + "/bad-inputs/" + area + "/generated.txt";
  std::ifstream in(list);
  if (!in) throw std::runtime_error("no " + list);
  std::vector<GeneratedBadInput> inputs;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    const std::size_t colon = line.find(": ");
    if (blank == std::string::npos || colon == std::string::npos || colon < blank)
      throw std::runtime_error("bad line: " + line);
    inputs.push_back({line.substr(0, blank), std::stoull(line.substr(blank + 1, colon - blank - 1)),
                      line.substr(colon + 2)});
  }
  return inputs;
}

}  // namespace wbtest
