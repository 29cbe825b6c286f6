// The page the Word output lays out when the page holds tables: the tables found by TableRegions
// (pagina) each stand as one placeholder line at the table's box, which the page analysis places
// in its region and reading order like any line, and the text lines inside them are left out of
// the flow; the Word convertor writes each placeholder as a Word table of those lines. A page
// without tables is laid out as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "folium/folium.h"
#include "pagina/TableRegions.h"

struct PageTable {
  table_regions::Table shape;  // its `lines` and cells' lines index `cellLines`' source page
  std::vector<std::vector<const stPdfLine*>> cellLines;  // per cell of shape.cells, top to bottom
};

class PageTables {
 public:
  // `record` is folium's page record (its rules are read from it); `page` the page to lay out
  // (the record itself or a view of it, FigurePictures.h). Borrows both for its own life.
  // May throw std::bad_alloc.
  PageTables(const stPdfPage& record, stPdfPage& page);
  ~PageTables();
  PageTables(const PageTables&) = delete;
  PageTables& operator=(const PageTables&) = delete;

  stPdfPage* page() { return m_view ? &m_viewPage : &m_page; }
  // The table a placeholder line stands for, or null for any other line.
  const PageTable* tableOf(const stPdfLine* line) const;
  const std::vector<std::unique_ptr<PageTable>>& tables() const { return m_tables; }

  // A piece of a page line that holds two cells: its own line over the page line's items.
  struct Piece {
    stPdfLine line;
    std::vector<stPdfItem*> items;
  };

 private:
  struct Placeholder {
    stPdfLine line;
    stPdfItem item;
    stPdfItem* itemPtr;
    stPdfImage none;  // an image of no bytes: the item is not empty, and there is nothing to draw
  };

  stPdfPage& m_page;
  bool m_view = false;
  stPdfPage m_viewPage{};
  std::vector<stPdfLine*> m_lines;
  std::vector<std::unique_ptr<PageTable>> m_tables;
  std::vector<std::unique_ptr<Placeholder>> m_placeholders;  // parallel to m_tables
  std::unique_ptr<struct PageBoxes> m_boxes;                 // the finder's input, pieces kept
};

// The table finder's input from a page: its rules (GetPageRules) and its line boxes, the lines'
// boxes parallel to `lines` (null entries skipped). Shared with the layout dump.
std::vector<table_regions::Rule> RulesOf(const stPdfPage& record);
// The indices of `record`'s lines that its tables hold, ascending: a table's header row repeated
// at the top of each page is no running head.
std::vector<std::int32_t> TableLinesOf(const stPdfPage& record);
