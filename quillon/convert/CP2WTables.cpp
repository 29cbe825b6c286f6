// The Word convertor's tables: each table of the page (PageTables.h) becomes a Word table in its
// place in the flow, its grid and row heights from the page (20 twips a point), its cells' text as
// paragraphs, its merged cells spanned, its rules as cell borders (eighths of a point) and its
// fills as shading. A table that ends one page and starts the next with the same columns is one
// Word table; rows repeated at the top of the next page are its header rows, written once.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/saturate.h"
#include "pagina/Page.h"
#include "pagina/PageRecordView.h"
#include "quillon/convert/CP2WConvertor.h"
#include "quillon/convert/LineJoin.h"
#include "quillon/convert/PageTables.h"

namespace {

constexpr float kTwipsPerPoint = 20.0f;
constexpr float kEighthsPerPoint = 8.0f;
// Header rows looked for when a table runs onto the next page.
constexpr std::size_t kHeadRowsKept = 3;
// Lines of a cell further apart than this share of a line's height are paragraphs of their own.
constexpr float kCellParagraphGap = 0.6f;
constexpr float kPlainLastColumnRoom = 6.0f;

struct ReleaseTable {
  void operator()(vel_IDocxTable* t) const { t->Release(); }
};
struct ReleaseParagraph {
  void operator()(vel_IDocxParagraph* p) const { p->Release(); }
};
using ParagraphPtr = std::unique_ptr<vel_IDocxParagraph, ReleaseParagraph>;

using Rows = std::vector<std::vector<std::u16string>>;

std::u16string textOfLines(const std::vector<const stPdfLine*>& lines) {
  std::u16string out;
  for (const stPdfLine* line : lines) {
    for (std::int32_t k = 0; k < page_record::itemCount(*line); ++k) {
      if (const stPdfText* t = page_record::textOf(line->ppItems[k])) {
        if (!out.empty()) out += u' ';
        out.append(t->chars, static_cast<std::size_t>(t->nChars));
      }
    }
  }
  return out;
}

// Each row's text per grid column: a cell's text at its first column, "" elsewhere.
Rows rowTexts(const PageTable& table, std::size_t maxRows) {
  const table_regions::Table& s = table.shape;
  const std::size_t columns = s.columns.size() - 1;
  Rows rows(std::min(maxRows, s.rows.size() - 1), std::vector<std::u16string>(columns));
  for (std::size_t k = 0; k < s.cells.size(); ++k) {
    const auto r = static_cast<std::size_t>(s.cells[k].row);
    if (r < rows.size())
      rows[r][static_cast<std::size_t>(s.cells[k].column)] = textOfLines(table.cellLines[k]);
  }
  return rows;
}

stCellBorder borderOf(const table_regions::Border& b) {
  if (b.width <= 0) return {0, 0};
  return {std::max(1, static_cast<std::int32_t>(std::lround(b.width * kEighthsPerPoint))),
          static_cast<std::int32_t>(b.colour)};
}

stTableCell formatOf(const table_regions::Cell& cell, bool ruled, std::int32_t merge) {
  stTableCell f{};
  f.nGridSpan = cell.columnSpan;
  f.nVMerge = merge;
  if (ruled) {
    f.top = borderOf(cell.borders[table_regions::kTop]);
    f.left = borderOf(cell.borders[table_regions::kLeft]);
    f.bottom = borderOf(cell.borders[table_regions::kBottom]);
    f.right = borderOf(cell.borders[table_regions::kRight]);
  }
  f.nShading = cell.shading >= 0 ? static_cast<std::int32_t>(cell.shading) : kCellNoShading;
  return f;
}

// A row ready to be written, held back while the next page may still add to it.
struct HeldRun {
  std::u16string text;
  bool formatted = false;  // false: the space between two lines of a paragraph
  stRunFormat format{};
};
using HeldParagraph = std::vector<HeldRun>;
struct HeldCell {
  table_regions::Cell cell;  // its place and spans
  stTableCell format{};
  bool starts = false;  // false: a merged cell's later row, holding no text
  std::vector<HeldParagraph> paragraphs;
};
struct HeldRow {
  std::int32_t height = 0;
  std::vector<HeldCell> cells;  // left to right; a hole in the grid has cell.row < 0
};

// Before text starting with `first` goes on `paragraph`: the space between two lines where the
// words need one.
void joinWithSpace(HeldParagraph& paragraph, char16_t first) {
  if (paragraph.empty() || paragraph.back().text.empty()) return;
  if (line_join::needsSpace(paragraph.back().text.back(), first)) {
    paragraph.push_back({u" ", false, {}});
  }
}

// The cell's lines as paragraphs: lines close together flow into one, with a space between them
// where the words need one.
std::vector<HeldParagraph> cellText(const std::vector<const stPdfLine*>& lines,
                                    const stPdfPage& page) {
  std::vector<HeldParagraph> out;
  const stPdfLine* above = nullptr;
  for (const stPdfLine* line : lines) {
    const float height = std::max(1.0f, line->bottom - line->top);
    if (out.empty() ||
        (above != nullptr && line->top - above->bottom > kCellParagraphGap * height)) {
      out.emplace_back();
    }
    // The line goes on the paragraph's last run: a space between them where the words need one.
    bool joined = above == nullptr || out.back().empty();
    above = line;
    std::vector<const stPdfItem*> items(line->ppItems,
                                        line->ppItems + page_record::itemCount(*line));
    std::stable_sort(items.begin(), items.end(), [](const stPdfItem* a, const stPdfItem* b) {
      return a != nullptr && b != nullptr && a->left < b->left;
    });
    for (const stPdfItem* item : items) {
      if (const stPdfText* text = page_record::textOf(item)) {
        std::u16string chars(text->chars, static_cast<std::size_t>(text->nChars));
        if (!joined && !chars.empty()) {
          joinWithSpace(out.back(), chars.front());
          joined = true;
        }
        out.back().push_back({std::move(chars), true, CP2WConvertor::RunFormat(*text, page)});
      }
    }
  }
  return out;
}

// Rows [firstRow, end) of `table`, ready to be written.
std::vector<HeldRow> rowsOf(const PageTable& table, const stPdfPage& page, std::size_t firstRow) {
  const table_regions::Table& s = table.shape;
  const auto rows = static_cast<std::int32_t>(s.rows.size()) - 1;
  const auto columns = static_cast<std::int32_t>(s.columns.size()) - 1;
  std::vector<HeldRow> out;
  for (std::int32_t r = static_cast<std::int32_t>(firstRow); r < rows; ++r) {
    HeldRow row;
    // Rows at least as high as on the page: a ruled row as drawn, an unruled one from its top
    // to the next row's, the white between them included.
    row.height = SaturateCast<std::int32_t>((s.rows[r + 1] - s.rows[r]) * kTwipsPerPoint);
    for (std::int32_t c = 0; c < columns;) {
      std::size_t found = s.cells.size();
      for (std::size_t k = 0; k < s.cells.size() && found == s.cells.size(); ++k) {
        const table_regions::Cell& cell = s.cells[k];
        if (cell.column == c && cell.row <= r && r < cell.row + cell.rowSpan) found = k;
      }
      HeldCell held;
      if (found == s.cells.size()) {  // a hole in the grid: an empty cell keeps the columns
        held.cell.row = -1;
        held.cell.column = c;
        row.cells.push_back(std::move(held));
        ++c;
        continue;
      }
      const table_regions::Cell& cell = s.cells[found];
      held.cell = cell;
      held.starts = cell.row == r || r == static_cast<std::int32_t>(firstRow);
      const std::int32_t merge = cell.rowSpan == 1 ? kCellMergeNone
                                 : held.starts     ? kCellMergeStart
                                                   : kCellMergeContinue;
      held.format = formatOf(cell, s.ruled, merge);
      if (held.starts) held.paragraphs = cellText(table.cellLines[found], page);
      row.cells.push_back(std::move(held));
      c += std::max(1, cell.columnSpan);
    }
    out.push_back(std::move(row));
  }
  return out;
}

void writeRow(vel_IDocxTable& out, const HeldRow& row) {
  out.AddRow(row.height, 0);
  for (const HeldCell& cell : row.cells) {
    out.AddCell(cell.cell.row < 0 ? nullptr : &cell.format);
    for (const HeldParagraph& p : cell.paragraphs) {
      ParagraphPtr paragraph(out.AddCellParagraph(nullptr, nullptr, "left"));
      if (!paragraph) return;
      for (const HeldRun& run : p) {
        paragraph->AddRun(run.text.data(), static_cast<std::int32_t>(run.text.size()),
                          run.formatted ? &run.format : nullptr);
      }
    }
  }
}

bool holdsText(const HeldCell& cell) {
  return std::any_of(cell.paragraphs.begin(), cell.paragraphs.end(), [](const HeldParagraph& p) {
    return std::any_of(p.begin(), p.end(), [](const HeldRun& r) {
      return r.formatted && r.text.find_first_not_of(u' ') != std::u16string::npos;
    });
  });
}

// Whether `next`, the first row under the head on the next page, is the rest of `last`, the
// row that ended the page before: a row the page break split leaves its cells' last lines in
// some of its cells only, and only in cells that hold text above the break. A row of its own
// fills more than half of the cells its neighbour fills.
bool splitRow(const HeldRow& last, const HeldRow& next) {
  if (last.cells.size() != next.cells.size()) return false;
  std::size_t filled = 0;
  std::size_t goOn = 0;
  for (std::size_t k = 0; k < last.cells.size(); ++k) {
    const HeldCell& a = last.cells[k];
    const HeldCell& b = next.cells[k];
    if (a.cell.column != b.cell.column || a.cell.columnSpan != b.cell.columnSpan ||
        a.cell.rowSpan != 1 || b.cell.rowSpan != 1 || a.cell.row < 0 || b.cell.row < 0) {
      return false;
    }
    const bool above = holdsText(a);
    if (above) ++filled;
    if (holdsText(b)) {
      if (!above) return false;
      ++goOn;
    }
  }
  return goOn > 0 && 2 * goOn <= filled;
}

// `next`'s lines go on in `last`'s cells: each cell's first paragraph continues its last one.
void joinRow(HeldRow& last, HeldRow&& next) {
  last.height += next.height;
  for (std::size_t k = 0; k < last.cells.size(); ++k) {
    std::vector<HeldParagraph>& into = last.cells[k].paragraphs;
    std::vector<HeldParagraph>& from = next.cells[k].paragraphs;
    if (!holdsText(next.cells[k])) continue;
    if (into.empty()) {
      into = std::move(from);
      continue;
    }
    HeldParagraph& tail = into.back();
    for (const HeldRun& run : from.front()) {
      if (run.text.empty()) continue;
      joinWithSpace(tail, run.text.front());
      break;
    }
    tail.insert(tail.end(), from.front().begin(), from.front().end());
    into.insert(into.end(), std::make_move_iterator(from.begin() + 1),
                std::make_move_iterator(from.end()));
  }
}

// Writes every row but the last, which `last` holds back.
void addRows(vel_IDocxTable& out, std::vector<HeldRow>& last, std::vector<HeldRow>&& rows) {
  if (rows.empty()) return;
  for (const HeldRow& row : last) writeRow(out, row);
  last.clear();
  for (std::size_t k = 0; k + 1 < rows.size(); ++k) writeRow(out, rows[k]);
  last.push_back(std::move(rows.back()));
}

}  // namespace

struct CP2WConvertor::OpenTable {
  std::unique_ptr<vel_IDocxTable, ReleaseTable> table;
  table_regions::Table shape;
  Rows head;  // the texts of its first rows
  // Its last row so far, written once the next page shows whether the page break split it.
  std::vector<HeldRow> last;
};

void CP2WConvertor::closeTable() {
  if (m_openTable) {
    for (const HeldRow& row : m_openTable->last) writeRow(*m_openTable->table, row);
  }
  m_openTable.reset();
  if (m_pendingBreak && m_pDocx != nullptr) m_pDocx->AddPageBreak();
  m_pendingBreak = false;
}

void CP2WConvertor::emitTable(const PageTable& table, const stPdfPage& page, bool firstOnPage) {
  const table_regions::Table& s = table.shape;
  if (m_openTable && firstOnPage && m_pendingBreak &&
      table_regions::continuesTable(m_openTable->shape, s)) {
    // The same table on the next page: its rows go on; rows repeating its head are its header,
    // and a row the break split goes on in the row above it.
    m_pendingBreak = false;
    const std::int32_t repeated =
        table_regions::repeatedHeaderRows(m_openTable->head, rowTexts(table, s.rows.size()));
    if (repeated > 0) m_openTable->table->SetHeaderRows(repeated);
    std::vector<HeldRow> rows = rowsOf(table, page, static_cast<std::size_t>(repeated));
    if (!rows.empty() && !m_openTable->last.empty() &&
        splitRow(m_openTable->last.back(), rows.front())) {
      joinRow(m_openTable->last.back(), std::move(rows.front()));
      rows.erase(rows.begin());
    }
    addRows(*m_openTable->table, m_openTable->last, std::move(rows));
    return;
  }
  closeTable();
  std::vector<std::int32_t> widths;
  for (std::size_t c = 0; c + 1 < s.columns.size(); ++c) {
    widths.push_back(std::max(
        1, SaturateCast<std::int32_t>((s.columns[c + 1] - s.columns[c]) * kTwipsPerPoint)));
  }
  // A plain table's last column is as wide as its longest text: give it the room the cells'
  // gap takes, or that text would wrap.
  if (!s.ruled && !widths.empty())
    widths.back() += SaturateCast<std::int32_t>(kPlainLastColumnRoom * kTwipsPerPoint);
  vel_IDocxTable* out = m_pDocx->AddTable(widths.data(), static_cast<std::int32_t>(widths.size()),
                                          s.ruled ? kTableStyleRuled : kTableStylePlain);
  if (out == nullptr) return;  // no table: its text is lost with it, as a paragraph's would be
  auto open = std::make_shared<OpenTable>();
  open->table.reset(out);
  open->shape = s;
  open->head = rowTexts(table, kHeadRowsKept);
  addRows(*open->table, open->last, rowsOf(table, page, 0));
  m_openTable = std::move(open);
}

void CP2WConvertor::emitBlocks(const pagina::Page& model, const stPdfPage& page,
                               const PageTables* tables,
                               const std::vector<std::vector<std::string>>& bookmarks,
                               const BlockMarks& pageMarks) {
  bool first = true;
  const std::vector<page_regions::LineBox> boxes = LineBoxesOf(page);
  for (std::size_t k = 0; k < model.blocks.size(); ++k) {
    const pagina::Block& block = model.blocks[k];
    // The block's bookmarks stand at its first paragraph.
    BlockMarks marks = pageMarks;
    if (k < bookmarks.size()) marks.bookmarks = &bookmarks[k];
    // A table's line, or a floating picture's, may share its block with the lines just above or
    // below it: the lines on either side are paragraphs of their own.
    std::size_t from = 0;
    const auto emitLines = [&](std::size_t end) {
      if (end <= from) return;
      closeTable();
      if (from == 0 && end == block.lines.size()) {
        EmitBlock(block, page, m_pDocx, marks);
      } else {
        pagina::Block part = block;
        part.lines.assign(block.lines.begin() + static_cast<std::ptrdiff_t>(from),
                          block.lines.begin() + static_cast<std::ptrdiff_t>(end));
        if (from > 0) part.spaceBefore = 0;
        EmitBlock(part, page, m_pDocx, marks);
      }
      marks.bookmarks = nullptr;
      first = false;
    };
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
      const stPdfLine* record = block.lines[i].record;
      const float spaceBefore = i == 0 ? block.spaceBefore : 0;
      if (const PageTable* table = tables != nullptr ? tables->tableOf(record) : nullptr) {
        emitLines(i);
        emitTable(*table, page, first);
      } else if (IsFloating(*record, page, boxes)) {
        emitLines(i);
        closeTable();
        if (!EmitFloating(*record, spaceBefore, page, boxes, m_pDocx)) continue;
      } else {
        continue;
      }
      first = false;
      from = i + 1;
    }
    emitLines(block.lines.size());
  }
}
