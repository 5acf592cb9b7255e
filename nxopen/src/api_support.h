// Helpers shared by the host's C API calls: memory handed out and the options on offer.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "journal.h"

struct UF_MODL_list_s {
  std::vector<tag_t> items;
};

namespace nxopen {

// Option lists: 0 the CAM types, 1 to 5 the subtype classes of "mill_planar", 6 the CLSF formats.
constexpr int kTypeList = 0;
constexpr int kFormatList = 6;
constexpr const char* kCamType = "mill_planar";
bool IsAvailable(int list, const char* name);
int AskList(int list, int* count, char*** names);

// Memory handed out: plain malloc, so that UF_free can take it back.
char* CopyText(std::string_view text);
void CopyInto(char* buffer, std::string_view text, size_t limit);
void CopyVec(double out[3], const Vec3& v);
template <typename T>
T* CopyArray(const std::vector<T>& items) {
  if (items.empty()) return nullptr;
  T* out = static_cast<T*>(std::malloc(items.size() * sizeof(T)));
  std::copy(items.begin(), items.end(), out);
  return out;
}

// The whole text of a regular file into `text`. False (errno set) for a missing or unreadable
// file and, at once, for a pipe, a device or a folder (EINVAL: a pipe would wait for a writer
// for ever) and for a file of more than `maxBytes` (EFBIG).
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text);
// CLSF files the stand-in reads back or copies: its own paths stay far below this.
inline constexpr std::size_t kMaxClsfFileBytes = std::size_t{1} << 30;
// `text` as the whole new content of `path`, written beside it and renamed into place. False
// when it cannot be written; a pipe nobody reads is refused at once.
bool WriteWholeFile(const std::string& path, std::string_view text);

}  // namespace nxopen
