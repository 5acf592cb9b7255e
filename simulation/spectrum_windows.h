#pragma once
// Window functions that weight each analysis window of the force before its transform.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wb {

inline constexpr int kWindowMethodCount = 9;

// Items of the window-method list of the Setup page, by index (the index is what the
// settings store). The Latin names are kept as the program has always shown them.
inline constexpr std::array<std::string_view, kWindowMethodCount> kWindowMethodNames = {
    "нет предварительной обработки",
    "трапецидальное косинусное окно (Cosine Tapered)",
    "плосковершинное окно (Flat Top)",
    "окно Блэкмана (Blackman)",
    "окно Блэкмана-Херриса (Blackman-Harris)",
    "уточненное окно Блэкмана (Exac Blackman)",
    "окно Хемминга (Namming)",
    "окно Хеннинга (Hanning)",
    "треугольное окно (Triangle)",
};

// The window methods in list order; the settings store the index.
enum class WindowMethod : std::int32_t {
  kNone,
  kCosineTapered,
  kFlatTop,
  kBlackman,
  kBlackmanHarris,
  kExactBlackman,
  kHamming,
  kHanning,
  kTriangle,
};

// The weights w[0..n-1] of window `method`; a value outside the list is no window (all 1).
std::vector<double> WindowFunction(WindowMethod method, std::size_t n);

}  // namespace wb
