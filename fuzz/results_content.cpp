// The plain content of a results file. What loads must save back to the same bytes.
#include <cstdint>
#include <vector>

#include "model/results/plain_io.h"
#include "model/results/results_document.h"

namespace {

// Writes the document's settings block and saved content to memory. Both passes go through it, so
// the check compares one save with another.
std::vector<std::uint8_t> Saved(const wb::ResultsDocument& doc) {
  wb::VectorPlainOut out;
  wb::WriteResultsContent(out, doc.SettingsBlock, doc.Saved());
  return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wb::MemoryPlainIn in({data, size});
  wb::ResultsDocument doc;
  const wb::ResultsLoadOutcome outcome = wb::ReadResultsContent(in, doc);
  (void)wb::LoadErrorDetail(outcome);
  if (outcome.Code != wb::ResultsFileCode::kOk) return 0;

  // A load that succeeded must read back after one save, and the second save must give the same
  // bytes as the first.
  const std::vector<std::uint8_t> first = Saved(doc);
  wb::MemoryPlainIn again(first);
  wb::ResultsDocument back;
  if (wb::ReadResultsContent(again, back).Code != wb::ResultsFileCode::kOk) __builtin_trap();
  if (Saved(back) != first) __builtin_trap();
  return 0;
}
