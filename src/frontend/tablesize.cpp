#include "frontend/tablesize.h"

#include <cstdio>

#include "base/option.h"
#include "search/ttable.h"

namespace {

// Records the size in force as the value of "Hash".
int ShowSizeInForce(int resized) {
  if (!resized) return resized;
  unsigned mb = TTableGetSizeMb(&TTable);
  if (mb < 1) mb = 1;
  char text[16];
  snprintf(text, sizeof text, "%u", mb);
  OptionSet(&Option, "Hash", text);
  return resized;
}

}  // namespace

int TableSizeSetSlots(unsigned slots) { return ShowSizeInForce(TTableSetSize(&TTable, slots)); }

int TableSizeSetMb(unsigned mb) { return ShowSizeInForce(TTableSetSizeMb(&TTable, mb)); }
