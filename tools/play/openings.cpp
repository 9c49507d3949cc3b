/*
 * Turns EPD or PGN text into a list of openings, each a start position with the moves to play from
 * it. OpeningsFromFile loads the bytes and hands them to OpeningsFromText, which picks ReadEpd or
 * ReadPgn by format. Both readers pass each start position through PlayableFen and report rejects
 * in the errors list while going on with the next entry. PGN moves are replayed on a board, so
 * that an opening stops before the game is over.
 */
#include "openings.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "board/board.h"
#include "board/position.h"
#include "board/move.h"
#include "play/rules.h"
#include "record/game.h"
#include "record/lexpgn.h"

namespace {

std::string Lower(std::string s) {
  for (char &c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

// The position a text names, checked to be playable; false with a reason.
bool PlayableFen(const std::string &text, bool frc, std::string *fen, std::string *reason) {
  board_t board;
  if (BoardFromFen(&board, text.c_str(), frc ? 1 : 0) != FEN_SUCCESS) {
    *reason = "not a position";
    return false;
  }
  const int playable = BoardCheckPlayable(&board);
  if (playable != PLAYABLE_OK) {
    *reason = BoardPlayableText(playable);
    return false;
  }
  if (RulesState(&board) != END_NONE) {
    *reason = "the game is already over";
    return false;
  }
  // The text handed back is written from the board, not copied from the input, so later steps see
  // one uniform form.
  char out[FEN_SIZE];
  BoardToFen(&board, out);
  *fen = out;
  return true;
}

void ReadEpd(const std::string &text, std::vector<opening_t> *openings, std::vector<std::string> *errors) {
  size_t start = 0;
  int line_no = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Blank and comment lines count too, so the number in an error matches the line in the file.
    line_no++;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first);
    if (line.size() > 1000) {
      errors->push_back(std::to_string(line_no) + ": line too long");
      continue;
    }
    // BoardFromFen gets a C string, which would end at the zero byte and hide whatever follows it.
    if (line.find('\0') != std::string::npos) {
      errors->push_back(std::to_string(line_no) + ": not a position");
      continue;
    }
    opening_t opening;
    std::string reason;
    if (!PlayableFen(line, false, &opening.fen, &reason)) {
      errors->push_back(std::to_string(line_no) + ": " + reason);
      continue;
    }
    openings->push_back(std::move(opening));
  }
}

void ReadPgn(const std::string &text, int max_plies, std::vector<opening_t> *openings,
             std::vector<std::string> *errors) {
  if (text.empty()) return;
  // The stream reads straight from the caller's text, so text must stay alive and unchanged until
  // fclose. Mode "r" never writes, which makes the const_cast harmless.
  FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  if (fp == nullptr) {
    errors->push_back("cannot read the text");
    return;
  }
  pgn_scanner_t *scanner = PGNScannerCreate();
  PGNScannerSetInput(scanner, fp);
  std::unique_ptr<game_t> game(new game_t);
  GameInit(game.get());
  // The text size bounds the number of rounds, so the loop ends even if the scanner never reports
  // PGN_SCAN_END.
  for (int number = 1; number <= static_cast<int>(text.size()) + 1; number++) {
    GameNew(game.get());
    const int scanned = PGNScanGame(scanner, game.get());
    if (scanned == PGN_SCAN_END) break;
    const bool frc = game->variant == 1;
    const std::string start = game->InitialFen ? game->InitialFen : GAME_START_FEN;
    opening_t opening;
    opening.frc = frc;
    std::string reason;
    if (!PlayableFen(start, frc, &opening.fen, &reason)) {
      errors->push_back("game " + std::to_string(number) + ": " + reason);
      continue;
    }
    board_t board;
    BoardFromFen(&board, opening.fen.c_str(), frc ? 1 : 0);
    const int length = GameLength(game.get());
    for (int i = 0; i < length && i < GAME_MAX_PLY; i++) {
      // With max_plies 8 the indexes 0 to 7 are taken, which makes 8 plies; 0 sets no limit here.
      if (max_plies > 0 && i >= max_plies) break;
      if (RulesState(&board) != END_NONE) break;
      const std::string lan = RulesMoveToLAN(&board, game->boards[i].move);
      // The move is read back from its text because the text is what the opening stores: what is
      // played here is what a replay will give.
      const int move = RulesMoveFromLAN(&board, lan);
      if (move == 0) break;  // the reader keeps legal moves only; a guard all the same
      opening.moves.push_back(lan);
      MoveMake(&board, move);
    }
    // An opening that ends the game leaves nothing to play: drop its last moves.
    while (!opening.moves.empty() && RulesState(&board) != END_NONE) {
      opening.moves.pop_back();
      BoardFromFen(&board, opening.fen.c_str(), frc ? 1 : 0);
      for (const std::string &m : opening.moves) MoveMake(&board, RulesMoveFromLAN(&board, m));
    }
    if (scanned == PGN_SCAN_ERROR)
      errors->push_back("game " + std::to_string(number) + ": read up to an error (" +
                        std::to_string(opening.moves.size()) + " plies kept)");
    openings->push_back(std::move(opening));
  }
  // The scanner goes first, while the stream it was given is still open.
  PGNScannerDestroy(scanner);
  fclose(fp);
  GameFree(game.get());
}

}  // namespace

openings_format_t OpeningsFormatOf(const std::string &file) {
  const std::string name = Lower(file);
  // The size test keeps size() - 4 from wrapping round on short names; "A.PGN" is compared as
  // "a.pgn" from index 1.
  return name.size() >= 4 && name.compare(name.size() - 4, 4, ".pgn") == 0 ? OPENINGS_PGN : OPENINGS_EPD;
}

std::vector<opening_t> OpeningsFromText(const std::string &text, openings_format_t format, int max_plies,
                                        std::vector<std::string> *errors) {
  std::vector<opening_t> openings;
  if (format == OPENINGS_EPD)
    ReadEpd(text, &openings, errors);
  else
    ReadPgn(text, max_plies, &openings, errors);
  return openings;
}

bool OpeningsFromFile(const std::string &file, openings_format_t format, int max_plies,
                      std::vector<opening_t> *openings, std::vector<std::string> *errors, std::string *error) {
  // Binary mode keeps the bytes as they are; the EPD reader strips carriage returns itself.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot read " + file;
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  *openings = OpeningsFromText(text, format, max_plies, errors);
  return true;
}
