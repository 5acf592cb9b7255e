/*
 * Makes new operation records and resolves a pocket's rapid feed.
 */
#include "model/records.h"

#include "model/result_stream.h"
#include "model/tables.h"
#include "platform/text/loose_number.h"

namespace wb {

double RapidFeedOrDefault(double rapid) {
  // Any value that text::IsPositiveValue rejects falls back to kDefaultRapidFeed.
  return text::IsPositiveValue(rapid) ? rapid : kDefaultRapidFeed;
}

// Defined here, where ResultStream is a complete type, which the unique_ptr members need in order
// to delete their streams.
TOperationData::TOperationData() = default;
TOperationData::~TOperationData() = default;

std::unique_ptr<TOperationData> NewOperation(TPocketData* pocket, std::int32_t constIndex) {
  auto operation = std::make_unique<TOperationData>();
  operation->Pocket = pocket;
  operation->ConstIndex = constIndex;
  // With no row for the index, Code and the host parameters keep their 0 defaults.
  if (const TOperationConst* row = FindOperationConst(constIndex)) {
    operation->Code = row->Code;
    operation->HostParam1 = row->HostParam1;
    operation->HostParam2 = row->HostParam2;
    operation->HostParam3 = row->HostParam3;
  }
  // Each of the twelve stream members gets a separate new stream through its member pointer.
  for (OperationStreamField field : kOperationStreams) (*operation).*field = NewResultStream();
  return operation;
}

}  // namespace wb
