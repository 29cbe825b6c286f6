// A placeholder is an image item of no bytes: the page model keeps it as a line that is not blank,
// nothing draws it, and the convertor knows it by its address.
#include "quillon/convert/PageTables.h"

#include <algorithm>

#include "pagina/PageAnalysis.h"

std::vector<table_regions::Rule> RulesOf(const stPdfPage& record) {
  std::int32_t count = 0;
  const stPdfRule* rules = GetPageRules(&record, &count);
  std::vector<table_regions::Rule> out;
  out.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (std::int32_t i = 0; rules != nullptr && i < count; ++i) {
    const stPdfRule& r = rules[i];
    out.push_back({page_regions::LineBox{r.left, r.top, r.right, r.bottom, false}, r.width,
                   r.nColour, r.nKind == kPdfRuleFill});
  }
  return out;
}

namespace {

// The table finder's line boxes of `page`, with the line each box is of and whether it holds a
// picture (null lines skipped).
struct PageBoxes {
  std::vector<page_regions::LineBox> boxes;
  std::vector<stPdfLine*> lineOf;     // box -> line
  std::vector<std::int32_t> indexOf;  // box -> the line's index in the page
  std::vector<bool> picture;          // box -> the line holds a picture
};

PageBoxes boxesOf(const stPdfPage& page) {
  PageBoxes out;
  for (std::int32_t i = 0; page.ppLines != nullptr && i < page.nLines; ++i) {
    stPdfLine* line = page.ppLines[i];
    if (line == nullptr) continue;
    // A picture is no text of a table: it shapes nothing and stays in the flow.
    const bool image = line->nItems >= 1 && line->ppItems != nullptr &&
                       line->ppItems[0] != nullptr && line->ppItems[0]->type == kPdfItemImage;
    out.boxes.push_back(
        {line->left, line->top, line->right, line->bottom, IsBlankLine(line) || image});
    out.lineOf.push_back(line);
    out.indexOf.push_back(i);
    out.picture.push_back(image);
  }
  return out;
}

}  // namespace

std::vector<std::int32_t> TableLinesOf(const stPdfPage& record) {
  const PageBoxes page = boxesOf(record);
  std::vector<std::int32_t> out;
  for (const table_regions::Table& t : table_regions::findTables(RulesOf(record), page.boxes)) {
    for (std::int32_t k : t.lines) out.push_back(page.indexOf[static_cast<std::size_t>(k)]);
  }
  std::sort(out.begin(), out.end());
  return out;
}

PageTables::PageTables(const stPdfPage& record, stPdfPage& page) : m_page(page) {
  if (page.ppLines == nullptr || page.nLines <= 0) return;
  const std::vector<table_regions::Rule> rules = RulesOf(record);
  PageBoxes pageBoxes = boxesOf(page);
  const std::vector<page_regions::LineBox>& boxes = pageBoxes.boxes;
  const std::vector<stPdfLine*>& lineOf = pageBoxes.lineOf;
  const std::vector<bool>& picture = pageBoxes.picture;
  std::vector<table_regions::Table> found = table_regions::findTables(rules, boxes);
  if (found.empty()) return;

  std::vector<const stPdfLine*> inTable;
  std::vector<const stPdfLine*> firstLines;  // per table, the first of its lines in page order
  for (table_regions::Table& t : found) {
    auto table = std::make_unique<PageTable>();
    for (const table_regions::Cell& cell : t.cells) {
      std::vector<const stPdfLine*> lines;
      for (std::int32_t k : cell.lines) lines.push_back(lineOf[static_cast<std::size_t>(k)]);
      table->cellLines.push_back(std::move(lines));
    }
    for (std::int32_t k : t.lines) {
      if (!picture[static_cast<std::size_t>(k)])
        inTable.push_back(lineOf[static_cast<std::size_t>(k)]);
    }
    firstLines.push_back(t.lines.empty() ? nullptr
                                         : lineOf[static_cast<std::size_t>(t.lines.front())]);
    table->shape = std::move(t);
    auto placeholder = std::make_unique<Placeholder>();
    const table_regions::Table& s = table->shape;
    placeholder->none = stPdfImage{0, 0, 0, {0}};
    placeholder->item =
        stPdfItem{kPdfItemImage, s.left, s.top, s.right, s.bottom, &placeholder->none};
    placeholder->itemPtr = &placeholder->item;
    placeholder->line = stPdfLine{s.left, s.top, s.right, s.bottom, 1, &placeholder->itemPtr};
    m_tables.push_back(std::move(table));
    m_placeholders.push_back(std::move(placeholder));
  }
  std::sort(inTable.begin(), inTable.end());
  // Each placeholder stands where its table's first line stood: the page model reads lines in
  // the page's order, and a table at the top of the page put last would follow the text below it.
  std::vector<bool> placed(m_placeholders.size(), false);
  for (std::int32_t i = 0; i < page.nLines; ++i) {
    stPdfLine* line = page.ppLines[i];
    for (std::size_t k = 0; k < m_placeholders.size(); ++k) {
      if (!placed[k] && line != nullptr && firstLines[k] == line) {
        m_lines.push_back(&m_placeholders[k]->line);
        placed[k] = true;
      }
    }
    if (line != nullptr && std::binary_search(inTable.begin(), inTable.end(), line)) continue;
    m_lines.push_back(line);
  }
  for (std::size_t k = 0; k < m_placeholders.size(); ++k) {
    if (!placed[k]) m_lines.push_back(&m_placeholders[k]->line);
  }
  m_viewPage = page;
  m_viewPage.nLines = static_cast<std::int32_t>(m_lines.size());
  m_viewPage.ppLines = m_lines.data();
  m_view = true;
}

const PageTable* PageTables::tableOf(const stPdfLine* line) const {
  for (std::size_t k = 0; k < m_placeholders.size(); ++k) {
    if (&m_placeholders[k]->line == line) return m_tables[k].get();
  }
  return nullptr;
}
