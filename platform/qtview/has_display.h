#pragma once
// Whether a program started here can open windows on a screen: X or Wayland named in the
// environment. The programs run offscreen otherwise (where they are asked to).

#include <cstdlib>

namespace qtview {

inline bool HasDisplay() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace qtview
