/*
 * Static Summary and Setup objects in other files register a printer or a factory here. main makes
 * every setup from the command line, runs the selected benchmarks, then prints the summaries in
 * registration order. The setups' results stay alive until main returns.
 */
#include "bench/bench_main.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace wb_bench {
namespace {

// A function-local static is built on first use, so registering from another file's static
// initializer works whatever order the files are initialized in.
std::vector<std::function<void()>>& Summaries() {
  static std::vector<std::function<void()>> summaries;
  return summaries;
}

std::vector<std::function<std::shared_ptr<void>(int&, char**)>>& Setups() {
  static std::vector<std::function<std::shared_ptr<void>(int&, char**)>> setups;
  return setups;
}

}  // namespace

Summary::Summary(std::function<void()> print) { Summaries().push_back(std::move(print)); }

Setup::Setup(std::function<std::shared_ptr<void>(int&, char**)> make) {
  Setups().push_back(std::move(make));
}

std::string DataPath(std::string_view relative) {
  return std::string(WB_TEST_DATA_DIR) + "/" + std::string(relative);
}

}  // namespace wb_bench

int main(int argc, char** argv) {
  std::vector<std::shared_ptr<void>> alive;
  // Setups take argc by reference and run before benchmark::Initialize, so they see the whole
  // command line before the library checks it for unrecognized arguments.
  for (const auto& make : wb_bench::Setups()) alive.push_back(make(argc, argv));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& print : wb_bench::Summaries()) print();
  return 0;
}
