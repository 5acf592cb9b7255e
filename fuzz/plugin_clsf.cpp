// The plug-in's reader of the CLSF files the host writes.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "plugin/clsf_reader.h"

namespace {

class NullSink final : public plugin::ClsfSink {
 public:
  void Line(float, float, float, float) override {}
  void Circle(float, float, float, float, const plugin::ClsfArc&, std::int32_t) override {}
  void Warning(std::string_view, std::size_t) override {}
  void LongLineSkipped(std::size_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NullSink sink;
  // The file form, with its line splitting, over the bytes as they are.
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  plugin::ReadClsfFile(file, sink);
  std::fclose(file);
  return 0;
}
