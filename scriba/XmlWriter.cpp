// Escaping follows W3C XML 1.0 §2.4 (character data) and §3.3.3 (attribute values: tab, CR and
// LF are written as references so they survive attribute-value normalisation).
#include "scriba/XmlWriter.h"

namespace scriba {
namespace {

// What appendEscaped writes unchanged in character data, seen from one UTF-16 unit: printable
// ASCII other than the markup characters it escapes.
bool writtenAsItself(char16_t c) {
  return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>';
}

}  // namespace

void XmlWriter::declaration() {
  m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
}

void XmlWriter::finishStartTag() {
  if (m_emptyPending) {
    m_out += "/>";
    m_emptyPending = false;
  } else if (m_startTagOpen) {
    m_out += '>';
  }
  m_startTagOpen = false;
}

XmlWriter& XmlWriter::open(std::string_view name) {
  finishStartTag();
  m_out += '<';
  m_out += name;
  m_open.push_back(name);
  m_startTagOpen = true;
  return *this;
}

XmlWriter& XmlWriter::empty(std::string_view name) {
  finishStartTag();
  m_out += '<';
  m_out += name;
  m_emptyPending = true;
  return *this;
}

XmlWriter& XmlWriter::attribute(std::string_view name, std::string_view utf8Value) {
  m_out += ' ';
  m_out += name;
  m_out += "=\"";
  DecodeNarrow(utf8Value, [this](char32_t c) { appendEscaped(c, true); });
  m_out += '"';
  return *this;
}

XmlWriter& XmlWriter::attribute(std::string_view name, std::int64_t value) {
  m_out += ' ';
  m_out += name;
  m_out += "=\"";
  m_out += std::to_string(value);
  m_out += '"';
  return *this;
}

void XmlWriter::close() {
  if (m_emptyPending) finishStartTag();
  if (m_open.empty()) return;
  if (m_startTagOpen) {
    m_out += "/>";
    m_startTagOpen = false;
  } else {
    m_out += "</";
    m_out += m_open.back();
    m_out += '>';
  }
  m_open.pop_back();
}

void XmlWriter::markup(std::string_view xml) {
  if (xml.empty()) return;
  finishStartTag();
  m_out += xml;
}

void XmlWriter::text(std::u16string_view text) {
  finishStartTag();
  for (std::size_t i = 0; i < text.size();) {
    // Runs of printable ASCII other than markup go as they are: most of most documents.
    std::size_t end = i;
    while (end < text.size() && writtenAsItself(text[end])) ++end;
    if (end > i) {
      const std::size_t at = m_out.size();
      m_out.resize(at + (end - i));
      for (std::size_t k = i; k < end; ++k) m_out[at + (k - i)] = static_cast<char>(text[k]);
      i = end;
      continue;
    }
    // A surrogate without its partner is no XML Char: appendEscaped drops it.
    appendEscaped(platform::NextCodePoint(text, &i), false);
  }
}

void XmlWriter::textUtf8(std::string_view text) {
  finishStartTag();
  DecodeNarrow(text, [this](char32_t c) { appendEscaped(c, false); });
}

void XmlWriter::appendEscaped(char32_t c, bool inAttribute) {
  if (!IsXmlChar(c)) return;
  switch (c) {
    case '&': m_out += "&amp;"; return;
    case '<': m_out += "&lt;"; return;
    case '>': m_out += "&gt;"; return;
    case '"':
      if (inAttribute) {
        m_out += "&quot;";
        return;
      }
      break;
    case 0x9:
    case 0xA:
    case 0xD:
      if (inAttribute || c == 0xD) {
        m_out += "&#" + std::to_string(static_cast<unsigned>(c)) + ';';
        return;
      }
      break;
    default: break;
  }
  platform::AppendUtf8(m_out, c);
}

}  // namespace scriba
