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
    out.push_back({page_regions::LineBox{r.left, r.top, r.right, r.bottom, false}, r.width, r.nColour,
                   r.nKind == kPdfRuleFill});
  }
  return out;
}

PageTables::PageTables(const stPdfPage& record, stPdfPage& page) : m_page(page) {
  if (page.ppLines == nullptr || page.nLines <= 0) return;
  const std::vector<table_regions::Rule> rules = RulesOf(record);
  std::vector<page_regions::LineBox> boxes;
  std::vector<stPdfLine*> lineOf;  // box -> line
  std::vector<bool> picture;       // box -> the line holds a picture
  for (std::int32_t i = 0; i < page.nLines; ++i) {
    stPdfLine* line = page.ppLines[i];
    if (line == nullptr) continue;
    // A picture is no text of a table: it shapes nothing and stays in the flow.
    const bool image = line->nItems >= 1 && line->ppItems != nullptr && line->ppItems[0] != nullptr &&
                       line->ppItems[0]->type == kPdfItemImage;
    boxes.push_back({line->left, line->top, line->right, line->bottom, IsBlankLine(line) || image});
    lineOf.push_back(line);
    picture.push_back(image);
  }
  std::vector<table_regions::Table> found = table_regions::findTables(rules, boxes);
  if (found.empty()) return;

  std::vector<const stPdfLine*> inTable;
  for (table_regions::Table& t : found) {
    auto table = std::make_unique<PageTable>();
    for (const table_regions::Cell& cell : t.cells) {
      std::vector<const stPdfLine*> lines;
      for (std::int32_t k : cell.lines) lines.push_back(lineOf[static_cast<std::size_t>(k)]);
      table->cellLines.push_back(std::move(lines));
    }
    for (std::int32_t k : t.lines) {
      if (!picture[static_cast<std::size_t>(k)]) inTable.push_back(lineOf[static_cast<std::size_t>(k)]);
    }
    table->shape = std::move(t);
    auto placeholder = std::make_unique<Placeholder>();
    const table_regions::Table& s = table->shape;
    placeholder->none = stPdfImage{0, 0, 0, {0}};
    placeholder->item = stPdfItem{kPdfItemImage, s.left, s.top, s.right, s.bottom, &placeholder->none};
    placeholder->itemPtr = &placeholder->item;
    placeholder->line = stPdfLine{s.left, s.top, s.right, s.bottom, 1, &placeholder->itemPtr};
    m_tables.push_back(std::move(table));
    m_placeholders.push_back(std::move(placeholder));
  }
  std::sort(inTable.begin(), inTable.end());
  for (std::int32_t i = 0; i < page.nLines; ++i) {
    stPdfLine* line = page.ppLines[i];
    if (line != nullptr && std::binary_search(inTable.begin(), inTable.end(), line)) continue;
    m_lines.push_back(line);
  }
  for (const auto& p : m_placeholders) m_lines.push_back(&p->line);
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
