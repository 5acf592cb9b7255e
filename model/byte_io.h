#pragma once
// Little-endian reads and writes of fixed-layout file images. The images are written
// field by field, never by copying a native struct.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace wb {

static_assert(std::endian::native == std::endian::little,
              "file images are little endian and written by copying scalar bytes");

template <typename T>
void PutLE(std::span<std::uint8_t> image, std::size_t offset, T value) {
  static_assert(std::is_arithmetic_v<T>);
  std::memcpy(image.data() + offset, &value, sizeof(T));
}

template <typename T>
T GetLE(std::span<const std::uint8_t> image, std::size_t offset) {
  static_assert(std::is_arithmetic_v<T>);
  T value;
  std::memcpy(&value, image.data() + offset, sizeof(T));
  return value;
}

}  // namespace wb
