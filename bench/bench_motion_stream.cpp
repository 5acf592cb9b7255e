// Motion streams: writing and reading back 10^7 line moves, plain and compressed, and
// reading a plain stream against a memcpy of the same bytes. The path is the zig-zag of
// tests/data/motion/zigzag_rising.json: its two moves alternate, y rising by "rise" mm a
// move, until "moves" moves (a file of 10^7 moves would not belong among the test data).
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench/bench_main.h"
#include "model/motion_stream.h"
#include "model/result_stream.h"
#include "tools/wbtool/case_file.h"

namespace {

// ends holds the two alternating line moves, rise is added per move index, and moves is how many
// moves WritePath writes.
struct ZigZag {
  wbtool::CaseMotion ends[2];
  float rise = 0;
  std::int64_t moves = 0;
};

const ZigZag& Scene() {
  // The file is read once, on the first call. Anything but exactly two line moves throws, and
  // moves is passed the bounds 1 and 2^30.
  static const ZigZag scene = [] {
    const wbtool::CaseFile c = wbtool::ReadCaseFile(wb_bench::DataPath("motion/zigzag_rising.json"),
                                                    {.OwnKeys = {"moves", "rise"}});
    if (c.Motions.size() != 2 || c.Motions[0].Arc || c.Motions[1].Arc) {
      throw std::runtime_error("the zig-zag scene needs two line moves");
    }
    return ZigZag{{c.Motions[0], c.Motions[1]},
                  static_cast<float>(wbtool::CaseNumber(c.Own.at("rise"), "rise")),
                  wbtool::CaseInteger(c.Own.at("moves"), "moves", 1, std::int64_t{1} << 30)};
  }();
  return scene;
}

// Seconds of the fastest iteration per case, for the summary.
std::map<std::string, double>& Best() {
  static std::map<std::string, double> best;
  return best;
}

void Note(const std::string& name, double seconds) {
  // A new name keeps its first time; a repeated name keeps the smaller of the two, so Best ends
  // with the fastest iteration.
  auto [it, fresh] = Best().emplace(name, seconds);
  if (!fresh && seconds < it->second) it->second = seconds;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Not trivially compressible: the rising y makes every move differ.
void WritePath(wb::ResultStream& stream) {
  // Copied out, so that the stream's writes cannot make the loop reload the scene.
  const ZigZag scene = Scene();
  for (std::int64_t i = 0; i < scene.moves; ++i) {
    // Even i takes ends[0] and odd i takes ends[1]; for example i = 3 takes ends[1] and adds 3 *
    // rise to its third value.
    const float* end = scene.ends[i & 1].Values;
    const float y = end[2] + scene.rise * static_cast<float>(i);
    wb::AppendMotion(stream, {wb::kLineMotion, end[0], end[1], y, end[3]});
  }
}

// Index 0 holds the plain stream and index 1 the compressed one, so level must be 0 or 1. A stream
// is written only while it is empty. BM_Read, the memcpy case and the summary therefore share the
// same bytes.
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
    // A fresh stream each iteration, so every write starts empty. Only WritePath is timed;
    // building the stream before the clock and destroying it after Note are left out.
    wb::ResultStream stream;
    stream.SetLevel(level);
    const auto start = std::chrono::steady_clock::now();
    WritePath(stream);
    Note(level ? "write compressed" : "write plain", Seconds(start));
    stored = stream.StoredBytes();
  }
  // kIsRate divides by the measured time, giving moves per second over all iterations.
  state.counters["moves/s"] = benchmark::Counter(
      static_cast<double>(Scene().moves) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["stored MB"] = static_cast<double>(stored) / 1e6;
}

void BM_Read(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const wb::ResultStream& stream = Filled(level);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The snapshot is taken inside the timed span, so its cost counts as part of reading.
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
    // A count that differs from the scene's moves marks the case as failed instead of reporting a
    // rate.
    if (count != Scene().moves) state.SkipWithError("moves lost");
  }
  state.counters["moves/s"] = benchmark::Counter(
      static_cast<double>(Scene().moves) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_MemcpySameBytes(benchmark::State& state) {
  // The same plain bytes that BM_Read decodes, so the two times compare decoding with a bare copy.
  const wb::StreamSnapshot snapshot(Filled(0));
  std::vector<std::uint8_t> target(snapshot.Bytes().size());
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(target.data(), snapshot.Bytes().data(), target.size());
    // Keeps the copy from being optimized away.
    benchmark::ClobberMemory();
    Note("memcpy", Seconds(start));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(target.size()) * state.iterations());
}

// Argument 0 writes plain and 1 compressed; fixed iteration counts bound the run time of these
// large paths.
BENCHMARK(BM_Write)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Read)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

const wb_bench::Summary kSummary([] {
  const auto& best = Best();
  const std::int64_t moves = Scene().moves;
  std::printf("\nmotion streams, %lld line moves (%lld bytes):\n", static_cast<long long>(moves),
              static_cast<long long>(moves * wb::kMotionRecordSize));
  for (const char* name : {"write plain", "write compressed", "read plain", "read compressed"}) {
    if (best.count(name)) {
      // Moves divided by the best seconds, in millions; for example 10^7 moves in 0.5 s prints
      // 20.0.
      std::printf("  %-17s %8.1f M moves/s\n", name, moves / best.at(name) / 1e6);
    }
  }
  // Filled(1) writes the compressed stream here if no read case has written it yet.
  std::printf("  compressed size   %8.2f MB\n", Filled(1).StoredBytes() / 1e6);
  if (best.count("read plain") && best.count("memcpy")) {
    // A ratio above 1 means decoding the plain stream takes longer than copying its bytes.
    std::printf("  read plain / memcpy of the same bytes: %.2f x\n",
                best.at("read plain") / best.at("memcpy"));
  }
});

}  // namespace
