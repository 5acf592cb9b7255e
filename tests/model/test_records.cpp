/*
 * Checks the fixed-size little-endian images of pocket and operation records and the helpers
 * around them. EncodePocket and EncodeOperation must put each field at a fixed byte offset and
 * write every pointer member as a zero 4-byte slot. DecodePocket and DecodeOperation must skip
 * those slots, so decoding random bytes and encoding again gives the same bytes back, padding
 * included. NewOperation is checked for the defaults it takes from a table row and for the empty
 * plain streams it creates. OperationStatus is checked on fixed status words, and SetPocketField
 * on which names and values it accepts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "model/byte_io.h"
#include "model/pocket_fields.h"
#include "model/record_codec.h"
#include "model/records.h"
#include "model/result_stream.h"

namespace wb {
namespace {

// Reads the 8 bytes at offset as a little-endian double; the values are copied, not computed, so
// exact equality is the right test.
double DoubleAt(std::span<const std::uint8_t> image, std::size_t offset) {
  return GetLE<double>(image, offset);
}

TEST(PocketImage, FieldsSitAtTheirOffsets) {
  TPocketData pocket{};
  pocket.Flags = 5;
  pocket.Kind = 3;
  pocket.ToolD = 12.5;
  pocket.ToolZ = 4;
  pocket.CutStep = 40;
  pocket.MaterialIndex = 16;
  pocket.ToolMaterialYoung = 31600;
  // The image is 288 bytes and ToolMaterialYoung at offset 280 fills its last 8, so a shift of any
  // field or a size change shows up below.
  const PocketImage image = EncodePocket(pocket);
  EXPECT_EQ(image.size(), 288u);
  EXPECT_EQ(GetLE<std::int32_t>(image, 0), 5);
  EXPECT_EQ(GetLE<std::int32_t>(image, 8), 3);
  EXPECT_EQ(DoubleAt(image, 80), 12.5);
  EXPECT_EQ(GetLE<std::int32_t>(image, 112), 4);
  EXPECT_EQ(GetLE<std::int32_t>(image, 164), 40);
  EXPECT_EQ(GetLE<std::int32_t>(image, 216), 16);
  EXPECT_EQ(DoubleAt(image, 280), 31600.0);
}

TEST(PocketImage, NewRecordIsAllZero) {
  const PocketImage image = EncodePocket(TPocketData{});
  // A zero-initialised record must encode with no set byte anywhere, padding and unused gaps
  // included.
  for (std::uint8_t b : image) ASSERT_EQ(b, 0);
}

TEST(PocketImage, PointerSlotIsWrittenAsZeroAndIgnoredOnRead) {
  TPocketData pocket{};
  // Any nonzero address will do; the encoder must not store it.
  pocket.GeometrySeries = reinterpret_cast<chart::Series*>(0x1234);
  PocketImage image = EncodePocket(pocket);
  EXPECT_EQ(GetLE<std::uint32_t>(image, 72), 0u);
  // A nonzero value in the file slot shows that DecodePocket never turns stored bytes into a
  // pointer.
  PutLE<std::uint32_t>(image, 72, 0xDEADBEEF);
  TPocketData read{};
  DecodePocket(image, read);
  EXPECT_EQ(read.GeometrySeries, nullptr);
}

// A file image with arbitrary bytes everywhere but the pointer slots survives
// decode and encode byte for byte: padding included.
TEST(PocketImage, DecodeEncodeKeepsEveryByte) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    PocketImage image;
    for (auto& b : image) b = static_cast<std::uint8_t>(random());
    // Encode always writes zero in the pointer slot, so only an image with zero there can
    // round-trip.
    PutLE<std::uint32_t>(image, 72, 0);
    TPocketData pocket{};
    DecodePocket(image, pocket);
    EXPECT_EQ(EncodePocket(pocket), image);
  }
}

TEST(OperationImage, NewOperationHasItsDefaultsAtTheirOffsets) {
  TPocketData pocket{};
  // Argument 3 is a table row index; the code 4 and host parameter 1 checked below come from that
  // row.
  auto operation = NewOperation(&pocket, 3);
  const OperationImage image = EncodeOperation(*operation);
  EXPECT_EQ(image.size(), 104u);
  EXPECT_EQ(GetLE<std::uint32_t>(image, 0), 0u);
  EXPECT_EQ(GetLE<std::int32_t>(image, 8), 3);
  EXPECT_EQ(GetLE<std::int32_t>(image, 12), 4);  // code of row 3
  EXPECT_EQ(GetLE<std::int32_t>(image, 24), 1);  // host parameter 3 of row 3
  EXPECT_EQ(DoubleAt(image, 72), -1.0);
  EXPECT_EQ(DoubleAt(image, 88), 1.0);
  EXPECT_EQ(DoubleAt(image, 96), -1.0);
  // Each listed 4-byte slot must encode as zero, whatever the live operation holds there.
  for (std::size_t slot : {4, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68, 80}) {
    EXPECT_EQ(GetLE<std::uint32_t>(image, slot), 0u) << "pointer slot " << slot;
  }
}

TEST(OperationImage, NewOperationOwnsTwelveEmptyPlainStreams) {
  TPocketData pocket{};
  auto operation = NewOperation(&pocket, 8);
  EXPECT_EQ(operation->Pocket, &pocket);
  EXPECT_EQ(operation->Code, -3);
  for (OperationStreamField field : kOperationStreams) {
    // kOperationStreams holds pointers to members, so one loop reaches every stream member of the
    // operation.
    const auto& stream = (*operation).*field;
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Size(), 0);
    EXPECT_EQ(stream->Level(), ResultStream::kPlain);
  }
}

TEST(OperationImage, DecodeEncodeKeepsEveryByteAndLeavesLiveFieldsAlone) {
  std::mt19937 random(11);
  TPocketData pocket{};
  for (int round = 0; round < 20; ++round) {
    OperationImage image;
    for (auto& b : image) b = static_cast<std::uint8_t>(random());
    for (std::size_t slot : {4, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68, 80}) {
      PutLE<std::uint32_t>(image, slot, 0);
    }
    auto operation = NewOperation(&pocket, 0);
    // The stream pointer is taken before decoding to show that decoding fills the record but keeps
    // its live objects and pocket link.
    ResultStream* motion = operation->MotionStream.get();
    DecodeOperation(image, *operation);
    EXPECT_EQ(EncodeOperation(*operation), image);
    EXPECT_EQ(operation->Pocket, &pocket);
    EXPECT_EQ(operation->MotionStream.get(), motion);
  }
}

TEST(OperationStatusWord, StageAndFailedStage) {
  // Adding kFeedLowered to 0x11 must not change the stage it yields.
  EXPECT_EQ(OperationStatus::Stage(0x11 | OperationStatus::kFeedLowered), 1u);
  EXPECT_EQ(OperationStatus::FailedStage(0x1A), 3u);
  EXPECT_EQ(OperationStatus::FailedStage(0x08), 1u);
}

}  // namespace
}  // namespace wb

namespace wb {
namespace {

TEST(PocketFieldsByName, SetsKnownFieldsAndRefusesTheRest) {
  struct Case {
    const char* name;
    double value;
    bool set;
  };
  // Integer fields refuse fractions, CutStep refuses a value beyond 32-bit range, FeatureTag takes
  // the whole unsigned 32-bit range but no negatives, pointer fields can't be set by name, and
  // names match case-sensitively; an empty result means success.
  const Case cases[] = {
      {"ToolD", 12.5, true},        {"ToolZ", 4, true},        {"ToolZ", 2.5, false},
      {"CutStep", 1e12, false},     {"FeatureTag", -1, false}, {"FeatureTag", 4294967295.0, true},
      {"GeometrySeries", 0, false}, {"toold", 1, false},       {"ToolMaterialYoung", 31600, true},
  };
  for (const auto& c : cases) {
    TPocketData pocket{};
    EXPECT_EQ(SetPocketField(pocket, c.name, c.value).empty(), c.set) << c.name << " " << c.value;
  }
  // The second part checks that accepted values really land, including the largest unsigned 32-bit
  // value.
  TPocketData pocket{};
  SetPocketField(pocket, "ToolD", 12.5);
  SetPocketField(pocket, "FeatureTag", 4294967295.0);
  EXPECT_EQ(pocket.ToolD, 12.5);
  EXPECT_EQ(pocket.FeatureTag, 4294967295u);
}

}  // namespace
}  // namespace wb
