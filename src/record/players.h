#pragma once
// The player database: how many games the engine won, lost and drew against
// each opponent, kept in a small text file (option "PlayerLogFile"), one line
// "name wins losses draws" per opponent. The file is read whole for every
// update and every listing and rewritten whole, sorted best first, after an
// update; nothing stays in memory between commands.

// Capacity of the table; a file with more opponents is read up to here.
inline constexpr int PLAYER_MAX = 500;
// Longest name kept (a longer one is cut), plus the terminator.
inline constexpr int PLAYER_NAME_SIZE = 50;

struct playerentry {
  char player[PLAYER_NAME_SIZE];  // no white space, never empty
  int wins;                       // games the engine won against this opponent
  int losses;
  int draws;                      // every result other than a decisive one
};

extern playerentry playerdb[PLAYER_MAX];
extern int totalplayers;
// The name being updated, white space removed.
extern char lname[PLAYER_NAME_SIZE];

// Loads the file into playerdb; a missing file is an empty database. Lines
// that are no record (a name and three counts that fit an int, nothing else)
// are kept aside and written back as they are by DBWritePlayer; records
// beyond PLAYER_MAX entries are not loaded.
void DBReadPlayer();
// Sorts with style "reverse" and rewrites the whole file.
void DBWritePlayer();
// Sorts the entries: "score..." by integer percentage, "name..." by name,
// "reverse..." by fractional score; any other style leaves file order.
void DBSortPlayer(const char *style);
// Index of the first entry whose name is a prefix of player (case-sensitive), or -1.
int DBSearchPlayer(const char *player);
// Reads, sorts and prints the database. In a console run the listing pauses
// after every tenth entry until the next input line arrives.
void DBListPlayer(const char *style);
// Counts one finished game against player, by the result text ("1-0",
// "0-1", anything else a draw) and the engine's colour, and rewrites the file.
void DBUpdatePlayer(const char *player, const char *resultstr);

// The orders of DBSortPlayer: negative when a comes first.
int namecompare(const playerentry *a, const playerentry *b);
int scorecompare(const playerentry *a, const playerentry *b);
int rscorecompare(const playerentry *a, const playerentry *b);

// Waits between pages of the listing; returns 0 to end the listing early.
// Tests replace it; the default waits for the next line of the mailbox.
extern int (*DBListPause)();
