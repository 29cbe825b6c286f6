// The table object behind vel_IDocxTable. It holds its rows, cells and cell paragraphs until it
// is released, then writes the whole w:tbl into the place the document kept for it (a body
// element standing where AddTable was called), so the body stays in the order things were added.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scriba/DocxDocument.h"
#include "scriba/XmlWriter.h"
#include "scriba/scriba.h"

namespace scriba {

class DocxTable final : public vel_IDocxTable {
 public:
  // `slot` is the table's place in the document's body; it belongs to the document.
  DocxTable(DocxDocument& doc, DocxParagraph& slot, std::vector<std::int32_t> widths,
            std::int32_t style)
      : m_doc(doc), m_slot(slot), m_widths(std::move(widths)), m_style(style) {}

  void Release() override;
  int AddRow(std::int32_t nHeight, int bHeader) override;
  int AddCell(const stTableCell* pCell) override;
  vel_IDocxParagraph* AddCellParagraph(const stParaIndent* pIndent, const stParaSpacing* pSpacing,
                                       const char* pszAlign) override;
  int SetHeaderRows(std::int32_t nRows) override;

  DocxParagraph& slot() { return m_slot; }
  // The whole w:tbl element. May throw bad_alloc.
  std::string xml() const;
  // Hands the cell paragraphs not yet released to the document, which keeps them until they are.
  void detachParagraphs();

 private:
  struct Cell {
    stTableCell format{};
    std::int32_t firstColumn = 0;
    std::vector<std::unique_ptr<DocxParagraph>> paragraphs;
  };
  struct Row {
    std::int32_t height = 0;
    bool header = false;
    std::vector<Cell> cells;
  };

  DocxDocument& m_doc;
  DocxParagraph& m_slot;
  std::vector<std::int32_t> m_widths;  // twips per grid column
  std::int32_t m_style;
  std::vector<Row> m_rows;
  std::int32_t m_headerRows = 0;  // SetHeaderRows
};

// The table styles of styles.xml (§17.7.6): the document's default table style and the plain,
// borderless one. Appended inside w:styles.
void WriteTableStyles(XmlWriter& x);

}  // namespace scriba
