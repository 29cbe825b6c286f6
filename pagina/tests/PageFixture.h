// Hand-built page records for the Word convertor's tests: lines, text items and image items with
// the exact coordinates a case needs, and null entries where a case wants holes. The fixture owns
// every record; the page's pointer arrays are the ones the code under test reorders.
#pragma once

#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "folium/folium.h"

class PageFixture {
 public:
  PageFixture(float right = 595.3f, float bottom = 841.9f) {
    page.left = 0;
    page.top = 0;
    page.right = right;
    page.bottom = bottom;
  }

  stPdfLine* line(float left, float top, float right, float bottom) {
    stPdfLine& l = m_lineStore.emplace_back();
    l.left = left;
    l.top = top;
    l.right = right;
    l.bottom = bottom;
    m_itemArrays.emplace_back();
    m_itemArrayOf.push_back(&m_itemArrays.back());
    m_lines.push_back(&l);
    sync();
    return &l;
  }
  void nullLine() {
    m_lines.push_back(nullptr);
    sync();
  }

  stPdfItem* text(stPdfLine* l, float left, std::u16string chars, const char* font = "Arial",
                  double size = 10.0) {
    const std::size_t bytes =
        offsetof(stPdfText, chars) + std::max<std::size_t>(chars.size(), 1) * sizeof(char16_t);
    auto& buffer = m_buffers.emplace_back(new unsigned char[bytes]());
    auto* t = reinterpret_cast<stPdfText*>(buffer.get());
    std::strncpy(t->szFont, font, sizeof t->szFont - 1);
    t->dSize = size;
    t->nChars = static_cast<std::int32_t>(chars.size());
    std::memcpy(t->chars, chars.data(), chars.size() * sizeof(char16_t));
    return item(l, kPdfItemText, left, t);
  }

  stPdfItem* image(stPdfLine* l, float left, int width, int height, const std::string& encoded) {
    const std::size_t bytes =
        offsetof(stPdfImage, bytes) + std::max<std::size_t>(encoded.size(), 1);
    auto& buffer = m_buffers.emplace_back(new unsigned char[bytes]());
    auto* img = reinterpret_cast<stPdfImage*>(buffer.get());
    img->width = width;
    img->height = height;
    img->nBytes = static_cast<std::int32_t>(encoded.size());
    std::memcpy(img->bytes, encoded.data(), encoded.size());
    return item(l, kPdfItemImage, left, img);
  }

  stPdfItem* item(stPdfLine* l, std::int32_t type, float left, void* data) {
    stPdfItem& it = m_itemStore.emplace_back();
    it.type = type;
    it.left = left;
    it.pData = data;
    arrayOf(l).push_back(&it);
    l->nItems = static_cast<std::int32_t>(arrayOf(l).size());
    l->ppItems = arrayOf(l).data();
    return &it;
  }
  void nullItem(stPdfLine* l) {
    arrayOf(l).push_back(nullptr);
    l->nItems = static_cast<std::int32_t>(arrayOf(l).size());
    l->ppItems = arrayOf(l).data();
  }

  // A line holding one text item that starts at the line's left.
  stPdfLine* textLine(float left, float top, float right, float bottom, std::u16string chars,
                      double size = 10.0) {
    stPdfLine* l = line(left, top, right, bottom);
    stPdfItem* it = text(l, left, std::move(chars), "Arial", size);
    it->top = top;
    it->right = right;
    it->bottom = bottom;
    return l;
  }

  stPdfPage page{};

 private:
  std::vector<stPdfItem*>& arrayOf(stPdfLine* l) {
    for (std::size_t k = 0; k < m_lineStore.size(); ++k) {
      if (&m_lineStore[k] == l) return *m_itemArrayOf[k];
    }
    throw std::logic_error("line not of this fixture");
  }
  void sync() {
    page.nLines = static_cast<std::int32_t>(m_lines.size());
    page.ppLines = m_lines.data();
  }

  std::deque<stPdfLine> m_lineStore;
  std::deque<stPdfItem> m_itemStore;
  std::deque<std::vector<stPdfItem*>> m_itemArrays;
  std::vector<std::vector<stPdfItem*>*> m_itemArrayOf;
  std::vector<stPdfLine*> m_lines;
  std::vector<std::unique_ptr<unsigned char[]>> m_buffers;
};
