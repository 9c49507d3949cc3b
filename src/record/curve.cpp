/*
 * Turns a list of evaluated moves into one SVG string and finds room for the names of the marked
 * moves. PlySpan, X and Y map plies and pawns to pixels, and CurvePolyline, CurveLabels and
 * CurveToSvg share them, so boxes tested for free space match what is drawn. CurveToSvg appends
 * elements from back to front and asks CurveLabels for the boxes, which refer to their points by
 * index. Caller texts pass through CurveXmlText once before they enter the output. No state is
 * kept between calls.
 */
#include "record/curve.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The plot area inside the drawing.
constexpr double LEFT = 56, RIGHT = CURVE_WIDTH - 24, TOP = 44, BOTTOM = CURVE_HEIGHT - 40;

// Maps +10 pawns to TOP and -10 to BOTTOM: Y(10) = 44, Y(0) = 182, Y(-10) = 320. Nothing is
// clamped here, so a value beyond CURVE_PAWNS_MAX would leave the plot.
double Y(double pawns) { return TOP + (CURVE_PAWNS_MAX - pawns) / (2 * CURVE_PAWNS_MAX) * (BOTTOM - TOP); }

// Every argument travels as a double, so fmt may use only floating-point conversions, "%.0f" for
// whole numbers too. Output beyond 159 characters is cut off; texts of unbounded length are
// therefore appended by the callers and not formatted here.
std::string Format(const char *fmt, double a, double b = 0, double c = 0, double d = 0) {
  char buf[160];
  snprintf(buf, sizeof buf, fmt, a, b, c, d);
  return buf;
}

// Length of the UTF-8 sequence at p (at most n bytes), 0 when it is none.
size_t Utf8Length(const unsigned char *p, size_t n) {
  const unsigned char c = p[0];
  // 0xc0 and 0xc1 could only start overlong forms and give 0, as do stray continuation bytes.
  // Bytes from 0xf5 up get 3 here and are rejected by the next test.
  size_t len = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
  if (c >= 0xf5 || len == 0 || len > n) return 0;
  // The length test above keeps these reads, and those of p[1] and p[2] below, within the n bytes.
  for (size_t i = 1; i < len; i++)
    if ((p[i] & 0xc0) != 0x80) return 0;
  // Overlong forms and surrogates are no characters of an XML document.
  if (c == 0xe0 && p[1] < 0xa0) return 0;
  if (c == 0xed && p[1] >= 0xa0) return 0;
  if (c == 0xf0 && p[1] < 0x90) return 0;
  // Lead byte 0xf4 followed by 0x90 or more would lie beyond U+10FFFF, the last code point.
  if (c == 0xf4 && p[1] >= 0x90) return 0;
  // U+FFFE and U+FFFF are not allowed either.
  if (c == 0xef && p[1] == 0xbf && p[2] >= 0xbe) return 0;
  return len;
}

const char *MarkColour(int nag) {
  switch (nag) {
    case 4: return "#c00000";
    case 2: return "#e06000";
    default: return "#c0a000";
  }
}

const char *MarkSuffix(int nag) {
  switch (nag) {
    case 4: return "??";
    case 2: return "?";
    default: return "?!";
  }
}

// Ply range of the curve's x axis.
struct span_t {
  // The default range is one ply wide, so that X has a divisor other than zero when there are no
  // points.
  int first = 0, last = 1;
};

// Scans all points for the extremes, so they need not be sorted by ply.
span_t PlySpan(const std::vector<curve_point_t> &points) {
  span_t span;
  if (points.empty()) return span;
  span.first = span.last = points.front().ply;
  for (const curve_point_t &p : points) {
    span.first = std::min(span.first, p.ply);
    span.last = std::max(span.last, p.ply);
  }
  // A single ply is widened to two, again to keep X from dividing by zero; the point then sits at
  // the left edge.
  if (span.last == span.first) span.last = span.first + 1;
  return span;
}

// Needs span.last > span.first, which PlySpan guarantees. With plies 0 to 80, ply 20 lands at 56 +
// 20 * 640 / 80 = 216.
double X(const span_t &span, int ply) { return LEFT + (ply - span.first) * (RIGHT - LEFT) / (span.last - span.first); }

// The comparisons are strict: boxes that merely share an edge do not overlap.
bool Overlaps(const curve_box_t &a, const curve_box_t &b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool Inside(const curve_box_t &inner, const curve_box_t &outer) {
  return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 && inner.y1 <= outer.y1;
}

// Whether the segment from (ax, ay) to (bx, by) passes through the box
// (Liang-Barsky clipping).
bool Crosses(double ax, double ay, double bx, double by, const curve_box_t &box) {
  // [t0, t1] is the part of the segment still within the edges tested so far, as fractions of its
  // length. From (0, 0) to (10, 0) with a box from x 4 to 6 and y -1 to 1, the left edge raises t0
  // to 0.4, the right lowers t1 to 0.6, and the segment crosses. Touching the box counts as
  // crossing.
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - box.x0, box.x1 - ax, ay - box.y0, box.y1 - ay};
  for (int k = 0; k < 4; k++) {
    // The segment runs parallel to this edge: it is either wholly outside, or the edge sets no
    // limit, and dividing by p[k] must be avoided.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    // A negative p[k] means the segment enters across this edge, a positive one that it leaves.
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

curve_box_t CurvePlotArea() { return {LEFT, TOP, RIGHT, BOTTOM}; }

// Keeps one entry per point at the same index; CurveLabels relies on that.
std::vector<std::pair<double, double>> CurvePolyline(const std::vector<curve_point_t> &points) {
  const span_t span = PlySpan(points);
  std::vector<std::pair<double, double>> line;
  for (const curve_point_t &p : points) line.emplace_back(X(span, p.ply), Y(p.pawns));
  return line;
}

// Greedy placement: each label takes the first free box among up to 80 candidates (8 gaps, 2
// sides, 5 shifts) and is never moved again, so the order of placing decides who gets the best
// spots.
std::vector<curve_label_t> CurveLabels(const std::vector<curve_point_t> &points) {
  const std::vector<std::pair<double, double>> line = CurvePolyline(points);
  const curve_box_t area = CurvePlotArea();
  // Every mark is an obstacle, also one whose label is left out.
  std::vector<curve_box_t> taken;
  int marks = 0;
  for (size_t i = 0; i < points.size(); i++) {
    if (points[i].nag == 0) continue;
    marks++;
    // The box reaches 5 pixels each way, one more than the drawn circle's radius. The smallest
    // label gap, 6, just clears the label's own mark.
    taken.push_back({line[i].first - 5, line[i].second - 5, line[i].first + 5, line[i].second + 5});
  }
  auto rank = [](int nag) { return nag == 4 ? 0 : nag == 2 ? 1 : 2; };
  std::vector<size_t> order;
  for (size_t i = 0; i < points.size(); i++) {
    if (points[i].nag == 0) continue;
    // A crowded curve names only the mistakes and blunders.
    if (marks > CURVE_LABELS_ALL_MAX && points[i].nag != 2 && points[i].nag != 4) continue;
    order.push_back(i);
  }
  // The stable sort keeps marks of equal rank in the order of the points.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rank(points[a].nag) < rank(points[b].nag); });

  auto clear = [&](const curve_box_t &box) {
    if (!Inside(box, area)) return false;
    for (const curve_box_t &t : taken)
      if (Overlaps(box, t)) return false;
    // Written as k + 1 < size because size() - 1 would wrap around on an empty line.
    for (size_t k = 0; k + 1 < line.size(); k++)
      if (Crosses(line[k].first, line[k].second, line[k + 1].first, line[k + 1].second, box)) return false;
    // A single point is a curve too.
    if (line.size() == 1 && line[0].first >= box.x0 && line[0].first <= box.x1 && line[0].second >= box.y0 &&
        line[0].second <= box.y1)
      return false;
    return true;
  };

  std::vector<curve_label_t> labels;
  for (const size_t i : order) {
    // The text is escaped here, so CurveToSvg must append it as it is.
    const std::string text = CurveXmlText(points[i].label.c_str()) + MarkSuffix(points[i].nag);
    // Width by characters; an escaped character ("&amp;") counts once.
    size_t chars = 0;
    for (size_t k = 0; k < text.size(); k++) {
      const unsigned char c = static_cast<unsigned char>(text[k]);
      // UTF-8 continuation bytes add no character of their own.
      if ((c & 0xc0) == 0x80) continue;
      if (c == '&') k = text.find(';', k) == std::string::npos ? k : text.find(';', k);
      chars++;
    }
    const double w = static_cast<double>(chars) * CURVE_LABEL_CHAR_WIDTH, h = CURVE_LABEL_HEIGHT;
    const double px = line[i].first, py = line[i].second;
    // Near the point first: on the side away from the edge it is close to,
    // then the other side, then further off.
    const bool below_first = points[i].pawns > 0;
    // Carries success out of the nested loops: the break below ends only the shift loop, this flag
    // the other two.
    bool placed = false;
    for (const double gap : {6.0, 12.0, 20.0, 30.0, 42.0, 56.0, 72.0, 90.0}) {
      for (int side = 0; side < 2 && !placed; side++) {
        const bool below = (side == 0) == below_first;
        const double y0 = below ? py + gap : py - gap - h;
        // The shift is the share of the width lying left of the point: 0.5 centres the label, 0
        // starts it at the point, 1 ends it there.
        for (const double shift : {0.5, 0.15, 0.85, 0.0, 1.0}) {
          const double x0 = px - w * shift;
          const curve_box_t box{x0, y0, x0 + w, y0 + h};
          if (!clear(box)) continue;
          const bool leader = gap > 12.0;
          // The leader runs from the mark to the label's nearer edge; it must
          // not cross another label either.
          if (leader) {
            const double ly = below ? box.y0 : box.y1;
            const double lx = std::clamp(px, box.x0, box.x1);
            bool crosses = false;
            for (const curve_label_t &l : labels) crosses = crosses || Crosses(px, py, lx, ly, l.box);
            if (crosses) continue;
          }
          labels.push_back({i, box, text, leader});
          taken.push_back(box);
          placed = true;
          break;
        }
      }
      if (placed) break;
    }
  }
  return labels;
}

// A score equal to mate_bound still counts as an ordinary one. 135 centipawns give 1.35, 1500 give
// 10.
double CurveClamp(int centipawns, int mate_bound) {
  if (centipawns > mate_bound) return CURVE_PAWNS_MAX;
  if (centipawns < -mate_bound) return -CURVE_PAWNS_MAX;
  return std::clamp(centipawns / 100.0, -CURVE_PAWNS_MAX, CURVE_PAWNS_MAX);
}

// Works byte by byte: ASCII is escaped, a valid UTF-8 sequence is copied whole, and any other byte
// is handled alone, so reading resumes at the very next byte. Null gives an empty string.
std::string CurveXmlText(const char *text) {
  std::string out;
  if (text == nullptr) return out;
  const size_t n = strlen(text);
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
          // Control characters cannot stand in an XML document at all.
          if (c >= 0x20 || c == '\t') out += static_cast<char>(c);
          else out += ' ';
      }
      i++;
      continue;
    }
    if (const size_t len = Utf8Length(p + i, n - i)) {
      out.append(text + i, len);
      i += len;
      continue;
    }
    // Latin-1: the byte is the code point. 0x80-0x9f are C1 controls: dropped.
    if (c >= 0xa0) {
      // Builds the two-byte UTF-8 form: 0xe9 becomes 0xc3 0xa9.
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
      // A blank takes the byte's place, so the text on either side stays apart.
      out += ' ';
    }
    i++;
  }
  return out;
}

// Later elements cover earlier ones, so the order of the appends matters: background, grid, curve,
// marks, then leaders and labels. Null names come out empty, and a null or empty result is
// omitted.
std::string CurveToSvg(const char *white, const char *black, const char *result,
                       const std::vector<curve_point_t> &points) {
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += Format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
                "font-family=\"sans-serif\">\n",
                CURVE_WIDTH, CURVE_HEIGHT, CURVE_WIDTH, CURVE_HEIGHT);
  svg += "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  std::string title = CurveXmlText(white) + " \xe2\x80\x93 " + CurveXmlText(black);
  if (result && *result) title += "  " + CurveXmlText(result);
  svg += Format("<text x=\"%.0f\" y=\"24\" font-size=\"15\" text-anchor=\"middle\">", CURVE_WIDTH / 2.0);
  svg += title + "</text>\n";

  // White's half of the plot is light, Black's dark, so the sign reads at a glance.
  svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#f4f4f4\"/>\n", LEFT, TOP,
                RIGHT - LEFT, Y(0) - TOP);
  svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#d8d8d8\"/>\n", LEFT, Y(0),
                RIGHT - LEFT, BOTTOM - Y(0));
  for (double pawns : {10.0, 5.0, 0.0, -5.0, -10.0}) {
    // Stops inside the stroke-width attribute; the next append completes it, solid for zero and
    // dashed for the rest.
    svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#999999\" stroke-width=\"",
                  LEFT, Y(pawns), RIGHT, Y(pawns));
    svg += pawns == 0 ? "1\"/>\n" : "0.5\" stroke-dasharray=\"4 3\"/>\n";
    // Signed values: the sign says whose advantage the line marks; zero has none.
    svg += Format(pawns == 0 ? "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\">0</text>\n"
                             : "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\">%+.0f</text>\n",
                  LEFT - 6, Y(pawns) + 4, pawns);
  }

  const span_t span = PlySpan(points);
  const int first = span.first, last = span.last;
  auto x = [&](int ply) { return X(span, ply); };

  // Move numbers: about ten labels, at whole moves.
  const int moves = (last - first) / 2 + 1;
  // The step grows 1, 2, 5, 10, 20, 40 until moves / step is at most 10. For 60 moves the
  // quotients are 60, 30, 12 and 6, so every tenth move is numbered.
  int step = 1;
  while (moves / step > 10) step = step == 1 ? 2 : step == 2 ? 5 : step * 2;
  for (int move = first / 2 + 1; 2 * (move - 1) <= last; move++) {
    // Move 1 gets its number whatever the step.
    if (move % step != 0 && move != 1) continue;
    const int ply = 2 * (move - 1);
    // When the range starts at a Black move, White's ply of that move lies left of the plot.
    if (ply < first) continue;
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"middle\">%.0f</text>\n", x(ply),
                  BOTTOM + 16, move);
  }
  svg += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"middle\">move</text>\n",
                (LEFT + RIGHT) / 2, BOTTOM + 32);

  if (!points.empty()) {
    svg += "<polyline fill=\"none\" stroke=\"#1040a0\" stroke-width=\"1.5\" points=\"";
    for (size_t i = 0; i < points.size(); i++) {
      if (i > 0) svg += ' ';
      svg += Format("%.1f,%.1f", x(points[i].ply), Y(points[i].pawns));
    }
    svg += "\"/>\n";
  }
  for (const curve_point_t &p : points) {
    if (p.nag == 0) continue;
    svg += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"4\" fill=\"", x(p.ply), Y(p.pawns));
    svg += MarkColour(p.nag);
    svg += "\"/>\n";
  }
  for (const curve_label_t &l : CurveLabels(points)) {
    const curve_point_t &p = points[l.point];
    // Recomputed with the same span that CurveLabels used, so the point and the box agree.
    const double px = x(p.ply), py = Y(p.pawns);
    if (l.leader) {
      // The label's side is not stored; since the gap is at least 6, the box's top lies below the
      // point only for a label placed below.
      const bool below = l.box.y0 > py;
      // Starts at the rim of the circle (radius 4) and ends at the same clamped x that CurveLabels
      // tested against the other labels.
      svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#888888\" stroke-width=\"0.5\"/>\n",
                    px, below ? py + 4 : py - 4, std::clamp(px, l.box.x0, l.box.x1), below ? l.box.y0 : l.box.y1);
    }
    // The baseline sits above the box's bottom by the font's descent.
    svg += Format("<text class=\"mark\" x=\"%.1f\" y=\"%.1f\" font-size=\"%.0f\" fill=\"", l.box.x0,
                  l.box.y1 - 3, CURVE_LABEL_FONT);
    svg += MarkColour(p.nag);
    svg += "\">" + l.text + "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}
