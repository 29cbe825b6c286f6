// A placeholder is an image item of no bytes: the page model keeps it as a line that is not blank,
// nothing draws it, and the convertor knows it by its address.
#include "quillon/convert/PageTables.h"

#include <algorithm>

#include "pagina/CellPieces.h"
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

// The table finder's input from a page: a box per line, or per piece of a line that holds two
// cells (pagina/CellPieces.h), each with the line it is of, the page line it comes from and
// whether it holds a picture (null lines skipped). A piece is a line of its own, kept here.
struct PageBoxes {
  std::vector<page_regions::LineBox> boxes;
  std::vector<const stPdfLine*> lineOf;  // box -> the line or piece
  std::vector<std::int32_t> indexOf;     // box -> the page line's index
  std::vector<bool> picture;             // box -> the line holds a picture
  std::vector<std::unique_ptr<PageTables::Piece>> pieces;
};

namespace {

PageBoxes boxesOf(const stPdfPage& page) {
  PageBoxes out;
  for (std::int32_t i = 0; page.ppLines != nullptr && i < page.nLines; ++i) {
    stPdfLine* line = page.ppLines[i];
    if (line == nullptr) continue;
    // A picture is no text of a table: it shapes nothing and stays in the flow.
    const bool image = line->nItems >= 1 && line->ppItems != nullptr &&
                       line->ppItems[0] != nullptr && line->ppItems[0]->type == kPdfItemImage;
    const std::vector<pagina::CellPiece> cut =
        image ? std::vector<pagina::CellPiece>{} : pagina::cellPieces(*line);
    if (cut.size() < 2) {
      out.boxes.push_back(
          {line->left, line->top, line->right, line->bottom, IsBlankLine(line) || image});
      out.lineOf.push_back(line);
      out.indexOf.push_back(i);
      out.picture.push_back(image);
      continue;
    }
    for (const pagina::CellPiece& c : cut) {
      auto piece = std::make_unique<PageTables::Piece>();
      piece->items.assign(line->ppItems + c.first, line->ppItems + c.end);
      piece->line = stPdfLine{c.left,
                              line->top,
                              c.right,
                              line->bottom,
                              static_cast<std::int32_t>(piece->items.size()),
                              piece->items.data()};
      out.boxes.push_back({c.left, line->top, c.right, line->bottom, false});
      out.lineOf.push_back(&piece->line);
      out.indexOf.push_back(i);
      out.picture.push_back(false);
      out.pieces.push_back(std::move(piece));
    }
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
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

PageTables::~PageTables() = default;

PageTables::PageTables(const stPdfPage& record, stPdfPage& page) : m_page(page) {
  if (page.ppLines == nullptr || page.nLines <= 0) return;
  const std::vector<table_regions::Rule> rules = RulesOf(record);
  m_boxes = std::make_unique<PageBoxes>(boxesOf(page));
  const PageBoxes& boxes = *m_boxes;
  std::vector<table_regions::Table> found = table_regions::findTables(rules, boxes.boxes);
  if (found.empty()) return;

  std::vector<bool> inTable(boxes.boxes.size(), false);
  std::vector<std::int32_t> firstLines;  // per table, the page line its first box is of
  for (table_regions::Table& t : found) {
    auto table = std::make_unique<PageTable>();
    for (const table_regions::Cell& cell : t.cells) {
      std::vector<const stPdfLine*> lines;
      for (std::int32_t k : cell.lines) lines.push_back(boxes.lineOf[static_cast<std::size_t>(k)]);
      table->cellLines.push_back(std::move(lines));
    }
    for (std::int32_t k : t.lines) {
      if (!boxes.picture[static_cast<std::size_t>(k)]) inTable[static_cast<std::size_t>(k)] = true;
    }
    firstLines.push_back(
        t.lines.empty() ? -1 : boxes.indexOf[static_cast<std::size_t>(t.lines.front())]);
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
  // Each placeholder stands where its table's first line stood: the page model reads lines in
  // the page's order, and a table at the top of the page put last would follow the text below it.
  // A line cut into pieces none of which a table holds stays whole; of one partly in a table, the
  // other pieces stay in the flow.
  std::vector<bool> placed(m_placeholders.size(), false);
  std::size_t box = 0;
  for (std::int32_t i = 0; i < page.nLines; ++i) {
    stPdfLine* line = page.ppLines[i];
    for (std::size_t k = 0; k < m_placeholders.size(); ++k) {
      if (!placed[k] && line != nullptr && firstLines[k] == i) {
        m_lines.push_back(&m_placeholders[k]->line);
        placed[k] = true;
      }
    }
    if (line == nullptr) {
      m_lines.push_back(line);
      continue;
    }
    std::size_t end = box;
    while (end < boxes.indexOf.size() && boxes.indexOf[end] == i) ++end;
    bool any = false;
    for (std::size_t b = box; b < end; ++b) any = any || inTable[b];
    if (!any) {
      m_lines.push_back(line);
    } else {
      for (std::size_t b = box; b < end; ++b) {
        if (!inTable[b]) m_lines.push_back(const_cast<stPdfLine*>(boxes.lineOf[b]));
      }
    }
    box = end;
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
