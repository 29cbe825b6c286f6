// The JSON is written by hand: a handful of number and string fields, no reader needed here.
// Numbers keep two decimals (page units are points; finer differences decide nothing).
#include "quillon/cli/LayoutDump.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "folium/folium.h"
#include "pagina/LineRules.h"
#include "pagina/PageAnalysis.h"
#include "pagina/PageBuilder.h"
#include "platform/utf.h"
#include "quillon/cli/JsonText.h"
#include "quillon/convert/CP2WConvertor.h"
#include "quillon/convert/DocumentMarks.h"
#include "quillon/convert/FigurePictures.h"
#include "quillon/convert/PageTables.h"

namespace {

// Lets a unique_ptr give the document back through FreeDoc on each way out of a function; the
// unique_ptr does not call it for a null pointer.
struct FreeDocument {
  void operator()(vel_IPdfDoc* doc) const { FreeDoc(doc); }
};
using DocumentPtr = std::unique_ptr<vel_IPdfDoc, FreeDocument>;

std::string number(float value) {
  // JSON has no notation for NaN or infinity, so null keeps the dump parseable.
  if (!std::isfinite(value)) return "null";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
  return buf;
}

// Joins the items in array order without adding spaces between them. An image leaves the mark
// "[image]", so a line holding only a picture does not look empty; null items and other item types
// add nothing. The length comes from nChars, not from a terminator.
std::string lineText(const stPdfLine& line) {
  std::u16string text;
  for (std::int32_t k = 0; line.ppItems != nullptr && k < line.nItems; ++k) {
    const stPdfItem* item = line.ppItems[k];
    if (item == nullptr || item->pData == nullptr) continue;
    if (item->type == kPdfItemImage) {
      text += u"[image]";
    } else if (item->type == kPdfItemText) {
      const auto* t = static_cast<const stPdfText*>(item->pData);
      if (t->nChars > 0) text.append(t->chars, static_cast<std::size_t>(t->nChars));
    }
  }
  return platform::ToUtf8(text);
}

// Gives a bare member without braces, which the caller places inside an object: box(0, 0, 612,
// 792) gives "box": [0.00, 0.00, 612.00, 792.00].
std::string box(float left, float top, float right, float bottom) {
  return "\"box\": [" + number(left) + ", " + number(top) + ", " + number(right) + ", " +
         number(bottom) + "]";
}

// The drawings shown as pictures and the text lines that went into them, which the Word output
// does not repeat as paragraphs: a text check leaves these out of its reference too.
std::string figuresJson(const FigurePictures& figures, const stPdfPage& page) {
  std::string out;
  for (const page_regions::PageRegion& f : figures.figures()) {
    out += out.empty() ? "\n    " : ",\n    ";
    out += "{" + box(f.left, f.top, f.right, f.bottom) + ", \"lines\": [";
    bool first = true;
    for (const std::int32_t l : f.lines) {
      // Figure lines are places in the array of the page handed to pageJson, not of
      // figures.page(), which is the page that gets analysed.
      const stPdfLine* line = page.ppLines[l];
      out += first ? "\n      " : ",\n      ";
      first = false;
      out += "{" + box(line->left, line->top, line->right, line->bottom) +
             ", \"text\": " + JsonString(lineText(*line)) + "}";
    }
    out += "]}";
  }
  return out;
}

// The tables the Word output writes: each cell with its place in the grid, its box and its text
// (the lines in it, top to bottom), which no paragraph repeats.
std::string tablesJson(const PageTables& tables) {
  std::string out;
  for (const auto& table : tables.tables()) {
    const table_regions::Table& s = table->shape;
    out += out.empty() ? "\n    " : ",\n    ";
    out += "{" + box(s.left, s.top, s.right, s.bottom) +
           ", \"ruled\": " + (s.ruled ? "true" : "false");
    for (const auto& [name, edges] :
         {std::pair{"columns", &s.columns}, std::pair{"rows", &s.rows}}) {
      out += std::string(", \"") + name + "\": [";
      for (std::size_t k = 0; k < edges->size(); ++k)
        out += (k == 0 ? "" : ", ") + number((*edges)[k]);
      out += "]";
    }
    out += ", \"cells\": [";
    for (std::size_t k = 0; k < s.cells.size(); ++k) {
      const table_regions::Cell& c = s.cells[k];
      std::string text;
      for (const stPdfLine* line : table->cellLines[k])
        text += (text.empty() ? "" : "\n") + lineText(*line);
      out += k == 0 ? "\n      " : ",\n      ";
      out += "{\"row\": " + std::to_string(c.row) + ", \"column\": " + std::to_string(c.column) +
             ", \"rowSpan\": " + std::to_string(c.rowSpan) +
             ", \"columnSpan\": " + std::to_string(c.columnSpan) + ", " +
             box(s.columns[static_cast<std::size_t>(c.column)],
                 s.rows[static_cast<std::size_t>(c.row)],
                 s.columns[static_cast<std::size_t>(c.column + c.columnSpan)],
                 s.rows[static_cast<std::size_t>(c.row + c.rowSpan)]) +
             ", \"text\": " + JsonString(text) + "}";
    }
    out += "]}";
  }
  return out;
}

// The pictures the Word output floats beside the text, with the side they stand on.
std::string floatingJson(const stPdfPage& laid) {
  const std::vector<page_regions::LineBox> boxes = CP2WConvertor::LineBoxesOf(laid);
  std::string out;
  for (std::int32_t i = 0; laid.ppLines != nullptr && i < laid.nLines; ++i) {
    const stPdfLine* line = laid.ppLines[i];
    if (line == nullptr || !CP2WConvertor::IsFloating(*line, laid, boxes)) continue;
    out += out.empty() ? "\n    " : ",\n    ";
    out += "{" + box(line->left, line->top, line->right, line->bottom) + "}";
  }
  return out;
}

const char* alignmentName(pagina::Alignment a) {
  switch (a) {
    case pagina::Alignment::Left: return "left";
    case pagina::Alignment::Justified: return "justified";
    case pagina::Alignment::Center: return "center";
    case pagina::Alignment::Right: return "right";
  }
  return "left";
}

// A block's kind and what that kind carries: a heading's level; a list item's level, label kind
// and number.
std::string kindJson(const pagina::Block& block) {
  std::string out = "\"kind\": \"" + std::string(pagina::kindName(block.kind)) + "\"";
  if (block.kind == pagina::BlockKind::Heading || block.kind == pagina::BlockKind::ListItem) {
    out += ", \"level\": " + std::to_string(block.level);
  }
  if (block.kind == pagina::BlockKind::ListItem) {
    out += ", \"label\": \"" + std::string(pagina::labelFormat(block.list.label)) +
           "\", \"value\": " + std::to_string(block.list.value);
  }
  return out;
}

// The running heads and page numbers of a page (the entries `running` of its lines) as blocks of
// kind header or footer, by the half of the page they stand in, and out of the page's lines, as
// the Word output takes them into its header and footer.
std::vector<std::string> takeRunningBlocks(stPdfPage& page,
                                           const std::vector<std::int32_t>& running, bool footer) {
  std::vector<std::string> out;
  const float middle = (page.top + page.bottom) / 2;
  for (const std::int32_t i : running) {
    if (i < 0 || i >= page.nLines || page.ppLines == nullptr || page.ppLines[i] == nullptr)
      continue;
    const stPdfLine& line = *page.ppLines[i];
    if ((line.top >= middle) != footer) continue;
    out.push_back(std::string("{\"kind\": \"") + (footer ? "footer" : "header") + "\", " +
                  box(line.left, line.top, line.right, line.bottom) +
                  ", \"text\": " + JsonString(lineText(line)) + ", \"lines\": []}");
  }
  return out;
}

// One page as a JSON object, laid out as the Word output lays it out: drawings as picture lines,
// the text inside them apart, the blocks of the page model, the running heads and page numbers
// apart as header and footer blocks. Reorders the lines it is given.
std::string pageJson(vel_IPdfDoc* doc, int number1, stPdfPage& page,
                     const pagina::DocumentFonts& fonts, const std::vector<std::int32_t>& running) {
  std::vector<std::string> heads = takeRunningBlocks(page, running, false);
  const std::vector<std::string> feet = takeRunningBlocks(page, running, true);
  for (const std::int32_t i : running) {
    if (i >= 0 && i < page.nLines && page.ppLines != nullptr) page.ppLines[i] = nullptr;
  }
  FigurePictures figures(doc, number1, page);
  PageTables tables(page, *figures.page());
  const std::string floating = floatingJson(*tables.page());
  const pagina::Page model = pagina::buildPage(tables.page(), fonts);
  const std::vector<pagina::Region>& regions = model.regions;
  std::string out = "{\"page\": " + std::to_string(number1) + ", " +
                    box(page.left, page.top, page.right, page.bottom) + ",\n   \"figures\": [" +
                    figuresJson(figures, page) + "],\n   \"tables\": [" + tablesJson(tables) +
                    "],\n   \"floating\": [" + floating + "],\n   \"regions\": [";
  for (std::size_t r = 0; r < regions.size(); ++r) {
    const pagina::Region& region = regions[r];
    out += r == 0 ? "\n    " : ",\n    ";
    out += "{\"kind\": \"";
    out += region.kind == page_regions::RegionKind::Column ? "column" : "band";
    out += "\", \"band\": " + std::to_string(region.band) + ", " +
           box(region.left, region.top, region.right, region.bottom) + "}";
  }
  // Lines by their place in the reordered array; blocks refer to them by that place.
  out += "],\n   \"lines\": [";
  const stPdfPage& laid = *tables.page();
  const std::int32_t n = laid.ppLines != nullptr && laid.nLines > 0 ? laid.nLines : 0;
  bool firstLine = true;
  for (std::int32_t i = 0; i < n; ++i) {
    const stPdfLine* line = laid.ppLines[i];
    if (line == nullptr) continue;
    out += firstLine ? "\n    " : ",\n    ";
    firstLine = false;
    out += "{\"index\": " + std::to_string(i) + ", " +
           box(line->left, line->top, line->right, line->bottom) +
           ", \"blank\": " + (IsBlankLine(line) ? "true" : "false") +
           ", \"text\": " + JsonString(lineText(*line)) + "}";
  }
  out += "],\n   \"blocks\": [";
  bool firstBlock = true;
  for (const std::string& head : heads) {
    out += std::exchange(firstBlock, false) ? "\n    " : ",\n    ";
    out += head;
  }
  for (std::size_t b = 0; b < model.blocks.size(); ++b) {
    const pagina::Block& block = model.blocks[b];
    out += std::exchange(firstBlock, false) ? "\n    " : ",\n    ";
    out += "{\"region\": " + std::to_string(block.region) + ", " + kindJson(block) +
           ", \"alignment\": \"" + alignmentName(block.alignment) + "\"" +
           ", \"spaceBefore\": " + number(block.spaceBefore) +
           ", \"lineSpacing\": " + number(block.lineSpacing) +
           ", \"indent\": " + number(block.indent) + ", \"firstLine\": " + number(block.firstLine) +
           ", \"lines\": [";
    for (std::size_t k = 0; k < block.lines.size(); ++k) {
      std::int32_t at = 0;
      while (at < n && laid.ppLines[at] != block.lines[k].record) ++at;
      out += (k == 0 ? "" : ", ") + std::to_string(at);
    }
    out += "]}";
  }
  for (const std::string& foot : feet) {
    out += std::exchange(firstBlock, false) ? "\n    " : ",\n    ";
    out += foot;
  }
  return out + "]}";
}

bool dumpFile(const std::string& path, const std::filesystem::path& folder,
              const std::string& password) {
  vel_IPdfDoc* opened = nullptr;
  std::int32_t status = 0;
  if (!LoadDocEx(platform::ToUtf16(path).c_str(), password.c_str(), &opened, &status)) {
    std::fprintf(stderr, "quillon-cli: %s: cannot open (folium status %d)\n", path.c_str(),
                 static_cast<int>(status));
    return false;
  }
  const DocumentPtr doc(opened);
  const std::filesystem::path target =
      folder / (std::filesystem::path(path).stem().string() + ".layout.json");
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  file << "{\"file\": " << JsonString(path) << ",\n \"pages\": [";
  const int pages = doc->GetPageCount();
  // Every page at once, as the Word output plans its document: headings rank across all pages
  // and a running head is one only across them.
  const auto release = [&doc](stPdfPage* page) { doc->ReleasePage(page); };
  std::vector<std::unique_ptr<stPdfPage, decltype(release)>> loaded;
  std::vector<std::int32_t> numbers;
  std::vector<stPdfPage*> records;
  pagina::DocumentFonts fonts;
  for (int p = 1; p <= pages; ++p) {
    stPdfPage* raw = nullptr;
    if (!doc->LoadPage(p, &raw)) raw = nullptr;
    loaded.emplace_back(raw, release);
    numbers.push_back(p);
    records.push_back(raw);
    if (raw != nullptr) fonts.addPage(*raw);
  }
  fonts.finish();
  DocumentMarks marks;
  marks.plan(doc.get(), numbers, records);
  for (int p = 1; p <= pages; ++p) {
    file << (p == 1 ? "\n  " : ",\n  ");
    stPdfPage* page = loaded[static_cast<std::size_t>(p - 1)].get();
    if (page == nullptr) {
      file << "{\"page\": " << p << ", \"error\": \"not loaded\"}";
      continue;
    }
    file << pageJson(doc.get(), p, *page, fonts, marks.runningLines(p));
  }
  file << "]}\n";
  file.close();
  if (!file) {
    std::fprintf(stderr, "quillon-cli: cannot write %s\n", target.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

bool DumpLayouts(const std::vector<std::string>& files, const std::string& folder,
                 const std::string& password) {
  // The error is not looked at here: if the folder cannot be made, opening the target in dumpFile
  // fails and is reported for that file.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  bool ok = true;
  // dumpFile stands left of && so that it still runs after an earlier file has failed; the other
  // way round the first failure would skip the rest.
  for (const std::string& path : files) ok = dumpFile(path, folder, password) && ok;
  return ok;
}
