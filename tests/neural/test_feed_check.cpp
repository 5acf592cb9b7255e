// The table feed is checked with the other inputs of the planner.
#include <gtest/gtest.h>

#include <cmath>

#include "neural/neural_setup.h"
#include "neural/neural_texts.h"
#include "platform/text/format.h"
#include "tests/neural/neural_test_util.h"

namespace wb {
namespace {

TEST(NeuralSetup, TableFeedMustBePositive) {
  for (double feed : {0.0, -250.0, std::nan("")}) {
    NeuralInput input = test::RectangleInput(100, 60);
    input.Pocket.TableFeed = feed;
    NeuralDerived d;
    std::string error;
    EXPECT_FALSE(DeriveNeuralValues(input, d, error)) << feed;
    EXPECT_EQ(error, text::Format(neural_text::kTableFeed, feed)) << feed;
  }
  // The checks of the specified inputs come first.
  NeuralInput input = test::RectangleInput(100, 60);
  input.Pocket.TableFeed = 0;
  input.Pocket.ToolD = 0;
  NeuralDerived d;
  std::string error;
  EXPECT_FALSE(DeriveNeuralValues(input, d, error));
  EXPECT_NE(error, text::Format(neural_text::kTableFeed, 0.0));
}

}  // namespace
}  // namespace wb
