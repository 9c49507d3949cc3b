#pragma once
// Start-up in a scratch directory, plus writers of native and Polyglot book
// files byte by byte (independent of the engine's own writers) and a raw
// reader of Polyglot files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../app/startup_fixture.h"
#include "board/board.h"
#include "board/move.h"
#include "board/position.h"
#include "board/square.h"
#include "book/book.h"
#include "base/log.h"
#include "record/protocol.h"

struct native_record_t {
  uint16_t wins, losses, draws;
  uint64_t key;
  uint32_t move;
};

struct pg_record_t {
  uint64_t key;
  uint16_t move, weight;
  uint32_t learn;
};

inline void PutBE(std::string *out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; i--) out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

inline uint64_t GetBE(const std::string &in, size_t at, int bytes) {
  uint64_t r = 0;
  for (int i = 0; i < bytes; i++) r = (r << 8) | static_cast<unsigned char>(in[at + i]);
  return r;
}

// A native book: the magic, a count (the number of records unless given) and the records.
inline std::string NativeBytes(const std::vector<native_record_t> &records, int64_t count = -1) {
  std::string out = "QelCx";
  PutBE(&out, count < 0 ? records.size() : static_cast<uint64_t>(count), 4);
  for (const native_record_t &r : records) {
    PutBE(&out, r.wins, 2);
    PutBE(&out, r.losses, 2);
    PutBE(&out, r.draws, 2);
    PutBE(&out, r.key, 8);
    PutBE(&out, r.move, 4);
  }
  return out;
}

inline std::string PolyglotBytes(const std::vector<pg_record_t> &records) {
  std::string out;
  for (const pg_record_t &r : records) {
    PutBE(&out, r.key, 8);
    PutBE(&out, r.move, 2);
    PutBE(&out, r.weight, 2);
    PutBE(&out, r.learn, 4);
  }
  return out;
}

// Every whole 16-byte entry of a Polyglot file.
inline std::vector<pg_record_t> PolyglotParse(const std::string &bytes) {
  std::vector<pg_record_t> out;
  for (size_t at = 0; at + 16 <= bytes.size(); at += 16)
    out.push_back({GetBE(bytes, at, 8), static_cast<uint16_t>(GetBE(bytes, at + 8, 2)),
                   static_cast<uint16_t>(GetBE(bytes, at + 10, 2)), static_cast<uint32_t>(GetBE(bytes, at + 12, 4))});
  return out;
}

class BookTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Messages meant for a person are part of what is checked.
    ProtocolSetConsole(&Protocol, 1);
    BookInit(&book_);
  }
  void TearDown() override {
    BookClear(&book_);
    BookClear(&Book);
    ProtocolSetConsole(&Protocol, 0);
    ShellTest::TearDown();
  }
  static board_t Position(const char *fen, int frc = 0) {
    board_t board;
    EXPECT_EQ(BoardFromFen(&board, fen, frc), FEN_SUCCESS) << fen;
    return board;
  }
  static board_t Start() { return Position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"); }
  // Captures what a call prints.
  template <typename F>
  static std::string Printed(F call) {
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
  }
  // The moves of a list under MOVEMASK with their scores.
  static std::vector<std::pair<int, int>> Moves(const movelist_t &list) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < list.gencnt; i++) out.push_back({list.moves[i].move & MOVEMASK, list.moves[i].score});
    return out;
  }

  book_t book_;
};
