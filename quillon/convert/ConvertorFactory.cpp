// CreateConvertor: one line per output type. A type without a line converts nothing.
#include "quillon/convert/CP2JConvertor.h"
#include "quillon/convert/CP2TConvertor.h"
#include "quillon/convert/CP2WConvertor.h"
#include "quillon/convert/Convertor.h"

std::unique_ptr<CConvertor> CreateConvertor(OutputType type) {
  if (type == kOutputDocx) return std::make_unique<CP2WConvertor>();
  if (type == kOutputText) return std::make_unique<CP2TConvertor>();
  if (type == kOutputJpeg) return std::make_unique<CP2JConvertor>();
  return nullptr;
}
