/*
 * Draws an evaluation curve over the plies of a game as a complete SVG document, returned in one
 * string. CurveToSvg appends elements in painting order, since later SVG elements cover earlier
 * ones: background, title, shaded halves, grid, move numbers, curve, then the marked points.
 * Heights come from Y and horizontal positions from a local scale fitted to the plies present.
 * Names, result and labels pass through CurveXmlText before they enter the markup. Y does not
 * limit its input, so points should hold pawn values already brought into range, as CurveClamp
 * does.
 */
#include "record/curve.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The plot area inside the drawing.
constexpr double kLeft = 56, kRight = CURVE_WIDTH - 24, kTop = 44, kBottom = CURVE_HEIGHT - 40;

// SVG y grows downwards, so +CURVE_PAWNS_MAX lands on kTop, 0 halfway and -CURVE_PAWNS_MAX on
// kBottom.
double Y(double pawns) { return kTop + (CURVE_PAWNS_MAX - pawns) / (2 * CURVE_PAWNS_MAX) * (kBottom - kTop); }

// All four values are passed as doubles whatever fmt uses, so fmt may hold at most four
// conversions, all of the %f kind. Output beyond 159 characters is cut, which is why text of
// unknown length is appended outside this function.
std::string Format(const char *fmt, double a, double b = 0, double c = 0, double d = 0) {
  char buf[160];
  snprintf(buf, sizeof buf, fmt, a, b, c, d);
  return buf;
}

// Length of the UTF-8 sequence at p (at most n bytes), 0 when it is none.
size_t Utf8Length(const unsigned char *p, size_t n) {
  const unsigned char c = p[0];
  // Continuation bytes and 0xc0/0xc1 give 0. Bytes from 0xf5 up fall into the 3 branch here and
  // are refused by the next test, which also stops a sequence running past the end.
  size_t len = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
  if (c >= 0xf5 || len == 0 || len > n) return 0;
  for (size_t i = 1; i < len; i++)
    if ((p[i] & 0xc0) != 0x80) return 0;
  // Overlong forms and surrogates are no characters of an XML document.
  if (c == 0xe0 && p[1] < 0xa0) return 0;
  if (c == 0xed && p[1] >= 0xa0) return 0;
  if (c == 0xf0 && p[1] < 0x90) return 0;
  // Beyond U+10FFFF, the last code point.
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

}  // namespace

// Scores beyond the mate bound on either side go to the edge of the plot; others become pawns, so
// 250 gives 2.5.
double CurveClamp(int centipawns, int mate_bound) {
  if (centipawns > mate_bound) return CURVE_PAWNS_MAX;
  if (centipawns < -mate_bound) return -CURVE_PAWNS_MAX;
  return std::clamp(centipawns / 100.0, -CURVE_PAWNS_MAX, CURVE_PAWNS_MAX);
}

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
    // A malformed sequence consumes only its first byte below, so a valid character right after it
    // is still recognised.
    if (const size_t len = Utf8Length(p + i, n - i)) {
      out.append(text + i, len);
      i += len;
      continue;
    }
    // Latin-1: the byte is the code point. 0x80-0x9f are C1 controls: dropped.
    if (c >= 0xa0) {
      // Two-byte UTF-8: 0xe9 becomes 0xc3 0xa9.
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
      out += ' ';
    }
    i++;
  }
  return out;
}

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
  svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#f4f4f4\"/>\n", kLeft, kTop,
                kRight - kLeft, Y(0) - kTop);
  svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#d8d8d8\"/>\n", kLeft, Y(0),
                kRight - kLeft, kBottom - Y(0));
  for (double pawns : {10.0, 5.0, 0.0, -5.0, -10.0}) {
    svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#999999\" stroke-width=\"",
                  kLeft, Y(pawns), kRight, Y(pawns));
    // Completes the stroke-width attribute left open above: solid for the zero line, thinner and
    // dashed for the others.
    svg += pawns == 0 ? "1\"/>\n" : "0.5\" stroke-dasharray=\"4 3\"/>\n";
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\">%+.0f</text>\n", kLeft - 6,
                  Y(pawns) + 4, pawns);
  }

  // A range of at least one ply keeps the division in x() from being by zero, with no points or
  // with a single ply.
  int first = 0, last = 1;
  if (!points.empty()) {
    first = points.front().ply;
    last = points.front().ply;
    for (const curve_point_t &p : points) {
      first = std::min(first, p.ply);
      last = std::max(last, p.ply);
    }
    if (last == first) last = first + 1;
  }
  auto x = [&](int ply) { return kLeft + (ply - first) * (kRight - kLeft) / (last - first); };

  // Move numbers: about ten labels, at whole moves.
  const int moves = (last - first) / 2 + 1;
  // Steps run 1, 2, 5, 10, 20, 40. Plies 0 to 79 make 40 moves: 40 and 20 labels are too many, so
  // step 5 labels 1, 5, 10 up to 40.
  int step = 1;
  while (moves / step > 10) step = step == 1 ? 2 : step == 2 ? 5 : step * 2;
  for (int move = first / 2 + 1; 2 * (move - 1) <= last; move++) {
    if (move % step != 0 && move != 1) continue;
    const int ply = 2 * (move - 1);
    // With an odd first ply the starting move lies left of the plot: first 3 gives move 2, ply 2.
    if (ply < first) continue;
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"middle\">%.0f</text>\n", x(ply),
                  kBottom + 16, move);
  }
  svg += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"middle\">move</text>\n",
                (kLeft + kRight) / 2, kBottom + 32);

  if (!points.empty()) {
    svg += "<polyline fill=\"none\" stroke=\"#1040a0\" stroke-width=\"1.5\" points=\"";
    // Joined in the order given, so the points should come sorted by ply.
    for (size_t i = 0; i < points.size(); i++) {
      if (i > 0) svg += ' ';
      svg += Format("%.1f,%.1f", x(points[i].ply), Y(points[i].pawns));
    }
    svg += "\"/>\n";
  }
  for (const curve_point_t &p : points) {
    if (p.nag == 0) continue;
    const double px = x(p.ply), py = Y(p.pawns);
    svg += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"4\" fill=\"", px, py);
    svg += MarkColour(p.nag);
    svg += "\"/>\n";
    // A label stands below a point in White's half and above one in Black's, away from the edge.
    const double ty = p.pawns > 0 ? py + 16 : py - 8;
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" font-size=\"10\" text-anchor=\"middle\" fill=\"", px, ty);
    svg += MarkColour(p.nag);
    svg += "\">" + CurveXmlText(p.label.c_str()) + MarkSuffix(p.nag) + "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}
