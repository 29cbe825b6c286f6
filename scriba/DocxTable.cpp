// WordprocessingML tables (ECMA-376-1 §17.4). Every cell names all four sides of its frame (a
// "nil" side where the source drew none), so a ruled table shows exactly the rules the page had
// whatever style a reader applies; the grid's widths are fixed (§17.4.53 tblLayout) because they
// are the page's own measures, not a hint for an automatic layout.
#include "scriba/DocxTable.h"

#include <algorithm>
#include <numeric>

#include "scriba/OoxmlNames.h"
#include "scriba/XmlWriter.h"

namespace scriba {
namespace {

using namespace ooxml;

constexpr char kStyleNormalTable[] = "TableNormal";
constexpr char kStylePlainTable[] = "PlainTable";
// Word's own limits: 63 grid columns; border widths of 1/4 to 12 pt (§17.18.2 ST_EighthPointMeasure
// as Word reads w:sz of a border).
constexpr std::int32_t kMaxColumns = 63;
constexpr std::int32_t kMinBorder = 2;
constexpr std::int32_t kMaxBorder = 96;
// Row heights up to Word's page height limit.
constexpr std::int32_t kMaxRowHeight = 31680;
// Cell margins: Word's own for ruled tables; plain tables set their columns as close as the page
// did.
constexpr std::int32_t kRuledCellMargin = 108;
constexpr std::int32_t kPlainCellMargin = 0;
constexpr std::int32_t kPlainCellGap = 57;  // the right margin keeps adjoining words apart

std::string Rgb(std::int32_t colour) {
  const auto c = static_cast<std::uint32_t>(colour);
  const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(c & 0xFF),
                               static_cast<std::uint8_t>((c >> 8) & 0xFF),
                               static_cast<std::uint8_t>((c >> 16) & 0xFF)};
  return HexBytes(rgb, 3);
}

void WriteBorder(XmlWriter& x, const char* side, const stCellBorder& b) {
  x.empty(side);
  if (b.nWidth <= 0) {
    x.attribute("w:val", "nil");
    return;
  }
  x.attribute("w:val", "single")
      .attribute("w:sz", std::clamp(b.nWidth, kMinBorder, kMaxBorder))
      .attribute("w:space", 0)
      .attribute("w:color", Rgb(b.nColour));
}

void WriteCellMargins(XmlWriter& x, const char* element, std::int32_t left, std::int32_t right) {
  x.open(element);
  x.empty("w:top").attribute("w:w", 0).attribute("w:type", "dxa");
  x.empty("w:left").attribute("w:w", left).attribute("w:type", "dxa");
  x.empty("w:bottom").attribute("w:w", 0).attribute("w:type", "dxa");
  x.empty("w:right").attribute("w:w", right).attribute("w:type", "dxa");
  x.close();
}

}  // namespace

void WriteTableStyles(XmlWriter& x) {
  x.open("w:style")
      .attribute("w:type", "table")
      .attribute("w:default", 1)
      .attribute("w:styleId", kStyleNormalTable);
  x.empty("w:name").attribute("w:val", "Normal Table");
  x.empty("w:uiPriority").attribute("w:val", 99);
  x.empty("w:semiHidden");
  x.empty("w:unhideWhenUsed");
  x.open("w:tblPr");
  x.empty("w:tblInd").attribute("w:w", 0).attribute("w:type", "dxa");
  WriteCellMargins(x, "w:tblCellMar", kRuledCellMargin, kRuledCellMargin);
  x.close();
  x.close();

  x.open("w:style").attribute("w:type", "table").attribute("w:styleId", kStylePlainTable);
  x.empty("w:name").attribute("w:val", "Plain Table");
  x.empty("w:basedOn").attribute("w:val", kStyleNormalTable);
  x.empty("w:uiPriority").attribute("w:val", 99);
  x.open("w:tblPr");
  x.open("w:tblBorders");
  for (const char* side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
    x.empty(side).attribute("w:val", "nil");
  }
  x.close();
  WriteCellMargins(x, "w:tblCellMar", kPlainCellMargin, kPlainCellGap);
  x.close();
  x.close();
}

void DocxTable::Release() { m_doc.releaseTable(this); }

int DocxTable::AddRow(std::int32_t nHeight, int bHeader) {
  if (m_slot.m_written) return 0;
  try {
    Row row;
    row.height = std::clamp(nHeight, 0, kMaxRowHeight);
    // §17.4.49: only rows at the top of the table repeat; a header row below others would not.
    row.header = (bHeader != 0 || static_cast<std::int32_t>(m_rows.size()) < m_headerRows) &&
                 std::all_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.header; });
    m_rows.push_back(std::move(row));
    return 1;
  } catch (...) {
    return 0;
  }
}

int DocxTable::AddCell(const stTableCell* pCell) {
  if (m_slot.m_written || m_rows.empty()) return 0;
  try {
    Row& row = m_rows.back();
    Cell cell;
    if (pCell != nullptr)
      cell.format = *pCell;
    else
      cell.format.nShading = kCellNoShading;
    cell.format.nGridSpan = std::max(cell.format.nGridSpan, 1);
    cell.firstColumn =
        row.cells.empty() ? 0 : row.cells.back().firstColumn + row.cells.back().format.nGridSpan;
    const auto columns = static_cast<std::int32_t>(m_widths.size());
    if (cell.firstColumn >= columns) return 0;  // past the grid: Word would refuse the row
    cell.format.nGridSpan = std::min(cell.format.nGridSpan, columns - cell.firstColumn);
    row.cells.push_back(std::move(cell));
    return 1;
  } catch (...) {
    return 0;
  }
}

int DocxTable::SetHeaderRows(std::int32_t nRows) {
  if (m_slot.m_written || nRows < 0) return 0;
  m_headerRows = nRows;
  for (std::size_t r = 0; r < m_rows.size() && static_cast<std::int32_t>(r) < nRows; ++r) {
    m_rows[r].header = true;
  }
  return 1;
}

vel_IDocxParagraph* DocxTable::AddCellParagraph(const stParaIndent* pIndent,
                                                const stParaSpacing* pSpacing,
                                                const char* pszAlign) {
  if (m_slot.m_written || m_rows.empty() || m_rows.back().cells.empty()) return nullptr;
  try {
    auto p = std::make_unique<DocxParagraph>(m_doc);
    p->SetIndent(pIndent);
    p->SetSpacing(pSpacing);
    p->SetAlignment(pszAlign);
    DocxParagraph* raw = p.get();
    m_rows.back().cells.back().paragraphs.push_back(std::move(p));
    return raw;
  } catch (...) {
    return nullptr;
  }
}

std::string DocxTable::xml() const {
  std::string out;
  XmlWriter x(out);
  const std::int32_t total = std::accumulate(m_widths.begin(), m_widths.end(), 0);
  x.open("w:tbl");
  x.open("w:tblPr");
  x.empty("w:tblStyle")
      .attribute("w:val", m_style == kTableStylePlain ? kStylePlainTable : kStyleNormalTable);
  x.empty("w:tblW").attribute("w:w", total).attribute("w:type", "dxa");
  x.empty("w:tblLayout").attribute("w:type", "fixed");
  // §17.4.56: no banding or first-row look from a style; the cells say how they look.
  x.empty("w:tblLook").attribute("w:val", "0000");
  x.close();
  x.open("w:tblGrid");
  for (const std::int32_t w : m_widths) x.empty("w:gridCol").attribute("w:w", w);
  x.close();
  for (const Row& row : m_rows) {
    x.open("w:tr");
    if (row.height > 0 || row.header) {
      x.open("w:trPr");
      if (row.header) x.empty("w:cantSplit");
      if (row.height > 0) {
        x.empty("w:trHeight").attribute("w:val", row.height).attribute("w:hRule", "atLeast");
      }
      if (row.header) x.empty("w:tblHeader");
      x.close();
    }
    for (const Cell& cell : row.cells) {
      const stTableCell& f = cell.format;
      std::int32_t width = 0;
      for (std::int32_t c = 0; c < f.nGridSpan; ++c)
        width += m_widths[static_cast<std::size_t>(cell.firstColumn + c)];
      x.open("w:tc");
      x.open("w:tcPr");
      x.empty("w:tcW").attribute("w:w", width).attribute("w:type", "dxa");
      if (f.nGridSpan > 1) x.empty("w:gridSpan").attribute("w:val", f.nGridSpan);
      if (f.nVMerge == kCellMergeStart) x.empty("w:vMerge").attribute("w:val", "restart");
      if (f.nVMerge == kCellMergeContinue) x.empty("w:vMerge");
      if (m_style != kTableStylePlain) {
        x.open("w:tcBorders");
        WriteBorder(x, "w:top", f.top);
        WriteBorder(x, "w:left", f.left);
        WriteBorder(x, "w:bottom", f.bottom);
        WriteBorder(x, "w:right", f.right);
        x.close();
      }
      if (f.nShading != kCellNoShading) {
        x.empty("w:shd")
            .attribute("w:val", "clear")
            .attribute("w:color", "auto")
            .attribute("w:fill", Rgb(f.nShading));
      }
      x.close();  // w:tcPr
      // §17.4.66: a cell ends with a paragraph.
      if (cell.paragraphs.empty()) x.markup("<w:p/>");
      for (const auto& p : cell.paragraphs) x.markup(p->xml());
      x.close();  // w:tc
    }
    if (row.cells.empty()) {
      // A row needs a cell: one empty cell over the whole grid.
      x.open("w:tc").open("w:tcPr");
      x.empty("w:tcW").attribute("w:w", total).attribute("w:type", "dxa");
      if (m_widths.size() > 1)
        x.empty("w:gridSpan").attribute("w:val", static_cast<std::int64_t>(m_widths.size()));
      x.close();
      x.markup("<w:p/>");
      x.close();
    }
    x.close();  // w:tr
  }
  x.close();  // w:tbl
  return out;
}

void DocxTable::detachParagraphs() {
  for (Row& row : m_rows) {
    for (Cell& cell : row.cells) {
      for (auto& p : cell.paragraphs) {
        p->m_written = true;
        if (!p->m_released) m_doc.adoptDetached(std::move(p));
      }
    }
  }
}

// ---- the document's side -----------------------------------------------------------------

// Here, where a DocxTable is a complete type.
DocxDocument::DocxDocument() = default;
DocxDocument::~DocxDocument() = default;

vel_IDocxTable* DocxDocument::AddTable(const std::int32_t* pColumnWidths, std::int32_t nColumns,
                                       std::int32_t nStyle) {
  if (m_saved || pColumnWidths == nullptr || nColumns <= 0 || nColumns > kMaxColumns)
    return nullptr;
  if (std::any_of(pColumnWidths, pColumnWidths + nColumns, [](std::int32_t w) { return w <= 0; })) {
    return nullptr;
  }
  try {
    beginBlockElement();
    auto slot = std::make_unique<DocxParagraph>(*this);
    slot->m_block = true;
    std::vector<std::int32_t> widths(pColumnWidths, pColumnWidths + nColumns);
    const std::int64_t total = std::accumulate(widths.begin(), widths.end(), std::int64_t{0});
    const std::int64_t area = columnWidth();
    if (total > area) {
      for (std::int32_t& w : widths)
        w = static_cast<std::int32_t>(std::max<std::int64_t>(1, w * area / total));
    }
    auto table = std::make_unique<DocxTable>(*this, *slot, std::move(widths), nStyle);
    m_paragraphs.push_back(std::move(slot));
    DocxTable* raw = table.get();
    m_tables.push_back(std::move(table));
    return raw;
  } catch (...) {
    m_failed = true;  // the document would silently lack the table
    return nullptr;
  }
}

void DocxDocument::releaseTable(DocxTable* t) {
  const auto it = std::find_if(m_tables.begin(), m_tables.end(),
                               [t](const std::unique_ptr<DocxTable>& q) { return q.get() == t; });
  if (it == m_tables.end()) return;
  DocxParagraph& slot = t->slot();
  if (!slot.m_written) {
    try {
      slot.appendRaw(t->xml());
    } catch (...) {
      m_failed = true;
    }
  }
  try {
    t->detachParagraphs();
  } catch (...) {
    m_failed = true;
  }
  m_tables.erase(it);
  releaseParagraph(&slot);
}

}  // namespace scriba
