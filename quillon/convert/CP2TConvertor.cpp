// Each page is gathered in memory and appended with one write: the same bytes as writing item by
// item, without a system call per run of characters. Once one write failed the file can only be
// incomplete, so TempOutput refuses every later write and EndDoc drops the file.
#include "quillon/convert/CP2TConvertor.h"

#include <bit>
#include <cstring>
#include <string>

#include "pagina/PageRecordView.h"
#include "quillon/convert/OutputName.h"

namespace {

constexpr char16_t kLineEnd[] = u"\r\n";
constexpr char16_t kPageSeparator[] = u"\r\n\r\n\r\n";
constexpr unsigned char kByteOrderMark[] = {0xFF, 0xFE};  // UTF-16 little-endian

// UTF-16 code units as little-endian bytes, whatever the host order. The string grows once per
// run, not once per byte: this loop is most of what the text output costs beyond reading pages.
void appendLittleEndian(std::string& out, const char16_t* text, std::size_t count) {
  const std::size_t at = out.size();
  out.resize(at + 2 * count);
  char* to = out.data() + at;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(to, text, 2 * count);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      to[2 * i] = static_cast<char>(text[i] & 0xFF);
      to[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
  }
}

}  // namespace

int CP2TConvertor::BeginDoc(vel_IPdfDoc*, const ConvertItem* pItem, char16_t* pszOutFolder) {
  m_output.Discard();
  m_result = OutputResult::CreateFailed;
  if (pItem == nullptr) return 0;
  const std::u16string path = MakeOutputPath(pItem->path, pszOutFolder, kOutputText);
  if (path.empty() || !m_output.Create(path)) return 0;
  m_output.Append(kByteOrderMark, sizeof kByteOrderMark);
  return 0;
}

int CP2TConvertor::ConvertPage(int, stPdfPage* pPage, int) {
  m_lastPageFailed = false;
  if (!m_output.IsOpen()) return 0;
  std::string bytes;
  if (pPage != nullptr) {
    for (std::int32_t l = 0; l < page_record::lineCount(*pPage); ++l) {
      const stPdfLine* line = pPage->ppLines[l];
      if (line == nullptr) continue;
      bool wroteText = false;
      for (std::int32_t k = 0; k < page_record::itemCount(*line); ++k) {
        const stPdfText* text = page_record::nonEmptyTextOf(line->ppItems[k]);
        if (text == nullptr) continue;
        appendLittleEndian(bytes, text->chars, static_cast<std::size_t>(text->nChars));
        wroteText = true;
      }
      // Without a break between lines the last word of one line runs into the next one's first.
      if (wroteText) appendLittleEndian(bytes, kLineEnd, 2);
    }
  }
  appendLittleEndian(bytes, kPageSeparator, 6);
  m_lastPageFailed = !m_output.Append(bytes.data(), bytes.size());
  return 0;
}

bool CP2TConvertor::LastPageFailed(PageFault* pFault) const {
  if (m_lastPageFailed && pFault != nullptr) *pFault = PageFault::Write;
  return m_lastPageFailed;
}

void CP2TConvertor::EndDoc() {
  if (!m_output.IsOpen()) return;  // BeginDoc failed: the result says so already
  m_result = m_output.Commit() ? OutputResult::Written : OutputResult::WriteFailed;
}
