/*
 * Serves the fixed option lists minus any withdrawn names, copies texts and arrays into malloc'd
 * memory for C callers, and wraps the bounded file read and the write that replaces a file.
 */
#include "api_support.h"

#include <cstdint>
#include <cstring>
#include <span>

#include "platform/fs/bounded_read.h"
#include "platform/fs/replacement_file.h"

namespace nxopen {
namespace {

const std::vector<std::string>& Offered(int list) {
  // Indexed by list number, 0 to 6 as the header numbers them; the lists are built once, on first
  // use.
  static const std::vector<std::string> kLists[] = {
      {"mill_planar", "drill"}, {"FACE_MILLING_AREA"}, {"PROGRAM"},      {"MILL"},
      {"MILL_METHOD"},          {"MILL_AREA"},         {"CLSF_STANDARD"}};
  return kLists[list];
}

std::vector<std::string> Available(int list) {
  std::vector<std::string> out;
  for (const std::string& name : Offered(list))
    if (!Host().withdrawn.contains(name)) out.push_back(name);
  return out;
}

}  // namespace

bool IsAvailable(int list, const char* name) {
  if (!name) return false;
  const auto names = Available(list);
  return std::find(names.begin(), names.end(), name) != names.end();
}

int AskList(int list, int* count, char*** names) {
  const auto available = Available(list);
  *count = static_cast<int>(available.size());
  // An empty list leaves *names untouched, so callers clear it first.
  if (available.empty()) return 0;
  *names = static_cast<char**>(std::malloc(available.size() * sizeof(char*)));
  for (size_t i = 0; i < available.size(); ++i) (*names)[i] = CopyText(available[i]);
  return 0;
}

char* CopyText(std::string_view text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  return out;
}

void CopyInto(char* buffer, std::string_view text, size_t limit) {
  // Copies at most limit characters and then a terminator, so buffer must hold limit plus one
  // bytes; longer text is cut.
  const size_t n = std::min(text.size(), limit);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

void CopyVec(double out[3], const Vec3& v) {
  for (int i = 0; i < 3; ++i) out[i] = v[i];
}

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text) {
  return files::ReadBoundedFile(path, maxBytes, text);
}

bool WriteWholeFile(const std::string& path, std::string_view text) {
  return static_cast<bool>(files::SaveFile(path, text));
}

}  // namespace nxopen
