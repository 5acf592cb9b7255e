// Motion streams: writing and reading back 10^7 line moves, plain and compressed, and
// reading a plain stream against a memcpy of the same bytes. The path is made here: a
// scene of 10^7 moves has no place among the test data.
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench/bench_main.h"
#include "core/model/motion_stream.h"
#include "core/model/result_stream.h"

namespace {

constexpr std::int64_t kMoves = 10'000'000;

// Seconds of the fastest iteration per case, for the summary.
std::map<std::string, double>& Best() {
  static std::map<std::string, double> best;
  return best;
}

void Note(const std::string& name, double seconds) {
  auto [it, fresh] = Best().emplace(name, seconds);
  if (!fresh && seconds < it->second) it->second = seconds;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A zig-zag path with a slowly rising step: realistic, not trivially compressible.
void WritePath(wb::ResultStream& stream) {
  for (std::int64_t i = 0; i < kMoves; ++i) {
    const float x = (i & 1) ? 95.0f : 5.0f;
    const float y = 5.0f + 0.004f * static_cast<float>(i);
    wb::AppendMotion(stream, {wb::kLineMotion, 10.0f, x, y, 5.0f});
  }
}

const wb::ResultStream& Filled(int level) {
  static wb::ResultStream streams[2];
  wb::ResultStream& stream = streams[level];
  if (stream.Size() == 0) {
    stream.SetLevel(level);
    WritePath(stream);
  }
  return stream;
}

void BM_Write(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::size_t stored = 0;
  for (auto _ : state) {
    wb::ResultStream stream;
    stream.SetLevel(level);
    const auto start = std::chrono::steady_clock::now();
    WritePath(stream);
    Note(level ? "write compressed" : "write plain", Seconds(start));
    stored = stream.StoredBytes();
  }
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(kMoves) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  state.counters["stored MB"] = static_cast<double>(stored) / 1e6;
}

void BM_Read(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const wb::ResultStream& stream = Filled(level);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const wb::StreamSnapshot snapshot(stream);
    wb::MotionReader reader(snapshot.Bytes());
    wb::MotionMove move;
    std::uint32_t checksum = 0;  // cheap, so that the reader itself is measured
    std::int64_t count = 0;
    while (reader.Next(move)) {
      checksum ^= std::bit_cast<std::uint32_t>(move.Head.X);
      ++count;
    }
    benchmark::DoNotOptimize(checksum);
    Note(level ? "read compressed" : "read plain", Seconds(start));
    if (count != kMoves) state.SkipWithError("moves lost");
  }
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(kMoves) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

void BM_MemcpySameBytes(benchmark::State& state) {
  const wb::StreamSnapshot snapshot(Filled(0));
  std::vector<std::uint8_t> target(snapshot.Bytes().size());
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(target.data(), snapshot.Bytes().data(), target.size());
    benchmark::ClobberMemory();
    Note("memcpy", Seconds(start));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(target.size()) * state.iterations());
}

BENCHMARK(BM_Write)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Read)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

const wb_bench::Summary kSummary([] {
  const auto& best = Best();
  std::printf("\nmotion streams, %lld line moves (%lld bytes):\n", static_cast<long long>(kMoves),
              static_cast<long long>(kMoves * wb::kMotionRecordSize));
  for (const char* name : {"write plain", "write compressed", "read plain", "read compressed"}) {
    if (best.count(name)) {
      std::printf("  %-17s %8.1f M moves/s\n", name, kMoves / best.at(name) / 1e6);
    }
  }
  std::printf("  compressed size   %8.2f MB\n", Filled(1).StoredBytes() / 1e6);
  if (best.count("read plain") && best.count("memcpy")) {
    std::printf("  read plain / memcpy of the same bytes: %.2f x\n",
                best.at("read plain") / best.at("memcpy"));
  }
});

}  // namespace
