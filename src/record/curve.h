#pragma once
// The evaluation curve of an annotated game as an SVG drawing: the evaluation
// after every move against the move number, White's advantage up, with the
// players, the result and the marked moves labelled.
#include <string>
#include <utility>
#include <vector>

// Evaluations beyond this many pawns are drawn at the edge of the plot.
inline constexpr double CURVE_PAWNS_MAX = 10.0;
// Size of the drawing in pixels.
inline constexpr int CURVE_WIDTH = 720;
inline constexpr int CURVE_HEIGHT = 360;

// One point of the curve: the evaluation after the move at ply (White to move
// at even plies), from White's view, clamped by CurveClamp.
struct curve_point_t {
  int ply;
  double pawns;
  int nag;            // mark of the move: 6 dubious, 2 mistake, 4 blunder; 0 none
  std::string label;  // the move as the label of a mark ("12... Nf6")
};

// An evaluation in centipawns (White's view) as the curve draws it: in pawns,
// within +-CURVE_PAWNS_MAX; mate scores (beyond mate_bound) at the edge.
double CurveClamp(int centipawns, int mate_bound);

// Label geometry: the labels of marked moves are set in this font size, and
// their width is reckoned at this many pixels per character (a little more
// than a sans-serif font needs, so that a label never runs wider than its box).
inline constexpr double CURVE_LABEL_FONT = 10;
inline constexpr double CURVE_LABEL_CHAR_WIDTH = 6.2;
inline constexpr double CURVE_LABEL_HEIGHT = 12;
// With more marks than this, only mistakes and blunders are named.
inline constexpr int CURVE_LABELS_ALL_MAX = 12;

// A rectangle of the drawing, in pixels (y grows downwards).
struct curve_box_t {
  double x0, y0, x1, y1;
};
// Where the label of a marked move goes: the point it names, its box, and the
// text ("12... Nf6??"). A label far from its point has a leader line to it.
struct curve_label_t {
  size_t point;  // index into the points
  curve_box_t box;
  std::string text;
  bool leader;
};
// The plot area inside the drawing, where the curve and the labels stay.
curve_box_t CurvePlotArea();
// The curve's points in the drawing, in the order of points.
std::vector<std::pair<double, double>> CurvePolyline(const std::vector<curve_point_t> &points);
// Places the labels of the marked moves: each inside the plot area, clear of
// the curve, of every mark and of every other label. Blunders are placed
// first, then mistakes, then dubious moves; with many marks (more than
// CURVE_LABELS_ALL_MAX) dubious moves are not named; a label that finds no
// free place is left out (its mark stays).
std::vector<curve_label_t> CurveLabels(const std::vector<curve_point_t> &points);

// The drawing. Texts may hold any bytes: they are escaped for XML, and bytes
// that are no UTF-8 are read as Latin-1, the usual encoding of old PGN files.
std::string CurveToSvg(const char *white, const char *black, const char *result,
                       const std::vector<curve_point_t> &points);

// text escaped for XML character data and attribute values, as UTF-8.
std::string CurveXmlText(const char *text);
