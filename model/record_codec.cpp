/*
 * Converts pocket and operation records to and from their fixed file images. Each record has one
 * list of (offset, field) calls; Writer turns that list into PutLE stores and Reader turns it into
 * GetLE loads, so encoding and decoding share the same offsets. Encoding writes pointer slots as
 * 0, and decoding leaves the matching members alone. Padding bytes are copied between the image
 * and the record's Padding array, so a decoded record encodes back to the same bytes.
 */
#include "model/record_codec.h"

#include <algorithm>
#include <type_traits>

#include "model/byte_io.h"

namespace wb {
namespace {

// There are seven 4-byte gaps for the 28 Padding bytes. Slot i holds Padding[4i..4i+3]; for
// example, offset 76 holds Padding[4..7].
constexpr std::array<std::size_t, 7> kPocketPadding = {12, 76, 132, 172, 220, 236, 260};
constexpr std::size_t kPocketSeriesSlot = 72;
constexpr std::size_t kOperationPocketSlot = 4;
// These are in kOperationStreams order: eleven consecutive slots from 28, then 80 after Duration
// at 72.
constexpr std::array<std::size_t, 12> kOperationStreamSlots = {28, 32, 36, 40, 44, 48,
                                                               52, 56, 60, 64, 68, 80};
constexpr std::size_t kOperationPadding = 84;

// One list of (offset, field) pairs serves both directions.
template <typename Pocket, typename Fn>
void ForEachPocketField(Pocket& p, Fn&& fn) {
  // Each field takes as many bytes as its member type. For example, Kind (int32) ends at 12, and
  // the padding slot 12..15 brings Area (double) to 16.
  fn(0, p.Flags);
  fn(4, p.FeatureTag);
  fn(8, p.Kind);
  fn(16, p.Area);
  fn(24, p.Depth);
  fn(32, p.CornerRadius);
  fn(40, p.FloorRadius);
  fn(48, p.TaperAngle);
  fn(56, p.FloorFaceTag);
  fn(60, p.OperationTag);
  fn(64, p.ToolTag);
  fn(68, p.GeometryTag);
  fn(80, p.ToolD);
  fn(88, p.ToolL);
  fn(96, p.ToolFL);
  fn(104, p.ToolR1);
  fn(112, p.ToolZ);
  fn(116, p.CutSpeedAuto);
  fn(120, p.CutSpeed);
  fn(128, p.ToothFeedAuto);
  fn(136, p.ToothFeed);
  fn(144, p.TableFeed);
  fn(152, p.CutDepthAuto);
  fn(156, p.CutDepth);
  fn(160, p.CutStepAuto);
  fn(164, p.CutStep);
  fn(168, p.SafetyDistanceAuto);
  fn(176, p.SafetyDistance);
  fn(184, p.EngagesTypeAuto);
  fn(188, p.EngagesType);
  fn(192, p.EngagesAngle);
  fn(196, p.EngagesSpiral);
  fn(200, p.FilletsTypeAuto);
  fn(204, p.FilletsType);
  fn(208, p.FilletsRadius);
  fn(216, p.MaterialIndex);
  fn(224, p.Rapid);
  fn(232, p.SpindelResonance);
  fn(240, p.SpindelFreq);
  fn(248, p.SpindelFrict);
  fn(256, p.BlankResonance);
  fn(264, p.BlankFreq);
  fn(272, p.BlankFrict);
  fn(280, p.ToolMaterialYoung);
}

template <typename Operation, typename Fn>
void ForEachOperationField(Operation& o, Fn&& fn) {
  // Offset 4 is the Pocket pointer slot, and 28..71 are stream slots, so ConstIndex follows at 8
  // and Duration at 72.
  fn(0, o.Status);
  fn(8, o.ConstIndex);
  fn(12, o.Code);
  fn(16, o.HostParam1);
  fn(20, o.HostParam2);
  fn(24, o.HostParam3);
  fn(72, o.Duration);
  fn(88, o.WindowShift);
  fn(96, o.MaxDeflection);
}

template <std::size_t N>
auto Writer(std::array<std::uint8_t, N>& image) {
  // The lambda keeps a reference to the array, so it must only be used while the array lives, as
  // in the immediate calls below.
  return
      [&image](std::size_t offset, const auto& value) { PutLE(std::span(image), offset, value); };
}

template <std::size_t N>
auto Reader(std::span<const std::uint8_t, N> image) {
  return [image](std::size_t offset, auto& value) {
    // The load type is taken from the field itself, so each field reads exactly its own width and
    // signedness.
    value = GetLE<std::remove_cvref_t<decltype(value)>>(image, offset);
  };
}

}  // namespace

PocketImage EncodePocket(const TPocketData& pocket) {
  // Value-initialised, so any byte not written below stays 0.
  PocketImage image{};
  ForEachPocketField(pocket, Writer(image));
  // This is the GeometrySeries slot. It is always 0, whatever the pointer holds.
  PutLE<std::uint32_t>(image, kPocketSeriesSlot, 0);
  for (std::size_t i = 0; i < kPocketPadding.size(); ++i) {
    std::copy_n(pocket.Padding.begin() + i * 4, 4, image.begin() + kPocketPadding[i]);
  }
  return image;
}

void DecodePocket(std::span<const std::uint8_t, kPocketImageSize> image, TPocketData& pocket) {
  // The span's fixed extent makes a wrongly sized image a compile-time error.
  ForEachPocketField(pocket, Reader(image));
  for (std::size_t i = 0; i < kPocketPadding.size(); ++i) {
    std::copy_n(image.begin() + kPocketPadding[i], 4, pocket.Padding.begin() + i * 4);
  }
}

OperationImage EncodeOperation(const TOperationData& operation) {
  // MaxDeflection (double at 96) ends exactly at the image size of 104.
  OperationImage image{};
  ForEachOperationField(operation, Writer(image));
  PutLE<std::uint32_t>(image, kOperationPocketSlot, 0);
  for (std::size_t slot : kOperationStreamSlots) PutLE<std::uint32_t>(image, slot, 0);
  std::copy_n(operation.Padding.begin(), 4, image.begin() + kOperationPadding);
  return image;
}

void DecodeOperation(std::span<const std::uint8_t, kOperationImageSize> image,
                     TOperationData& operation) {
  ForEachOperationField(operation, Reader(image));
  std::copy_n(image.begin() + kOperationPadding, 4, operation.Padding.begin());
}

}  // namespace wb
