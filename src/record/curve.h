#pragma once
// The evaluation curve of an annotated game as an SVG drawing: the evaluation
// after every move against the move number, White's advantage up, with the
// players, the result and the marked moves labelled.
#include <string>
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

// The drawing. Texts may hold any bytes: they are escaped for XML, and bytes
// that are no UTF-8 are read as Latin-1, the usual encoding of old PGN files.
std::string CurveToSvg(const char *white, const char *black, const char *result,
                       const std::vector<curve_point_t> &points);

// text escaped for XML character data and attribute values, as UTF-8.
std::string CurveXmlText(const char *text);
