// Links, bookmarks and fields inside a paragraph (ECMA-376-1 §17.16.22 hyperlink, §17.13.6.2
// bookmarkStart, §17.16.19 fldSimple) and the relationships of external links (§17.16.22: r:id
// names a relationship with TargetMode="External").
#include <cstring>
#include <string>

#include "scriba/DocxDocument.h"
#include "scriba/OoxmlNames.h"
#include "scriba/XmlWriter.h"

namespace scriba {
namespace {

// Word refuses bookmark names longer than this.
constexpr std::size_t kMaxBookmarkName = 40;

bool isBookmarkName(const std::string& name) {
  if (name.empty() || name.size() > kMaxBookmarkName) return false;
  if (name[0] >= '0' && name[0] <= '9') return false;
  for (const char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int DocxParagraph::BeginLink(const char* pszTarget, std::int32_t nKind) {
  if (m_written || pszTarget == nullptr || *pszTarget == '\0') return 0;
  if (nKind != kDocxLinkExternal && nKind != kDocxLinkBookmark) return 0;
  try {
    EndLink();
    std::string tag;
    XmlWriter x(tag);
    x.open("w:hyperlink");
    if (nKind == kDocxLinkExternal) {
      // A header or footer names the address through a relationship of its own part.
      x.attribute("r:id", m_doc.linkRelationship(pszTarget, m_part));
    } else {
      x.attribute("w:anchor", pszTarget);
    }
    x.attribute("w:history", 1);
    x.text(u"");  // ends the start tag; the runs follow until EndLink
    m_runs += tag;
    m_linkOpen = true;
    return 1;
  } catch (...) {
    return 0;
  }
}

int DocxParagraph::EndLink() {
  if (!m_linkOpen || m_written) return 0;
  try {
    m_runs += "</w:hyperlink>";
    m_linkOpen = false;
    return 1;
  } catch (...) {
    return 0;
  }
}

int DocxParagraph::AddBookmark(const char* pszName) {
  if (m_written || pszName == nullptr) return 0;
  try {
    const std::string name(pszName);
    if (!isBookmarkName(name)) return 0;
    const std::uint32_t id = m_doc.claimBookmark(name);
    if (id == 0) return 0;
    XmlWriter x(m_runs);
    x.empty("w:bookmarkStart").attribute("w:id", id).attribute("w:name", name);
    x.empty("w:bookmarkEnd").attribute("w:id", id);
    x.text(u"");
    return 1;
  } catch (...) {
    return 0;
  }
}

int DocxParagraph::AddField(const char* pszInstruction, const char16_t* pChars, std::int32_t nChars,
                            const stRunFormat* pFormat) {
  if (m_written || pszInstruction == nullptr || *pszInstruction == '\0') return 0;
  try {
    std::string field;
    XmlWriter x(field);
    // The instruction is padded with spaces, as Word writes it.
    x.open("w:fldSimple").attribute("w:instr", std::string(" ") + pszInstruction + " ");
    x.open("w:r");
    if (pFormat != nullptr) x.markup(m_doc.runProperties(*pFormat));
    x.open("w:t");
    if (pChars != nullptr && nChars > 0) {
      x.text(std::u16string_view(pChars, static_cast<std::size_t>(nChars)));
    }
    x.close();
    x.close();
    x.close();
    m_runs += field;
    return 1;
  } catch (...) {
    return 0;
  }
}

const std::string& DocxDocument::linkRelationship(const std::string& uri, DocxPart part) {
  auto& rels = m_linkRels[static_cast<int>(part)];
  auto& index = m_linkRelIndex[static_cast<int>(part)];
  const auto found = index.find(uri);
  if (found != index.end()) return rels[found->second].second;
  rels.emplace_back(uri, "rIdLink" + std::to_string(rels.size() + 1));
  index.emplace(uri, rels.size() - 1);
  return rels.back().second;
}

std::uint32_t DocxDocument::claimBookmark(const std::string& name) {
  if (m_bookmarks.count(name) != 0) return 0;
  const auto id = static_cast<std::uint32_t>(m_bookmarks.size() + 1);
  m_bookmarks.emplace(name, id);
  return id;
}

void DocxDocument::writeLinkRelationships(XmlWriter& x, DocxPart part) const {
  for (const auto& [uri, id] : m_linkRels[static_cast<int>(part)]) {
    x.empty("Relationship")
        .attribute("Id", id)
        .attribute("Type", ooxml::kRelHyperlink)
        .attribute("Target", uri)
        .attribute("TargetMode", "External");
  }
}

}  // namespace scriba
