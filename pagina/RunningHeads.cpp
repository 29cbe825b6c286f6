// Slots are found per band by sorting the candidates' tops and cutting where two neighbours lie
// further apart than the tolerance; a page counts once per slot however many lines it has there.
#include "pagina/RunningHeads.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace pagina {
namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0; }

bool isRomanNumeral(const std::u16string& t) {
  if (t.empty() || t.size() > 8) return false;
  const bool lower = std::all_of(t.begin(), t.end(), [](char16_t c) {
    return c == u'i' || c == u'v' || c == u'x' || c == u'l' || c == u'c';
  });
  const bool upper = std::all_of(t.begin(), t.end(), [](char16_t c) {
    return c == u'I' || c == u'V' || c == u'X' || c == u'L' || c == u'C';
  });
  return lower || upper;
}

// The digit runs of a text, in order.
std::vector<std::u16string> digitRuns(const std::u16string& text) {
  std::vector<std::u16string> runs;
  for (std::size_t i = 0; i < text.size();) {
    if (!isDigit(text[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && isDigit(text[j])) ++j;
    runs.push_back(text.substr(i, j - i));
    i = j;
  }
  return runs;
}

struct Candidate {
  std::size_t page;
  std::int32_t line;
  const TextLine* text;
  std::u16string pattern;
};

RunningAlign alignOf(const TextLine& line, const PageLines& page) {
  const float width = page.right - page.left;
  if (width <= 0) return RunningAlign::Left;
  const float centre = (line.left + line.right) / 2 - page.left;
  if (std::fabs(centre - width / 2) < width * 0.08f) return RunningAlign::Center;
  if (line.left - page.left > width / 2) return RunningAlign::Right;
  return RunningAlign::Left;
}

// The paragraph for the lines of one pattern: the text of the first, with each digit run that
// differs between them as the page number.
RunningText textOf(std::vector<const Candidate*> lines, const std::vector<PageLines>& pages,
                   RunningPlace place) {
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Candidate* a, const Candidate* b) { return a->page < b->page; });
  const Candidate& first = *lines.front();
  const PageLines& firstPage = pages[first.page];
  const std::vector<std::u16string> firstRuns = digitRuns(first.text->text);
  std::vector<bool> varies(firstRuns.size(), false);
  for (const Candidate* c : lines) {
    const std::vector<std::u16string> runs = digitRuns(c->text->text);
    for (std::size_t k = 0; k < runs.size() && k < firstRuns.size(); ++k) {
      if (runs[k] != firstRuns[k]) varies[k] = true;
    }
  }
  RunningText out;
  out.place = place;
  out.align = alignOf(*first.text, firstPage);
  out.font = first.text->font;
  out.size = first.text->size;
  out.flags = first.text->flags;
  out.top = first.text->top;
  out.page = static_cast<std::int32_t>(first.page);
  out.line = first.line;
  // A lone roman numeral is the page number in the front matter's way of counting.
  if (first.pattern == u"#" && firstRuns.empty()) {
    out.pieces.push_back(RunningPiece{{}, true});
    return out;
  }
  const std::u16string& t = first.text->text;
  std::u16string pending;
  std::size_t run = 0;
  for (std::size_t i = 0; i < t.size();) {
    if (!isDigit(t[i])) {
      pending += t[i++];
      continue;
    }
    std::size_t j = i;
    while (j < t.size() && isDigit(t[j])) ++j;
    if (run < varies.size() && varies[run]) {
      if (!pending.empty()) out.pieces.push_back(RunningPiece{std::move(pending), false});
      pending.clear();
      out.pieces.push_back(RunningPiece{{}, true});
    } else {
      pending += t.substr(i, j - i);
    }
    ++run;
    i = j;
  }
  if (!pending.empty()) out.pieces.push_back(RunningPiece{std::move(pending), false});
  // The spaces that placed the text on its line are the paragraph's alignment now.
  if (!out.pieces.empty() && !out.pieces.front().pageNumber) {
    std::u16string& t = out.pieces.front().text;
    t.erase(0, std::min(t.size(), t.find_first_not_of(u" \t\u00A0")));
  }
  if (!out.pieces.empty() && !out.pieces.back().pageNumber) {
    std::u16string& t = out.pieces.back().text;
    const std::size_t end = t.find_last_not_of(u" \t\u00A0");
    t.erase(end == std::u16string::npos ? 0 : end + 1);
  }
  std::erase_if(out.pieces, [](const RunningPiece& p) { return !p.pageNumber && p.text.empty(); });
  return out;
}

}  // namespace

std::u16string runningPattern(const std::u16string& text) {
  std::u16string trimmed;
  bool space = false;
  for (char16_t c : text) {
    if (isSpace(c)) {
      space = !trimmed.empty();
      continue;
    }
    if (space) trimmed += u' ';
    space = false;
    trimmed += c;
  }
  if (isRomanNumeral(trimmed)) return u"#";
  std::u16string out;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    if (isDigit(trimmed[i])) {
      if (out.empty() || out.back() != u'#' || !isDigit(trimmed[i - 1])) out += u'#';
    } else {
      out += trimmed[i];
    }
  }
  return out;
}

RunningLines findRunningLines(const std::vector<PageLines>& pages) {
  RunningLines result;
  result.perPage.resize(pages.size());
  const std::size_t withLines = static_cast<std::size_t>(std::count_if(
      pages.begin(), pages.end(), [](const PageLines& p) { return !p.lines.empty(); }));
  if (withLines < 2) return result;
  const std::size_t needed = std::max<std::size_t>(2, (withLines + 1) / 2);
  // A book sets its running heads and footers apart on left and right pages: a slot holding
  // lines on pages of one side (but for a stray line or two) needs half the pages of that side.
  std::size_t withLinesOnSide[2] = {0, 0};
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (!pages[p].lines.empty()) ++withLinesOnSide[p % 2];
  }

  for (const RunningPlace place : {RunningPlace::Header, RunningPlace::Footer}) {
    std::vector<Candidate> candidates;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      const PageLines& page = pages[p];
      const float band = (page.bottom - page.top) * kBandShare;
      for (std::size_t i = 0; i < page.lines.size(); ++i) {
        const TextLine& line = page.lines[i];
        const bool inBand = place == RunningPlace::Header ? line.bottom <= page.top + band
                                                          : line.top >= page.bottom - band;
        if (!inBand) continue;
        std::u16string pattern = runningPattern(line.text);
        if (pattern.empty()) continue;
        candidates.push_back(Candidate{p, static_cast<std::int32_t>(i), &line, std::move(pattern)});
      }
    }
    // Places on the page, measured from the page's own top so pages of other boxes line up.
    auto offsetOf = [&pages](const Candidate& c) { return c.text->top - pages[c.page].top; };
    std::sort(candidates.begin(), candidates.end(),
              [&](const Candidate& a, const Candidate& b) { return offsetOf(a) < offsetOf(b); });
    for (std::size_t start = 0; start < candidates.size();) {
      std::size_t end = start + 1;
      while (end < candidates.size() &&
             offsetOf(candidates[end]) - offsetOf(candidates[end - 1]) <= kSlotTolerance) {
        ++end;
      }
      std::set<std::size_t> slotPages;
      std::map<std::u16string, std::vector<const Candidate*>> byPattern;
      for (std::size_t k = start; k < end; ++k) {
        slotPages.insert(candidates[k].page);
        byPattern[candidates[k].pattern].push_back(&candidates[k]);
      }
      const std::size_t occupied = slotPages.size();
      std::size_t onSide[2] = {0, 0};
      for (std::size_t p : slotPages) ++onSide[p % 2];
      std::size_t slotNeeded = needed;
      for (std::size_t side : {0u, 1u}) {
        if (static_cast<float>(onSide[side]) >= kOneSide * static_cast<float>(occupied)) {
          slotNeeded = std::max<std::size_t>(kMinOneSidePages, (withLinesOnSide[side] + 1) / 2);
        }
      }
      if (occupied >= slotNeeded && byPattern.size() * 2 <= occupied) {
        const std::vector<const Candidate*>* most = nullptr;
        for (auto& [pattern, lines] : byPattern) {
          std::set<std::size_t> onPages;
          for (const Candidate* c : lines) onPages.insert(c->page);
          if (onPages.size() < 2) continue;
          for (const Candidate* c : lines) result.perPage[c->page].push_back(c->line);
          if (most == nullptr || lines.size() > most->size()) most = &lines;
        }
        if (most != nullptr) {
          result.texts.push_back(textOf(*most, pages, place));
        }
      }
      start = end;
    }
  }
  for (std::vector<std::int32_t>& lines : result.perPage) std::sort(lines.begin(), lines.end());
  return result;
}

}  // namespace pagina
