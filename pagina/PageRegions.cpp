// Bands are found top-down by carrying the white channels of the X-projection from row to row: a
// row (lines chained by vertical overlap) joins the band while some channel at least a gutter wide
// runs through every row so far. A full-width title, figure or footer leaves no channel and so
// closes the band. Columns are then the pieces of the band's own X-projection; pieces that do not
// hold running text are merged into a neighbour, which keeps a table's cells (and the two halves
// of a reference card's "command  description" rows) inside one column.
#include "pagina/PageRegions.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace page_regions {
namespace {

struct Interval {
  float lo;
  float hi;
};

bool usable(const LineBox& b) {
  return std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) &&
         std::isfinite(b.bottom) && b.right >= b.left && b.bottom >= b.top;
}

// The x-ranges of `members` merged where they touch or overlap, left to right.
std::vector<Interval> coverage(const std::vector<LineBox>& lines,
                               const std::vector<std::int32_t>& members) {
  std::vector<Interval> spans;
  spans.reserve(members.size());
  for (std::int32_t i : members) spans.push_back({lines[i].left, lines[i].right});
  std::sort(spans.begin(), spans.end(), [](Interval a, Interval b) { return a.lo < b.lo; });
  std::vector<Interval> merged;
  for (const Interval& s : spans) {
    if (!merged.empty() && s.lo <= merged.back().hi) {
      merged.back().hi = std::max(merged.back().hi, s.hi);
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

// White stretches at least a gutter wide inside [lo, hi] that no member covers.
std::vector<Interval> whites(const std::vector<LineBox>& lines,
                             const std::vector<std::int32_t>& members, float lo, float hi) {
  std::vector<Interval> out;
  float x = lo;
  for (const Interval& c : coverage(lines, members)) {
    if (c.lo - x >= kMinGutter) out.push_back({x, c.lo});
    x = std::max(x, c.hi);
  }
  if (hi - x >= kMinGutter) out.push_back({x, hi});
  return out;
}

std::vector<Interval> intersect(const std::vector<Interval>& a, const std::vector<Interval>& b) {
  std::vector<Interval> out;
  for (const Interval& p : a) {
    for (const Interval& q : b) {
      const float lo = std::max(p.lo, q.lo);
      const float hi = std::min(p.hi, q.hi);
      if (hi - lo >= kMinGutter) out.push_back({lo, hi});
    }
  }
  return out;
}

struct Band {
  std::vector<std::int32_t> lines;
  std::vector<Interval> columns;  // x-extents, left to right; one entry: no columns
};

struct PieceLines {
  std::int32_t lines = 0;
  std::int32_t filling = 0;      // lines that span most of the piece
  std::int32_t rows = 0;         // lines chained by vertical overlap
  std::int32_t fillingRows = 0;  // rows whose lines together span most of the piece
  std::int32_t levelRows = 0;    // rows level with a line of a neighbouring piece
  std::int32_t tables = 0;       // tables' stand-ins
};

bool inside(const LineBox& line, const Interval& piece) {
  return line.left >= piece.lo && line.right <= piece.hi;
}

std::vector<PieceLines> linesPerPiece(const std::vector<LineBox>& lines,
                                      const std::vector<std::int32_t>& members,
                                      const std::vector<Interval>& pieces) {
  std::vector<std::vector<std::int32_t>> of(pieces.size());
  std::vector<std::vector<float>> tops(pieces.size());  // sorted, for the level test
  for (std::int32_t i : members) {
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (inside(lines[i], pieces[k])) of[k].push_back(i);
    }
  }
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    std::stable_sort(of[k].begin(), of[k].end(),
                     [&](std::int32_t a, std::int32_t b) { return lines[a].top < lines[b].top; });
    for (std::int32_t i : of[k]) tops[k].push_back(lines[i].top);
  }
  const auto levelWith = [&](float top, std::size_t k) {
    const auto it = std::lower_bound(tops[k].begin(), tops[k].end(), top - kLevelRows);
    return it != tops[k].end() && *it <= top + kLevelRows;
  };
  std::vector<PieceLines> out(pieces.size());
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const float width = pieces[k].hi - pieces[k].lo;
    PieceLines& c = out[k];
    Interval row{0, 0};
    float rowTop = 0;
    float rowBottom = 0;
    const auto closeRow = [&] {
      ++c.rows;
      if (row.hi - row.lo >= kFillingLine * width) ++c.fillingRows;
      if ((k > 0 && levelWith(rowTop, k - 1)) ||
          (k + 1 < pieces.size() && levelWith(rowTop, k + 1))) {
        ++c.levelRows;
      }
    };
    for (std::int32_t i : of[k]) {
      const LineBox& l = lines[i];
      ++c.lines;
      if (l.table) ++c.tables;
      if (l.right - l.left >= kFillingLine * width) ++c.filling;
      if (c.lines > 1 && l.top < rowBottom) {
        row = {std::min(row.lo, l.left), std::max(row.hi, l.right)};
        rowBottom = std::max(rowBottom, l.bottom);
        continue;
      }
      if (c.lines > 1) closeRow();
      row = {l.left, l.right};
      rowTop = l.top;
      rowBottom = l.bottom;
    }
    if (c.lines > 0) closeRow();
  }
  return out;
}

// Running text: most lines span the piece, or many do (the text beside a figure with many short
// labels). Entries of two parts ("command  description") span it only row by row; a table's rows
// do too, but each lies level with a row of the next piece, where a column's entries drift.
bool holdsText(const PieceLines& c) {
  // A table found on the page stands whole inside its piece: a reference card's page column of
  // command tables is a column, however short its text beside them.
  if (c.tables > 0) return true;
  if (c.lines < kMinColumnLines) return false;
  if (c.filling >= kMinFillingLines || 2 * c.filling >= c.lines) return true;
  return 2 * c.fillingRows >= c.rows && 2 * c.levelRows < c.rows;
}

// Columns of a band: pieces of its X-projection. A piece too narrow for running text, or that
// holds none (a table's cells, a form's labels, a running head's other half), is merged into the
// neighbour across the narrower gap until every piece is a column of text or one is left.
std::vector<Interval> columnsOf(const std::vector<LineBox>& lines,
                                const std::vector<std::int32_t>& members) {
  std::vector<Interval> pieces;
  for (const Interval& c : coverage(lines, members)) {
    if (!pieces.empty() && c.lo - pieces.back().hi < kMinGutter) {
      pieces.back().hi = std::max(pieces.back().hi, c.hi);
    } else {
      pieces.push_back(c);
    }
  }
  // Merges piece `weak` into its neighbour across the narrower gap.
  const auto merge = [&](std::size_t weak) {
    std::size_t into = weak == 0 ? 1 : weak - 1;
    if (weak > 0 && weak + 1 < pieces.size() &&
        pieces[weak + 1].lo - pieces[weak].hi < pieces[weak].lo - pieces[weak - 1].hi) {
      into = weak + 1;
    }
    const std::size_t first = std::min(weak, into);
    pieces[first] = {std::min(pieces[weak].lo, pieces[into].lo),
                     std::max(pieces[weak].hi, pieces[into].hi)};
    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(first + 1));
  };
  // Narrow pieces first: a table's cells join up before any piece is judged by its lines.
  for (std::size_t k = 0; k < pieces.size() && pieces.size() > 1;) {
    if (pieces[k].hi - pieces[k].lo < kMinColumnWidth) {
      merge(k);
      k = 0;
    } else {
      ++k;
    }
  }
  while (pieces.size() > 1) {
    const std::vector<PieceLines> counts = linesPerPiece(lines, members, pieces);
    std::size_t weak = pieces.size();
    for (std::size_t k = 0; k < pieces.size() && weak == pieces.size(); ++k) {
      if (!holdsText(counts[k])) weak = k;
    }
    if (weak == pieces.size()) break;
    merge(weak);
  }
  return pieces;
}

// Bands top to bottom; consecutive bands without columns are one band.
std::vector<Band> bandsOf(const std::vector<LineBox>& lines, std::vector<std::int32_t> content) {
  std::stable_sort(content.begin(), content.end(),
                   [&](std::int32_t a, std::int32_t b) { return lines[a].top < lines[b].top; });
  float lo = lines[content[0]].left;
  float hi = lines[content[0]].right;
  for (std::int32_t i : content) {
    lo = std::min(lo, lines[i].left);
    hi = std::max(hi, lines[i].right);
  }

  std::vector<std::vector<std::int32_t>> rows;
  float rowBottom = 0;
  for (std::int32_t i : content) {
    if (!rows.empty() && lines[i].top < rowBottom) {
      rows.back().push_back(i);
      rowBottom = std::max(rowBottom, lines[i].bottom);
    } else {
      rows.push_back({i});
      rowBottom = lines[i].bottom;
    }
  }

  // Groups of rows through which a channel runs.
  std::vector<std::vector<std::size_t>> groups;
  std::vector<Interval> channels;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::vector<Interval> white = whites(lines, rows[r], lo, hi);
    std::vector<Interval> through =
        groups.empty() ? std::vector<Interval>{} : intersect(channels, white);
    if (through.empty()) {
      groups.emplace_back();
      through = white;
    }
    channels = std::move(through);
    groups.back().push_back(r);
  }
  const auto membersOf = [&](const std::vector<std::size_t>& group) {
    std::vector<std::int32_t> members;
    for (std::size_t r : group) members.insert(members.end(), rows[r].begin(), rows[r].end());
    return members;
  };
  std::vector<std::vector<Interval>> columns;
  for (const std::vector<std::size_t>& group : groups)
    columns.push_back(columnsOf(lines, membersOf(group)));

  // A channel that opened by chance above the columns (beside a heading, say) can carry their first
  // rows into the band above: give the columns back every last row of that band that crosses none
  // of their gutters.
  for (std::size_t g = 1; g < groups.size(); ++g) {
    if (columns[g].size() < 2 || columns[g - 1].size() != 1) continue;
    const auto crossesGutter = [&](std::size_t r) {
      for (std::int32_t i : rows[r]) {
        for (std::size_t k = 0; k + 1 < columns[g].size(); ++k) {
          if (lines[i].left < columns[g][k + 1].lo && lines[i].right > columns[g][k].hi)
            return true;
        }
      }
      return false;
    };
    bool moved = false;
    while (!groups[g - 1].empty() && !crossesGutter(groups[g - 1].back())) {
      groups[g].insert(groups[g].begin(), groups[g - 1].back());
      groups[g - 1].pop_back();
      moved = true;
    }
    if (!moved) continue;
    columns[g] = columnsOf(lines, membersOf(groups[g]));
    if (!groups[g - 1].empty()) columns[g - 1] = columnsOf(lines, membersOf(groups[g - 1]));
  }

  // A page number or footnote line standing well below every column is read after them, as a
  // band of its own, not as the end of the column it happens to sit in.
  std::vector<std::vector<std::size_t>> peeled;
  std::vector<std::vector<Interval>> peeledColumns;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::vector<std::vector<std::size_t>> below;
    while (columns[g].size() > 1 && groups[g].size() > 1) {
      float above = -INFINITY;
      for (std::size_t k = 0; k + 1 < groups[g].size(); ++k) {
        for (std::int32_t i : rows[groups[g][k]]) above = std::max(above, lines[i].bottom);
      }
      const std::vector<std::int32_t>& last = rows[groups[g].back()];
      if (lines[last[0]].top - above < kFooterGap) break;
      below.insert(below.begin(), {groups[g].back()});
      groups[g].pop_back();
      columns[g] = columnsOf(lines, membersOf(groups[g]));
    }
    peeled.push_back(std::move(groups[g]));
    peeledColumns.push_back(std::move(columns[g]));
    for (std::vector<std::size_t>& row : below) {
      peeledColumns.push_back(columnsOf(lines, membersOf(row)));
      peeled.push_back(std::move(row));
    }
  }
  groups = std::move(peeled);
  columns = std::move(peeledColumns);

  std::vector<Band> bands;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].empty()) continue;
    std::vector<std::int32_t> members = membersOf(groups[g]);
    if (columns[g].size() == 1 && !bands.empty() && bands.back().columns.size() == 1) {
      Band& last = bands.back();
      last.lines.insert(last.lines.end(), members.begin(), members.end());
      last.columns[0] = {std::min(last.columns[0].lo, columns[g][0].lo),
                         std::max(last.columns[0].hi, columns[g][0].hi)};
      continue;
    }
    bands.push_back({std::move(members), std::move(columns[g])});
  }
  return bands;
}

float centreX(const LineBox& b) { return (b.left + b.right) / 2; }
float centreY(const LineBox& b) { return (b.top + b.bottom) / 2; }

}  // namespace

std::vector<PageRegion> splitRegions(const std::vector<LineBox>& lines, float pageLeft,
                                     float pageRight, ReadingDirection direction) {
  std::vector<std::int32_t> content;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].blank && usable(lines[i])) content.push_back(static_cast<std::int32_t>(i));
  }
  const std::vector<Band> bands =
      content.empty() ? std::vector<Band>{} : bandsOf(lines, std::move(content));

  std::vector<PageRegion> regions;
  std::vector<std::int32_t> regionOf(lines.size(), -1);
  std::vector<std::int32_t> firstRegionOfBand;
  for (std::size_t b = 0; b < bands.size(); ++b) {
    const Band& band = bands[b];
    firstRegionOfBand.push_back(static_cast<std::int32_t>(regions.size()));
    std::vector<std::size_t> order(band.columns.size());
    std::iota(order.begin(), order.end(), 0);
    if (direction == ReadingDirection::RightToLeft) std::reverse(order.begin(), order.end());
    const std::int32_t base = static_cast<std::int32_t>(regions.size());
    for (std::size_t k : order) {
      PageRegion r;
      r.band = static_cast<std::int32_t>(b);
      r.kind = band.columns.size() > 1 ? RegionKind::Column : RegionKind::Band;
      r.left = r.kind == RegionKind::Column ? band.columns[k].lo : pageLeft;
      r.right = r.kind == RegionKind::Column ? band.columns[k].hi : pageRight;
      r.top = INFINITY;
      r.bottom = -INFINITY;
      regions.push_back(std::move(r));
    }
    for (std::int32_t i : band.lines) {
      std::size_t k = 0;
      while (k + 1 < band.columns.size() && lines[i].left > band.columns[k].hi) ++k;
      const std::size_t slot =
          direction == ReadingDirection::RightToLeft ? band.columns.size() - 1 - k : k;
      PageRegion& r = regions[static_cast<std::size_t>(base) + slot];
      r.top = std::min(r.top, lines[i].top);
      r.bottom = std::max(r.bottom, lines[i].bottom);
      regionOf[static_cast<std::size_t>(i)] = base + static_cast<std::int32_t>(slot);
    }
  }
  if (regions.size() <= 1) {
    // No columns anywhere: the page is read as one piece, exactly as without regions.
    PageRegion whole;
    whole.left = pageLeft;
    whole.right = pageRight;
    whole.top = regions.empty() ? 0 : regions[0].top;
    whole.bottom = regions.empty() ? 0 : regions[0].bottom;
    whole.lines.resize(lines.size());
    std::iota(whole.lines.begin(), whole.lines.end(), 0);
    return {std::move(whole)};
  }

  // Blank and unusable lines never shaped a region: each goes to the band around its middle (the
  // last band when none is) and there to the column nearest its middle.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (regionOf[i] >= 0) continue;
    const LineBox& l = lines[i];
    std::size_t b = bands.size() - 1;
    for (std::size_t k = 0; k < bands.size() && b == bands.size() - 1; ++k) {
      for (const PageRegion& r : regions) {
        if (r.band == static_cast<std::int32_t>(k) && centreY(l) <= r.bottom) b = k;
      }
    }
    std::int32_t best = firstRegionOfBand[b];
    float bestDistance = INFINITY;
    for (std::size_t r = static_cast<std::size_t>(firstRegionOfBand[b]);
         r < regions.size() && regions[r].band == static_cast<std::int32_t>(b); ++r) {
      const float x = centreX(l);
      const float d = x < regions[r].left    ? regions[r].left - x
                      : x > regions[r].right ? x - regions[r].right
                                             : 0;
      if (d < bestDistance) {
        bestDistance = d;
        best = static_cast<std::int32_t>(r);
      }
    }
    regionOf[i] = best;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    regions[static_cast<std::size_t>(regionOf[i])].lines.push_back(static_cast<std::int32_t>(i));
  }
  return regions;
}

}  // namespace page_regions
