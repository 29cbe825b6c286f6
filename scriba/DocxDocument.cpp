// WordprocessingML output (ECMA-376-1 Part 1 §17). Element order inside w:pPr and w:rPr follows
// the schema sequences (§17.3.1.26 pPr, §17.3.2.28 rPr); Word rejects parts that break them.
#include "scriba/DocxDocument.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>
#include <string_view>

#include "scriba/DocxTable.h"
#include "scriba/FontName.h"
#include "scriba/ImageDensity.h"
#include "scriba/OoxmlNames.h"
#include "scriba/PictureXml.h"
#include "scriba/XmlWriter.h"
#include "scriba/ZipPackage.h"

namespace scriba {

// The five constants below are told apart by address: Media keeps a pointer to one of them and
// contentTypesXml() compares pointers, so a copy of a constant would not match. The extension
// names both the stored file and its content-type entry, which keeps the two in step.
struct ImageKind {
  const char* extension;
  const char* contentType;
};

namespace {

using namespace ooxml;

// Word's own limits for indents and spacing (1584 pt) and for font sizes (1638 pt).
constexpr std::int32_t kMaxTwips = 31680;
// Font sizes count half-points: 2 is 1 pt and 3276 is the 1638 pt limit.
constexpr std::int32_t kMinHalfPoints = 2;
constexpr std::int32_t kMaxHalfPoints = 3276;

// Negative values become 0 and large ones stop at the limit, so -100 gives 0 and 40000 gives
// 31680.
std::int32_t ClampTwips(std::int32_t v) { return std::clamp(v, 0, kMaxTwips); }

constexpr ImageKind kJpeg{"jpeg", "image/jpeg"};
constexpr ImageKind kPng{"png", "image/png"};
constexpr ImageKind kGif{"gif", "image/gif"};
constexpr ImageKind kBmp{"bmp", "image/bmp"};
constexpr ImageKind kTiff{"tiff", "image/tiff"};

// Recognises an encoded image by its signature.
const ImageKind* SniffImage(const std::uint8_t* p, std::size_t n) {
  if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return &kJpeg;
  if (n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0) return &kPng;
  if (n >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0))
    return &kGif;
  if (n >= 14 && p[0] == 'B' && p[1] == 'M') return &kBmp;
  if (n >= 4 && (std::memcmp(p, "II*\0", 4) == 0 || std::memcmp(p, "MM\0*", 4) == 0)) return &kTiff;
  return nullptr;
}

// Null and unknown names fall back to "both" (justified). The result is a string literal rather
// than the caller's pointer, so it stays valid when the caller's buffer is gone.
const char* AlignmentValue(const char* pszAlign) {
  if (pszAlign) {
    for (const char* v : {"left", "center", "right", "both"}) {
      if (std::strcmp(pszAlign, v) == 0) return v;
    }
  }
  return "both";
}

// The field may fill its array without a terminating zero; strnlen stops at the capacity.
std::string FontField(const char* p, std::size_t capacity) {
  return std::string(p, strnlen(p, capacity));
}

void WriteRunProperties(XmlWriter& x, const stRunFormat* f, FontTable& fonts) {
  if (!f) return;
  const std::string pdfName = FontField(f->szFont, sizeof f->szFont);
  const ResolvedFont font = ResolveFont(pdfName, f->nTraits);
  const bool hasColour = (f->nColour & 0xFFFFFF) != 0;
  const bool hasShade = (f->nShade & kRunShadeSet) != 0;
  if (font.family.empty() && !font.bold && !font.italic && !hasColour && !hasShade &&
      f->nSize <= 0) {
    return;
  }
  x.open("w:rPr");
  if (!font.family.empty()) {
    fonts.note(font, pdfName, f->panose);
    // A non-CJK face serves East-Asian text too, so CJK runs of a Latin-named font keep it.
    const std::string& eastAsia = font.eastAsia.empty() ? font.family : font.eastAsia;
    x.empty("w:rFonts")
        .attribute("w:ascii", font.family)
        .attribute("w:hAnsi", font.family)
        .attribute("w:eastAsia", eastAsia)
        .attribute("w:cs", font.family);
  }
  if (font.bold) {
    x.empty("w:b");
    x.empty("w:bCs");
  }
  if (font.italic) {
    x.empty("w:i");
    x.empty("w:iCs");
  }
  if (hasColour) {
    const auto c = static_cast<std::uint32_t>(f->nColour);
    const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(c & 0xFF),
                                 static_cast<std::uint8_t>((c >> 8) & 0xFF),
                                 static_cast<std::uint8_t>((c >> 16) & 0xFF)};
    x.empty("w:color").attribute("w:val", HexBytes(rgb, 3));
  }
  if (f->nSize > 0) {
    const std::int32_t sz = std::clamp(f->nSize, kMinHalfPoints, kMaxHalfPoints);
    x.empty("w:sz").attribute("w:val", sz);
    x.empty("w:szCs").attribute("w:val", sz);
  }
  if (hasShade) {
    // §17.3.2.32 shd: a clear pattern whose fill is the colour behind the text.
    const auto c = f->nShade;
    const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(c & 0xFF),
                                 static_cast<std::uint8_t>((c >> 8) & 0xFF),
                                 static_cast<std::uint8_t>((c >> 16) & 0xFF)};
    x.empty("w:shd")
        .attribute("w:val", "clear")
        .attribute("w:color", "auto")
        .attribute("w:fill", HexBytes(rgb, 3));
  }
  x.close();
}

// True when the text has at least one character that survives into the part.
bool HasVisibleText(std::u16string_view s) {
  // Spaces count, so a run of blanks between two words is kept. Text made up of other control
  // characters alone gives false, and AddRun() then writes no empty run.
  for (char16_t c : s) {
    if (c >= 0x20 && c != 0xFFFE && c != 0xFFFF) return true;  // surrogates checked by the writer
    if (c == 0x9 || c == 0xA || c == 0xD) return true;
  }
  return false;
}

// UTC, as the trailing Z promises. With a four-digit year the text is 20 characters long and fits
// the buffer with its terminator.
std::string IsoNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace

// ---- paragraph ---------------------------------------------------------------------------

void DocxParagraph::Release() { m_doc.releaseParagraph(this); }

// Null resets all indents to zero. Values are kept as given; xml() clamps them when the paragraph
// is written, so a change must come before that.
int DocxParagraph::SetIndent(const stParaIndent* pIndent) {
  m_indent = pIndent ? *pIndent : stParaIndent{};
  return 1;
}

// Null clears both values, and xml() then leaves w:spacing out, so the document defaults apply.
int DocxParagraph::SetSpacing(const stParaSpacing* pSpacing) {
  m_line = pSpacing ? pSpacing->nLine : 0;
  m_before = pSpacing ? pSpacing->nBefore : 0;
  return 1;
}

int DocxParagraph::SetAlignment(const char* pszAlign) {
  m_jc = AlignmentValue(pszAlign);
  return 1;
}

int DocxParagraph::SetRightToLeft(int bRightToLeft) {
  m_rightToLeft = bRightToLeft != 0;
  return 1;
}

// Appends the run to m_runs as finished markup. nChars counts UTF-16 units, not characters.
// Returns 0 when the paragraph is already written, the input is empty or an exception occurs, and
// 1 without adding anything when no character of the text could be written.
int DocxParagraph::AddRun(const char16_t* pChars, std::int32_t nChars, const stRunFormat* pFormat) {
  if (m_written || !pChars || nChars <= 0) return 0;
  try {
    const std::u16string_view text(pChars, static_cast<std::size_t>(nChars));
    if (!HasVisibleText(text)) return 1;
    XmlWriter x(m_runs);
    x.open("w:r");
    // The properties come as ready markup from the document's cache and must be the first child of
    // w:r.
    if (pFormat) x.markup(m_doc.runProperties(*pFormat));
    // Tabs and line ends are elements of their own in a run (§17.3.3.32 tab, §17.3.3.1 br).
    std::size_t start = 0;
    // Writes the characters from start up to end as one w:t. It sees start by reference, so the
    // loop must move start past each separator. Without xml:space="preserve" Word would drop
    // blanks at either end of the piece.
    auto flushText = [&](std::size_t end) {
      if (end > start) {
        x.open("w:t").attribute("xml:space", "preserve");
        x.text(text.substr(start, end - start));
        x.close();
      }
    };
    // CR, LF and CR LF each make one break. For "a\r\nb", i = 1 writes "a" and a w:br, i = 2 finds
    // a CR before the LF and writes nothing, and "b" follows after the loop. "\n\n" gives two
    // breaks.
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (c != u'\t' && c != u'\r' && c != u'\n') continue;
      flushText(i);
      if (c == u'\t') {
        x.empty("w:tab");
      } else if (!(c == u'\n' && i > 0 && text[i - 1] == u'\r')) {
        x.empty("w:br");
      }
      start = i + 1;
    }
    // The text after the last separator, or all of it when there was none.
    flushText(text.size());
    x.close();
    return 1;
  } catch (...) {
    return 0;
  }
}

int DocxParagraph::AddLineBreak() {
  if (m_written) return 0;
  try {
    m_runs += "<w:r><w:br/></w:r>";
    return 1;
  } catch (...) {
    return 0;
  }
}

int DocxParagraph::AddElement(void* pElement) {
  // A picture's relationship belongs to the document part: headers and footers take none.
  if (m_written || !pElement || m_part != DocxPart::Body) return 0;
  try {
    m_runs += static_cast<DocxElement*>(pElement)->runXml;
    return 1;
  } catch (...) {
    return 0;
  }
}

std::string DocxParagraph::xml() const {
  if (m_block) return m_runs;  // a table's place: the whole element, or nothing yet
  std::string out;
  XmlWriter x(out);
  x.open("w:p");
  x.open("w:pPr");
  if (m_pageBreak) {
    // The mark of a page-break paragraph falls at the top of the next page, that of a section
    // or column break where the next section or column starts: make it 1 pt high.
    x.empty("w:spacing").attribute("w:before", 0).attribute("w:after", 0);
    x.open("w:rPr");
    x.empty("w:sz").attribute("w:val", 2);
    x.empty("w:szCs").attribute("w:val", 2);
    x.close();
    x.markup(m_sectPr);
  } else {
    // §17.3.1.6: w:bidi turns the paragraph's indents (§17.3.1.12: w:left is the start side) and
    // alignment (§17.3.1.13) to the right-to-left side; it comes before w:spacing in the sequence.
    writeStyleAndNumbering(x);
    if (m_rightToLeft) x.empty("w:bidi");
    if (m_hasLayout) {
      writeLayout(x);
    } else if (m_before > 0 || m_line > 0) {
      x.empty("w:spacing").attribute("w:before", ClampTwips(m_before));
      if (m_line > 0) {
        x.attribute("w:line", std::min(m_line, 2400)).attribute("w:lineRule", "auto");
      }
    }
    if (!m_hasLayout && (m_indent.nFirstLine > 0 || m_indent.nLeft > 0 || m_indent.nRight > 0)) {
      x.empty("w:ind")
          .attribute("w:left", ClampTwips(m_indent.nLeft))
          .attribute("w:right", ClampTwips(m_indent.nRight))
          .attribute("w:firstLine", ClampTwips(m_indent.nFirstLine));
    }
    x.empty("w:jc").attribute("w:val", m_jc);
  }
  x.close();
  out += m_runs;
  if (m_linkOpen) out += "</w:hyperlink>";
  x.close();
  return out;
}

// ---- picture -----------------------------------------------------------------------------

void DocxPicture::Release() { m_doc.releasePicture(this); }

void* DocxPicture::CreateElement(std::int32_t nWidth, std::int32_t nHeight) {
  try {
    const std::int64_t cx = nWidth > 0 && nHeight > 0 ? nWidth * kEmuPerPoint : m_cx;
    const std::int64_t cy = nWidth > 0 && nHeight > 0 ? nHeight * kEmuPerPoint : m_cy;
    const std::uint32_t id = m_doc.nextDrawingId();
    auto element = std::make_unique<DocxElement>();
    std::string& out = element->runXml;
    XmlWriter x(out);
    // An inline DrawingML picture (§20.4.2.8 inline, §20.2.2.5 pic).
    x.open("w:r").open("w:drawing");
    x.open("wp:inline")
        .attribute("distT", 0)
        .attribute("distB", 0)
        .attribute("distL", 0)
        .attribute("distR", 0);
    x.empty("wp:extent").attribute("cx", cx).attribute("cy", cy);
    x.empty("wp:effectExtent")
        .attribute("l", 0)
        .attribute("t", 0)
        .attribute("r", 0)
        .attribute("b", 0);
    WritePictureGraphic(x, PictureRef{id, m_mediaName, m_relId, cx, cy});
    while (x.depth() > 0) x.close();
    return element.release();
  } catch (...) {
    return nullptr;
  }
}

void* DocxPicture::CreateAnchoredElement(std::int32_t nX, std::int32_t nY, std::int32_t nWidth,
                                         std::int32_t nHeight, std::int32_t nWrap) {
  try {
    const bool sized = nWidth > 0 && nHeight > 0;
    const PictureRef ref{m_doc.nextDrawingId(), m_mediaName, m_relId,
                         sized ? nWidth * kEmuPerPoint : m_cx,
                         sized ? nHeight * kEmuPerPoint : m_cy};
    auto element = std::make_unique<DocxElement>();
    element->runXml = AnchoredPictureRun(ref, std::int64_t{nX} * kEmuPerPoint,
                                         std::int64_t{nY} * kEmuPerPoint, nWrap);
    return element.release();
  } catch (...) {
    return nullptr;
  }
}

// Accepts null. Paragraphs hold copies of the markup, so an element may be freed once it has been
// added.
void DocxPicture::FreeElement(void* pElement) { delete static_cast<DocxElement*>(pElement); }

// ---- document ----------------------------------------------------------------------------

bool DocxDocument::create(std::string path, const std::string& folder) {
  // Must succeed before content is added: the spools made at the end take the paragraphs and the
  // image bytes until Save() packs them.
  m_path = std::move(path);
  // The default faces of the styles part are in the table too, as every word processor writes.
  ResolvedFont defaults;
  defaults.family = kDefaultLatinFont;
  defaults.eastAsia = kDefaultEastAsianFont;
  defaults.fontClass = FontClass::Roman;
  defaults.pitch = FontPitch::Variable;
  m_fonts.note(defaults, {}, nullptr);
  // The media spool is not attempted when the body spool fails; either failure makes the result
  // false.
  return m_body.create(folder) && m_media.create(folder);
}

// Counts everything ever added, page breaks included; releasing or writing a paragraph does not
// lower it.
int DocxDocument::GetParagraphCount() { return static_cast<int>(m_paragraphCount); }

vel_IDocxParagraph* DocxDocument::AddParagraph(const stParaIndent* pIndent,
                                               const stParaSpacing* pSpacing,
                                               const char* pszAlign) {
  if (m_saved) return nullptr;
  try {
    auto p = std::make_unique<DocxParagraph>(*this);
    p->SetIndent(pIndent);
    p->SetSpacing(pSpacing);
    p->SetAlignment(pszAlign);
    // §17.3.3.1: a column break as the paragraph's first run starts it in the next column
    // without an empty paragraph left at the foot of this one.
    if (m_columnBreak) p->appendRaw("<w:r><w:br w:type=\"column\"/></w:r>");
    DocxParagraph* raw = p.get();
    m_paragraphs.push_back(std::move(p));
    ++m_paragraphCount;
    m_columnBreak = false;
    m_sectionEmpty = false;
    return raw;
  } catch (...) {
    m_failed = true;  // the document would silently lack this paragraph's place
    return nullptr;
  }
}

int DocxDocument::AddPageBreak() {
  if (m_saved) return 0;
  try {
    auto p = std::make_unique<DocxParagraph>(*this);
    p->m_pageBreak = true;
    p->appendRaw("<w:r><w:br w:type=\"page\"/></w:r>");
    p->m_released = true;
    m_paragraphs.push_back(std::move(p));
    ++m_paragraphCount;
    m_columnBreak = false;  // the new page starts in its first column anyway
    m_sectionEmpty = false;
    writeReleasedParagraphs(false);
    return 1;
  } catch (...) {
    m_failed = true;
    return 0;
  }
}

vel_IDocxPicture* DocxDocument::AddPicture(const void* pBytes, std::int32_t nBytes,
                                           std::int32_t nWidth, std::int32_t nHeight) {
  if (m_saved || !pBytes || nBytes <= 0 || nWidth <= 0 || nHeight <= 0) return nullptr;
  const auto* bytes = static_cast<const std::uint8_t*>(pBytes);
  const ImageKind* kind = SniffImage(bytes, static_cast<std::size_t>(nBytes));
  if (!kind) return nullptr;
  try {
    // An image that states its resolution takes the size that gives its pixels; otherwise the
    // size asked for, in points.
    double width = nWidth;
    double height = nHeight;
    if (const auto density = ReadImageDensity(bytes, static_cast<std::size_t>(nBytes))) {
      width = density->pixelsWide * kPointsPerInch / density->dpiX;
      height = density->pixelsHigh * kPointsPerInch / density->dpiY;
    }
    // Pictures wider than their column or taller than the text area are scaled down to fit,
    // keeping proportions. A picture as tall as the text area would leave no room for its line's
    // descent and the page break after it, which would then stand on a page of their own.
    const double areaW = static_cast<double>(columnWidth()) / kTwipsPerPoint;
    const double areaH = static_cast<double>(textHeight() - kPictureRoom) / kTwipsPerPoint;
    const double scale = std::min({1.0, areaW / width, areaH / height});
    const auto cx = std::max<std::int64_t>(1, std::llround(width * scale * kEmuPerPoint));
    const auto cy = std::max<std::int64_t>(1, std::llround(height * scale * kEmuPerPoint));

    const std::size_t n = m_mediaList.size() + 1;
    Media media{"image" + std::to_string(n) + "." + kind->extension, "rIdImg" + std::to_string(n),
                kind, 0, static_cast<std::uint64_t>(nBytes)};
    media.offset = m_media.append(
        std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(nBytes)));
    auto picture = std::make_unique<DocxPicture>(*this, media.relId, media.name, cx, cy);
    m_mediaList.push_back(std::move(media));
    DocxPicture* raw = picture.get();
    m_pictures.push_back(std::move(picture));
    return raw;
  } catch (...) {
    return nullptr;
  }
}

void DocxDocument::releaseParagraph(DocxParagraph* p) {
  if (p->part() != DocxPart::Body) {
    p->m_released = true;  // written with its part at Save
    return;
  }
  for (auto it = m_detached.begin(); it != m_detached.end(); ++it) {
    if (it->get() == p) {
      m_detached.erase(it);
      return;
    }
  }
  p->m_released = true;
  writeReleasedParagraphs(false);
}

// Drops the object alone. Its media entry and bytes stay, because paragraphs may already refer to
// them.
void DocxDocument::releasePicture(DocxPicture* p) {
  m_pictures.remove_if([p](const std::unique_ptr<DocxPicture>& q) { return q.get() == p; });
}

// Writes from the front of the queue and stops at the first open paragraph, which keeps document
// order. With A, B and C queued, releasing B writes nothing; releasing A then writes A and B.
// Save() passes true to write the open ones too.
void DocxDocument::writeReleasedParagraphs(bool all) {
  while (!m_paragraphs.empty() && (all || m_paragraphs.front()->m_released)) {
    std::unique_ptr<DocxParagraph> p = std::move(m_paragraphs.front());
    m_paragraphs.pop_front();
    try {
      // A failure is remembered rather than thrown, so the queue still drains and Save() reports
      // it.
      m_bodyDeflater.append(p->xml());
    } catch (...) {
      m_failed = true;
    }
    p->m_written = true;
    // The caller still holds a pointer to an unreleased paragraph, so it is kept alive until its
    // Release(). With m_written set, it refuses new content.
    if (!p->m_released) m_detached.push_back(std::move(p));
  }
}

// Leaves w:document and w:body open on purpose; documentTail() closes them.
std::string DocxDocument::documentHead() const {
  std::string out;
  XmlWriter x(out);
  x.declaration();
  x.open("w:document")
      .attribute("xmlns:w", kNsW)
      .attribute("xmlns:r", kNsR)
      .attribute("xmlns:wp", kNsWp)
      .attribute("xmlns:a", kNsA)
      .attribute("xmlns:pic", kNsPic);
  x.open("w:body");
  x.text(u"");  // ends the start tag: the spooled paragraphs follow
  return out;
}

std::string DocxDocument::documentTail() const {
  std::string out;
  if (m_paragraphCount == 0) out += "<w:p/>";  // Word wants a paragraph before the section
  XmlWriter x(out);
  writeSectionProperties(x, m_afterSectionBreak);
  out += "</w:body></w:document>";
  return out;
}

std::string DocxDocument::contentTypesXml() const {
  std::string out;
  XmlWriter x(out);
  x.declaration();
  x.open("Types").attribute("xmlns", kNsContentTypes);
  x.empty("Default").attribute("Extension", "rels").attribute("ContentType", kCtRels);
  x.empty("Default").attribute("Extension", "xml").attribute("ContentType", kCtXml);
  for (const ImageKind* kind : {&kJpeg, &kPng, &kGif, &kBmp, &kTiff}) {
    const bool used = std::any_of(m_mediaList.begin(), m_mediaList.end(),
                                  [kind](const Media& m) { return m.kind == kind; });
    if (used) {
      x.empty("Default")
          .attribute("Extension", kind->extension)
          .attribute("ContentType", kind->contentType);
    }
  }
  const std::pair<const char*, const char*> overrides[] = {
      {"/word/document.xml", kCtDocument}, {"/word/styles.xml", kCtStyles},
      {"/word/settings.xml", kCtSettings}, {"/word/fontTable.xml", kCtFontTable},
      {"/docProps/core.xml", kCtCore},     {"/docProps/app.xml", kCtApp}};
  for (const auto& [part, type] : overrides) {
    x.empty("Override").attribute("PartName", part).attribute("ContentType", type);
  }
  writeHeaderFooterContentTypes(x);
  if (!m_numbering.empty()) {
    x.empty("Override")
        .attribute("PartName", "/word/numbering.xml")
        .attribute("ContentType", kCtNumbering);
  }
  x.close();
  return out;
}

std::string DocxDocument::documentRelsXml() const {
  std::string out;
  XmlWriter x(out);
  x.declaration();
  x.open("Relationships").attribute("xmlns", kNsRelationships);
  x.empty("Relationship")
      .attribute("Id", "rIdStyles")
      .attribute("Type", kRelStyles)
      .attribute("Target", "styles.xml");
  x.empty("Relationship")
      .attribute("Id", "rIdSettings")
      .attribute("Type", kRelSettings)
      .attribute("Target", "settings.xml");
  x.empty("Relationship")
      .attribute("Id", "rIdFontTable")
      .attribute("Type", kRelFontTable)
      .attribute("Target", "fontTable.xml");
  if (!m_numbering.empty()) {
    x.empty("Relationship")
        .attribute("Id", "rIdNumbering")
        .attribute("Type", kRelNumbering)
        .attribute("Target", "numbering.xml");
  }
  for (const Media& m : m_mediaList) {
    x.empty("Relationship")
        .attribute("Id", m.relId)
        .attribute("Type", kRelImage)
        .attribute("Target", "media/" + m.name);
  }
  writeHeaderFooterRelationships(x);
  writeLinkRelationships(x);
  x.close();
  return out;
}

namespace {

std::string RootRelsXml() {
  std::string out;
  XmlWriter x(out);
  x.declaration();
  x.open("Relationships").attribute("xmlns", kNsRelationships);
  x.empty("Relationship")
      .attribute("Id", "rId1")
      .attribute("Type", kRelOfficeDocument)
      .attribute("Target", kDocumentPart);
  x.empty("Relationship")
      .attribute("Id", "rId2")
      .attribute("Type", kRelCore)
      .attribute("Target", kCorePart);
  x.empty("Relationship")
      .attribute("Id", "rId3")
      .attribute("Type", kRelApp)
      .attribute("Target", kAppPart);
  x.close();
  return out;
}

// `extra`: further w:style elements (the heading styles).
std::string StylesXml(const std::string& extra) {
  std::string out;
  XmlWriter x(out);
  x.declaration();
  x.open("w:styles").attribute("xmlns:w", kNsW);
  x.open("w:docDefaults");
  x.open("w:rPrDefault").open("w:rPr");
  x.empty("w:rFonts")
      .attribute("w:ascii", kDefaultLatinFont)
      .attribute("w:hAnsi", kDefaultLatinFont)
      .attribute("w:eastAsia", kDefaultEastAsianFont)
      .attribute("w:cs", kDefaultLatinFont);
  x.empty("w:sz").attribute("w:val", kDefaultSizeHalfPoints);
  x.empty("w:szCs").attribute("w:val", kDefaultSizeHalfPoints);
  x.close();
  x.close();
  // Paragraph spacing comes only from each paragraph's space-before: none after, single lines.
  x.open("w:pPrDefault").open("w:pPr");
  x.empty("w:spacing")
      .attribute("w:after", 0)
      .attribute("w:line", 240)
      .attribute("w:lineRule", "auto");
  x.close();
  x.close();
  x.close();
  x.open("w:style")
      .attribute("w:type", "paragraph")
      .attribute("w:default", 1)
      .attribute("w:styleId", "Normal");
  x.empty("w:name").attribute("w:val", "Normal");
  x.empty("w:qFormat");
  x.close();
  x.open("w:style")
      .attribute("w:type", "character")
      .attribute("w:default", 1)
      .attribute("w:styleId", "DefaultParagraphFont");
  x.empty("w:name").attribute("w:val", "Default Paragraph Font");
  x.empty("w:uiPriority").attribute("w:val", 1);
  x.empty("w:semiHidden");
  x.empty("w:unhideWhenUsed");
  x.close();
  x.markup(extra);
  WriteTableStyles(x);
  x.close();
  return out;
}

std::string SettingsXml() {
  std::string out;
  XmlWriter x(out);
  x.declaration();
  x.open("w:settings").attribute("xmlns:w", kNsW);
  x.empty("w:defaultTabStop").attribute("w:val", 420);
  x.open("w:compat");
  // Lay the document out as current Word does, not in a compatibility mode.
  x.empty("w:compatSetting")
      .attribute("w:name", "compatibilityMode")
      .attribute("w:uri", "http://schemas.microsoft.com/office/word")
      .attribute("w:val", 15);
  x.close();
  x.close();
  return out;
}

std::string CoreXml() {
  std::string out;
  XmlWriter x(out);
  x.declaration();
  x.open("cp:coreProperties")
      .attribute("xmlns:cp", kNsCoreProps)
      .attribute("xmlns:dc", kNsDc)
      .attribute("xmlns:dcterms", kNsDcTerms)
      .attribute("xmlns:xsi", kNsXsi);
  // Taken once, so the created and modified times are equal.
  const std::string now = IsoNow();
  x.open("dcterms:created").attribute("xsi:type", "dcterms:W3CDTF");
  x.textUtf8(now);
  x.close();
  x.open("dcterms:modified").attribute("xsi:type", "dcterms:W3CDTF");
  x.textUtf8(now);
  x.close();
  x.close();
  return out;
}

std::string AppXml() {
  std::string out;
  XmlWriter x(out);
  x.declaration();
  x.open("Properties").attribute("xmlns", kNsExtProps);
  x.open("Application");
  x.textUtf8("scriba");
  x.close();
  x.close();
  return out;
}

PartPiece Text(std::string s) {
  PartPiece p;
  p.text = std::move(s);
  return p;
}

// Refers to bytes in a spool file instead of loading them. The spool must be flushed first, as
// Save() does, and stay open until the piece has been packed.
PartPiece Range(const Spool& spool, std::uint64_t offset, std::uint64_t length) {
  PartPiece p;
  p.fd = spool.fd();
  p.offset = offset;
  p.length = length;
  return p;
}

}  // namespace

// A document has a few run formats in many thousand runs: each format's properties are made (and
// its fonts noted) once.
const std::string& DocxDocument::runProperties(const stRunFormat& f) {
  std::string key = FontField(f.szFont, sizeof f.szFont);
  key += '\0';
  for (const std::int32_t v : {f.nSize, f.nColour, static_cast<std::int32_t>(f.nTraits),
                               static_cast<std::int32_t>(f.nShade)}) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  key.append(reinterpret_cast<const char*>(f.panose), sizeof f.panose);
  auto found = m_runProperties.find(key);
  if (found == m_runProperties.end()) {
    std::string xml;
    XmlWriter x(xml);
    WriteRunProperties(x, &f, m_fonts);
    found = m_runProperties.emplace(std::move(key), std::move(xml)).first;
  }
  return found->second;
}

// Has no effect below two threads or once Save() has begun.
void DocxDocument::useThreads(int threads) {
  if (threads >= 2 && !m_saved) m_bodyDeflater.useHelperThread();
}

// The paragraphs were deflated while they were added; the head and the tail become pieces of the
// same deflate stream around them.
bool DocxDocument::addDocumentPart(ZipPackage& zip) const {
  const std::string head = documentHead();
  const std::string tail = documentTail();
  DeflatedText text;
  // Sizes and checksums here describe the uncompressed text, as the ZIP entry requires;
  // m_body.size() below is the length of the compressed bytes in the spool.
  text.size = head.size() + m_bodyDeflater.size() + tail.size();
  uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(head.data()), head.size());
  // Joins checksums without reading the body again: each step needs the checksum so far, that of
  // the next piece and that piece's length. The order must be head, body, tail, as in the part.
  crc = crc32_combine(crc, m_bodyDeflater.crc(), static_cast<z_off_t>(m_bodyDeflater.size()));
  crc = crc32_combine(crc, crc32_z(0, reinterpret_cast<const Bytef*>(tail.data()), tail.size()),
                      static_cast<z_off_t>(tail.size()));
  text.crc = static_cast<std::uint32_t>(crc);
  // The pieces must follow each other in this order, and only the tail is made with true, because
  // it ends the deflate stream.
  return zip.addDeflatedPart(kDocumentPart,
                             {Text(DeflatePiece(head, {}, false)), Range(m_body, 0, m_body.size()),
                              Text(DeflatePiece(tail, {}, true))},
                             text);
}

int DocxDocument::Save() {
  if (m_saved) return 0;
  m_saved = true;
  try {
    writeReleasedParagraphs(true);
    m_pictures.clear();
    const bool bodyOk = m_bodyDeflater.finish() && m_body.flush();
    const bool mediaOk = m_media.flush();
    if (m_failed || !bodyOk || !mediaOk) return 0;

    ZipPackage zip;
    if (!zip.open(m_path)) return 0;
    bool ok =
        zip.addPart(kContentTypesPart, {Text(contentTypesXml())}, Compression::Deflate) &&
        zip.addPart(kRootRelsPart, {Text(RootRelsXml())}, Compression::Deflate) &&
        addDocumentPart(zip) && addHeaderFooterParts(zip) &&
        zip.addPart(kDocumentRelsPart, {Text(documentRelsXml())}, Compression::Deflate) &&
        zip.addPart(kStylesPart, {Text(StylesXml(m_headingStyles.xml()))}, Compression::Deflate) &&
        (m_numbering.empty() ||
         zip.addPart(kNumberingPart, {Text(m_numbering.xml())}, Compression::Deflate)) &&
        zip.addPart(kSettingsPart, {Text(SettingsXml())}, Compression::Deflate) &&
        zip.addPart(kFontTablePart, {Text(m_fonts.xml())}, Compression::Deflate) &&
        zip.addPart(kCorePart, {Text(CoreXml())}, Compression::Deflate) &&
        zip.addPart(kAppPart, {Text(AppXml())}, Compression::Deflate);
    for (const Media& m : m_mediaList) {
      // Encoded images are compressed already: storing them saves time and loses nothing.
      ok = ok && zip.addPart(std::string(kMediaFolder) + m.name,
                             {Range(m_media, m.offset, m.length)}, Compression::Store);
    }
    return ok && zip.commit() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace scriba
