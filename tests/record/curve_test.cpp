#include "record/curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Any bytes become XML text: markup characters escaped, UTF-8 kept, other bytes read as
// Latin-1, control characters (which no XML document may hold) replaced by blanks.
TEST(CurveXmlText, EscapesAndRepairsAnyBytes) {
  struct case_t {
    const char *in, *out;
  } cases[] = {
      {"Anna <A&B> \"x\" 'y'", "Anna &lt;A&amp;B&gt; &quot;x&quot; &apos;y&apos;"},
      {"R\xc3\xa9ti", "R\xc3\xa9ti"},                   // UTF-8
      {"R\xe9ti", "R\xc3\xa9ti"},                       // Latin-1
      {"a\x01" "b\x1f\tc", "a b \tc"},                  // controls
      {"\xc3", "\xc3\x83"},                             // a cut UTF-8 sequence
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0 "},           // a surrogate: read as Latin-1, C1 control dropped
      {"\xef\xbf\xbe", "\xc3\xaf\xc2\xbf\xc2\xbe"},     // U+FFFE is no character
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},         // four bytes
  };
  for (const case_t &c : cases) EXPECT_EQ(CurveXmlText(c.in), c.out) << c.in;
  EXPECT_EQ(CurveXmlText(nullptr), "");
}

TEST(CurveClamp, PawnsWithinTheEdgeAndMatesAtIt) {
  EXPECT_DOUBLE_EQ(CurveClamp(35, 9744), 0.35);
  EXPECT_DOUBLE_EQ(CurveClamp(-1250, 9744), -CURVE_PAWNS_MAX);
  EXPECT_DOUBLE_EQ(CurveClamp(9744, 9744), CURVE_PAWNS_MAX);
  EXPECT_DOUBLE_EQ(CurveClamp(9990, 9744), CURVE_PAWNS_MAX);
  EXPECT_DOUBLE_EQ(CurveClamp(-9990, 9744), -CURVE_PAWNS_MAX);
}

// A game without analysed moves still gives a complete drawing.
TEST(CurveToSvg, EmptyCurveIsAWholeDrawing) {
  const std::string svg = CurveToSvg(nullptr, "B", "*", {});
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("</svg>\n"), std::string::npos);
  EXPECT_EQ(svg.find("polyline"), std::string::npos);
}

// A long game with many marks (70 moves, 52 of them marked, the evaluation swinging from
// one side to the other): no label overlaps another, a mark or the curve, every label stays
// inside the plot, and only mistakes and blunders are named.
TEST(CurveLabels, ManyMarksArePlacedWithoutOverlaps) {
  std::vector<curve_point_t> points;
  int marked = 0;
  for (int ply = 0; ply < 140; ply++) {
    const double pawns = std::clamp(3.0 * std::sin(ply / 5.0) + (ply % 2 ? 0.8 : -0.8), -10.0, 10.0);
    int nag = 0;
    if (ply % 8 != 3 && ply % 8 != 6 && marked < 52) nag = ply % 3 == 0 ? 4 : ply % 3 == 1 ? 2 : 6;
    if (nag) marked++;
    char label[32];
    snprintf(label, sizeof label, ply % 2 == 0 ? "%d. Nxe5" : "%d... Qxd4", ply / 2 + 1);
    points.push_back({ply, pawns, nag, label});
  }
  ASSERT_EQ(marked, 52);
  const std::vector<curve_label_t> labels = CurveLabels(points);
  const std::vector<std::pair<double, double>> line = CurvePolyline(points);
  const curve_box_t area = CurvePlotArea();
  EXPECT_GT(labels.size(), 10u);
  auto overlaps = [](const curve_box_t &a, const curve_box_t &b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
  };
  for (size_t i = 0; i < labels.size(); i++) {
    const curve_label_t &l = labels[i];
    SCOPED_TRACE(l.text);
    const int nag = points[l.point].nag;
    EXPECT_TRUE(nag == 2 || nag == 4);
    EXPECT_GE(l.box.x1 - l.box.x0, static_cast<double>(l.text.size()) * CURVE_LABEL_CHAR_WIDTH - 1e-9);
    EXPECT_TRUE(l.box.x0 >= area.x0 && l.box.x1 <= area.x1 && l.box.y0 >= area.y0 && l.box.y1 <= area.y1);
    for (size_t k = i + 1; k < labels.size(); k++) EXPECT_FALSE(overlaps(l.box, labels[k].box)) << labels[k].text;
    for (size_t k = 0; k < points.size(); k++) {
      if (points[k].nag == 0) continue;
      const curve_box_t mark{line[k].first - 4, line[k].second - 4, line[k].first + 4, line[k].second + 4};
      EXPECT_FALSE(overlaps(l.box, mark)) << "mark at ply " << points[k].ply;
    }
    // The curve, sampled finely along each segment, never enters a label.
    for (size_t k = 0; k + 1 < line.size(); k++)
      for (int t = 0; t <= 50; t++) {
        const double x = line[k].first + (line[k + 1].first - line[k].first) * t / 50.0;
        const double y = line[k].second + (line[k + 1].second - line[k].second) * t / 50.0;
        EXPECT_FALSE(x > l.box.x0 && x < l.box.x1 && y > l.box.y0 && y < l.box.y1) << "segment " << k;
      }
  }
  // The drawing holds exactly these labels.
  const std::string svg = CurveToSvg("A", "B", "1-0", points);
  size_t shown = 0;
  for (size_t at = svg.find("class=\"mark\""); at != std::string::npos; at = svg.find("class=\"mark\"", at + 1))
    shown++;
  EXPECT_EQ(shown, labels.size());
  EXPECT_EQ(svg.find("?!</text>"), std::string::npos);
}

// With few marks every one is named, dubious moves too; a label at the left edge stays in.
TEST(CurveLabels, FewMarksAreAllNamedAndStayInside) {
  std::vector<curve_point_t> points = {
      {0, 0.2, 6, "1. f3"}, {1, 0.1, 0, "1... e5"}, {2, -9.9, 4, "2. g4"}, {3, -10, 0, "2... Qh4#"}};
  const std::vector<curve_label_t> labels = CurveLabels(points);
  ASSERT_EQ(labels.size(), 2u);
  const curve_box_t area = CurvePlotArea();
  for (const curve_label_t &l : labels) EXPECT_GE(l.box.x0, area.x0) << l.text;
  const std::string svg = CurveToSvg("A", "B", "0-1", points);
  EXPECT_NE(svg.find("1. f3?!</text>"), std::string::npos);
  EXPECT_NE(svg.find("2. g4?" "?</text>"), std::string::npos);
}

// The axis is labelled with signed values; zero has no sign.
TEST(CurveToSvg, AxisValuesAreSigned) {
  const std::string svg = CurveToSvg("A", "B", "*", {{0, 0.5, 0, "1. e4"}, {1, 0.3, 0, "1... e5"}});
  for (const char *value : {">+10</text>", ">+5</text>", ">0</text>", ">-5</text>", ">-10</text>"})
    EXPECT_NE(svg.find(value), std::string::npos) << value;
  EXPECT_EQ(svg.find(">+0</text>"), std::string::npos);
}

}  // namespace
