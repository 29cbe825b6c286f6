// Each page is gathered in memory and appended with one write: the same bytes as writing item by
// item, without a system call per run of characters.
#include "quillon/convert/CP2TConvertor.h"

#include <string>

#include "quillon/convert/OutputName.h"

namespace {

constexpr char16_t kSuffix[] = u".txt";
constexpr char16_t kLineEnd[] = u"\r\n";
constexpr char16_t kPageSeparator[] = u"\r\n\r\n\r\n";
constexpr unsigned char kByteOrderMark[] = {0xFF, 0xFE};  // UTF-16 little-endian

// UTF-16 code units as little-endian bytes, whatever the host order.
void appendLittleEndian(std::string& out, const char16_t* text, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    out += static_cast<char>(text[i] & 0xFF);
    out += static_cast<char>(text[i] >> 8);
  }
}

}  // namespace

int CP2TConvertor::BeginDoc(vel_IPdfDoc*, const ConvertItem* pItem, char16_t* pszOutFolder) {
  m_hFile.Close();
  if (pItem == nullptr) return 0;
  char16_t base[260] = {};
  if (!MakeOutputBase(pItem->path, pszOutFolder, base, sizeof kSuffix / sizeof(char16_t) - 1)) {
    return 0;
  }
  std::u16string path(base);
  path += kSuffix;
  if (m_hFile.Open(path, platform::FileAccess::ReadWrite, platform::ShareMode::Exclusive,
                   platform::Disposition::CreateAlways) != platform::OpenStatus::Ok) {
    return 0;
  }
  m_hFile.Append(kByteOrderMark, sizeof kByteOrderMark);
  return 0;
}

int CP2TConvertor::ConvertPage(int, stPdfPage* pPage, int) {
  if (!m_hFile.IsOpen()) return 0;
  std::string bytes;
  if (pPage != nullptr && pPage->ppLines != nullptr) {
    for (int l = 0; l < pPage->nLines; ++l) {
      const stPdfLine* line = pPage->ppLines[l];
      if (line == nullptr || line->ppItems == nullptr) continue;
      bool wroteText = false;
      for (int k = 0; k < line->nItems; ++k) {
        const stPdfItem* item = line->ppItems[k];
        if (item == nullptr || item->type != kPdfItemText || item->pData == nullptr) continue;
        const auto* text = static_cast<const stPdfText*>(item->pData);
        if (text->nChars <= 0) continue;
        appendLittleEndian(bytes, text->chars, static_cast<std::size_t>(text->nChars));
        wroteText = true;
      }
      // Without a break between lines the last word of one line runs into the next one's first.
      if (wroteText) appendLittleEndian(bytes, kLineEnd, 2);
    }
  }
  appendLittleEndian(bytes, kPageSeparator, 6);
  m_hFile.Append(bytes.data(), bytes.size());
  return 0;
}

void CP2TConvertor::EndDoc() { m_hFile.Close(); }
