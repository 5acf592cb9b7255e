// Results file: saving and loading about 200 MB of plain content (three pockets, nine
// computed operations each, with tool paths, force samples and emulation pictures).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/bench_main.h"
#include "model/force_sample.h"
#include "model/motion_stream.h"
#include "model/result_stream.h"
#include "model/results/results_document.h"
#include "model/results/results_file.h"
#include "model/results/syp_container.h"
#include "model/tables.h"

namespace {

constexpr int kPockets = 3;
constexpr std::int64_t kMovesPerOperation = 150'000;    // 3 MB
constexpr std::int64_t kSamplesPerOperation = 330'000;  // 4 MB
constexpr std::int64_t kPictureBytes = 400'000;

// Best times by thread count (1, and the default of a save or load).
struct Run {
  // Starts very large so that the first timed iteration becomes the best through std::min.
  double seconds = 1e300;
  unsigned threads = 0;
  // Filled only by an iteration that beats the best time so far, so it matches seconds.
  double cpuSeconds = 0;  // of all threads, in the best run
  double peakMb = 0;      // load: resident memory above what was there before, at its peak
  double storedMb = 0;    // load: what the loaded streams hold
};

// Gathers the best figures from every benchmark so that the summary at exit can combine them. The
// save and load maps are keyed by the resolved thread count, so when DefaultSypThreads() is 1 both
// arguments share one entry.
struct Figures {
  std::map<int, Run> save;
  std::map<int, Run> load;
  double encodeSeconds = 1e300;   // the content codec alone, in memory
  double decodeSeconds = 1e300;   // reading in memory, packing on the default threads
  double deflateSeconds = 1e300;  // zlib alone on the same plain bytes, for reference
  double inflateSeconds = 1e300;
  std::uint64_t plainBytes = 0;
  std::uint64_t fileBytes = 0;
};

Figures& Best() {
  // A function-local static, so every benchmark and the summary use the same Figures, created on
  // first use.
  static Figures figures;
  return figures;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Fills the three result streams of one operation with repeatable content that depends on seed. X
// alternates between 5 and 95 while y climbs 0.004 per move, and the seed shifts y by 0.001 per
// step, so no two operations write identical moves.
void FillOperation(wb::TOperationData& op, int seed) {
  wb::ResultStream& motions = *op.MotionStream;
  wb::ResetResultStream(motions, kMovesPerOperation * wb::kMotionRecordSize);
  for (std::int64_t i = 0; i < kMovesPerOperation; ++i) {
    const float x = (i & 1) ? 95.0f : 5.0f;
    const float y = 5.0f + 0.004f * static_cast<float>(i) + 0.001f * static_cast<float>(seed);
    wb::AppendMotion(motions, {wb::kLineMotion, 10.0f, x, y, -2.5f});
  }
  wb::ResultStream& forces = *op.ForceSampleStream;
  wb::ResetResultStream(forces, kSamplesPerOperation * wb::TForceSample::Size);
  std::uint32_t noise = 12345u + static_cast<std::uint32_t>(seed);
  for (std::int64_t i = 0; i < kSamplesPerOperation; ++i) {
    // A linear congruential step seeded per operation. Its top 12 bits scaled by 1e-5 give a
    // wobble below 0.041, so the force samples vary but stay the same from run to run.
    noise = noise * 1664525u + 1013904223u;
    const float wobble = static_cast<float>(noise >> 20) * 1e-5f;
    const float sample[3] = {40.0f + wobble, -12.0f + wobble, 0.002f * static_cast<float>(i)};
    forces.Write(sample, sizeof sample);
  }
  wb::ResultStream& picture = *op.EmulationImageStream;
  wb::ResetResultStream(picture, kPictureBytes);
  std::vector<std::uint8_t> rows(kPictureBytes);
  // The byte value changes every 640 bytes and cycles through seven levels, 0, 30 and so on up to
  // 180; for example, i = 1280 gives 2 × 30 = 60.
  for (std::size_t i = 0; i < rows.size(); ++i)
    rows[i] = static_cast<std::uint8_t>((i / 640) % 7 * 30);
  picture.Write(rows);
  op.Status = 3;
  op.Duration = 300 + seed;
}

const wb::ResultsDocument& Document() {
  // Built once, on first use, by an immediately invoked lambda, so every benchmark saves and
  // compares the same document. The first node is the all-pockets node with no pocket; each pocket
  // node after it has a 100 × 60 rectangular contour of four segments.
  static const wb::ResultsDocument doc = [] {
    wb::ResultsDocument d;
    d.SettingsBlock = {5000, 11, 80, 3, false};
    d.Nodes.push_back({std::string(wb::kAllPocketsText), nullptr, {}, {}});
    for (int p = 0; p < kPockets; ++p) {
      wb::DocumentNode& node = d.Nodes.emplace_back();
      node.Text = std::to_string(p + 1) + ": Прямоугольный карман";
      node.Pocket = std::make_unique<wb::TPocketData>();
      node.Pocket->Kind = 1;
      node.Contour = {{0, 0, 0, 100, 0, 0},
                      {100, 0, 0, 100, 60, 0},
                      {100, 60, 0, 0, 60, 0},
                      {0, 60, 0, 0, 0, 0}};
      for (int i = 0; i < wb::kOperationCount; ++i) {
        auto op = wb::NewOperation(node.Pocket.get(), i);
        // p × 9 + i gives each operation its own seed for up to nine operations per pocket; pocket
        // index 1, operation 2 gets 11.
        FillOperation(*op, p * 9 + i);
        node.Operations.push_back({std::string(wb::OperationTable[i].Name), std::move(op)});
      }
    }
    return d;
  }();
  return doc;
}

std::filesystem::path BenchFile() {
  // A fixed name: the save writes this file, the load reads it, and the summary deletes it.
  return std::filesystem::temp_directory_path() / "bench_results_file.syp";
}

// Resident memory now and at its peak since the last reset, in MB (Linux).
double StatusMb(const char* key) {
  // Returns 0 when the key is missing or the file cannot be read.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Matches lines that begin with key and converts the kB figure after it to MB; std::stod skips
    // the spaces before the number.
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) / 1024.0;
  }
  return 0;
}
// Writing 5 to clear_refs resets the peak resident size that VmHWM reports, so the next peak is
// measured from this point.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// User plus system time of every thread in the process.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

std::uint64_t StoredBytes(const wb::ResultsDocument& doc) {
  std::uint64_t total = 0;
  for (const auto& node : doc.Nodes) {
    for (const auto& op : node.Operations) {
      // kOperationStreams holds pointers to members, so one loop covers every stream field of an
      // operation.
      for (auto field : wb::kOperationStreams) total += ((*op.Operation).*field)->StoredBytes();
    }
  }
  return total;
}

int ThreadsOf(const benchmark::State& state) {
  // Argument 0 stands for the default thread count, so Arg(0) and Arg(1) compare the default
  // against one thread.
  return state.range(0) == 0 ? static_cast<int>(wb::DefaultSypThreads())
                             : static_cast<int>(state.range(0));
}

void BM_Save(benchmark::State& state) {
  // The node list and its plain size are built once, outside the timed loop.
  const auto nodes = Document().Saved();
  const std::uint64_t plain = wb::ResultsContentSize(nodes);
  const int threads = ThreadsOf(state);
  Run& run = Best().save[threads];
  for (auto _ : state) {
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto result = wb::WriteResultsFile(BenchFile(), Document().SettingsBlock, nodes, {},
                                             static_cast<unsigned>(threads));
    const double seconds = Seconds(start);
    if (result.Code != wb::ResultsFileCode::kOk) state.SkipWithError("save failed");
    // Must run before the std::min below, so that the CPU time is kept only from the iteration
    // that sets a new best.
    if (seconds < run.seconds) run.cpuSeconds = CpuSeconds() - cpu;
    run.seconds = std::min(run.seconds, seconds);
    // The writer reports the thread count it actually used, which is what gets printed.
    run.threads = result.Threads;
    Best().fileBytes = result.PackedSize;
  }
  Best().plainBytes = plain;
  state.SetBytesProcessed(static_cast<std::int64_t>(plain) * state.iterations());
}

void BM_Load(benchmark::State& state) {
  std::uint64_t plain = 0;
  const int threads = ThreadsOf(state);
  Run& run = Best().load[threads];
  // The load reads the file that BM_Save leaves behind; when BM_Load runs on its own, it writes
  // the file first with the default thread count.
  if (!std::filesystem::exists(BenchFile())) {  // run alone, without the save before it
    wb::WriteResultsFile(BenchFile(), Document().SettingsBlock, Document().Saved());
  }
  for (auto _ : state) {
    wb::ResultsDocument loaded;
    // Returns freed heap to the system so that the resident size taken as the baseline does not
    // include memory freed by the previous iteration.
    malloc_trim(0);
    const double before = StatusMb("VmRSS:");
    ResetPeakMemory();
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto result = wb::ReadResultsFile(BenchFile(), loaded, static_cast<unsigned>(threads));
    const double seconds = Seconds(start);
    if (result.Outcome.Code != wb::ResultsFileCode::kOk) {
      state.SkipWithError("load failed");
      break;
    }
    // The bookkeeping, and emptying the loaded nodes so their teardown falls here, run with timing
    // paused; only the read itself is timed.
    state.PauseTiming();
    if (seconds < run.seconds) run.cpuSeconds = CpuSeconds() - cpu;
    // The peak comes from VmHWM, reset just before the read, minus the resident size measured
    // before it.
    run.peakMb = StatusMb("VmHWM:") - before;
    run.storedMb = static_cast<double>(StoredBytes(loaded)) / 1e6;
    run.seconds = std::min(run.seconds, seconds);
    run.threads = result.Threads;
    plain = result.PlainRead;
    loaded.Nodes.clear();
    state.ResumeTiming();
  }
  Best().plainBytes = plain;
  state.SetBytesProcessed(static_cast<std::int64_t>(plain) * state.iterations());
}

// The content codec without the file: what the encoder and the decoder cost themselves.
class DiscardingOut final : public wb::PlainOut {
 public:
  // Only counts the bytes, so the encode timing includes no copying or buffer growth.
  void Write(std::span<const std::uint8_t> bytes) override { sum_ += bytes.size(); }

 private:
  std::uint64_t sum_ = 0;
};

// Encodes once into memory to have input for decoding. Each iteration then times an encode into a
// sink that discards its output and a decode of that buffer with the default packer count, keeping
// the best time of each.
void BM_ContentCodec(benchmark::State& state) {
  wb::VectorPlainOut plain;
  wb::WriteResultsContent(plain, Document().SettingsBlock, Document().Saved());
  const unsigned packers = wb::DefaultSypThreads();
  for (auto _ : state) {
    DiscardingOut out;
    auto start = std::chrono::steady_clock::now();
    wb::WriteResultsContent(out, Document().SettingsBlock, Document().Saved());
    Best().encodeSeconds = std::min(Best().encodeSeconds, Seconds(start));
    wb::ResultsDocument loaded;
    wb::MemoryPlainIn in(plain.Bytes());
    start = std::chrono::steady_clock::now();
    wb::ReadResultsContent(in, loaded, packers);
    Best().decodeSeconds = std::min(Best().decodeSeconds, Seconds(start));
  }
}

// zlib alone on the same plain content: what the file costs beyond packing it.
void BM_ZlibReference(benchmark::State& state) {
  wb::VectorPlainOut plain;
  wb::WriteResultsContent(plain, Document().SettingsBlock, Document().Saved());
  const auto& bytes = plain.Bytes();
  // compressBound gives deflate's worst-case output size, so the buffer is large enough for any
  // input.
  std::vector<std::uint8_t> packed(compressBound(bytes.size()));
  std::vector<std::uint8_t> unpacked(bytes.size());
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    uLongf packedSize = packed.size();
    // Level 1 is zlib's fastest compression setting.
    compress2(packed.data(), &packedSize, bytes.data(), bytes.size(), 1);
    Best().deflateSeconds = std::min(Best().deflateSeconds, Seconds(start));
    start = std::chrono::steady_clock::now();
    uLongf unpackedSize = unpacked.size();
    uncompress(unpacked.data(), &unpackedSize, packed.data(), packedSize);
    Best().inflateSeconds = std::min(Best().inflateSeconds, Seconds(start));
  }
}

// Argument: threads, 0 for the default (DefaultSypThreads()).
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ContentCodec)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibReference)->Unit(benchmark::kMillisecond)->Iterations(3);

// Runs after all benchmarks. Rates are plain megabytes divided by the best seconds, so 200 MB in
// 0.5 s prints 400 MB/s. The benchmark file is removed last.
const wb_bench::Summary kSummary([] {
  const Figures& f = Best();
  const double mb = static_cast<double>(f.plainBytes) / 1e6;
  std::printf("\nresults file, %.1f MB of plain content, %.1f MB on disk (%.1f %%):\n", mb,
              static_cast<double>(f.fileBytes) / 1e6,
              100.0 * static_cast<double>(f.fileBytes) / static_cast<double>(f.plainBytes));
  for (const auto& [threads, run] : f.save) {
    std::printf("  save  %6.1f MB/s of plain content, %u thread(s) deflating, %.2f s CPU\n",
                mb / run.seconds, run.threads, run.cpuSeconds);
  }
  for (const auto& [threads, run] : f.load) {
    std::printf(
        "  load  %6.1f MB/s of plain content, %u thread(s) (%s), %.2f s CPU\n", mb / run.seconds,
        run.threads,
        run.threads == 1 ? "inflating and packing in one" : "one inflating, the rest packing",
        run.cpuSeconds);
    std::printf(
        "        memory: peak %.0f MB above the RSS before the load, streams hold %.1f MB\n",
        run.peakMb, run.storedMb);
  }
  std::printf(
      "  content codec alone, in memory: encode %.1f MB/s, decode with packing on %u "
      "threads %.1f MB/s\n",
      mb / f.encodeSeconds, wb::DefaultSypThreads(), mb / f.decodeSeconds);
  std::printf("  zlib alone on the same bytes (level 1): deflate %.1f MB/s, inflate %.1f MB/s\n",
              mb / f.deflateSeconds, mb / f.inflateSeconds);
  // Deleted only after every benchmark is done, because the load depends on the file the save
  // wrote.
  std::filesystem::remove(BenchFile());
});

}  // namespace
