/*
 * Turns an input line into a call: parse_input takes the line from the mailbox, ParseLine matches
 * its first word against the commands table and runs the handler, and parse_input then releases
 * the line if that is still due. ParseLine also serves lines that never sat in the mailbox, such
 * as those RunKeptLines passes on after a search.
 */
#include "frontend/interp.h"

#include "base/input.h"
#include "base/log.h"
#include "frontend/cmd.h"
#include "frontend/diag.h"

void ParseLine(session_t &session, char *line) {
  // Logged before CommandArgs trims the line in place, so the log shows it as it arrived.
  Log("parse_input() called, input_cmd = *%s*\n", line);
  const command_args_t args = CommandArgs(line);
  const command_t *row = commands;
  while (row->name && !tokeneq(args.word[0], row->name)) row++;
  // The search stopped either on a match or on the closing row, whose null name means no command
  // fits; "e2e4" ends up there and is tried as a move.
  if (row->name)
    row->method(session, args);
  else
    DoHumanMove(session, args);
}

void parse_input(session_t &session) {
  char *line = InputLook();
  if (line == nullptr) return;
  // Cleared before the handler runs, so a true value afterwards was set during this call. The line
  // is then not released here, and MainLoop can find it again with InputLook.
  session.line_left_for_loop = false;
  ParseLine(session, line);
  // A handler that waited for more input ("perftmc", the player list) has
  // released its line already; a second release would let the reader skip one.
  if (!session.line_left_for_loop && input_status.load() == 1) InputWakeup();
}

// Several names may share a handler, as "load" and "epdload" do.
const command_t commands[] = {
    {"?", cmd_movenow},
    {"accepted", cmd_accepted},
    {"analyze", cmd_analyze},
    {"annotate", cmd_annotate},
    {"bench", cmd_bench},
    {"bk", cmd_bk},
    {"book", cmd_book},
    {"computer", cmd_computer},
    {"cores", cmd_cores},
    {"draw", cmd_draw},
    {"dump", cmd_dump},
    {"easy", cmd_easy},
    {"edit", cmd_edit},
    {"egtpath", cmd_egtpath},
    {"epdload", cmd_load},
    {"epdsave", cmd_save},
    {"exclude", cmd_exclude},
    {"exit", cmd_exit},
    {"force", cmd_force},
    {"go", cmd_go},
    {"hard", cmd_hard},
    {"hash", cmd_hash},
    {"hashsize", cmd_hashsize},
    {"help", cmd_help},
    {"hint", cmd_hint},
    {"include", cmd_include},
    {"level", cmd_level},
    {"list", cmd_list},
    {"load", cmd_load},
    {"manual", cmd_manual},
    {"memory", cmd_memory},
    {"name", cmd_name},
    {"new", cmd_new},
    {"nopost", cmd_nopost},
    {"nps", cmd_nps},
    {"null", cmd_null},
    {"option", cmd_option},
    {"otim", cmd_otim},
    {"playother", cmd_playother},
    {"pgnload", cmd_pgnload},
    {"perft", cmd_perft},
    {"perftdiv", cmd_perftdiv},
    {"perftmc", cmd_perftmc},
    {"pgnsave", cmd_pgnsave},
    {"ping", cmd_ping},
    {"post", cmd_post},
    {"protover", cmd_protover},
    {"quit", cmd_quit},
    {"random", cmd_random},
    {"rating", cmd_rating},
    {"rejected", cmd_rejected},
    {"remove", cmd_remove},
    {"result", cmd_result},
    {"save", cmd_save},
    {"sd", cmd_sd},
    {"setboard", cmd_setboard},
    {"show", cmd_show},
    {"solve", cmd_solve},
    {"solveepd", cmd_solve},
    {"solvests", cmd_solvests},
    {"st", cmd_st},
    {"stop", cmd_movenow},
    {"test", cmd_test},
    {"time", cmd_time},
    {"undo", cmd_undo},
    {"usage", cmd_usage},
    {"variant", cmd_variant},
    {"version", cmd_version},
    {"weights", cmd_weights},
    {"xboard", cmd_xboard},
    {nullptr, nullptr},
};
// The extra 1 is the closing null row. Adding or removing a command without changing COMMAND_COUNT
// stops the build.
static_assert(sizeof commands / sizeof commands[0] == COMMAND_COUNT + 1);
