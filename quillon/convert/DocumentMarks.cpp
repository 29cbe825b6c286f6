// Targets are matched by page and height: a link to a place within kSamePlace points of another
// target (an outline entry, another link) shares its bookmark.
#include "quillon/convert/DocumentMarks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "pagina/PageRecordView.h"
#include "quillon/convert/PageTables.h"

namespace {

constexpr float kSamePlace = 2.0f;
// A shading box at most this many times as tall as the run it lies behind.
constexpr float kMaxShadeHeight = 2.5f;
// The least brightness (luma, of 255) of a shading colour: yellow and pale tints, not blue.
constexpr std::uint32_t kMinShadeLuma = 150;
constexpr std::size_t kMaxBookmarkName = 40;
// A place counts as inside a paragraph this far above its top: a destination often names the
// baseline of the line above, or the top of the heading's box a little above its letters.
constexpr float kPlaceSlack = 6.0f;

using page_record::itemCount;
using page_record::lineCount;
using page_record::textOf;

pagina::PageLines linesOf(const stPdfPage& page) {
  pagina::PageLines out{page.left, page.top, page.right, page.bottom, {}};
  out.lines.resize(static_cast<std::size_t>(lineCount(page)));
  for (std::int32_t i = 0; i < lineCount(page); ++i) {
    const stPdfLine* line = page.ppLines[i];
    if (line == nullptr) continue;
    pagina::TextLine& text = out.lines[static_cast<std::size_t>(i)];
    text.left = line->left;
    text.top = line->top;
    text.right = line->right;
    text.bottom = line->bottom;
    for (std::int32_t k = 0; k < itemCount(*line); ++k) {
      const stPdfText* run = textOf(line->ppItems[k]);
      if (run == nullptr) continue;
      if (text.font.empty()) {
        text.font.assign(run->szFont, strnlen(run->szFont, sizeof run->szFont));
        text.size = run->dSize;
        text.flags = run->nFlags;
      }
      if (run->nChars > 0) text.text.append(run->chars, static_cast<std::size_t>(run->nChars));
    }
  }
  return out;
}

}  // namespace

std::string DocumentMarks::bookmarkName(const std::string& title) {
  std::string name;
  bool gap = false;
  for (const char c : title) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!keep) {
      gap = !name.empty();
      continue;
    }
    if (gap) name += '_';
    gap = false;
    name += c;
    if (name.size() >= kMaxBookmarkName) break;
  }
  if (!name.empty() && name[0] >= '0' && name[0] <= '9') name.insert(0, "N");
  if (name.size() > kMaxBookmarkName) name.resize(kMaxBookmarkName);
  return name;
}

const std::string& DocumentMarks::targetName(std::int32_t page, float y, const std::string& title) {
  for (const Target& t : m_targets) {
    if (t.page == page && std::fabs(std::max(t.y, 0.0f) - std::max(y, 0.0f)) <= kSamePlace) {
      return t.name;
    }
  }
  // Outline entries are named after their titles (Word lists them); other places are hidden
  // bookmarks, named after their page.
  std::string base = bookmarkName(title);
  if (base.empty()) base = "_Page" + std::to_string(page);
  base.resize(std::min<std::size_t>(base.size(), kMaxBookmarkName - 4));
  std::string name = base;
  for (int n = ++m_namesUsed[base]; n > 1 && m_namesUsed.count(name) != 0; ++n) {
    name = base + "_" + std::to_string(n);
  }
  m_namesUsed[name];
  m_targets.push_back(Target{page, y, std::move(name)});
  m_placed.push_back(false);
  return m_targets.back().name;
}

void DocumentMarks::plan(vel_IPdfDoc* doc, const std::vector<std::int32_t>& numbers,
                         const std::vector<stPdfPage*>& pages) {
  std::int32_t n = 0;
  const stPdfOutlineItem* outline = doc != nullptr ? GetDocOutline(doc, &n) : nullptr;
  for (std::int32_t i = 0; i < n; ++i) {
    if (outline[i].nPage > 0 && outline[i].pszTitle != nullptr) {
      targetName(outline[i].nPage, outline[i].y, outline[i].pszTitle);
    }
  }
  std::vector<pagina::PageLines> lines;
  lines.reserve(pages.size());
  for (std::size_t p = 0; p < pages.size() && p < numbers.size(); ++p) {
    stPdfPage* page = pages[p];
    const std::int32_t number = numbers[p];
    m_pageIndex[number] = lines.size();
    if (page == nullptr) {
      lines.emplace_back();
      continue;
    }
    std::int32_t count = 0;
    const stPdfLink* links = GetPageLinks(page, &count);
    for (std::int32_t k = 0; k < count; ++k) {
      const stPdfLink& l = links[k];
      Link link{l.left, l.top, l.right, l.bottom, {}, true};
      if (l.pszUri != nullptr) {
        link.target = l.pszUri;
      } else if (l.nPage > 0) {
        link.target = targetName(l.nPage, l.y, {});
        link.external = false;
      } else {
        continue;
      }
      m_links[number].push_back(std::move(link));
    }
    if (OpenPageLines(page) == 0) throw std::bad_alloc();
    try {
      lines.push_back(linesOf(*page));
      // A table's rows stand where they stood on the page before (a header row repeated at the
      // top of each page): they are the table's, never a running head.
      for (const std::int32_t i : TableLinesOf(*page)) {
        lines.back().lines[static_cast<std::size_t>(i)] = pagina::TextLine{};
      }
    } catch (...) {
      ClosePageLines(page);
      throw;
    }
    ClosePageLines(page);
  }
  m_running = pagina::findRunningLines(lines);
  // A running line that links out (a book's address in its foot) keeps its link in the footer:
  // the first of its pages where a link covers it gives the address.
  m_runningLinks.assign(m_running.texts.size(), {});
  for (std::size_t t = 0; t < m_running.texts.size(); ++t) {
    const pagina::RunningText& text = m_running.texts[t];
    const auto first = static_cast<std::size_t>(text.page);
    if (text.page < 0 || first >= lines.size() || text.line < 0 ||
        static_cast<std::size_t>(text.line) >= lines[first].lines.size()) {
      continue;
    }
    const std::u16string pattern =
        pagina::runningPattern(lines[first].lines[static_cast<std::size_t>(text.line)].text);
    for (std::size_t p = first; p < lines.size() && p < numbers.size() && m_runningLinks[t].empty();
         ++p) {
      for (const std::int32_t l : m_running.perPage[p]) {
        const pagina::TextLine& line = lines[p].lines[static_cast<std::size_t>(l)];
        if (pagina::runningPattern(line.text) != pattern) continue;
        const stPdfItem box{kPdfItemText, line.left, line.top, line.right, line.bottom, nullptr};
        const Link* link = linkAt(numbers[p], box);
        if (link != nullptr && link->external) {
          m_runningLinks[t] = link->target;
          break;
        }
      }
    }
  }
}

const std::vector<std::int32_t>& DocumentMarks::runningLines(std::int32_t number) const {
  static const std::vector<std::int32_t> kNone;
  const auto found = m_pageIndex.find(number);
  if (found == m_pageIndex.end() || found->second >= m_running.perPage.size()) return kNone;
  return m_running.perPage[found->second];
}

std::vector<std::vector<std::string>> DocumentMarks::bookmarksFor(
    std::int32_t number, const std::vector<std::pair<float, float>>& paragraphs) {
  std::vector<std::vector<std::string>> out(paragraphs.size());
  for (std::size_t t = 0; t < m_targets.size(); ++t) {
    const Target& target = m_targets[t];
    if (target.page != number || m_placed[t]) continue;
    m_placed[t] = true;
    if (paragraphs.empty()) {
      m_pending.push_back(target.name);
      continue;
    }
    // The paragraph the place lies in, else the first below it, else the page's last.
    std::size_t at = paragraphs.size() - 1;
    if (target.y < 0) {
      at = 0;
    } else {
      bool found = false;
      for (std::size_t k = 0; k < paragraphs.size() && !found; ++k) {
        if (target.y >= paragraphs[k].first - kPlaceSlack && target.y <= paragraphs[k].second) {
          at = k;
          found = true;
        }
      }
      float best = 0;
      for (std::size_t k = 0; k < paragraphs.size() && !found; ++k) {
        const float below = paragraphs[k].first - target.y;
        if (below >= 0 && (!found || below < best)) {
          at = k;
          best = below;
          found = true;
        }
      }
    }
    out[at].push_back(target.name);
  }
  if (!paragraphs.empty() && !m_pending.empty()) {
    out[0].insert(out[0].begin(), m_pending.begin(), m_pending.end());
    m_pending.clear();
  }
  return out;
}

void DocumentMarks::writeHeaderFooter(vel_IDocx& docx) const {
  for (std::size_t t = 0; t < m_running.texts.size(); ++t) {
    const pagina::RunningText& text = m_running.texts[t];
    const char* align = text.align == pagina::RunningAlign::Center  ? "center"
                        : text.align == pagina::RunningAlign::Right ? "right"
                                                                    : "left";
    vel_IDocxParagraph* paragraph = docx.AddHeaderParagraph(
        text.place == pagina::RunningPlace::Header ? kDocxHeader : kDocxFooter, nullptr, nullptr,
        align);
    if (paragraph == nullptr) continue;
    stRunFormat format{};
    std::strncpy(format.szFont, text.font.c_str(), sizeof format.szFont - 1);
    const double size = 2.0 * text.size;
    format.nSize = size > 0 && size < 1e6 ? static_cast<std::int32_t>(size) : 0;
    if ((text.flags & kPdfTextBold) != 0) format.nTraits |= kRunTraitBold;
    if ((text.flags & kPdfTextItalic) != 0) format.nTraits |= kRunTraitItalic;
    if ((text.flags & kPdfTextFixedPitch) != 0) format.nTraits |= kRunTraitFixedPitch;
    if ((text.flags & kPdfTextSerif) != 0) format.nTraits |= kRunTraitSerif;
    if (t < m_runningLinks.size() && !m_runningLinks[t].empty()) {
      paragraph->BeginLink(m_runningLinks[t].c_str(), kDocxLinkExternal);
    }
    for (const pagina::RunningPiece& piece : text.pieces) {
      if (piece.pageNumber) {
        paragraph->AddField("PAGE", u"1", 1, &format);
      } else {
        paragraph->AddRun(piece.text.data(), static_cast<std::int32_t>(piece.text.size()), &format);
      }
    }
    paragraph->Release();
  }
}

std::uint32_t DocumentMarks::shadeBehind(const stPdfItem& item, const stPdfPath* paths,
                                         std::int32_t count) {
  const float height = item.bottom - item.top;
  if (paths == nullptr || height <= 0) return 0;
  const float x = (item.left + item.right) / 2;
  const float y = (item.top + item.bottom) / 2;
  // The last box drawn is the one seen.
  for (std::int32_t i = count - 1; i >= 0; --i) {
    const stPdfPath& p = paths[i];
    if ((p.nKind & kPdfPathFill) == 0 || (p.nKind & kPdfPathStraight) == 0) continue;
    if (x < p.left || x > p.right || y < p.top || y > p.bottom) continue;
    if (p.bottom - p.top > kMaxShadeHeight * height) continue;
    // Light colours only: under dark text a dark box would be a button or a bar, not a shade.
    const std::uint32_t c = p.nColour & 0xFFFFFF;
    const std::uint32_t luma =
        (299 * (c & 0xFF) + 587 * ((c >> 8) & 0xFF) + 114 * ((c >> 16) & 0xFF)) / 1000;
    const bool light = luma >= kMinShadeLuma;
    return light ? (kRunShadeSet | c) : 0;
  }
  return 0;
}

const DocumentMarks::Link* DocumentMarks::linkAt(std::int32_t number, const stPdfItem& item) const {
  const auto found = m_links.find(number);
  if (found == m_links.end()) return nullptr;
  const float x = (item.left + item.right) / 2;
  const float y = (item.top + item.bottom) / 2;
  for (const Link& link : found->second) {
    if (x >= link.left && x <= link.right && y >= link.top && y <= link.bottom) return &link;
  }
  return nullptr;
}
