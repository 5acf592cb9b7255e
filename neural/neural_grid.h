#pragma once
// The network's grids: flat arrays indexed [x][y] with X outer and Y inner, so that a
// column is contiguous. Cell (0, 0) lies at the box corner (xmin, ymin).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace wb {

struct CellXY {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const CellXY&, const CellXY&) = default;
};

template <class T>
class Grid {
 public:
  // Zero-filled; throws std::bad_alloc when the memory is not there.
  void Allocate(int nx, int ny) {
    cells_.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), T{});
    nx_ = nx;
    ny_ = ny;
  }
  void Release() {
    std::vector<T>().swap(cells_);
    nx_ = ny_ = 0;
  }
  // Its cells, handed over: the grid is empty after.
  std::vector<T> TakeCells() {
    std::vector<T> cells;
    cells.swap(cells_);
    nx_ = ny_ = 0;
    return cells;
  }
  bool Exists() const { return nx_ > 0 && ny_ > 0; }
  int Nx() const { return nx_; }
  int Ny() const { return ny_; }
  bool Contains(int x, int y) const { return x >= 0 && x < nx_ && y >= 0 && y < ny_; }

  T& At(int x, int y) { return cells_[Index(x, y)]; }
  const T& At(int x, int y) const { return cells_[Index(x, y)]; }
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(ny_) +
           static_cast<std::size_t>(y);
  }
  std::span<T> Cells() { return cells_; }
  std::span<const T> Cells() const { return cells_; }
  void Fill(T value) { std::fill(cells_.begin(), cells_.end(), value); }

  friend bool operator==(const Grid&, const Grid&) = default;

 private:
  int nx_ = 0;
  int ny_ = 0;
  std::vector<T> cells_;
};

// A square Boolean stencil of a disc: Size x Size, centre at (Size - 1) / 2.
struct DiskMask {
  int Size = 0;
  std::vector<std::uint8_t> Cells;  // [i * Size + j]
  bool At(int i, int j) const { return Cells[static_cast<std::size_t>(i) * Size + j] != 0; }
  int Count() const { return static_cast<int>(std::count(Cells.begin(), Cells.end(), 1)); }
};

// The largest radius BuildDiskMask builds: no layer is more than 4097 cells across its
// shorter side, so a wider disc covers any layer across and is never useful.
inline constexpr int kMaxDiskRadius = 8192;

// c := Ceil(radius); the mask is (2c + 1) square with cell (i, j) set when
// (i - c)² + (j - c)² < limit, limit = c² + 1e-12 with roundUp (the integer disc of radius
// c, boundary included) or radius² + 1e-12 without (cells strictly inside the radius).
// A radius below 0 or not a number gives the one centre cell. Returns the side; 0 with an
// empty mask for an infinite radius or one above kMaxDiskRadius.
int BuildDiskMask(DiskMask& mask, bool roundUp, double radius);

}  // namespace wb
