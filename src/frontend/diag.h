#pragma once
// Diagnostic commands of the console dialect: they look into the engine on the
// current position of the game and leave the game unchanged.
#include <cstdint>

#include "frontend/session.h"

// "show": board, rating, move lists, hung and pinned pieces, game, hash entry,
// piece-square tables, the evaluation broken down by term and the quiescence
// search of the position.
void cmd_show(session_t &session, const command_args_t &args);
// "perft N": the exact count of the legal move tree to depth N, timed.
void cmd_perft(session_t &session, const command_args_t &args);
// "perftdiv N": the count below each legal move.
void cmd_perftdiv(session_t &session, const command_args_t &args);
// "perftmc N": a Monte Carlo estimate, refined until the next input line arrives.
void cmd_perftmc(session_t &session, const command_args_t &args);

// One step of Welford's running mean and sum of squared deviations.
void online_update(double data, uint64_t *n, double *mean, double *M2);
