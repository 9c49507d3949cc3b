#pragma once
// The xboard/console play loop: commands, the computer's move, pondering and
// analysis.

struct session_t;
struct uci_t;

// Reads and executes commands on the session until QUIT is set; moves for the
// computer when it is its turn, and ponders or analyses while waiting for the
// next line.
void MainLoop(session_t &session);

// With a null uci: chooses, records and announces the computer's move in the
// session's game. With a UCI command record: searches its position under its
// limits and prints only the "bestmove" line.
void DoComputerMove(session_t &session, uci_t *uci);
