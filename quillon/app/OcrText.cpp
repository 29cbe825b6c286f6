// Page lists are written one number at a time ("1, 2, 5"): a scanned file rarely has more than a
// few pages that stay pictures, and a row's reader wants the numbers to look them up.
#include "quillon/app/OcrText.h"

#include <cmath>

#include "quillon/app/TextFormat.h"

namespace {

constexpr char16_t kReadingFormat[] = u"正在识别文件%s第%d页的文字...";
constexpr char16_t kReadFormat[] = u"第%s页已识别为文字(平均置信度%d)";
constexpr char16_t kKeptFormat[] = u"第%s页未能识别,保留为图片";

void appendNumber(std::u16string& list, int number) {
  if (!list.empty()) list += u", ";
  list += FormatText(u"%d", {number});
}

}  // namespace

std::u16string OcrStateText(std::u16string_view name, int page) {
  return FormatText(kReadingFormat, {name, page}, kMaxPath);
}

std::u16string OcrOutcomeText(const std::vector<OcrPage>& pages) {
  std::u16string read, kept;
  double sum = 0;
  int count = 0;
  for (const OcrPage& o : pages) {
    if (o.result == OcrResult::Recognised) {
      appendNumber(read, o.page);
      sum += o.confidence;
      ++count;
    } else {
      appendNumber(kept, o.page);
    }
  }
  std::u16string text;
  if (count > 0) {
    const int mean = static_cast<int>(std::lround(sum / count));
    text = FormatText(kReadFormat, {std::u16string_view(read), mean}, 0);
  }
  if (!kept.empty()) {
    if (!text.empty()) text += u"; ";
    text += FormatText(kKeptFormat, {std::u16string_view(kept)}, 0);
  }
  return text;
}
