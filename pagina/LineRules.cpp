// The short-line test is the one a reader uses: a line of running text ends where the next word
// would not fit, so a line that stops with room for the next line's first word ended on purpose.
#include "pagina/LineRules.h"

#include <algorithm>
#include <cmath>

namespace pagina {
namespace {

bool isSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == 0xA0 || c == 0x2002 || c == 0x2003;
}

bool isBullet(char16_t c) {
  switch (c) {
    case 0x2022:
    case 0x25E6:
    case 0x25AA:
    case 0x2023:
    case 0x2013:
    case u'*':
    case 0x00B7:
    case 0x25CF:
    case 0x25CB:
    case 0x25A0:
    case 0x25A1:
    case 0x25B8:
    case 0x25BA:
    case 0x2043:
    case 0x2219:
    case 0x27A2:
    case 0x2794:
    case 0x2212:
    case u'-':
    case 0xF0B7:
    case 0xF0A7: return true;
    default: return false;
  }
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool isUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool isRomanLower(char16_t c) {
  return std::u16string_view(u"ivxlcdm").find(c) != std::u16string_view::npos;
}
bool isRomanUpper(char16_t c) {
  return std::u16string_view(u"IVXLCDM").find(c) != std::u16string_view::npos;
}

// Spaces after a label, up to the end of the text; none at all (a label glued to a word) is no
// label.
std::int32_t spacesAt(std::u16string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && isSpace(text[end])) ++end;
  return static_cast<std::int32_t>(end - at);
}

}  // namespace

std::int32_t romanValue(std::u16string_view letters) {
  auto value = [](char16_t c) {
    switch (c | 0x20) {
      case u'i': return 1;
      case u'v': return 5;
      case u'x': return 10;
      case u'l': return 50;
      case u'c': return 100;
      case u'd': return 500;
      case u'm': return 1000;
      default: return 0;
    }
  };
  std::int32_t total = 0;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const std::int32_t v = value(letters[i]);
    if (v == 0) return 0;
    const std::int32_t next = i + 1 < letters.size() ? value(letters[i + 1]) : 0;
    total += v < next ? -v : v;
  }
  return total;
}

LabelMatch matchLabel(std::u16string_view text) {
  LabelMatch none;
  std::size_t at = 0;
  while (at < text.size() && isSpace(text[at])) ++at;
  if (at >= text.size()) return none;
  const std::size_t start = at;
  // A bullet, then a space or the end (drawn apart from its text).
  if (isBullet(text[at])) {
    const std::int32_t spaces = spacesAt(text, at + 1);
    if (spaces == 0 && at + 1 < text.size()) return none;
    // "- " or "– " ending a line, or a dash standing for a minus before a number, is no bullet.
    if (at + 1 + spaces < text.size() && isDigit(text[at + 1 + spaces]) && text[at] != 0x2022)
      return none;
    LabelMatch m;
    m.length = static_cast<std::int32_t>(at + 1 + spaces);
    m.mark.label = ListLabel::Bullet;
    m.mark.bullet = std::u16string(1, text[at]);
    return m;
  }
  ListMark mark;
  if (text[at] == u'(') {
    mark.prefix = u"(";
    ++at;
  }
  const std::size_t bodyStart = at;
  while (at < text.size() && at - bodyStart < 6 &&
         (isDigit(text[at]) || isLower(text[at]) || isUpper(text[at]))) {
    ++at;
  }
  const std::u16string_view body = text.substr(bodyStart, at - bodyStart);
  if (body.empty() || at >= text.size()) return none;
  const char16_t close = text[at];
  if (close == u')') {
    mark.suffix = u")";
  } else if (close == u'.' && mark.prefix.empty()) {
    mark.suffix = u".";
  } else {
    return none;
  }
  ++at;
  const std::int32_t spaces = spacesAt(text, at);
  if (spaces == 0 && at < text.size()) return none;
  const bool allDigits = std::all_of(body.begin(), body.end(), isDigit);
  const bool allLowerRoman = std::all_of(body.begin(), body.end(), isRomanLower);
  const bool allUpperRoman = std::all_of(body.begin(), body.end(), isRomanUpper);
  if (allDigits) {
    if (body.size() > 3) return none;
    mark.label = ListLabel::Decimal;
    mark.value = 0;
    for (char16_t c : body) mark.value = mark.value * 10 + (c - u'0');
    if (mark.value == 0) return none;
  } else if ((allLowerRoman || allUpperRoman) &&
             (body.size() > 1 || body == u"i" || body == u"I")) {
    mark.label = allLowerRoman ? ListLabel::LowerRoman : ListLabel::UpperRoman;
    mark.value = romanValue(body);
    if (mark.value == 0) return none;
  } else if (body.size() == 1 && (isLower(body[0]) || isUpper(body[0]))) {
    mark.label = isLower(body[0]) ? ListLabel::LowerLetter : ListLabel::UpperLetter;
    mark.value = (body[0] | 0x20) - u'a' + 1;
  } else {
    return none;
  }
  (void)start;
  LabelMatch m;
  m.length = static_cast<std::int32_t>(at) + spaces;
  m.mark = std::move(mark);
  return m;
}

bool endsParagraph(const LineFacts& line, const LineFacts& next, const Frame& frame) {
  const float em = std::max(next.size > 0 ? next.size : line.size, 1.0f);
  // A change of style: another size, or bold against regular.
  if (line.size > 0 && next.size > 0 && std::fabs(line.size - next.size) >= kStyleSizeStep)
    return true;
  if (line.bold != next.bold && !line.text.empty() && !next.text.empty()) return true;
  // A larger gap than the block's lines usually leave.
  if (frame.pitch > 0 && next.bottom - line.bottom > frame.pitch * kGapRatio) return true;
  // The next line starts indented: a first line.
  if (next.left - frame.left >= kFirstLineIndentEms * em &&
      next.left - line.left >= kFirstLineIndentEms * em) {
    return true;
  }
  // This line stopped with room for the next line's first word.
  const float room = frame.right - line.right;
  const float space = 0.25f * em;
  return next.firstWord > 0 && room > next.firstWord + space + kRoomSlackEms * em;
}

bool isLetterOrDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         (c >= 0x00C0 && c <= 0x024F) || (c >= 0x0370 && c <= 0x052F) ||
         (c >= 0x0590 && c <= 0x06FF) || (c >= 0x3040 && c <= 0x30FF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF);
}

bool looksLikeHeading(const LineFacts& line, std::int32_t level) {
  if (level <= 0 || static_cast<std::int32_t>(line.text.size()) > kHeadingMaxChars) return false;
  std::int32_t letters = 0;
  for (char16_t c : line.text) {
    if (isLetterOrDigit(c)) ++letters;
  }
  // A row of ornaments is no title.
  if (letters < 2) return false;
  // A sentence's full stop (a caption, a run-in head) or a word broken at the end runs on.
  std::size_t end = line.text.size();
  while (end > 0 && isSpace(line.text[end - 1])) --end;
  const char16_t last = line.text[end - 1];
  const bool ellipsis = end >= 2 && line.text[end - 2] == u'.';
  if ((last == u'.' && !ellipsis) || last == u'-' || last == 0xAD || last == u',' || last == u';')
    return false;
  return true;
}

const char* labelFormat(ListLabel label) {
  switch (label) {
    case ListLabel::Bullet: return "bullet";
    case ListLabel::Decimal: return "decimal";
    case ListLabel::LowerLetter: return "lowerLetter";
    case ListLabel::UpperLetter: return "upperLetter";
    case ListLabel::LowerRoman: return "lowerRoman";
    case ListLabel::UpperRoman: return "upperRoman";
  }
  return "bullet";
}

const char* kindName(BlockKind kind) {
  switch (kind) {
    case BlockKind::Body: return "body";
    case BlockKind::Heading: return "heading";
    case BlockKind::ListItem: return "list";
    case BlockKind::Preformatted: return "preformatted";
    case BlockKind::Header: return "header";
    case BlockKind::Footer: return "footer";
  }
  return "body";
}

}  // namespace pagina
