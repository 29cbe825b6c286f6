// Ruled tables are found from the rules alone and then checked against the text: rules that meet
// form one frame, the frame's distinct rule positions are the grid, and a grid that text lines
// cross (underlines under running text, a form's fields with labels running across them) is no
// table. Unruled tables are found on the lines left over, row by row: a run of rows whose pieces
// start (or, for figures set flush right, end) at the same places.
#include "pagina/TableRegions.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace table_regions {
namespace {

using page_regions::LineBox;

// A horizontal or vertical piece of a rule: `at` across, [lo, hi] along.
struct Piece {
  float at;
  float lo;
  float hi;
  float width;
  std::uint32_t colour;
};

struct Pieces {
  std::vector<Piece> horizontal;
  std::vector<Piece> vertical;
  std::vector<const Rule*> fills;  // thick filled boxes: shading
};

bool usable(const LineBox& b) {
  return std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) &&
         std::isfinite(b.bottom) && b.right >= b.left && b.bottom >= b.top;
}

Pieces piecesOf(const std::vector<Rule>& rules) {
  Pieces out;
  for (const Rule& r : rules) {
    if (!usable(r.box)) continue;
    const float w = r.box.right - r.box.left;
    const float h = r.box.bottom - r.box.top;
    const float thickness = r.fill ? kRuleThickness : std::max(r.width, 0.1f) + 1.0f;
    if (h <= thickness && w > h) {
      // A stroke's box holds half its width on either end: the rule itself ends there.
      const float half = r.fill ? 0 : r.width / 2;
      out.horizontal.push_back({(r.box.top + r.box.bottom) / 2, r.box.left + half,
                                r.box.right - half, r.fill ? h : r.width, r.colour});
    } else if (w <= thickness && h > w) {
      const float half = r.fill ? 0 : r.width / 2;
      out.vertical.push_back({(r.box.left + r.box.right) / 2, r.box.top + half, r.box.bottom - half,
                              r.fill ? w : r.width, r.colour});
    } else if (r.fill) {
      out.fills.push_back(&r);
    }
  }
  return out;
}

struct Interval {
  float lo;
  float hi;
};

struct UnionFind {
  std::vector<std::size_t> parent;
  explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  std::size_t find(std::size_t a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  }
  void join(std::size_t a, std::size_t b) { parent[find(a)] = find(b); }
};

bool crosses(const Piece& h, const Piece& v) {
  return v.at >= h.lo - kMeet && v.at <= h.hi + kMeet && h.at >= v.lo - kMeet &&
         h.at <= v.hi + kMeet;
}

// Distinct positions, nearer than kMeet merged (their mean).
std::vector<float> distinct(std::vector<float> values) {
  std::sort(values.begin(), values.end());
  std::vector<float> out;
  std::vector<float> group;
  for (float v : values) {
    if (!group.empty() && v - group.back() > kMeet) {
      out.push_back(std::accumulate(group.begin(), group.end(), 0.0f) /
                    static_cast<float>(group.size()));
      group.clear();
    }
    group.push_back(v);
  }
  if (!group.empty()) {
    out.push_back(std::accumulate(group.begin(), group.end(), 0.0f) /
                  static_cast<float>(group.size()));
  }
  return out;
}

// The rule drawn along [lo, hi] at `at`: the widest of those there, when together they run along
// at least kCovers of it; none otherwise.
Border ruleAlong(const std::vector<const Piece*>& pieces, float at, float lo, float hi) {
  Border b;
  float covered = 0;
  for (const Piece* p : pieces) {
    if (std::fabs(p->at - at) > kMeet) continue;
    const float overlap = std::min(hi, p->hi) - std::max(lo, p->lo);
    if (overlap <= 0) continue;
    covered += overlap;
    if (p->width > b.width) b = {p->width, p->colour};
  }
  if (covered < kCovers * (hi - lo)) return {};
  if (b.width <= 0) b.width = 0.5f;
  return b;
}

float midX(const LineBox& b) { return (b.left + b.right) / 2; }
float midY(const LineBox& b) { return (b.top + b.bottom) / 2; }

// The table a frame of rules draws, or nothing (cells.empty()) when it is none.
Table gridOf(const std::vector<const Piece*>& hs, const std::vector<const Piece*>& vs,
             const std::vector<const Rule*>& fills, const std::vector<LineBox>& lines) {
  Table t;
  std::vector<float> xs;
  std::vector<float> ys;
  for (const Piece* v : vs) xs.push_back(v->at);
  for (const Piece* h : hs) ys.push_back(h->at);
  float left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
  for (const Piece* h : hs) {
    left = std::min(left, h->lo);
    right = std::max(right, h->hi);
  }
  for (const Piece* v : vs) {
    top = std::min(top, v->lo);
    bottom = std::max(bottom, v->hi);
  }
  xs.push_back(left);
  xs.push_back(right);
  ys.push_back(top);
  ys.push_back(bottom);
  t.columns = distinct(std::move(xs));
  t.rows = distinct(std::move(ys));
  const auto nc = static_cast<std::int32_t>(t.columns.size()) - 1;
  const auto nr = static_cast<std::int32_t>(t.rows.size()) - 1;
  // A single box, or boxes in one row or one column, frame text (a boxed note, a form's row of
  // fields): a table has at least two rows and two columns.
  if (nc < 2 || nr < 2) return t;
  t.ruled = true;
  t.left = t.columns.front();
  t.right = t.columns.back();
  t.top = t.rows.front();
  t.bottom = t.rows.back();

  // Which grid positions are joined: no rule between them.
  const auto at = [nc](std::int32_t r, std::int32_t c) {
    return static_cast<std::size_t>(r * nc + c);
  };
  UnionFind merged(static_cast<std::size_t>(nr * nc));
  for (std::int32_t r = 0; r < nr; ++r) {
    for (std::int32_t c = 0; c < nc; ++c) {
      if (c + 1 < nc && ruleAlong(vs, t.columns[c + 1], t.rows[r], t.rows[r + 1]).width <= 0) {
        merged.join(at(r, c), at(r, c + 1));
      }
      if (r + 1 < nr && ruleAlong(hs, t.rows[r + 1], t.columns[c], t.columns[c + 1]).width <= 0) {
        merged.join(at(r, c), at(r + 1, c));
      }
    }
  }
  // A table's column rules run through its rows, but for a merged cell here and there; a form's
  // boxes each have rules of their own measure.
  std::int32_t drawn = 0;
  for (std::int32_t c = 1; c < nc; ++c) {
    for (std::int32_t r = 0; r < nr; ++r) {
      if (ruleAlong(vs, t.columns[c], t.rows[r], t.rows[r + 1]).width > 0) ++drawn;
    }
  }
  if (static_cast<float>(drawn) < kMinColumnRules * static_cast<float>((nc - 1) * nr)) return t;
  // Each merged group becomes the rectangle around it.
  std::vector<bool> taken(static_cast<std::size_t>(nr * nc), false);
  for (std::int32_t r = 0; r < nr; ++r) {
    for (std::int32_t c = 0; c < nc; ++c) {
      if (taken[at(r, c)]) continue;
      const std::size_t root = merged.find(at(r, c));
      std::int32_t r1 = r, c1 = c;
      for (std::int32_t rr = r; rr < nr; ++rr) {
        for (std::int32_t cc = 0; cc < nc; ++cc) {
          if (merged.find(at(rr, cc)) == root) {
            r1 = std::max(r1, rr);
            c1 = std::max(c1, cc);
          }
        }
      }
      Cell cell;
      cell.row = r;
      cell.column = c;
      cell.rowSpan = r1 - r + 1;
      cell.columnSpan = c1 - c + 1;
      for (std::int32_t rr = r; rr <= r1; ++rr) {
        for (std::int32_t cc = c; cc <= c1; ++cc) taken[at(rr, cc)] = true;
      }
      const float x0 = t.columns[c], x1 = t.columns[c1 + 1], y0 = t.rows[r], y1 = t.rows[r1 + 1];
      cell.borders[kTop] = ruleAlong(hs, y0, x0, x1);
      cell.borders[kBottom] = ruleAlong(hs, y1, x0, x1);
      cell.borders[kLeft] = ruleAlong(vs, x0, y0, y1);
      cell.borders[kRight] = ruleAlong(vs, x1, y0, y1);
      for (const Rule* f : fills) {
        const float ow = std::min(x1, f->box.right) - std::max(x0, f->box.left);
        const float oh = std::min(y1, f->box.bottom) - std::max(y0, f->box.top);
        if (ow > 0 && oh > 0 && ow * oh >= 0.7f * (x1 - x0) * (y1 - y0)) cell.shading = f->colour;
      }
      t.cells.push_back(std::move(cell));
    }
  }

  // The text: a line crossing a rule that stands between two cells means the rules are not a
  // grid of cells (underlined text, a form's boxes with labels across them).
  std::int32_t crossing = 0;
  std::int32_t inside = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LineBox& l = lines[i];
    if (!usable(l) || midX(l) < t.left || midX(l) > t.right || midY(l) < t.top ||
        midY(l) > t.bottom) {
      continue;
    }
    t.lines.push_back(static_cast<std::int32_t>(i));
    if (l.blank) continue;
    ++inside;
    for (Cell& cell : t.cells) {
      const float x0 = t.columns[cell.column], x1 = t.columns[cell.column + cell.columnSpan];
      const float y0 = t.rows[cell.row], y1 = t.rows[cell.row + cell.rowSpan];
      if (midX(l) < x0 || midX(l) > x1 || midY(l) < y0 || midY(l) > y1) continue;
      if (l.left < x0 - kMeet || l.right > x1 + kMeet) ++crossing;
      cell.lines.push_back(static_cast<std::int32_t>(i));
      break;
    }
  }
  // A grid holding no text, or whose text mostly runs across its rules, is a drawing or a form;
  // so is one whose cells are mostly merged (a form's boxes, each ruled to its own measure) or
  // mostly empty (a form's fields waiting to be filled in, a plot's grid).
  const auto filled =
      std::count_if(t.cells.begin(), t.cells.end(), [](const Cell& c) { return !c.lines.empty(); });
  if (inside == 0 || 4 * crossing > inside ||
      static_cast<float>(t.cells.size()) < kMinDistinctCells * static_cast<float>(nr * nc) ||
      static_cast<float>(filled) < kMinFilledCells * static_cast<float>(t.cells.size())) {
    t.cells.clear();
  }
  return t;
}

std::vector<Table> ruledTables(const std::vector<Rule>& rules, const std::vector<LineBox>& lines) {
  const Pieces pieces = piecesOf(rules);
  const std::size_t nh = pieces.horizontal.size();
  const std::size_t nv = pieces.vertical.size();
  std::vector<Table> out;
  if (nh < 3 || nv < 3 || nh + nv > kMaxPieces) return out;
  // Frames: pieces that meet, crossing or end to end.
  UnionFind frames(nh + nv);
  for (std::size_t a = 0; a < nh; ++a) {
    for (std::size_t b = 0; b < nv; ++b) {
      if (crosses(pieces.horizontal[a], pieces.vertical[b])) frames.join(a, nh + b);
    }
  }
  std::vector<std::size_t> roots;
  for (std::size_t k = 0; k < nh + nv; ++k) roots.push_back(frames.find(k));
  std::vector<std::size_t> order = roots;
  std::sort(order.begin(), order.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  for (std::size_t root : order) {
    std::vector<const Piece*> hs;
    std::vector<const Piece*> vs;
    for (std::size_t k = 0; k < nh + nv; ++k) {
      if (roots[k] != root) continue;
      if (k < nh)
        hs.push_back(&pieces.horizontal[k]);
      else
        vs.push_back(&pieces.vertical[k - nh]);
    }
    if (hs.size() < 3 && vs.size() < 3) continue;
    Table t = gridOf(hs, vs, pieces.fills, lines);
    if (!t.cells.empty()) out.push_back(std::move(t));
  }
  return out;
}

// ---- unruled tables ---------------------------------------------------------------------

struct Row {
  std::vector<std::int32_t> pieces;  // line indices, left to right
  float top;
  float bottom;
};

std::vector<Row> rowsOf(const std::vector<LineBox>& lines, const std::vector<std::int32_t>& free) {
  std::vector<std::int32_t> order = free;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::int32_t a, std::int32_t b) { return lines[a].top < lines[b].top; });
  std::vector<Row> rows;
  for (std::int32_t i : order) {
    const LineBox& l = lines[i];
    if (!rows.empty() && midY(l) < rows.back().bottom && midY(l) > rows.back().top) {
      rows.back().pieces.push_back(i);
      rows.back().bottom = std::max(rows.back().bottom, l.bottom);
      continue;
    }
    rows.push_back({{i}, l.top, l.bottom});
  }
  for (Row& r : rows) {
    std::sort(r.pieces.begin(), r.pieces.end(),
              [&](std::int32_t a, std::int32_t b) { return lines[a].left < lines[b].left; });
  }
  return rows;
}

// Whether two lines stand level: their tops or their bottoms agree, or, set in faces of different
// heights (a CJK face beside a Latin one), where edges cannot be compared, their middles.
bool level(const LineBox& a, const LineBox& b) {
  if (std::fabs(a.top - b.top) <= kLevel || std::fabs(a.bottom - b.bottom) <= kLevel) return true;
  const LineBox& tall = a.bottom - a.top >= b.bottom - b.top ? a : b;
  const LineBox& low = &tall == &a ? b : a;
  return low.bottom - low.top < kOtherFace * (tall.bottom - tall.top) &&
         std::fabs(midY(low) - midY(tall)) <= kOtherFaceMiddle * (low.bottom - low.top);
}

// A row's pieces stand apart as cells: no two overlap or nearly touch, and they stand level,
// sharing their tops or their bottoms (two lists set side by side drift apart line by line).
bool apart(const Row& row, const std::vector<LineBox>& lines) {
  for (std::size_t k = 1; k < row.pieces.size(); ++k) {
    const LineBox& a = lines[row.pieces[k - 1]];
    const LineBox& b = lines[row.pieces[k]];
    if (b.left - a.right < kCellGap) return false;
    if (!level(a, b)) return false;
  }
  return true;
}

struct Anchor {
  float left;
  float right;
};

// The column of each piece of `row` (matching a start, else an end), or empty when a piece
// matches none or two pieces match one column.
std::vector<std::int32_t> columnsOfRow(const Row& row, const std::vector<Anchor>& anchors,
                                       const std::vector<LineBox>& lines) {
  std::vector<std::int32_t> out;
  for (std::int32_t i : row.pieces) {
    std::int32_t found = -1;
    for (std::size_t c = 0; c < anchors.size() && found < 0; ++c) {
      if (std::fabs(lines[i].left - anchors[c].left) <= kAlign ||
          std::fabs(lines[i].right - anchors[c].right) <= kAlign) {
        found = static_cast<std::int32_t>(c);
      }
    }
    if (found < 0 || (!out.empty() && found <= out.back())) return {};
    out.push_back(found);
  }
  return out;
}

// Whether a rule runs between rows `above` and `below` under most of `above`'s width: a table's
// head ruled off from its body.
bool ruledBetween(const std::vector<Piece>& horizontal, const Row& above, const Row& below,
                  const std::vector<LineBox>& lines) {
  const float left = lines[above.pieces.front()].left;
  const float right = lines[above.pieces.back()].right;
  for (const Piece& h : horizontal) {
    if (h.at < above.bottom - kMeet || h.at > below.top + kMeet) continue;
    if (std::min(h.hi, right) - std::max(h.lo, left) >= kCovers * (right - left)) return true;
  }
  return false;
}

std::vector<Table> unruledTables(const std::vector<LineBox>& lines,
                                 const std::vector<std::int32_t>& free,
                                 const std::vector<Piece>& horizontal) {
  std::vector<Table> out;
  const std::vector<Row> rows = rowsOf(lines, free);
  std::size_t r = 0;
  std::size_t taken = 0;  // rows before this one are another table's
  while (r < rows.size()) {
    if (rows[r].pieces.size() < 2 || !apart(rows[r], lines)) {
      ++r;
      continue;
    }
    std::vector<Anchor> anchors;
    for (std::int32_t i : rows[r].pieces) anchors.push_back({lines[i].left, lines[i].right});
    // Where each column's text starts at the furthest left so far: a piece reaching that far
    // runs across the gutter into the next column (a paragraph after the table).
    std::vector<float> columnLeft;
    for (const Anchor& a : anchors) columnLeft.push_back(a.left);
    const auto fitsGutters = [&](const Row& row, const std::vector<std::int32_t>& cols) {
      for (std::size_t k = 0; k < cols.size(); ++k) {
        const auto c = static_cast<std::size_t>(cols[k]);
        if (c + 1 < anchors.size() && lines[row.pieces[k]].right > columnLeft[c + 1]) return false;
      }
      return true;
    };
    std::vector<std::vector<std::int32_t>> columnsPerRow{columnsOfRow(rows[r], anchors, lines)};
    std::vector<std::size_t> members{r};
    std::size_t next = r + 1;
    for (; next < rows.size(); ++next) {
      const Row& above = rows[members.back()];
      const Row& row = rows[next];
      const float height = std::max(1.0f, above.bottom - above.top);
      if (row.top - above.bottom > kRowGap * height) break;
      std::vector<std::int32_t> cols = columnsOfRow(row, anchors, lines);
      if (cols.empty() || !apart(row, lines) || !fitsGutters(row, cols)) break;
      for (std::size_t k = 0; k < cols.size(); ++k) {
        float& left = columnLeft[static_cast<std::size_t>(cols[k])];
        left = std::min(left, lines[row.pieces[k]].left);
      }
      columnsPerRow.push_back(std::move(cols));
      members.push_back(next);
    }
    // Which rows are a cell's next line. Where rows stand further apart than lines (space
    // after each row), lines at the closest pitch go on the row above, in any column; where
    // every row is one line apart, only a line right under a row holding later columns alone,
    // or one line between two rows going on in a column whose line above ran to the column's end
    // (a command too long for its cell). Steps are read in a column both rows share: faces of
    // different ascents set the cells of one row with their tops apart.
    const auto topIn = [&](std::size_t m, std::int32_t c) {
      const std::vector<std::int32_t>& cols = columnsPerRow[m];
      for (std::size_t k = 0; k < cols.size(); ++k) {
        if (cols[k] == c) return lines[rows[members[m]].pieces[k]].top;
      }
      return NAN;
    };
    const auto step = [&](std::size_t m) {
      float best = rows[members[m]].top - rows[members[m - 1]].top;
      bool shared = false;
      for (const std::int32_t c : columnsPerRow[m]) {
        const float d = topIn(m, c) - topIn(m - 1, c);
        if (std::isnan(d)) continue;
        best = shared ? std::min(best, d) : d;
        shared = true;
      }
      return best;
    };
    float pitch = INFINITY;
    float widest = 0;
    for (std::size_t m = 1; m < members.size(); ++m) {
      pitch = std::min(pitch, step(m));
      widest = std::max(widest, step(m));
    }
    const bool spaced = widest > kRowSpacing * pitch;
    std::vector<float> columnEnd(anchors.size(), -INFINITY);
    for (std::size_t m = 0; m < members.size(); ++m) {
      for (std::size_t k = 0; k < columnsPerRow[m].size(); ++k) {
        float& end = columnEnd[static_cast<std::size_t>(columnsPerRow[m][k])];
        end = std::max(end, lines[rows[members[m]].pieces[k]].right);
      }
    }
    const auto wrapsOn = [&](std::size_t m) {
      // One line alone, between two rows of cells: a column of text runs on line after line.
      if (columnsPerRow[m].size() != 1 || m + 1 >= members.size() ||
          columnsPerRow[m + 1].size() < 2) {
        return false;
      }
      const auto c = static_cast<std::size_t>(columnsPerRow[m].front());
      const std::vector<std::int32_t>& cols = columnsPerRow[m - 1];
      for (std::size_t k = 0; k < cols.size(); ++k) {
        if (static_cast<std::size_t>(cols[k]) != c) continue;
        const LineBox& above = lines[rows[members[m - 1]].pieces[k]];
        return above.right >= columnEnd[c] - kFullCell * (columnEnd[c] - anchors[c].left);
      }
      return false;
    };
    std::vector<bool> continuation{false};
    for (std::size_t m = 1; m < members.size(); ++m) {
      const Row& above = rows[members[m - 1]];
      const Row& row = rows[members[m]];
      const float height = std::max(1.0f, above.bottom - above.top);
      const bool follows = spaced ? step(m) <= kLinePitch * pitch
                                  : (columnsPerRow[m].front() > 0 || wrapsOn(m)) &&
                                        row.top - above.bottom < 0.5f * height;
      continuation.push_back(follows);
    }
    // A row of one piece that is no cell's next line ends the run: a table's rows hold two cells
    // or more. Only the row right under a head ruled off may: a row split by the page break
    // leaves its last lines under the head repeated at the top of the next page.
    const bool ruledHead =
        members.size() > 1 && ruledBetween(horizontal, rows[r], rows[r + 1], lines);
    for (std::size_t m = ruledHead ? 2 : 1; m < members.size(); ++m) {
      if (!continuation[m] && columnsPerRow[m].size() < 2) {
        members.resize(m);
        columnsPerRow.resize(m);
        continuation.resize(m);
      }
    }
    while (members.size() > 1 && !continuation.back() && columnsPerRow.back().size() < 2) {
      members.pop_back();
      columnsPerRow.pop_back();
      continuation.pop_back();
    }
    next = r + members.size();
    const auto rowCount = std::count(continuation.begin(), continuation.end(), false);
    std::size_t first = r;  // the run's first row, its head's if it has one above
    // A header row over the later columns alone (a statement's years over its figures, the
    // first column's head left empty) stands right above the first row; right on top of it, a
    // line apart from it, it is the first line of head cells set on two lines ("Time to" over
    // "peak", the head's cells set flush with its foot), and the first row goes on from it.
    if (r > taken) {
      const Row& head = rows[r - 1];
      const float height = std::max(1.0f, head.bottom - head.top);
      const std::vector<std::int32_t> cols = columnsOfRow(head, anchors, lines);
      if (!cols.empty() && cols.front() > 0 && apart(head, lines) && fitsGutters(head, cols) &&
          rows[r].top - head.bottom <= kRowGap * height) {
        first = r - 1;
        members.insert(members.begin(), r - 1);
        columnsPerRow.insert(columnsPerRow.begin(), cols);
        continuation.insert(continuation.begin(), false);
        continuation[1] = rows[r].top - head.bottom < 0.5f * height;
      }
    }
    // Columns of running text (an index, a glossary set in two columns) go on elsewhere on the
    // page: lines start at the later columns' places there too, in rows that have nothing in the
    // first column.
    // A line that only goes on the line right above it (another table's cell wrapping onto a
    // second line, under its own start or under a row read as one line) shows nothing of this
    // one.
    const auto wraps = [&](std::size_t n) {
      if (n == 0) return false;
      const Row& above = rows[n - 1];
      const float height = std::max(1.0f, above.bottom - above.top);
      if (rows[n].top - above.bottom >= 0.5f * height) return false;
      for (std::int32_t i : rows[n].pieces) {
        if (lines[i].left < anchors[1].left - kAlign) return false;
        if (std::none_of(above.pieces.begin(), above.pieces.end(), [&](std::int32_t a) {
              return lines[i].left >= lines[a].left - kAlign && lines[i].left <= lines[a].right;
            })) {
          return false;
        }
      }
      return true;
    };
    std::int32_t columnsGoOn = 0;
    for (std::size_t n = 0; n < rows.size(); ++n) {
      if (n >= first && n < next) continue;
      const std::vector<std::int32_t>& ps = rows[n].pieces;
      if (std::fabs(lines[ps.front()].left - anchors.front().left) <= kAlign || wraps(n)) continue;
      for (std::int32_t i : ps) {
        for (std::size_t c = 1; c < anchors.size(); ++c) {
          if (std::fabs(lines[i].left - anchors[c].left) <= kAlign) ++columnsGoOn;
        }
      }
    }
    // Running text in columns: its lines are long and fill their columns (the last column ends
    // where its longest line does).
    float lastEnd = anchors.back().right;
    for (std::size_t m = 0; m < members.size(); ++m) {
      const Row& row = rows[members[m]];
      for (std::size_t k = 0; k < row.pieces.size(); ++k) {
        if (static_cast<std::size_t>(columnsPerRow[m][k]) + 1 == anchors.size()) {
          lastEnd = std::max(lastEnd, lines[row.pieces[k]].right);
        }
      }
    }
    std::int32_t pieces = 0;
    std::int32_t filling = 0;
    for (std::size_t m = 0; m < members.size(); ++m) {
      const Row& row = rows[members[m]];
      for (std::size_t k = 0; k < row.pieces.size(); ++k) {
        const auto c = static_cast<std::size_t>(columnsPerRow[m][k]);
        const float start = anchors[c].left;
        const float end = c + 1 < anchors.size() ? anchors[c + 1].left - kCellGap : lastEnd;
        const LineBox& l = lines[row.pieces[k]];
        ++pieces;
        if (l.right - l.left >= page_regions::kMinColumnWidth &&
            l.right - start >= kFillsColumn * (end - start)) {
          ++filling;
        }
      }
    }
    if (rowCount < kMinRows || 2 * filling >= pieces || columnsGoOn >= kMinColumnsGoOn) {
      r = next > r + 1 ? r + 1 : next;
      continue;
    }
    Table t;
    t.left = INFINITY;
    t.right = -INFINITY;
    for (const Anchor& a : anchors) t.columns.push_back(a.left);
    for (std::size_t m = 0; m < members.size(); ++m) {
      for (std::int32_t i : rows[members[m]].pieces) {
        t.left = std::min(t.left, lines[i].left);
        t.right = std::max(t.right, lines[i].right);
      }
    }
    t.columns.front() = t.left;
    t.columns.push_back(t.right);
    for (std::size_t m = 0; m < members.size(); ++m) {
      const Row& row = rows[members[m]];
      if (!continuation[m]) {
        t.rows.push_back(row.top);
        for (std::size_t c = 0; c < anchors.size(); ++c) {
          Cell cell;
          cell.row = static_cast<std::int32_t>(t.rows.size()) - 1;
          cell.column = static_cast<std::int32_t>(c);
          t.cells.push_back(std::move(cell));
        }
      }
      const std::size_t base = t.cells.size() - anchors.size();
      for (std::size_t k = 0; k < row.pieces.size(); ++k) {
        t.cells[base + static_cast<std::size_t>(columnsPerRow[m][k])].lines.push_back(
            row.pieces[k]);
        t.lines.push_back(row.pieces[k]);
      }
    }
    t.top = rows[members.front()].top;
    t.bottom = rows[members.back()].bottom;
    t.rows.push_back(t.bottom);
    std::sort(t.lines.begin(), t.lines.end());
    out.push_back(std::move(t));
    r = next;
    taken = next;
  }
  return out;
}

// The page's text cut into the flows of its page columns, left to right. A white channel that
// no line crosses, from the top of the text to its foot, stands either inside a table (between
// its commands and what they do: the lines on its two sides stand level, row by row) or between
// two page columns, each going down at its own pace (few lines on one side have a level partner
// on the other).
std::vector<std::vector<std::int32_t>> flowsOf(const std::vector<LineBox>& lines,
                                               const std::vector<std::int32_t>& free) {
  std::vector<Interval> covered;
  {
    std::vector<Interval> spans;
    for (std::int32_t i : free) spans.push_back({lines[i].left, lines[i].right});
    std::sort(spans.begin(), spans.end(), [](Interval a, Interval b) { return a.lo < b.lo; });
    for (const Interval& x : spans) {
      if (!covered.empty() && x.lo <= covered.back().hi + kCellGap) {
        covered.back().hi = std::max(covered.back().hi, x.hi);
      } else {
        covered.push_back(x);
      }
    }
  }
  std::vector<float> cuts;  // the middles of the channels between page columns
  for (std::size_t k = 1; k < covered.size(); ++k) {
    const float x0 = covered[k - 1].hi;
    const float x1 = covered[k].lo;
    // The lines ending next to the channel on its left and those starting next to it on its
    // right (no other line between them and the channel in their row), and how many of each
    // have a partner standing level across it. Inside a table one side pairs up (every command
    // has its description); two page columns pair up only by chance.
    const auto besideLeft = [&](std::int32_t i) {
      const LineBox& a = lines[i];
      if (a.right > x0 + kAlign || a.right < covered[k - 1].lo) return false;
      return std::none_of(free.begin(), free.end(), [&](std::int32_t j) {
        const LineBox& b = lines[j];
        return j != i && b.left >= a.right && b.right <= x0 + kAlign && midY(b) > a.top &&
               midY(b) < a.bottom;
      });
    };
    const auto besideRight = [&](std::int32_t j) {
      const LineBox& b = lines[j];
      if (b.left < x1 - kAlign || b.left > covered[k].hi) return false;
      return std::none_of(free.begin(), free.end(), [&](std::int32_t i) {
        const LineBox& a = lines[i];
        return i != j && a.right <= b.left && a.left >= x1 - kAlign && midY(a) > b.top &&
               midY(a) < b.bottom;
      });
    };
    std::vector<std::int32_t> left, right;
    for (std::int32_t i : free) {
      if (besideLeft(i)) left.push_back(i);
      if (besideRight(i)) right.push_back(i);
    }
    const auto paired = [&](const std::vector<std::int32_t>& side,
                            const std::vector<std::int32_t>& other) {
      std::int32_t n = 0;
      for (std::int32_t i : side) {
        if (std::any_of(other.begin(), other.end(),
                        [&](std::int32_t j) { return level(lines[i], lines[j]); }))
          ++n;
      }
      return static_cast<float>(n) / static_cast<float>(std::max<std::size_t>(side.size(), 1));
    };
    // A table's two sides run down together from its first row to its last, where page columns
    // end where each ends: sides over one stretch of the page need fewer level lines, for the
    // lines of cells wrapping onto a second line have no partner.
    const auto extent = [&](const std::vector<std::int32_t>& side) {
      Interval e{INFINITY, -INFINITY};
      for (std::int32_t i : side)
        e = {std::min(e.lo, lines[i].top), std::max(e.hi, lines[i].bottom)};
      return e;
    };
    if (left.size() < static_cast<std::size_t>(kMinRows) ||
        right.size() < static_cast<std::size_t>(kMinRows)) {
      continue;
    }
    const Interval a = extent(left);
    const Interval b = extent(right);
    const float together = (std::min(a.hi, b.hi) - std::max(a.lo, b.lo)) /
                           std::max(1.0f, std::max(a.hi, b.hi) - std::min(a.lo, b.lo));
    const float levels = std::max(paired(left, right), paired(right, left));
    if (levels < (together >= kSidesTogether ? kWrappedLevel : kFlowsLevel)) {
      cuts.push_back((x0 + x1) / 2);
    }
  }
  std::vector<std::vector<std::int32_t>> out(cuts.size() + 1);
  for (std::int32_t i : free) {
    const auto at = std::upper_bound(cuts.begin(), cuts.end(), midX(lines[i])) - cuts.begin();
    out[static_cast<std::size_t>(at)].push_back(i);
  }
  return out;
}

}  // namespace

std::vector<Table> findTables(const std::vector<Rule>& rules, const std::vector<LineBox>& lines) {
  std::vector<Table> tables = ruledTables(rules, lines);
  std::vector<bool> used(lines.size(), false);
  for (const Table& t : tables) {
    for (std::int32_t i : t.lines) used[static_cast<std::size_t>(i)] = true;
  }
  std::vector<std::int32_t> free;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!used[i] && !lines[i].blank && usable(lines[i]))
      free.push_back(static_cast<std::int32_t>(i));
  }
  // Text inside a ruled table's frame never starts a table of its own; a page column's text
  // makes rows with its own lines only.
  const std::vector<Piece> horizontal = piecesOf(rules).horizontal;
  for (const std::vector<std::int32_t>& flow : flowsOf(lines, free)) {
    for (Table& t : unruledTables(lines, flow, horizontal)) tables.push_back(std::move(t));
  }
  std::stable_sort(tables.begin(), tables.end(),
                   [](const Table& a, const Table& b) { return a.top < b.top; });
  return tables;
}

bool continuesTable(const Table& previous, const Table& next) {
  if (previous.columns.size() != next.columns.size() || previous.ruled != next.ruled) return false;
  for (std::size_t k = 0; k < next.columns.size(); ++k) {
    if (std::fabs(previous.columns[k] - next.columns[k]) > kMeet) return false;
  }
  return true;
}

std::int32_t repeatedHeaderRows(const std::vector<std::vector<std::u16string>>& firstRows,
                                const std::vector<std::vector<std::u16string>>& nextRows) {
  std::int32_t n = 0;
  // A header is a few rows; the whole table repeated is no header.
  while (static_cast<std::size_t>(n) < firstRows.size() &&
         static_cast<std::size_t>(n) + 1 < nextRows.size() && n < 3 &&
         firstRows[static_cast<std::size_t>(n)] == nextRows[static_cast<std::size_t>(n)]) {
    ++n;
  }
  // A repeated row holds some text: two empty rows are no header.
  for (std::int32_t k = 0; k < n; ++k) {
    const auto& row = firstRows[static_cast<std::size_t>(k)];
    if (std::all_of(row.begin(), row.end(), [](const std::u16string& s) { return s.empty(); }))
      return k;
  }
  return n;
}

}  // namespace table_regions
