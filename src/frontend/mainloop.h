#pragma once
// The xboard/console play loop: commands, the computer's move, pondering and
// analysis.

struct uci_t;

// Reads and executes commands until QUIT is set; moves for the computer when
// it is its turn, and ponders or analyses while waiting for the next line.
void MainLoop(void);

// With a null uci: chooses, records and announces the computer's move in the
// game of Protocol. With a UCI command record: searches its position under
// its limits and prints only the "bestmove" line.
void DoComputerMove(uci_t *uci);
