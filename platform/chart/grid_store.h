#pragma once
// The cell buffer of a colour grid: a growable array that asks the system for huge pages
// when it is large, since page faults, not copying, dominate filling a big grid.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

namespace chart {

void AdviseHugePages(void* data, std::size_t bytes);

template <class T>
class GridStore {
 public:
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }

  // Grows (geometrically) or shrinks to n cells; new cells get `fill`.
  void resize(std::size_t n, T fill) {
    if (n > capacity_) Reallocate(std::max(n, size_ + size_ / 2));
    std::fill(data() + std::min(size_, n), data() + n, fill);
    size_ = n;
  }
  // Exactly n cells of `fill`, nothing kept.
  void assign(std::size_t n, T fill) {
    if (n != capacity_) {
      reset();
      if (n) Reallocate(n);
    }
    std::fill(data(), data() + n, fill);
    size_ = n;
  }
  void reset() {
    data_.reset();
    size_ = capacity_ = 0;
  }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  static constexpr std::size_t kHuge = std::size_t{2} << 20;

  void Reallocate(std::size_t n) {
    std::size_t bytes = n * sizeof(T);
    void* p;
    if (bytes >= 4 * kHuge) {
      bytes = (bytes + kHuge - 1) / kHuge * kHuge;
      p = std::aligned_alloc(kHuge, bytes);
      if (p) AdviseHugePages(p, bytes);
    } else {
      p = std::malloc(bytes);
    }
    if (!p) throw std::bad_alloc();
    std::unique_ptr<T[], Free> fresh(static_cast<T*>(p));
    std::copy(data(), data() + size_, fresh.get());
    data_ = std::move(fresh);
    capacity_ = n;
  }

  std::unique_ptr<T[], Free> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace chart
