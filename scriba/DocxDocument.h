// The document object behind vel_IDocx, with its paragraph and picture objects. Paragraphs are
// kept in document order; each is written to the body spool as soon as it and every paragraph
// before it have been released, so only paragraphs still being filled are held in memory.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scriba/FontTable.h"
#include "scriba/Numbering.h"
#include "scriba/OoxmlNames.h"
#include "scriba/PartDeflater.h"
#include "scriba/Spool.h"
#include "scriba/Styles.h"
#include "scriba/XmlWriter.h"
#include "scriba/scriba.h"

namespace scriba {

class ZipPackage;
class XmlWriter;

class DocxDocument;
class DocxTable;
struct ImageKind;

// Where a paragraph goes: the body, or the header or footer part (HeaderFooter.cpp).
enum class DocxPart { Body, Header, Footer };

class DocxParagraph final : public vel_IDocxParagraph {
 public:
  explicit DocxParagraph(DocxDocument& doc, DocxPart part = DocxPart::Body)
      : m_doc(doc), m_part(part) {}

  void Release() override;
  int SetIndent(const stParaIndent* pIndent) override;
  int SetSpacing(const stParaSpacing* pSpacing) override;
  int SetAlignment(const char* pszAlign) override;
  int AddRun(const char16_t* pChars, std::int32_t nChars, const stRunFormat* pFormat) override;
  int AddLineBreak() override;
  int AddElement(void* pElement) override;
  int SetRightToLeft(int bRightToLeft) override;
  // Hyperlinks.cpp
  int BeginLink(const char* pszTarget, std::int32_t nKind) override;
  int EndLink() override;
  int AddBookmark(const char* pszName) override;
  int AddField(const char* pszInstruction, const char16_t* pChars, std::int32_t nChars,
               const stRunFormat* pFormat) override;
  int SetLayout(const stParaLayout* pLayout) override;
  int SetStyle(const char* pszStyleId) override;
  int SetNumbering(std::int32_t nListId, std::int32_t nLevel) override;

  DocxPart part() const { return m_part; }
  void appendRaw(std::string_view xml) { m_runs += xml; }
  // The whole w:p element.
  std::string xml() const;

  bool m_released = false;
  bool m_written = false;  // already in the body: later additions are dropped
  bool m_pageBreak = false;
  bool m_block = false;  // holds a whole body element (a table), not a paragraph's runs
  // A section break's paragraph (Sections.cpp): the w:sectPr of the section it ends, which
  // stands last in its w:pPr (§17.3.1.26); it is drawn as small as a page break's.
  std::string m_sectPr;

 private:
  DocxDocument& m_doc;
  stParaIndent m_indent{};
  std::int32_t m_line = 0;
  std::int32_t m_before = 0;
  const char* m_jc = "both";
  bool m_rightToLeft = false;
  DocxPart m_part;
  bool m_linkOpen = false;  // m_runs ends inside a w:hyperlink
  std::string m_runs;       // the paragraph's runs, already XML
  // SetLayout, SetStyle and SetNumbering (ParagraphStyle.cpp).
  bool m_hasLayout = false;
  stParaLayout m_layout{};
  std::int32_t m_headingLevel = 0;
  std::int32_t m_listId = 0;
  std::int32_t m_listLevel = 0;
  void writeStyleAndNumbering(XmlWriter& x) const;
  void writeLayout(XmlWriter& x) const;
};

class DocxPicture final : public vel_IDocxPicture {
 public:
  DocxPicture(DocxDocument& doc, std::string relId, std::string mediaName, std::int64_t cx,
              std::int64_t cy)
      : m_doc(doc),
        m_relId(std::move(relId)),
        m_mediaName(std::move(mediaName)),
        m_cx(cx),
        m_cy(cy) {}

  void Release() override;
  void* CreateElement(std::int32_t nWidth, std::int32_t nHeight) override;
  void FreeElement(void* pElement) override;
  void* CreateAnchoredElement(std::int32_t nX, std::int32_t nY, std::int32_t nWidth,
                              std::int32_t nHeight, std::int32_t nWrap) override;

 private:
  DocxDocument& m_doc;
  std::string m_relId;
  std::string m_mediaName;
  std::int64_t m_cx;  // EMU
  std::int64_t m_cy;
};

class DocxDocument final : public vel_IDocx {
 public:
  DocxDocument();
  ~DocxDocument();
  // `path` and `folder` are UTF-8. False when the spools cannot be made.
  bool create(std::string path, const std::string& folder);

  int GetParagraphCount() override;
  int Save() override;
  vel_IDocxParagraph* AddParagraph(const stParaIndent* pIndent, const stParaSpacing* pSpacing,
                                   const char* pszAlign) override;
  int AddPageBreak() override;
  vel_IDocxPicture* AddPicture(const void* pBytes, std::int32_t nBytes, std::int32_t nWidth,
                               std::int32_t nHeight) override;
  // HeaderFooter.cpp
  vel_IDocxParagraph* AddHeaderParagraph(std::int32_t nPart, const stParaIndent* pIndent,
                                         const stParaSpacing* pSpacing,
                                         const char* pszAlign) override;
  int DefineHeadingStyle(std::int32_t nLevel, const stRunFormat* pFormat) override;
  std::int32_t AddList(const stListFormat* pFormat) override;
  HeadingStyles& headingStyles() { return m_headingStyles; }
  const Numbering& numbering() const { return m_numbering; }
  vel_IDocxTable* AddTable(const std::int32_t* pColumnWidths, std::int32_t nColumns,
                           std::int32_t nStyle) override;
  // Sections.cpp
  int BeginSection(const stSectionColumns* pColumns) override;
  int AddColumnBreak() override;
  int SetPageSize(std::int32_t nWidth, std::int32_t nHeight) override;
  // The page's text area, in twips, and the width of the column the next body element stands in
  // (the text area's outside a section in columns).
  std::int32_t textWidth() const;
  std::int32_t textHeight() const;
  std::int32_t columnWidth() const;
  // Before a body element that is not a paragraph (a table): writes the column break
  // AddColumnBreak left for the next paragraph as a paragraph of its own. May throw bad_alloc.
  void beginBlockElement();

  void releaseParagraph(DocxParagraph* p);
  void releasePicture(DocxPicture* p);
  // Writes the table's element into its place and drops the table object (DocxTable.cpp).
  void releaseTable(DocxTable* t);
  // Keeps a paragraph its owner let go of unreleased until its own Release.
  void adoptDetached(std::unique_ptr<DocxParagraph> p) { m_detached.push_back(std::move(p)); }
  std::uint32_t nextDrawingId() { return ++m_drawingIds; }
  // The w:rPr element of runs in format `f` (empty when it sets nothing). May throw bad_alloc.
  const std::string& runProperties(const stRunFormat& f);
  bool closed() const { return m_saved; }
  // Hyperlinks.cpp: the relationship of an external link to `uri` (made once per address), and
  // the id of a new bookmark (0 when `name` is taken). May throw bad_alloc.
  const std::string& linkRelationship(const std::string& uri, DocxPart part = DocxPart::Body);
  std::uint32_t claimBookmark(const std::string& name);
  // With 2 or more, the paragraphs are compressed on a thread beside the caller's.
  void useThreads(int threads);

 private:
  struct Media {
    std::string name;  // under word/media/
    std::string relId;
    const ImageKind* kind;
    std::uint64_t offset;
    std::uint64_t length;
  };

  void writeReleasedParagraphs(bool all);
  // HeaderFooter.cpp: the header and footer parts, their relationships and references.
  bool hasPart(DocxPart part) const;
  bool addHeaderFooterParts(ZipPackage& zip) const;
  void writeHeaderFooterReferences(XmlWriter& x) const;
  void writeHeaderFooterRelationships(XmlWriter& x) const;
  void writeHeaderFooterContentTypes(XmlWriter& x) const;
  // Hyperlinks.cpp
  void writeLinkRelationships(XmlWriter& x, DocxPart part = DocxPart::Body) const;
  bool hasLinks(DocxPart part) const { return !m_linkRels[static_cast<int>(part)].empty(); }
  bool addDocumentPart(ZipPackage& zip) const;
  // Sections.cpp: the w:sectPr of the current section; `continuous` for every section but the
  // first.
  void writeSectionProperties(XmlWriter& x, bool continuous) const;
  std::string documentHead() const;
  std::string documentTail() const;
  std::string contentTypesXml() const;
  std::string documentRelsXml() const;

  std::string m_path;
  Spool m_body;  // the document part's paragraphs, deflated
  PartDeflater m_bodyDeflater{m_body};
  Spool m_media;
  std::list<std::unique_ptr<DocxParagraph>> m_paragraphs;  // not yet written, document order
  std::vector<std::unique_ptr<DocxParagraph>> m_detached;  // written at Save, not yet released
  std::list<std::unique_ptr<DocxPicture>> m_pictures;
  std::list<std::unique_ptr<DocxTable>> m_tables;  // being filled
  std::vector<Media> m_mediaList;
  FontTable m_fonts;
  HeadingStyles m_headingStyles;
  Numbering m_numbering;
  std::unordered_map<std::string, std::string> m_runProperties;  // by the format's bytes
  std::uint32_t m_paragraphCount = 0;
  std::uint32_t m_drawingIds = 0;
  // Per part (DocxPart): each external address and its relationship id, and where it is.
  std::vector<std::pair<std::string, std::string>> m_linkRels[3];
  std::unordered_map<std::string, std::size_t> m_linkRelIndex[3];
  std::unordered_map<std::string, std::uint32_t> m_bookmarks;  // name, id
  // Header and footer paragraphs, kept until Save (a page's worth at most).
  std::vector<std::unique_ptr<DocxParagraph>> m_headerParagraphs;
  std::vector<std::unique_ptr<DocxParagraph>> m_footerParagraphs;
  // The current section (Sections.cpp): its columns' widths and the spaces after them, in twips
  // filling the text area (empty: one column); whether a section break stands before it; whether
  // it holds nothing yet; a column break waiting for the next paragraph.
  std::vector<std::int32_t> m_columnWidths;
  std::vector<std::int32_t> m_columnSpaces;
  std::size_t m_column = 0;  // the column the section's last element stands in
  std::int32_t m_pageWidth = ooxml::kPageWidth;
  std::int32_t m_pageHeight = ooxml::kPageHeight;
  bool m_afterSectionBreak = false;
  bool m_sectionEmpty = true;
  bool m_columnBreak = false;
  bool m_saved = false;
  bool m_failed = false;  // an allocation failed while building: Save must not present the file
};

// The element of CreateElement: a run holding an inline drawing.
struct DocxElement {
  std::string runXml;
};

}  // namespace scriba
