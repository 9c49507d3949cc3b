#pragma once
// Speed and listing tests over the positions of "wac.epd" in the current
// directory. Without that file they print only their totals.

// Times 2000000 legal move generations per position.
void TestMoveGenSpeed(void);
// Times 200000 pseudo-legal capture generations per position.
void TestCaptureGenSpeed(void);
// Times 30000 full-window evaluations per position.
void TestEvalSpeed(void);
// Shows each position with its legal moves and the running move count.
void TestMoveList(void);
// Shows each position with its legal captures and the running count.
void TestCaptureList(void);
// Shows each position with its evaluation for the side to move.
void TestEval(void);

// Runs the test named by the first word of name ("movelist", "capture",
// "movegenspeed", "capturespeed", "eval", "evalspeed"); 0 when there is no
// such test.
int TestRun(const char *name);
