#include "record/curve.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Any bytes become XML text: markup characters escaped, UTF-8 kept, other bytes read as
// Latin-1, control characters (which no XML document may hold) replaced by blanks.
TEST(CurveXmlText, EscapesAndRepairsAnyBytes) {
  struct Case {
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
  for (const Case &c : cases) EXPECT_EQ(CurveXmlText(c.in), c.out) << c.in;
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

}  // namespace
