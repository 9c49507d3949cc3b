#pragma once
// The size of the transposition table, as the commands that set it outside the option
// "Hash" see it ("hashsize" in slots, "memory" in megabytes, the command line's -s): the
// table is resized and "Hash" then shows the size in force, so that an option listing or
// a saved settings file tells the table the engine has.

// Resizes the table to slots (TTableSetSize) or to mb megabytes (TTableSetSizeMb); on
// success "Hash" holds the megabytes of the table now in force (truncated, at least 1),
// stored without the option's side effect. Returns what the resize returned: 0 when the
// table could not be had and the old one is kept, with "Hash" unchanged.
int TableSizeSetSlots(unsigned slots);
int TableSizeSetMb(unsigned mb);
