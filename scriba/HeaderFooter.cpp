// The document's header and footer (ECMA-376-1 §17.10: w:hdr and w:ftr parts, referenced from the
// section's w:headerReference and w:footerReference, which come first in w:sectPr §17.6.17).
// One default header and one default footer serve every page; a part is written only when it has
// paragraphs.
#include <memory>
#include <string>

#include "scriba/DocxDocument.h"
#include "scriba/OoxmlNames.h"
#include "scriba/XmlWriter.h"
#include "scriba/ZipPackage.h"

namespace scriba {
namespace {

using namespace ooxml;

struct PartNames {
  DocxPart part;
  const char* root;  // the part's root element
  const char* zipName;
  const char* relsName;  // its relationships, when it has links
  const char* target;    // from the document part
  const char* relId;
  const char* relType;
  const char* contentType;
  const char* reference;  // the w:sectPr element that names it
};

constexpr PartNames kParts[] = {
    {DocxPart::Header, "w:hdr", kHeaderPart, kHeaderRelsPart, "header1.xml", "rIdHeader1",
     kRelHeader, kCtHeader, "w:headerReference"},
    {DocxPart::Footer, "w:ftr", kFooterPart, kFooterRelsPart, "footer1.xml", "rIdFooter1",
     kRelFooter, kCtFooter, "w:footerReference"},
};

}  // namespace

vel_IDocxParagraph* DocxDocument::AddHeaderParagraph(std::int32_t nPart,
                                                     const stParaIndent* pIndent,
                                                     const stParaSpacing* pSpacing,
                                                     const char* pszAlign) {
  if (m_saved || (nPart != kDocxHeader && nPart != kDocxFooter)) return nullptr;
  try {
    auto& list = nPart == kDocxHeader ? m_headerParagraphs : m_footerParagraphs;
    auto p = std::make_unique<DocxParagraph>(
        *this, nPart == kDocxHeader ? DocxPart::Header : DocxPart::Footer);
    p->SetIndent(pIndent);
    p->SetSpacing(pSpacing);
    p->SetAlignment(pszAlign);
    list.push_back(std::move(p));
    return list.back().get();
  } catch (...) {
    return nullptr;
  }
}

bool DocxDocument::hasPart(DocxPart part) const {
  return part == DocxPart::Header ? !m_headerParagraphs.empty() : !m_footerParagraphs.empty();
}

bool DocxDocument::addHeaderFooterParts(ZipPackage& zip) const {
  for (const PartNames& names : kParts) {
    if (!hasPart(names.part)) continue;
    const auto& list = names.part == DocxPart::Header ? m_headerParagraphs : m_footerParagraphs;
    std::string out;
    XmlWriter x(out);
    x.declaration();
    x.open(names.root).attribute("xmlns:w", kNsW).attribute("xmlns:r", kNsR);
    x.text(u"");
    for (const auto& p : list) out += p->xml();
    out += "</";
    out += names.root;
    out += ">";
    PartPiece piece;
    piece.text = std::move(out);
    if (!zip.addPart(names.zipName, {std::move(piece)}, Compression::Deflate)) return false;
    if (!hasLinks(names.part)) continue;
    std::string rels;
    XmlWriter r(rels);
    r.declaration();
    r.open("Relationships").attribute("xmlns", kNsRelationships);
    writeLinkRelationships(r, names.part);
    r.close();
    PartPiece relsPiece;
    relsPiece.text = std::move(rels);
    if (!zip.addPart(names.relsName, {std::move(relsPiece)}, Compression::Deflate)) return false;
  }
  return true;
}

void DocxDocument::writeHeaderFooterReferences(XmlWriter& x) const {
  for (const PartNames& names : kParts) {
    if (hasPart(names.part)) {
      x.empty(names.reference).attribute("w:type", "default").attribute("r:id", names.relId);
    }
  }
}

void DocxDocument::writeHeaderFooterRelationships(XmlWriter& x) const {
  for (const PartNames& names : kParts) {
    if (hasPart(names.part)) {
      x.empty("Relationship")
          .attribute("Id", names.relId)
          .attribute("Type", names.relType)
          .attribute("Target", names.target);
    }
  }
}

void DocxDocument::writeHeaderFooterContentTypes(XmlWriter& x) const {
  for (const PartNames& names : kParts) {
    if (hasPart(names.part)) {
      x.empty("Override")
          .attribute("PartName", std::string("/") + names.zipName)
          .attribute("ContentType", names.contentType);
    }
  }
}

}  // namespace scriba
