#pragma once
// The handlers of the xboard/console commands (the interpreter that calls them is
// interp.h), the user's move, and the game-end report and record. The handlers live
// by topic: gamecmd.cpp (the game and its moves), clockcmd.cpp (clocks and levels),
// analysiscmd.cpp (analysis and hints), filecmd.cpp (files and test suites),
// settingcmd.cpp (engine settings), protocolcmd.cpp (the protocol, the options offered
// to an xboard GUI, help), diag.h (the console's diagnostics); what several share is in
// cmdutil.h.

#include "frontend/session.h"

struct board_t;
struct option_t;

// Plays the first word as the user's move for the side to move.
void DoHumanMove(session_t &session, const command_args_t &args);
// Prints the game-end line of the position ("1-0 {White Mates}", a draw with its
// reason) and records the result in the game; 0 while the game goes on.
// A finished game is also recorded (RecordGameEnd).
int ReportGameEnd(session_t &session, const board_t *board);
// Saves the finished game ("SaveGames") and counts it against the opponent
// ("PlayerLog") with the result text; once per game: later calls do nothing
// until a new game, a set-up, a loaded game or a take-back.
void RecordGameEnd(session_t &session, const char *text);

// Builds the xboard "feature option=..." line of an option into the owned
// text *option_line (replacing what it held); the line has no length limit.
void format_xboard_option_line(char **option_line, const option_t *opt);
// Prints the option line of every exported option (all of them with the session's --tune).
void xboard_send_options(const session_t &session);

// Handlers of the command table: each works on the session (its protocol record: game,
// clocks, flags, dialect) and the words of its line.
void cmd_movenow(session_t &session, const command_args_t &args);
void cmd_accepted(session_t &session, const command_args_t &args);
void cmd_analyze(session_t &session, const command_args_t &args);
void cmd_annotate(session_t &session, const command_args_t &args);
void cmd_exclude(session_t &session, const command_args_t &args);
void cmd_include(session_t &session, const command_args_t &args);
void cmd_bench(session_t &session, const command_args_t &args);
void cmd_bk(session_t &session, const command_args_t &args);
void cmd_book(session_t &session, const command_args_t &args);
void cmd_computer(session_t &session, const command_args_t &args);
void cmd_draw(session_t &session, const command_args_t &args);
void cmd_dump(session_t &session, const command_args_t &args);
void cmd_easy(session_t &session, const command_args_t &args);
void cmd_edit(session_t &session, const command_args_t &args);
void cmd_egtpath(session_t &session, const command_args_t &args);
void cmd_exit(session_t &session, const command_args_t &args);
void cmd_force(session_t &session, const command_args_t &args);
void cmd_go(session_t &session, const command_args_t &args);
void cmd_hard(session_t &session, const command_args_t &args);
void cmd_hash(session_t &session, const command_args_t &args);
void cmd_hashsize(session_t &session, const command_args_t &args);
void cmd_help(session_t &session, const command_args_t &args);
void cmd_hint(session_t &session, const command_args_t &args);
void cmd_level(session_t &session, const command_args_t &args);
void cmd_list(session_t &session, const command_args_t &args);
void cmd_load(session_t &session, const command_args_t &args);
void cmd_manual(session_t &session, const command_args_t &args);
void cmd_memory(session_t &session, const command_args_t &args);
void cmd_cores(session_t &session, const command_args_t &args);
void cmd_name(session_t &session, const command_args_t &args);
void cmd_new(session_t &session, const command_args_t &args);
void cmd_nopost(session_t &session, const command_args_t &args);
void cmd_nps(session_t &session, const command_args_t &args);
void cmd_null(session_t &session, const command_args_t &args);
void cmd_option(session_t &session, const command_args_t &args);
void cmd_otim(session_t &session, const command_args_t &args);
void cmd_playother(session_t &session, const command_args_t &args);
void cmd_pgnload(session_t &session, const command_args_t &args);
void cmd_pgnsave(session_t &session, const command_args_t &args);
void cmd_ping(session_t &session, const command_args_t &args);
void cmd_post(session_t &session, const command_args_t &args);
void cmd_protover(session_t &session, const command_args_t &args);
void cmd_quit(session_t &session, const command_args_t &args);
void cmd_random(session_t &session, const command_args_t &args);
void cmd_rating(session_t &session, const command_args_t &args);
void cmd_rejected(session_t &session, const command_args_t &args);
void cmd_remove(session_t &session, const command_args_t &args);
void cmd_result(session_t &session, const command_args_t &args);
void cmd_save(session_t &session, const command_args_t &args);
void cmd_sd(session_t &session, const command_args_t &args);
void cmd_setboard(session_t &session, const command_args_t &args);
void cmd_solve(session_t &session, const command_args_t &args);
void cmd_solvests(session_t &session, const command_args_t &args);
void cmd_st(session_t &session, const command_args_t &args);
void cmd_test(session_t &session, const command_args_t &args);
void cmd_time(session_t &session, const command_args_t &args);
void cmd_undo(session_t &session, const command_args_t &args);
void cmd_usage(session_t &session, const command_args_t &args);
void cmd_variant(session_t &session, const command_args_t &args);
void cmd_version(session_t &session, const command_args_t &args);
void cmd_weights(session_t &session, const command_args_t &args);
void cmd_xboard(session_t &session, const command_args_t &args);
// Prints "readyok"; not in the table, answered by the search while it runs.
void cmd_isready(session_t &session, const command_args_t &args);
