// The Office Open XML names and fixed layout values scriba writes, in one place
// (ECMA-376-1 5th ed.: Part 1 for WordprocessingML/DrawingML, Part 2 for the package).
#pragma once

#include <cstdint>

namespace scriba::ooxml {

// Part names (ECMA-376-2 §9.1.1) and the entries of the zip package.
inline constexpr char kContentTypesPart[] = "[Content_Types].xml";
inline constexpr char kRootRelsPart[] = "_rels/.rels";
inline constexpr char kDocumentPart[] = "word/document.xml";
inline constexpr char kDocumentRelsPart[] = "word/_rels/document.xml.rels";
inline constexpr char kStylesPart[] = "word/styles.xml";
inline constexpr char kSettingsPart[] = "word/settings.xml";
inline constexpr char kFontTablePart[] = "word/fontTable.xml";
inline constexpr char kNumberingPart[] = "word/numbering.xml";
inline constexpr char kCorePart[] = "docProps/core.xml";
inline constexpr char kAppPart[] = "docProps/app.xml";
inline constexpr char kMediaFolder[] = "word/media/";
inline constexpr char kHeaderPart[] = "word/header1.xml";
inline constexpr char kFooterPart[] = "word/footer1.xml";
inline constexpr char kHeaderRelsPart[] = "word/_rels/header1.xml.rels";
inline constexpr char kFooterRelsPart[] = "word/_rels/footer1.xml.rels";

// Namespaces.
inline constexpr char kNsContentTypes[] =
    "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr char kNsRelationships[] =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr char kNsW[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr char kNsR[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr char kNsWp[] =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr char kNsA[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr char kNsPic[] = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr char kNsCoreProps[] =
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
inline constexpr char kNsExtProps[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
inline constexpr char kNsDc[] = "http://purl.org/dc/elements/1.1/";
inline constexpr char kNsDcTerms[] = "http://purl.org/dc/terms/";
inline constexpr char kNsXsi[] = "http://www.w3.org/2001/XMLSchema-instance";

// Content types (ECMA-376-1 §11.3, §15.2).
inline constexpr char kCtRels[] = "application/vnd.openxmlformats-package.relationships+xml";
inline constexpr char kCtXml[] = "application/xml";
inline constexpr char kCtDocument[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr char kCtStyles[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
inline constexpr char kCtSettings[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
inline constexpr char kCtFontTable[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml";
inline constexpr char kCtHeader[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
inline constexpr char kCtFooter[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";
inline constexpr char kCtNumbering[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";
inline constexpr char kCtCore[] = "application/vnd.openxmlformats-package.core-properties+xml";
inline constexpr char kCtApp[] =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";

// Relationship types.
inline constexpr char kRelOfficeDocument[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr char kRelCore[] =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr char kRelApp[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr char kRelStyles[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr char kRelSettings[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
inline constexpr char kRelFontTable[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable";
inline constexpr char kRelNumbering[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";
inline constexpr char kRelImage[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr char kRelHyperlink[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr char kRelHeader[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
inline constexpr char kRelFooter[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
inline constexpr char kUriPicture[] = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// Page layout in twips: A4 portrait (210 x 297 mm) with Word's "narrow" margins, 1.27 cm all
// round. The text area (523 x 770 pt) is at least as wide as the text of most A4 and Letter PDFs,
// so a source line stays one Word line, and a page-sized picture keeps most of its size.
inline constexpr std::int32_t kPageWidth = 11906;
inline constexpr std::int32_t kPageHeight = 16838;
inline constexpr std::int32_t kMarginTop = 720;
inline constexpr std::int32_t kMarginBottom = 720;
inline constexpr std::int32_t kMarginLeft = 720;
inline constexpr std::int32_t kMarginRight = 720;
// The room a picture leaves below itself in the text area's height (twips): its line's descent
// and a page break's paragraph.
inline constexpr std::int32_t kPictureRoom = 240;
inline constexpr std::int32_t kHeaderDistance = 567;
inline constexpr std::int32_t kFooterDistance = 567;

// Default run: 10.5 pt (Word's East-Asian default "five" size), Times New Roman for Latin text
// and SimSun for East-Asian text when a run names no font.
inline constexpr char kDefaultLatinFont[] = "Times New Roman";
inline constexpr char kDefaultEastAsianFont[] = "SimSun";
inline constexpr std::int32_t kDefaultSizeHalfPoints = 21;

inline constexpr std::int64_t kEmuPerPoint = 12700;  // ECMA-376-1 §20.1.2.1 (ST_Coordinate)
inline constexpr std::int64_t kTwipsPerPoint = 20;
inline constexpr double kPointsPerInch = 72.0;

}  // namespace scriba::ooxml
