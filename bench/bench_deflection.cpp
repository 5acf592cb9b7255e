// Tool deflection and force spectrum: the whole analysis of 10^6 force samples over
// 3000 s in three window set-ups, and the transform alone against FFTW's (the reference,
// linked into this benchmark only) at 2^11, 2^14 and 2^17 points. The tool and the set-up
// come from tests/data/deflection/bench_3000s.json; the force record is made here.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "model/byte_io.h"
#include "model/force_sample.h"
#include "simulation/deflection.h"
#include "simulation/fft.h"
#include "simulation/spectrum_model.h"
#include "tools/wbtool/case_file.h"

namespace {

// 10^6 samples over 3000 s gives 3 ms between samples (about 333 Hz), so the 40 Hz component lies
// below the 166.7 Hz Nyquist limit.
constexpr std::size_t kSamples = 1'000'000;
constexpr double kDuration = 3000;  // s

struct Case {
  const char* name;
  std::int32_t n;
  std::int32_t bandsPerDecade;
};
// Indexed by range(0) through DenseRange(0, 2); the summary prints them in this order.
constexpr Case kCases[] = {
    {"N 2048, 128 bands", 2048, 128},
    {"N 16384, 128 bands", 16384, 128},
    {"N 131072, 1024 bands", 131072, 1024},
};
// Must match the Arg values of the two transform benchmarks, because the summary looks their
// results up by these orders.
constexpr int kOrders[] = {11, 14, 17};

struct Best {
  // The huge start value makes the first Note for a name always replace the default entry.
  double seconds = 1e300;
  double windows = 0;
};
std::map<std::string, Best>& Results() {
  static std::map<std::string, Best> results;
  return results;
}
void Note(const std::string& name, double seconds, double windows = 0) {
  // operator[] makes the default entry on first use; the window count is stored along with the
  // fastest time.
  Best& best = Results()[name];
  if (seconds < best.seconds) best = {seconds, windows};
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// F = 200 + 50 sin(2π·0.7t) + 20 sin(2π·40t) kgf, its direction turning once in 10 minutes.
const std::vector<std::uint8_t>& ForceSamples() {
  // Built once and shared by all three cases; building it is not timed.
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> b(kSamples * wb::TForceSample::Size);
    for (std::size_t i = 0; i < kSamples; ++i) {
      // t starts at 0.003 s, not 0, and ends exactly at 3000 s.
      const double t = (i + 1) * kDuration / kSamples;
      const double f = 200 + 50 * std::sin(2 * std::numbers::pi * 0.7 * t) +
                       20 * std::sin(2 * std::numbers::pi * 40 * t);
      // One full turn every 600 s, so 5 turns over the record.
      const double direction = 2 * std::numbers::pi * t / 600;
      const auto record = wb::EncodeForceSample({static_cast<float>(f * std::cos(direction)),
                                                 static_cast<float>(f * std::sin(direction)),
                                                 static_cast<float>(t)});
      // Record i takes the bytes from i·Size to (i+1)·Size − 1.
      std::copy(record.begin(), record.end(), b.begin() + i * wb::TForceSample::Size);
    }
    return b;
  }();
  return bytes;
}

// The pipeline's set-up for a 3000 s run: width 2 s, shift raised from 1 s to 1.9 s so
// that there are no more than about 1600 windows; the case's N and bands per decade.
wb::DeflectionInput InputFor(const Case& c) {
  // The case file is read again for each case, then its window size and bands per decade are
  // overwritten.
  wbtool::CaseFile file =
      wbtool::ReadCaseFile(wb_bench::DataPath("deflection/bench_3000s.json"), {});
  file.Setup.DynamicWindowSize = c.n;
  file.Setup.LogarithmicSpectrStep = c.bandsPerDecade;
  wb::DeflectionInput input = wb::DeflectionInputOf(file.Pocket, file.Setup);
  input.ForceSamples = ForceSamples();
  return input;
}

void BM_Deflection(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  // Built outside the loop; only CalcToolDeflection is timed. Each iteration gets a fresh
  // spectrogram.
  const wb::DeflectionInput input = InputFor(c);
  wb::DeflectionObserver observer;
  std::int64_t windows = 0;
  for (auto _ : state) {
    wb::Spectrogram spectrogram;
    const auto start = std::chrono::steady_clock::now();
    const auto result = wb::CalcToolDeflection(input, spectrogram, observer);
    const double seconds = Seconds(start);
    if (result.Code != wb::StageResult::Done) state.SkipWithError("analysis failed");
    windows = result.Windows;
    Note(c.name, seconds, static_cast<double>(windows));
    benchmark::DoNotOptimize(spectrogram.Largest());
  }
  state.SetLabel(c.name);
  // kIsRate divides by the total time, so samples times iterations gives samples per second.
  state.counters["samples/s"] = benchmark::Counter(
      static_cast<double>(kSamples) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["windows/s"] = benchmark::Counter(
      static_cast<double>(windows) * state.iterations(), benchmark::Counter::kIsRate);
}

wb::TComplexArray Signal(std::size_t size) {
  wb::TComplexArray x(size);
  // A fixed, deterministic signal, so both transforms get the same input.
  for (std::size_t i = 0; i < size; ++i) x[i] = {std::sin(0.1 * i), std::cos(0.37 * i)};
  return x;
}

void BM_ComplexFft(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const auto x = Signal(std::size_t{1} << order);
  wb::TComplexArray y;
  wb::ComplexFft fft;
  fft.Transform(x, y);  // tables made outside the loop
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    fft.Transform(x, y);
    Note("ours 2^" + std::to_string(order), Seconds(start));
    benchmark::DoNotOptimize(y.data());
  }
  state.counters["FFT/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// FFTW's complex transform of the same size and sign (unscaled), planned with MEASURE.
void BM_Fftw(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const std::size_t size = std::size_t{1} << order;
  fftw_complex* in = fftw_alloc_complex(size);
  fftw_complex* out = fftw_alloc_complex(size);
  // FFTW_MEASURE overwrites the in and out arrays while planning, so the input is copied in only
  // after the plan exists.
  const fftw_plan plan =
      fftw_plan_dft_1d(static_cast<int>(size), in, out, FFTW_BACKWARD, FFTW_MEASURE);
  const auto x = Signal(size);
  for (std::size_t i = 0; i < size; ++i) {
    in[i][0] = x[i].re;
    in[i][1] = x[i].im;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    fftw_execute(plan);
    Note("fftw 2^" + std::to_string(order), Seconds(start));
    benchmark::DoNotOptimize(out);
  }
  state.counters["FFT/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Cleaned up after the loop, once the timed executions are over.
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
}

BENCHMARK(BM_Deflection)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ComplexFft)->Arg(11)->Arg(14)->Arg(17)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fftw)->Arg(11)->Arg(14)->Arg(17)->Unit(benchmark::kMicrosecond);

const wb_bench::Summary kSummary([] {
  const auto& results = Results();
  std::printf("\ndeflection analysis, %zu force samples over %.0f s (fastest run):\n", kSamples,
              kDuration);
  for (const Case& c : kCases) {
    // Cases that were not run, for example because of a filter, are left out.
    if (!results.count(c.name)) continue;
    const Best& b = results.at(c.name);
    std::printf("  %-22s %8.3f s  %6.2f M samples/s  %8.0f windows/s  (%.0f windows)\n", c.name,
                b.seconds, kSamples / b.seconds / 1e6, b.windows / b.seconds, b.windows);
  }
  std::printf("transform (fastest call):\n");
  for (int order : kOrders) {
    const std::string ours = "ours 2^" + std::to_string(order);
    const std::string fftw = "fftw 2^" + std::to_string(order);
    // A row needs both transforms of that order; if either is missing the row is skipped.
    if (!results.count(ours) || !results.count(fftw)) continue;
    const double a = results.at(ours).seconds, b = results.at(fftw).seconds;
    // The ratio is ours over FFTW, so above 1 means ours is slower: 20 µs against 10 µs prints
    // 2.00.
    std::printf("  2^%-2d  ours %9.1f us %9.0f FFT/s   FFTW %9.1f us %9.0f FFT/s   ratio %.2f\n",
                order, a * 1e6, 1 / a, b * 1e6, 1 / b, a / b);
  }
});

}  // namespace
