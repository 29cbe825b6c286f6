// A drawing shows itself by a curve, a slanted segment or a shading (a graph's lines, arrows,
// circles, gradients); horizontal and vertical strokes and plain boxes are what tables, forms and
// boxed text are made of, so they only widen a drawing they stand beside; the one exception is a
// row of boxes of differing lengths standing on one baseline, a bar chart's bars. Drawn paths are
// merged by a sweep over their lefts.
#include "pagina/FigureRegions.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace figure_regions {
namespace {

using page_regions::LineBox;
using page_regions::PageRegion;
using page_regions::RegionKind;

float width(const LineBox& b) { return b.right - b.left; }
float height(const LineBox& b) { return b.bottom - b.top; }

bool near(const LineBox& a, const LineBox& b, float gap) {
  return a.left - gap <= b.right && b.left - gap <= a.right && a.top - gap <= b.bottom &&
         b.top - gap <= a.bottom;
}

void include(LineBox& a, const LineBox& b) {
  a.left = std::min(a.left, b.left);
  a.top = std::min(a.top, b.top);
  a.right = std::max(a.right, b.right);
  a.bottom = std::max(a.bottom, b.bottom);
}

bool centreInside(const LineBox& line, const LineBox& area) {
  const float x = (line.left + line.right) / 2;
  const float y = (line.top + line.bottom) / 2;
  return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

// Thinner than this, a box is a rule or a grid line (a stroke's box takes half its width each
// side, at least half a point).
constexpr float kMinBarThickness = 2.0f;

// A box seen as a bar: where it stands, its extent across the bars' row, its length.
struct Bar {
  int path;
  float base;
  float from;
  float to;
  float length;
};

bool alike(float a, float b, float share) {
  return std::fabs(a - b) <= std::max(0.5f, share * std::max(a, b));
}

// Numbers the rows of bars of a chart among `bars` (rowOf, by path; -1 for no bar), by the rule of
// kMinBars and kBarLengths. Bars stand on a common base within a point and have one thickness
// within 5 %; a gap wider than three bars (or kJoinGap) ends a row.
void markBarRows(std::vector<Bar> bars, std::vector<int>& rowOf, int& rows) {
  std::sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.base < b.base; });
  for (std::size_t start = 0; start < bars.size();) {
    std::size_t end = start + 1;
    while (end < bars.size() && bars[end].base - bars[end - 1].base <= 1.0f) ++end;
    std::vector<Bar> level(bars.begin() + static_cast<std::ptrdiff_t>(start),
                           bars.begin() + static_cast<std::ptrdiff_t>(end));
    start = end;
    std::sort(level.begin(), level.end(),
              [](const Bar& a, const Bar& b) { return a.to - a.from < b.to - b.from; });
    for (std::size_t t = 0; t < level.size();) {
      std::size_t u = t + 1;
      while (u < level.size() &&
             alike(level[u].to - level[u].from, level[t].to - level[t].from, 0.05f))
        ++u;
      std::vector<Bar> same(level.begin() + static_cast<std::ptrdiff_t>(t),
                            level.begin() + static_cast<std::ptrdiff_t>(u));
      t = u;
      std::sort(same.begin(), same.end(),
                [](const Bar& a, const Bar& b) { return a.from < b.from; });
      const float gap = std::max(kJoinGap, 3 * (same.front().to - same.front().from));
      for (std::size_t r = 0; r < same.size();) {
        std::size_t q = r + 1;
        int count = 1;
        float shortest = same[r].length;
        float longest = same[r].length;
        for (const Bar* last = &same[r]; q < same.size(); ++q) {
          const Bar& b = same[q];
          // A bar filled and then outlined is one bar.
          const bool again = std::fabs(b.from - last->from) <= 1 && std::fabs(b.to - last->to) <= 1;
          if (!again && (b.from < last->to - 0.5f || b.from - last->to > gap)) break;
          if (!again) {
            ++count;
            last = &b;
          }
          shortest = std::min(shortest, b.length);
          longest = std::max(longest, b.length);
        }
        if (count >= kMinBars && longest >= kBarLengths * shortest) {
          for (std::size_t k = r; k < q; ++k) rowOf[static_cast<std::size_t>(same[k].path)] = rows;
          ++rows;
        }
        r = q;
      }
    }
  }
}

// The share of `b`'s area that lies inside `area`; 0 for a box without area.
float insideShare(const LineBox& b, const LineBox& area) {
  const float w = std::min(b.right, area.right) - std::max(b.left, area.left);
  const float h = std::min(b.bottom, area.bottom) - std::max(b.top, area.top);
  const float whole = width(b) * height(b);
  return w > 0 && h > 0 && whole > 0 ? w * h / whole : 0.0f;
}

int findRoot(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// Lines that are text a reader sees: invisible text and blank lines never go into a picture.
std::vector<bool> visibleLines(const std::vector<PathBox>& paths,
                               const std::vector<LineBox>& lines) {
  std::vector<bool> visible(lines.size(), true);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].blank) visible[i] = false;
    for (const PathBox& p : paths) {
      if (p.invisibleText && centreInside(lines[i], p.box)) visible[i] = false;
    }
  }
  return visible;
}

// The paths that count, by index: drawn marks (curves, slants, shadings) seed the drawings;
// straight marks (rules, borders, boxes, plain fills) only join a drawing they stand in, so table
// borders never chain drawings together nor make one of their own.
struct Marks {
  std::vector<int> seeds;
  std::vector<int> straight;
};

// Clips every path to the page, since only what shows on it counts (crop marks and bleed around
// it do not), and leaves out the paths that do not count.
Marks sortMarks(std::vector<PathBox>& paths, const LineBox& page) {
  const float pageArea = std::max(width(page), 0.0f) * std::max(height(page), 0.0f);
  Marks marks;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    PathBox& p = paths[i];
    if (p.invisibleText) continue;
    p.box.left = std::max(p.box.left, page.left);
    p.box.top = std::max(p.box.top, page.top);
    p.box.right = std::min(p.box.right, page.right);
    p.box.bottom = std::min(p.box.bottom, page.bottom);
    if (width(p.box) < 0 || height(p.box) < 0) continue;
    // A single path over most of the page is its background or its frame.
    if (pageArea > 0 && width(p.box) * height(p.box) >= kBackgroundShare * pageArea) continue;
    // A rule across the page would join whatever stands above and below it into one drawing.
    if (p.straight && width(p.box) >= kRuleShare * width(page) && height(p.box) < kMinSide) {
      continue;
    }
    (p.straight ? marks.straight : marks.seeds).push_back(static_cast<int>(i));
  }
  return marks;
}

// The rows of bars found among the straight marks: rowOf by path, -1 for no bar.
struct BarRows {
  std::vector<int> rowOf;
  int rows = 0;
};

// A chart drawn only with boxes has no curve to seed it: its bars do, so they move from the
// straight marks to the seeds. Boxes that hold text are highlights or cells, no bars; thin ones
// are rules and grid lines.
BarRows promoteBars(const std::vector<PathBox>& paths, const std::vector<LineBox>& lines,
                    const std::vector<bool>& visible, Marks& marks) {
  std::vector<Bar> upright;
  std::vector<Bar> lying;
  for (const int i : marks.straight) {
    const LineBox& b = paths[static_cast<std::size_t>(i)].box;
    bool holdsText = false;
    for (std::size_t l = 0; l < lines.size() && !holdsText; ++l) {
      holdsText = visible[l] && centreInside(lines[l], b);
    }
    if (holdsText) continue;
    if (width(b) >= kMinBarThickness)
      upright.push_back(Bar{i, b.bottom, b.left, b.right, height(b)});
    if (height(b) >= kMinBarThickness) lying.push_back(Bar{i, b.left, b.top, b.bottom, width(b)});
  }
  BarRows bars{std::vector<int>(paths.size(), -1), 0};
  markBarRows(std::move(upright), bars.rowOf, bars.rows);
  markBarRows(std::move(lying), bars.rowOf, bars.rows);
  for (auto it = marks.straight.begin(); it != marks.straight.end();) {
    if (bars.rowOf[static_cast<std::size_t>(*it)] >= 0) {
      marks.seeds.push_back(*it);
      it = marks.straight.erase(it);
    } else {
      ++it;
    }
  }
  return bars;
}

// The union-find parents of `seeds` (sorted by their lefts): seeds within the gap are one, and
// so are the bars of one row however far apart they stand. The sweep compares a seed with those
// starting before its right edge plus the gap.
std::vector<int> joinSeeds(const std::vector<PathBox>& paths, const std::vector<int>& seeds,
                           const BarRows& bars) {
  std::vector<int> parent(seeds.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<int> firstOfRow(static_cast<std::size_t>(bars.rows), -1);
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    const int row = bars.rowOf[static_cast<std::size_t>(seeds[i])];
    if (row < 0) continue;
    int& first = firstOfRow[static_cast<std::size_t>(row)];
    if (first < 0) {
      first = static_cast<int>(i);
    } else {
      parent[findRoot(parent, static_cast<int>(i))] = findRoot(parent, first);
    }
  }
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    const LineBox& a = paths[seeds[i]].box;
    for (std::size_t j = i + 1; j < seeds.size(); ++j) {
      const LineBox& b = paths[seeds[j]].box;
      if (b.left > a.right + kJoinGap) break;
      if (near(a, b, kJoinGap)) {
        parent[findRoot(parent, static_cast<int>(j))] = findRoot(parent, static_cast<int>(i));
      }
    }
  }
  return parent;
}

// A group of joined seeds: the box around them and how many they are.
struct Cluster {
  LineBox box;
  int seeds = 0;
};

std::vector<Cluster> clusterSeeds(const std::vector<PathBox>& paths, std::vector<int> seeds,
                                  const BarRows& bars) {
  std::sort(seeds.begin(), seeds.end(),
            [&](int a, int b) { return paths[a].box.left < paths[b].box.left; });
  std::vector<int> parent = joinSeeds(paths, seeds, bars);
  std::vector<Cluster> clusters;
  std::vector<int> clusterOf(seeds.size(), -1);
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    const int root = findRoot(parent, static_cast<int>(i));
    if (clusterOf[root] < 0) {
      clusterOf[root] = static_cast<int>(clusters.size());
      clusters.push_back(Cluster{paths[seeds[i]].box, 0});
    }
    include(clusters[clusterOf[root]].box, paths[seeds[i]].box);
    ++clusters[clusterOf[root]].seeds;
  }
  return clusters;
}

// The clusters big enough for drawings, each widened by the straight marks within its reach,
// and the small ones left as pieces that may join a drawing later.
struct Drawings {
  std::vector<LineBox> figures;
  std::vector<LineBox> pieces;
};

Drawings drawingsOf(const std::vector<Cluster>& clusters, const std::vector<PathBox>& paths,
                    const std::vector<int>& straight) {
  Drawings drawings;
  for (const Cluster& cluster : clusters) {
    const LineBox& c = cluster.box;
    // Small drawn marks (a box's rounded corner, an arrow head, a radio button) make no drawing,
    // however many borders stand around them; a lone one needs twice the size.
    const float side = std::max(width(c), height(c));
    if (side < kMinSide || (cluster.seeds == 1 && side < 2 * kMinSide)) {
      drawings.pieces.push_back(c);
      continue;
    }
    // Axes, grid lines and bars around a graph's curves: straight marks within reach of it.
    const float reach = std::max(kJoinGap, kAxisReach * std::max(width(c), height(c)));
    const LineBox area{c.left - reach, c.top - reach, c.right + reach, c.bottom + reach, false};
    LineBox f = c;
    for (const int i : straight) {
      const LineBox& b = paths[i].box;
      if (b.left >= area.left && b.right <= area.right && b.top >= area.top &&
          b.bottom <= area.bottom) {
        include(f, b);
      }
    }
    // A tall narrow drawing (a chain of nodes, a stack of boxes) is one too.
    if (std::max(width(f), height(f)) >= kMinSide &&
        std::min(width(f), height(f)) >= kMinSide / 2) {
      drawings.figures.push_back(f);
    }
  }
  return drawings;
}

// Drawings grow until nothing more joins them: overlapping drawings merge; small marks standing
// a little apart (the next node of a graph, a boxed label) are pieces of the drawing beside
// them; a box or an axis that stands mostly inside a drawing is its frame, its legend's box or
// its axis, however far it reaches past the curves, and joins whole. A rule or a border that
// only crosses a drawing's edge (a column rule, a table beside it) does not. A piece or a mark
// joins once: what has joined stays counted across growths.
class Growth {
 public:
  Growth(const std::vector<PathBox>& paths, const std::vector<int>& straight,
         std::vector<LineBox> pieces)
      : paths_(paths),
        straight_(straight),
        pieces_(std::move(pieces)),
        placed_(pieces_.size(), false),
        joined_(paths.size(), false) {}

  void grow(std::vector<LineBox>& figures) {
    for (bool grown = true; grown;) {
      grown = false;
      mergeOverlapping(figures);
      for (LineBox& f : figures) {
        if (takePieces(f)) grown = true;
        if (takeMarksInside(f)) grown = true;
      }
    }
  }

 private:
  static void mergeOverlapping(std::vector<LineBox>& figures) {
    for (bool merged = true; merged;) {
      merged = false;
      for (std::size_t i = 0; i < figures.size() && !merged; ++i) {
        for (std::size_t j = i + 1; j < figures.size() && !merged; ++j) {
          if (near(figures[i], figures[j], 0)) {
            include(figures[i], figures[j]);
            figures.erase(figures.begin() + static_cast<std::ptrdiff_t>(j));
            merged = true;
          }
        }
      }
    }
  }

  bool takePieces(LineBox& f) {
    bool grown = false;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      if (placed_[i] || !near(pieces_[i], f, kPieceGap)) continue;
      placed_[i] = true;
      include(f, pieces_[i]);
      grown = true;
    }
    return grown;
  }

  bool takeMarksInside(LineBox& f) {
    bool grown = false;
    for (const int i : straight_) {
      const LineBox& b = paths_[static_cast<std::size_t>(i)].box;
      if (joined_[static_cast<std::size_t>(i)] || insideShare(b, f) <= kMostlyInside) continue;
      joined_[static_cast<std::size_t>(i)] = true;
      if (b.left < f.left || b.top < f.top || b.right > f.right || b.bottom > f.bottom) {
        include(f, b);
        grown = true;
      }
    }
    return grown;
  }

  const std::vector<PathBox>& paths_;
  const std::vector<int>& straight_;
  std::vector<LineBox> pieces_;
  std::vector<bool> placed_;
  std::vector<bool> joined_;
};

// Labels join the drawing they stand by (measured from its drawn marks, so that a column of
// short lines cannot chain into it).
void takeLabels(std::vector<LineBox>& figures, const std::vector<LineBox>& lines,
                const std::vector<bool>& visible) {
  for (LineBox& f : figures) {
    const LineBox drawn = f;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      if (!visible[l]) continue;
      const LineBox& t = lines[l];
      const bool label = near(t, drawn, kLabelGap) && width(t) <= width(drawn) / 2;
      // A part's tag ("(a)") stands under or over it, farther off, within its width; a few
      // letters, not a sub-caption that says something.
      const float middle = (t.left + t.right) / 2;
      const bool tag = near(t, drawn, kTagGap) && width(t) <= width(drawn) / 4 &&
                       width(t) <= kTagEms * height(t) && middle >= drawn.left &&
                       middle <= drawn.right;
      if (centreInside(t, drawn) || label || tag) include(f, t);
    }
  }
}

// The drawings as regions of kind Figure, each with the visible lines its picture shows.
std::vector<PageRegion> regionsOf(const std::vector<LineBox>& figures,
                                  const std::vector<LineBox>& lines,
                                  const std::vector<bool>& visible) {
  std::vector<PageRegion> regions;
  for (const LineBox& f : figures) {
    PageRegion r;
    r.kind = RegionKind::Figure;
    r.left = f.left;
    r.top = f.top;
    r.right = f.right;
    r.bottom = f.bottom;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      if (visible[l] && centreInside(lines[l], f)) r.lines.push_back(static_cast<std::int32_t>(l));
    }
    regions.push_back(std::move(r));
  }
  return regions;
}

}  // namespace

std::vector<PageRegion> findFigures(std::vector<PathBox> paths, const std::vector<LineBox>& lines,
                                    const LineBox& page) {
  const std::vector<bool> visible = visibleLines(paths, lines);
  Marks marks = sortMarks(paths, page);
  const BarRows bars = promoteBars(paths, lines, visible, marks);
  Drawings drawings = drawingsOf(clusterSeeds(paths, marks.seeds, bars), paths, marks.straight);
  std::vector<LineBox>& figures = drawings.figures;
  Growth growth(paths, marks.straight, std::move(drawings.pieces));
  growth.grow(figures);
  // The drawing grows again around the labels it took.
  takeLabels(figures, lines, visible);
  growth.grow(figures);
  std::sort(figures.begin(), figures.end(),
            [](const LineBox& a, const LineBox& b) { return a.top < b.top; });
  return regionsOf(figures, lines, visible);
}

}  // namespace figure_regions
