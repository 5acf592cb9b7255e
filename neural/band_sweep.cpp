// The vector kernel of the field relaxer. It must give the values of RelaxCell bit for bit;
// the comments below say why each integer shortcut does.
#include "neural/band_sweep.h"

#include <algorithm>
#include <cstring>

#include "neural/relax_cell.h"

namespace wb {
namespace {

// A band tells its right neighbour about every so many finished rows of its last column.
constexpr int kHaloRowsPerPublish = 8;
// A pipelined band tells its neighbours about every so many finished diagonals, for the
// same reason; a neighbour that has to wait waits for that many more than it needs, so that
// it does not poll at every diagonal.
constexpr int kDiagonalsPerPublish = 16;

// The lanes of a diagonal: eight or sixteen cells of 32 bits, and their kinds.
template <int Lanes>
struct LaneTypes {
  typedef std::uint32_t VU __attribute__((vector_size(4 * Lanes)));
  typedef std::int32_t VI __attribute__((vector_size(4 * Lanes)));
  typedef std::uint8_t VK __attribute__((vector_size(Lanes)));
  typedef std::uint16_t VH __attribute__((vector_size(2 * Lanes)));
};

// Sweeps the band tile by tile (rows a..b), each tile along its anti-diagonals: every
// order in which a cell comes after its left and lower neighbours and before its right
// and upper ones gives the plain sweep's values. A diagonal runs in Lanes 32-bit lanes
// when every value it can read is at most exactLimit (then no sum wraps and every result
// stays below 2^31), otherwise cell by cell in 64 bits.
template <RelaxMode Mode, int Lanes>
[[gnu::always_inline]] inline BandResult SweepBandT(const BandView& b) {
  static_assert(Lanes == 8 || Lanes == 16);
  static_assert(kBandPadding >= Lanes + 1);
  using VU = typename LaneTypes<Lanes>::VU;
  using VI = typename LaneTypes<Lanes>::VI;
  using VK = typename LaneTypes<Lanes>::VK;
  using VH = typename LaneTypes<Lanes>::VH;
  BandResult result;
  const std::uint32_t q = b.q;
  const int w = b.w, ny = b.ny;
  auto cell = [&](int x, int y) -> std::uint32_t& { return b.cells[b.start[x + y] + x]; };
  if (b.columnIn != nullptr) {
    for (int y = 1; y <= ny - 2; ++y) cell(w - 1, y) = b.columnIn[y];
  }
  std::uint32_t newMax = 0, ghostMax = 0;
  // The lanes' largest values since they were last reduced into newMax, and a bound on every
  // value of this sweep so far: a cell comes out below twice the largest value it reads plus
  // q / 2, so the lanes need reducing only once the bound passes exactLimit.
  VI vmax = {};
  std::uint64_t bound = 0;
  auto reduceLanes = [&] {
    for (int i = 0; i < Lanes; ++i) newMax = std::max(newMax, static_cast<std::uint32_t>(vmax[i]));
    vmax = VI{};
  };
  int ghostRows = 0, leftRows = 0;
  // Pipelined: the rows of the right ghost filled so far, and their largest value.
  std::uint32_t* source = b.source != nullptr ? b.source : b.cells;
  int eastRows = 0, eastDone = -1;
  std::uint32_t eastMax = 0;
  // Each lane sums the low and the high 16 bits of its values apart: 32768 additions of
  // at most 0xFFFF stay below 2^31, so the lanes are flushed into 64 bits that often.
  VU sumLo = {}, sumHi = {};
  int pending = 0;
  auto flushSums = [&] {
    std::uint64_t lo = 0, hi = 0;
    for (int i = 0; i < Lanes; ++i) {
      lo += sumLo[i];
      hi += sumHi[i];
    }
    result.sum += lo + (hi << 16);
    sumLo = VU{};
    sumHi = VU{};
    pending = 0;
  };

  for (int a = 1; a <= ny - 2; a += b.rowBlock) {
    const int bottom = a, top = std::min(ny - 2, a + b.rowBlock - 1);
    for (int s = 1 + bottom; s <= w - 2 + top; ++s) {
      const int xa = std::max(1, s - top), xb = std::min(w - 2, s - bottom);
      if (b.haloIn != nullptr && xa == 1 && ghostRows < s - 1) {
        const int need = s - 1;
        if (leftRows < need && b.westProgress != nullptr) {
          // Row y of the left band's last column is done with its diagonal w - 2 + y.
          const int done = WaitForDiagonal(
              *b.westProgress, b.sweep,
              b.westWidth - 2 + std::min(ny - 2, need + kDiagonalsPerPublish), *b.cancel);
          if (done < 0) {
            result.cancelled = true;
            return result;
          }
          leftRows = done == kSweepFinished ? ny - 2 : std::min(ny - 2, done - (b.westWidth - 2));
        } else if (leftRows < need) {
          leftRows = WaitAtLeast(*b.haloInRows, need);
        }
        for (int y = ghostRows + 1; y <= leftRows; ++y) {
          cell(0, y) = b.haloIn[y];
          ghostMax = std::max(ghostMax, b.haloIn[y]);
        }
        ghostRows = leftRows;
      }
      // The right ghost of the next diagonal: row s - (w - 2) of the right band's first
      // column, done with that band's diagonal 1 + row.
      if (const int need = std::min(ny - 2, s - (w - 2)); b.eastIn != nullptr && eastRows < need) {
        if (eastDone < 1 + need) {
          eastDone = WaitForDiagonal(*b.eastProgress, b.sweep - 1,
                                     1 + std::min(ny - 2, need + kDiagonalsPerPublish), *b.cancel);
          if (eastDone < 0) {
            result.cancelled = true;
            return result;
          }
        }
        const int rows = eastDone == kSweepFinished ? ny - 2 : std::min(ny - 2, eastDone - 1);
        for (int y = eastRows + 1; y <= rows; ++y) {
          source[b.start[w - 1 + y] + w - 1] = b.eastIn[y];
          eastMax = std::max(eastMax, b.eastIn[y]);
        }
        eastRows = rows;
      }
      const std::uint32_t* prev = b.cells + b.start[s - 1];
      std::uint32_t* cur = b.cells + b.start[s];
      const std::uint32_t* centreIn = source + b.start[s];
      const std::uint32_t* next = source + b.start[s + 1];
      const std::uint8_t* kind = b.kinds + b.start[s];
      const std::uint32_t oldMax = std::max({b.startMax, ghostMax, eastMax});
      if (bound > b.exactLimit) {
        reduceLanes();
        bound = newMax;
      }
      const std::uint64_t reads = std::max<std::uint64_t>(bound, oldMax);
      const bool fast = reads <= b.exactLimit;
      std::uint32_t diagonalMax = 0;
      int x = xa;
      if (fast) {
        // The sums are flushed before a diagonal that could take them past 32768 steps.
        const int steps = (xb - xa + Lanes) / Lanes;
        if (pending + steps > 32768) flushSums();
        pending += steps;
        bound = 2 * reads + q / 2 + 1;
        // Lanes cells from x on; lanes beyond xb are computed but not kept (their cells
        // lie outside the tile and are written back unchanged). Arithmetic that could wrap
        // in such lanes is done unsigned.
        auto step = [&](int x, bool partial) __attribute__((always_inline)) {
          VU west, south, east, north, centre;
          std::memcpy(&west, prev + x - 1, sizeof west);
          std::memcpy(&south, prev + x, sizeof south);
          std::memcpy(&east, next + x + 1, sizeof east);
          std::memcpy(&north, next + x, sizeof north);
          std::memcpy(&centre, centreIn + x, sizeof centre);
          VK kb;
          std::memcpy(&kb, kind + x, sizeof kb);
          // Widened in two steps: the compiler widens bytes straight to 32 bits one lane
          // at a time.
          const VI k = __builtin_convertvector(__builtin_convertvector(kb, VH), VI);
          // Exact: q + 4 * exactLimit < 2^32. avg and centre are below 2^30, so d read as
          // signed is the true correction avg - centre.
          const VU avg = (west + south + east + north + q) >> 2;
          const VU d = avg - centre;
          // All ones in the lanes where d is negative.
          const VU sg = (VU)((VI)d >> 31);
          // The reference's terms d / 2, d / 4, d / 8, d / 16 truncated toward zero (one
          // truncated halving after another is the truncated quotient by their product;
          // once a term is 0 all later ones are, so its early stop changes nothing). Each
          // is the sign of d times |d| shifted right; centre + d + terms = avg + terms.
          VU value;
          if constexpr (Mode == RelaxMode::Analysis) {
            const VU a = (d ^ sg) - sg;  // |d|, below 2^30
            const VU terms = (a >> 1) + (a >> 2) + (a >> 3) + (a >> 4);
            value = avg + ((terms ^ sg) - sg);
          } else {
            // d + 1 when negative, so that the arithmetic shift truncates toward zero.
            value = avg + (VU)((VI)(d - sg) >> 1);
          }
          // Results stay below 2^31, so a set top bit is a negative value: clamp it to 0.
          value &= ~(VU)((VI)value >> 31);
          // A lane comparison gives all ones or zero: it selects by the cell's kind
          // (1 relaxes, 2 takes the largest neighbour, 0 becomes 0).
          VU out = value & (VU)(k == 1);
          if constexpr (Mode == RelaxMode::EngageRefinement) {
            // Kind 2 is the only one with bit 1 set; most runs of lanes have none.
            std::uint64_t kinds[Lanes / 8];
            std::memcpy(kinds, kind + x, sizeof kinds);
            std::uint64_t any = 0;
            for (const std::uint64_t k8 : kinds) any |= k8;
            if (any & 0x0202020202020202ull) {
              const VI m1 = (VI)west > (VI)south ? (VI)west : (VI)south;
              const VI m2 = (VI)east > (VI)north ? (VI)east : (VI)north;
              out |= (VU)(m1 > m2 ? m1 : m2) & (VU)(k == 2);
            }
          }
          if (partial) {
            VI lane;
            for (int i = 0; i < Lanes; ++i) lane[i] = i;
            const VU keep = (VU)(lane + x <= xb);
            // Lanes past the end keep what the cells hold (a ghost row may already be in).
            VU kept;
            std::memcpy(&kept, cur + x, sizeof kept);
            const VU stored = (out & keep) | (kept & ~keep);
            std::memcpy(cur + x, &stored, sizeof stored);
            out &= keep;
          } else {
            std::memcpy(cur + x, &out, sizeof out);
          }
          // Signed compares are exact here: every value is below 2^31.
          vmax = vmax > (VI)out ? vmax : (VI)out;
          sumLo += out & 0xFFFFu;
          sumHi += out >> 16;
        };
        for (; x + Lanes - 1 <= xb; x += Lanes) step(x, false);
        if (x <= xb) {
          step(x, true);
          x = xb + 1;
        }
      }
      for (; x <= xb; ++x) {
        const std::uint32_t v =
            RelaxCell<Mode>(prev[x - 1], prev[x], next[x + 1], next[x], centreIn[x], kind[x], q);
        cur[x] = v;
        diagonalMax = std::max(diagonalMax, v);
        result.sum += v;
      }
      newMax = std::max(newMax, diagonalMax);
      bound = std::max<std::uint64_t>(bound, diagonalMax);
      if (b.columnOut != nullptr && xa == 1) b.columnOut[s - 1] = cur[1];
      if (b.haloOut != nullptr && xb == w - 2) {
        const int y = s - (w - 2);
        b.haloOut[y] = cur[w - 2];
        // Published every few rows: each store may cost the reader's cache line a trip.
        if (b.haloOutRows != nullptr && (y % kHaloRowsPerPublish == 0 || y == top)) {
          b.haloOutRows->store(y, std::memory_order_release);
        }
      }
      if (b.progress != nullptr && s % kDiagonalsPerPublish == 0) {
        b.progress->done.store((std::int64_t(b.sweep) << 32) | s, std::memory_order_release);
      }
    }
  }
  flushSums();
  reduceLanes();
  if (b.progress != nullptr) {
    b.progress->done.store((std::int64_t(b.sweep) << 32) | kSweepFinished,
                           std::memory_order_release);
  }
  result.max = newMax;
  result.overflow = newMax > kFieldDivergenceLimit;
  return result;
}

BandResult SweepBandAnalysis(const BandView& b) { return SweepBandT<RelaxMode::Analysis, 8>(b); }
BandResult SweepBandRefinement(const BandView& b) {
  return SweepBandT<RelaxMode::EngageRefinement, 8>(b);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) BandResult SweepBandAnalysisAvx2(const BandView& b) {
  return SweepBandT<RelaxMode::Analysis, 8>(b);
}
__attribute__((target("avx2"))) BandResult SweepBandRefinementAvx2(const BandView& b) {
  return SweepBandT<RelaxMode::EngageRefinement, 8>(b);
}
#define WB_AVX512_TARGET target("avx512f,avx512bw,avx512dq,avx512vl")
__attribute__((WB_AVX512_TARGET)) BandResult SweepBandAnalysisAvx512(const BandView& b) {
  return SweepBandT<RelaxMode::Analysis, 16>(b);
}
__attribute__((WB_AVX512_TARGET)) BandResult SweepBandRefinementAvx512(const BandView& b) {
  return SweepBandT<RelaxMode::EngageRefinement, 16>(b);
}
#undef WB_AVX512_TARGET
#endif

}  // namespace

BandFn SelectBandFn(RelaxMode mode, int lanes) {
  const bool analysis = mode == RelaxMode::Analysis;
#if defined(__x86_64__) && defined(__GNUC__)
  const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                      __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
  if (lanes != 8 && avx512) {
    return analysis ? SweepBandAnalysisAvx512 : SweepBandRefinementAvx512;
  }
  if (__builtin_cpu_supports("avx2")) {
    return analysis ? SweepBandAnalysisAvx2 : SweepBandRefinementAvx2;
  }
#endif
  (void)lanes;
  return analysis ? SweepBandAnalysis : SweepBandRefinement;
}

}  // namespace wb
