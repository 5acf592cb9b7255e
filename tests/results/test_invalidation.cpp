// Result invalidation by result group, per operation and per pocket.

#include <gtest/gtest.h>

#include "model/stages/result_invalidation.h"
#include "tests/results/pocket_rig.h"

namespace wb {
namespace {

using testing::PocketRig;

std::unique_ptr<TOperationData> Computed(int row, std::uint32_t status) {
  auto op = NewOperation(nullptr, row);
  op->Status = status;
  op->Duration = 100;
  op->WindowShift = 0.25;
  op->MaxDeflection = 0.02;
  for (auto field : kOperationStreams) ((*op).*field)->Write(std::vector<std::uint8_t>(10, 1));
  return op;
}

// Which streams are left with content, in file order (1 = kept).
std::string Kept(const TOperationData& op) {
  std::string s;
  for (auto field : kOperationStreams) s += ((op.*field)->Size() > 0) ? '1' : '0';
  return s;
}

TEST(Invalidation, OperationMasks) {
  struct Case {
    int row;
    std::uint32_t status;
    std::int32_t mask;
    std::uint32_t status_after;
    const char* streams;  // network x8, motion, picture, forces, spectrum
    double duration, shift, deflection;
  };
  const Case cases[] = {
      {0, 0x103, 8, 0x102, "111111111110", 100, 1, -1},  // flags kept, duration kept
      {0, 0x1C3, 4, 1, "111111111000", -1, 1, -1},       // motion and network streams kept
      {0, 3, 1, 0, "000000000000", -1, 1, -1},           // host path: full reset
      {6, 3, 1, 3, "111111111111", 100, 0.25, 0.02},     // neural op untouched by mask 1
      {6, 3, 2, 0, "000000000000", -1, 1, -1},
      {6, 3, 5, 1, "111111111000", -1, 1, -1},   // neural op: emulation reset
      {0, 1, 8, 1, "111111111110", 100, 1, -1},  // stage 1 keeps its status
      {0, 1, 4, 1, "111111111000", -1, 1, -1},
      {0, 3, 0, 3, "111111111111", 100, 0.25, 0.02},
      // Failure marks of a reset stage go with it; a failed path stays under mask 4.
      {0, 0x8, 4, 0x8, "111111111000", -1, 1, -1},
      {0, 0x11, 4, 1, "111111111000", -1, 1, -1},
      {0, 0x11, 8, 0x11, "111111111110", 100, 1, -1},
      {0, 0x15A, 8, 0x142, "111111111110", 100, 1, -1},
      {0, 0x15A, 4, 1, "111111111000", -1, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "row " << c.row << " status " << std::hex << c.status << " mask " << c.mask);
    auto op = Computed(c.row, c.status);
    InvalidateOperationResults(op.get(), c.mask);
    EXPECT_EQ(op->Status, c.status_after);
    EXPECT_EQ(Kept(*op), c.streams);
    EXPECT_EQ(op->Duration, c.duration);
    EXPECT_EQ(op->WindowShift, c.shift);
    EXPECT_EQ(op->MaxDeflection, c.deflection);
    for (auto field : kOperationStreams) {
      if ((*op.*field)->Size() == 0) {
        EXPECT_EQ((*op.*field)->Level(), ResultStream::kPlain);
      }
    }
  }
  InvalidateOperationResults(nullptr, 15);  // nothing to do, no crash
}

TEST(Invalidation, PocketMaskOneResetsTheSixHostOperations) {
  PocketRig rig;
  TPocketData* p = rig.Add(1);
  rig.AddOperations(p, 3);
  p->Flags = 1 | 2 | 4 | 8 | 0x10000;
  rig.pockets.InvalidatePocketResults(p, 1);
  vcl::TreeNode* node = rig.pockets.FindPocketNode(p);
  for (int i = 0; i < node->Count(); ++i) {
    const TOperationData* op = PocketTree::OperationOf(node->Item(i));
    SCOPED_TRACE(i);
    EXPECT_EQ(op->Status, i < 6 ? 0u : 3u);
    EXPECT_EQ(op->MotionStream->Size(), i < 6 ? 0 : 300);
  }
  EXPECT_EQ(p->Flags, 2 | 4 | 8);  // only the mask's bit goes (and bits above 16)
  EXPECT_EQ(rig.iconUpdates, 1);
  EXPECT_EQ(rig.pumps, 1);

  TPocketData stray;
  stray.Flags = 15;
  rig.pockets.InvalidatePocketResults(&stray, 4);
  EXPECT_EQ(stray.Flags, 11);
  EXPECT_EQ(rig.iconUpdates, 1);
  rig.pockets.InvalidatePocketResults(nullptr, 4);
}

}  // namespace
}  // namespace wb
