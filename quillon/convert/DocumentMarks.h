// What a Word document keeps of a PDF beyond each page's text: where its links lead (a web
// address, or a bookmark at the place inside the document the link shows), the outline as
// bookmarks, and the running heads and page numbers that belong in the header and footer rather
// than the body. Planned once over every page before the first is written, since a link may lead
// back to a page written already and a running head is only known as one across pages.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "folium/folium.h"
#include "pagina/RunningHeads.h"
#include "scriba/scriba.h"

class DocumentMarks {
 public:
  struct Link {
    float left = 0, top = 0, right = 0, bottom = 0;
    std::string target;  // a web address, or a bookmark's name
    bool external = true;
  };

  // Reads the outline of `doc` (null, or a document not of folium, has none) and the links and
  // lines of `pages`, whose page numbers are `numbers`. Pages loaded packed are laid out one at a
  // time. Throws std::bad_alloc only.
  void plan(vel_IPdfDoc* doc, const std::vector<std::int32_t>& numbers,
            const std::vector<stPdfPage*>& pages);

  // The entries of page `number`'s ppLines (as the page stands when handed over) that are running
  // heads or page numbers.
  const std::vector<std::int32_t>& runningLines(std::int32_t number) const;
  const std::vector<pagina::RunningText>& runningTexts() const { return m_running.texts; }
  // Writes the running texts as the document's header and footer paragraphs, a page number as
  // Word's PAGE field.
  void writeHeaderFooter(vel_IDocx& docx) const;

  // The bookmarks to place at the start of each of the paragraphs of page `number`, given their
  // tops and bottoms in the order they are written. A place on a page that has no paragraph is
  // marked at the next paragraph written. Throws std::bad_alloc only.
  std::vector<std::vector<std::string>> bookmarksFor(
      std::int32_t number, const std::vector<std::pair<float, float>>& paragraphs);

  // The link that the item (a text run or image of page `number`) lies in, or null.
  const Link* linkAt(std::int32_t number, const stPdfItem& item) const;

  // The shade of a run (stRunFormat::nShade): the colour of a light box filled behind the item
  // that is not much taller than it (a highlighter's mark, a shaded line), else 0.
  static std::uint32_t shadeBehind(const stPdfItem& item, const stPdfPath* paths,
                                   std::int32_t count);

  // A bookmark name Word accepts made of `title`: letters and digits kept, the rest '_', never
  // starting with a digit, at most 40 characters. Empty for a title with nothing to keep.
  static std::string bookmarkName(const std::string& title);

 private:
  struct Target {
    std::int32_t page = 0;
    float y = -1;
    std::string name;
  };
  // The name of the bookmark at (page, y), made when new. Outline entries come first, so a link
  // to the place of an entry shares its name.
  const std::string& targetName(std::int32_t page, float y, const std::string& title);

  std::vector<Target> m_targets;
  std::map<std::string, int> m_namesUsed;
  std::map<std::int32_t, std::vector<Link>> m_links;  // by page number
  std::map<std::int32_t, std::size_t> m_pageIndex;    // page number -> index of m_running.perPage
  pagina::RunningLines m_running;
  std::vector<std::string> m_pending;       // bookmarks of pages without paragraphs
  std::vector<bool> m_placed;               // per target
  std::vector<std::string> m_runningLinks;  // per running text: the address its line links to
};
