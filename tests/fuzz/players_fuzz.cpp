// Fuzz target for the player database: any file contents must be read
// without a crash or an overrun, every entry read must hold a non-empty name
// without blanks that fits its field, and an update must write a file that
// reads back to the same table.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "record/players.h"
#include "app/options.h"
#include "record/protocol.h"

namespace {

std::string db_path;

int NoPause() { return 1; }

void Setup() {
  static bool done = false;
  if (done) return;
  char path[] = "/tmp/qelplayersfuzzXXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) std::abort();
  close(fd);
  db_path = path;
  ProgramOptionsInit(&Option);
  qelchess_set_option("PlayerLogFile", db_path.c_str());
  // The listing prints every entry; keep the fuzzer's output readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  ProtocolSetConsole(&Protocol, 1);
  DBListPause = NoPause;
  done = true;
}

void CheckTable() {
  if (totalplayers < 0 || totalplayers > PLAYER_MAX) std::abort();
  for (int i = 0; i < totalplayers; i++) {
    const char *name = playerdb[i].player;
    size_t len = strnlen(name, PLAYER_NAME_SIZE);
    if (len == 0 || len >= PLAYER_NAME_SIZE) std::abort();
    for (size_t k = 0; k < len; k++)
      if (name[k] == ' ' || name[k] == '\t' || name[k] == '\n' || name[k] == '\r') std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Setup();
  // The first bytes pick the engine's colour and the opponent's name length;
  // the rest is the file.
  if (size < 2) return 0;
  Protocol.computer = data[0] % 3;
  size_t name_len = data[1] % 64;
  if (name_len > size - 2) name_len = size - 2;
  std::string name(reinterpret_cast<const char *>(data + 2), name_len);
  name = name.c_str();  // a name is a C string
  const uint8_t *file = data + 2 + name_len;
  size_t file_size = size - 2 - name_len;

  FILE *out = std::fopen(db_path.c_str(), "wb");
  if (!out) std::abort();
  if (file_size) std::fwrite(file, 1, file_size, out);
  std::fclose(out);

  DBReadPlayer();
  CheckTable();
  DBListPlayer("score");
  CheckTable();
  DBListPlayer("name");
  DBListPlayer("reverse");

  static const char *results[] = {"1-0", "0-1", "1/2-1/2", "*"};
  DBUpdatePlayer(name.c_str(), results[data[0] % 4]);
  CheckTable();
  // What was written reads back to the same entries.
  playerentry written[PLAYER_MAX];
  int count = totalplayers;
  std::memcpy(written, playerdb, sizeof(playerentry) * static_cast<size_t>(count));
  DBReadPlayer();
  CheckTable();
  if (totalplayers != count) std::abort();
  for (int i = 0; i < count; i++) {
    if (std::strcmp(written[i].player, playerdb[i].player) != 0 ||
        written[i].wins != playerdb[i].wins || written[i].losses != playerdb[i].losses ||
        written[i].draws != playerdb[i].draws)
      std::abort();
  }
  return 0;
}
