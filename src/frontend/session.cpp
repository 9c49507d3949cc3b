#include "frontend/session.h"

session_t Session;

void LeaveNextLineForLoop(void) { Session.line_left_for_loop = true; }
