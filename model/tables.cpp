/*
 * Looks up rows of the built-in strategy and material tables by index, and turns a record's row
 * into display text. A null record or an index outside the table gives fixed fallback text, or
 * host mode 8.
 */
#include "model/tables.h"

#include "model/records.h"
#include "platform/text/cp1251.h"

namespace wb {

const TOperationConst* FindOperationConst(std::int32_t index) {
  return index >= 0 && index < kOperationCount ? &OperationTable[index] : nullptr;
}

const TMaterialConst* FindMaterial(std::int32_t index) {
  return index >= 0 && index < kMaterialCount ? &MaterialTable[index] : nullptr;
}

namespace {
const TOperationConst* RowOf(const TOperationData* operation) {
  return operation ? FindOperationConst(operation->ConstIndex) : nullptr;
}
}  // namespace

std::string GetOperationName(const TOperationData* operation) {
  const TOperationConst* row = RowOf(operation);
  return std::string(row ? row->Name : "Неизвестный метод");
}

std::string GetOperationShortName(const TOperationData* operation) {
  const TOperationConst* row = RowOf(operation);
  return std::string(row ? row->ShortName : "Неизвест.");
}

std::int32_t GetOperationHostMode(const TOperationData* operation) {
  const TOperationConst* row = RowOf(operation);
  return row ? row->HostMode : 8;
}

std::string GetMaterialName(const TPocketData* pocket) {
  const TMaterialConst* row = pocket ? FindMaterial(pocket->MaterialIndex) : nullptr;
  if (!row) return "неизвестный материал";
  std::string bytes = text::Utf8ToCp1251(row->Name);
  // The bit is set on the code-page-1251 byte, where a capital differs from its small letter by
  // that bit, rather than on UTF-8 bytes, where it would change a multi-byte character's lead
  // byte; an empty name is left as it is.
  if (!bytes.empty()) bytes[0] = static_cast<char>(static_cast<unsigned char>(bytes[0]) | 0x20);
  return text::Cp1251ToUtf8(bytes);
}

}  // namespace wb
