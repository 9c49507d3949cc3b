// Fuzz target for the EPD reader: any bytes must be parsed without a crash or
// an overrun, as one line and as a file of lines; every accepted record must
// hold a playable, consistent position and texts that fit their fields.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../support/engine_tables.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "board/position.h"
#include "eval/eval.h"
#include "suite/epd.h"

namespace {

void Setup() { EngineTablesInit(); }

void CheckRecord(const epd_t &epd) {
  if (BoardCheckPlayable(&epd.board) != PLAYABLE_OK) std::abort();
  if (BoardValidate(&epd.board) != 0) std::abort();
  if (strlen(epd.id) > EPD_TEXT_MAX || strlen(epd.c0) > EPD_TEXT_MAX) std::abort();
  if (epd.bm.gencnt < 0 || epd.bm.gencnt > MAXMOVES) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Setup();
  const std::string text(reinterpret_cast<const char *>(data), size);
  static epd_t epd;
  if (EPDFromString(&epd, text.c_str()) == 0) CheckRecord(epd);

  for (const char *name : {"bm", "id", "c0", "", "\""}) {
    char dst[EPD_OPERAND_MAX + 1];
    EPDFieldFromString(dst, text.c_str(), name);
    if (strlen(dst) > EPD_OPERAND_MAX) std::abort();
  }

  if (size == 0) return 0;
  epd_iter_t it;
  it.fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (it.fp == nullptr) return 0;
  while (EPDIterNext(&it, &epd)) CheckRecord(epd);
  if (it.fp != nullptr) std::abort();  // the end of the input closes the file
  return 0;
}
