#pragma once
// The xboard/console command interpreter: one input line is split into words,
// its first word looked up in the command table and the handler called; a line
// that names no command is the user's move.

struct board_t;
struct option_t;

// One row of the command table.
struct command_t {
  const char *name;
  void (*method)(void);
};

// The command table in lookup order (first exact match wins), ended by a row
// with a null name.
extern const command_t commands[];
// Rows of the command table, the terminating row not counted.
inline constexpr int COMMAND_COUNT = 70;

// The help text: a heading line (no leading blank) followed by its description
// lines (one leading blank each); ended by a null entry.
extern const char *const helpstr[];

// The line being executed (the mailbox), valid while parse_input runs.
extern char *input_cmd;

// Executes the line waiting in the mailbox and releases it, unless the handler
// already did.
void parse_input(void);
// Executes one line (split and trimmed in place) as parse_input does, without
// the mailbox.
void parse_line(char *line);
// Plays token[0] as the user's move for the side to move.
void DoHumanMove(void);
// Prints the game-end line of the position ("1-0 {White Mates}", a draw with its
// reason) and records the result in the game; 0 while the game goes on.
// A finished game is also recorded (RecordGameEnd).
int ReportGameEnd(const board_t *board);
// Saves the finished game ("SaveGames") and counts it against the opponent
// ("PlayerLog") with the result text; once per game: later calls do nothing
// until a new game, a set-up, a loaded game or a take-back.
void RecordGameEnd(const char *text);

// Builds the xboard "feature option=..." line of an option into the owned
// text *option_line (replacing what it held); the line has no length limit.
void format_xboard_option_line(char **option_line, const option_t *opt);
// Prints the option line of every exported option (all of them with --tune).
void xboard_send_options(void);

// Handlers of the command table; each reads token, input_cmd and Protocol.
void cmd_movenow(void);
void cmd_accepted(void);
void cmd_analyze(void);
void cmd_annotate(void);
void cmd_exclude(void);
void cmd_include(void);
void cmd_bench(void);
void cmd_bk(void);
void cmd_book(void);
void cmd_computer(void);
void cmd_draw(void);
void cmd_dump(void);
void cmd_easy(void);
void cmd_edit(void);
void cmd_egtpath(void);
void cmd_exit(void);
void cmd_force(void);
void cmd_go(void);
void cmd_hard(void);
void cmd_hash(void);
void cmd_hashsize(void);
void cmd_help(void);
void cmd_hint(void);
void cmd_level(void);
void cmd_list(void);
void cmd_load(void);
void cmd_manual(void);
void cmd_memory(void);
void cmd_cores(void);
void cmd_name(void);
void cmd_new(void);
void cmd_nopost(void);
void cmd_nps(void);
void cmd_null(void);
void cmd_option(void);
void cmd_otim(void);
void cmd_playother(void);
void cmd_pgnload(void);
void cmd_pgnsave(void);
void cmd_ping(void);
void cmd_post(void);
void cmd_protover(void);
void cmd_quit(void);
void cmd_random(void);
void cmd_rating(void);
void cmd_rejected(void);
void cmd_remove(void);
void cmd_result(void);
void cmd_save(void);
void cmd_sd(void);
void cmd_setboard(void);
void cmd_solve(void);
void cmd_solvests(void);
void cmd_st(void);
void cmd_test(void);
void cmd_time(void);
void cmd_undo(void);
void cmd_usage(void);
void cmd_variant(void);
void cmd_version(void);
void cmd_weights(void);
void cmd_xboard(void);
// Prints "readyok"; not in the table, answered by the search while it runs.
void cmd_isready(void);
