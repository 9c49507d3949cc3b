#include "record/players.h"

#include "record/recordoptions.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/fileio.h"
#include "base/input.h"
#include "base/log.h"
#include "record/protocol.h"

playerentry playerdb[PLAYER_MAX];
int totalplayers;
char lname[PLAYER_NAME_SIZE];

namespace {

// Longest count text taken ("-2147483648" has 11 characters).
constexpr size_t COUNT_TEXT_MAX = 15;
constexpr int LIST_PAGE = 10;
// Line numbers the warning about unreadable lines names.
constexpr size_t KEPT_NAMED_MAX = 10;

// Set by DBReadPlayer when the file holds more records than the table: a
// rewrite would then lose the ones that did not fit.
bool db_overflow = false;

// Blanks separate the fields; a NUL byte cannot be part of a name either.
bool IsSeparator(int c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\0';
}

// A whole word as an int ("12", "-3", "+4"); anything else, or a value
// outside int, fails.
bool ParseCount(const char *text, int *value) {
  if (*text == '+') text++;
  const char *end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, *value);
  return ec == std::errc() && ptr == end && ptr != text;
}

// Reads one line of the file, whole (any length, any bytes), without its line
// end. False at the end of the file.
bool ReadLine(FILE *file, std::string *line) {
  line->clear();
  int c = std::getc(file);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(file)) line->push_back(static_cast<char>(c));
  return true;
}

// Parses a line as a record: a name and three counts, nothing else. False for
// anything else (a comment, a count beyond int, other numbers of fields); a
// name longer than the table holds is cut. A name may begin with any byte, '#'
// and ';' too: the engine writes such an opponent's record and must find it again.
bool ParseRecord(const std::string &line, playerentry *entry) {
  std::string words[4];
  int count = 0;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSeparator(static_cast<unsigned char>(line[i]))) i++;
    if (i == line.size()) break;
    const size_t start = i;
    while (i < line.size() && !IsSeparator(static_cast<unsigned char>(line[i]))) i++;
    if (count == 4) return false;
    words[count++] = line.substr(start, i - start);
  }
  if (count != 4) return false;
  int counts[3];
  for (int k = 0; k < 3; k++)
    if (words[k + 1].size() > COUNT_TEXT_MAX || !ParseCount(words[k + 1].c_str(), &counts[k])) return false;
  const size_t name_len = std::min(words[0].size(), static_cast<size_t>(PLAYER_NAME_SIZE - 1));
  std::memcpy(entry->player, words[0].data(), name_len);
  entry->player[name_len] = '\0';
  entry->wins = counts[0];
  entry->losses = counts[1];
  entry->draws = counts[2];
  return true;
}

// Lines of the file that are no record (comments, counts beyond int, other
// numbers of fields): written back as they were, ahead of the records, with
// their line numbers for the warning.
std::vector<std::string> kept_lines;
std::vector<long> kept_numbers;

// Games against the opponent, in 64 bits so that no sum of counts overflows.
int64_t Games(const playerentry *e) {
  return static_cast<int64_t>(e->wins) + e->losses + e->draws;
}

// The engine's score as an integer percentage, half a draw dropped; an entry
// without games scores 0.
int64_t IntegerPercent(const playerentry *e) {
  int64_t games = Games(e);
  if (games <= 0) return 0;
  return (static_cast<int64_t>(e->wins) + e->draws / 2) * 100 / games;
}

float FractionalScore(const playerentry *e) {
  int64_t games = Games(e);
  if (games <= 0) return 0.0f;
  double points = static_cast<double>(e->wins) + static_cast<double>(e->draws / 2);
  return static_cast<float>(points / (static_cast<double>(games) + 0.01));
}

double ListPercent(const playerentry *e) {
  int64_t games = Games(e);
  if (games <= 0) return 0.0;
  return (static_cast<double>(e->wins) + 0.5 * e->draws) * 100.0 / static_cast<double>(games);
}

// Higher values first.
template <typename T>
int Descending(T a, T b) {
  return (a < b) - (a > b);
}

void Increment(int *count) {
  if (*count < INT_MAX) (*count)++;
}

// The opponent's name as stored: white space removed, cut to fit, and
// "Unknown" when nothing is left.
void MakeStoredName(const char *player, char *out) {
  size_t len = 0;
  if (player != nullptr) {
    for (const char *p = player; *p != '\0' && len < PLAYER_NAME_SIZE - 1; p++) {
      if (IsSeparator(static_cast<unsigned char>(*p)) || *p == '\n') continue;
      out[len++] = *p;
    }
  }
  out[len] = '\0';
  if (len == 0) std::snprintf(out, PLAYER_NAME_SIZE, "%s", "Unknown");
}

// Releases the held line so that the reader can fetch the next one, waits
// for it and consumes it. A "quit" stops the listing and stays in the
// mailbox for the main loop.
int MailboxPause() {
  if (ProtocolFlag(&Protocol, QUIT)) return 0;
  if (input_status.load() == 1) InputWakeup();
  InputWait();
  if (ProtocolFlag(&Protocol, QUIT)) return 0;
  InputWakeup();
  return 1;
}

}  // namespace

int (*DBListPause)() = MailboxPause;

int namecompare(const playerentry *a, const playerentry *b) {
  return std::strcmp(a->player, b->player);
}

int scorecompare(const playerentry *a, const playerentry *b) {
  return Descending(IntegerPercent(a), IntegerPercent(b));
}

int rscorecompare(const playerentry *a, const playerentry *b) {
  return Descending(FractionalScore(a), FractionalScore(b));
}

void DBReadPlayer() {
  totalplayers = 0;
  db_overflow = false;
  kept_lines.clear();
  kept_numbers.clear();
  FILE *file = FileOpenRead(RecordOptions.player_file.c_str());
  if (file == nullptr) return;
  std::string line;
  for (long number = 1; ReadLine(file, &line); number++) {
    playerentry entry;
    if (!ParseRecord(line, &entry)) {
      // A line of blanks holds nothing worth keeping.
      if (std::all_of(line.begin(), line.end(), [](char c) { return IsSeparator(static_cast<unsigned char>(c)); }))
        continue;
      kept_lines.push_back(line);
      kept_numbers.push_back(number);
    } else if (totalplayers < PLAYER_MAX) {
      playerdb[totalplayers++] = entry;
    } else {
      db_overflow = true;
    }
  }
  std::fclose(file);
}

void DBSortPlayer(const char *style) {
  if (style == nullptr) return;
  int (*order)(const playerentry *, const playerentry *) = nullptr;
  if (std::strncmp(style, "score", 5) == 0)
    order = scorecompare;
  else if (std::strncmp(style, "name", 4) == 0)
    order = namecompare;
  else if (std::strncmp(style, "reverse", 7) == 0)
    order = rscorecompare;
  else
    return;
  std::sort(playerdb, playerdb + totalplayers,
            [order](const playerentry &a, const playerentry &b) { return order(&a, &b) < 0; });
}

void DBWritePlayer() {
  DBSortPlayer("reverse");
  const char *path = RecordOptions.player_file.c_str();
  file_failure_t failure;
  const bool ok = FileWriteReplacing(path, [](FILE *file) {
    for (const std::string &line : kept_lines)
      if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fputc('\n', file) == EOF)
        return false;
    for (int i = 0; i < totalplayers; i++)
      if (std::fprintf(file, "%s %d %d %d\n", playerdb[i].player, playerdb[i].wins, playerdb[i].losses,
                       playerdb[i].draws) < 0)
        return false;
    return true;
  }, &failure);
  if (!ok) FileReportWriteError(path, failure);
}

int DBSearchPlayer(const char *player) {
  if (player == nullptr) return -1;
  for (int i = 0; i < totalplayers; i++) {
    size_t len = std::strlen(playerdb[i].player);
    // A stored name that begins the searched one is enough.
    if (len > 0 && std::strncmp(playerdb[i].player, player, len) == 0) return i;
  }
  return -1;
}

void DBListPlayer(const char *style) {
  DBReadPlayer();
  DBSortPlayer(style);
  for (int i = 0; i < totalplayers; i++) {
    const playerentry *e = &playerdb[i];
    Output("%s %2.0f%% %d %d %d\n", e->player, ListPercent(e), e->wins, e->losses, e->draws);
    // Only a person reading at a terminal needs pages; a GUI gets the whole list.
    if ((i + 1) % LIST_PAGE == 0 && Protocol.console) {
      Output("[Type a character to continue.]\n");
      if (!DBListPause()) break;
    }
  }
}

void DBUpdatePlayer(const char *player, const char *resultstr) {
  MakeStoredName(player, lname);
  std::memset(static_cast<void *>(playerdb), 0, sizeof playerdb);
  DBReadPlayer();
  int index = DBSearchPlayer(lname);
  if (db_overflow || (index == -1 && totalplayers >= PLAYER_MAX)) {
    // Rewriting would drop stored opponents; leave the file as it is.
    Log("Player database full: game against %s not recorded\n", lname);
    OutputConsole("Player database is full; the game against %s was not recorded\n", lname);
    return;
  }
  if (index == -1) {
    index = totalplayers++;
    std::memcpy(playerdb[index].player, lname, sizeof lname);
    playerdb[index].wins = playerdb[index].losses = playerdb[index].draws = 0;
  }
  if (!kept_numbers.empty()) {
    // One warning for all of them, naming the first few by line number.
    std::string numbers;
    for (size_t i = 0; i < kept_numbers.size() && i < KEPT_NAMED_MAX; i++) {
      if (i) numbers += ", ";
      numbers += std::to_string(kept_numbers[i]);
    }
    if (kept_numbers.size() > KEPT_NAMED_MAX) numbers += ", ...";
    OutputUser("Warning: %s: %zu line%s that hold%s no player record kept as %s (line%s %s)\n",
               Printable(RecordOptions.player_file).c_str(), kept_numbers.size(),
               kept_numbers.size() == 1 ? "" : "s", kept_numbers.size() == 1 ? "s" : "",
               kept_numbers.size() == 1 ? "it is" : "they are", kept_numbers.size() == 1 ? "" : "s", numbers.c_str());
  }
  playerentry *e = &playerdb[index];
  const char *result = resultstr != nullptr ? resultstr : "";
  bool white_wins = std::strncmp(result, "1-0", 3) == 0;
  bool black_wins = std::strncmp(result, "0-1", 3) == 0;
  if ((white_wins && Protocol.computer == 0) || (black_wins && Protocol.computer == 1))
    Increment(&e->wins);
  else if ((white_wins && Protocol.computer == 1) || (black_wins && Protocol.computer == 0))
    Increment(&e->losses);
  else
    Increment(&e->draws);
  DBWritePlayer();
}
