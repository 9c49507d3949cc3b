#include "app/init.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "board/bitboard.h"
#include "board/board.h"
#include "board/hash.h"
#include "board/magic.h"
#include "book/book.h"
#include "frontend/insearch.h"
#include "frontend/tablesize.h"
#include "frontend/mainloop.h"
#include "frontend/session.h"
#include "frontend/uci.h"
#include "record/pgn.h"
#include "eval/etable.h"
#include "eval/eval.h"
#include "board/material.h"
#include "board/position.h"
#include "board/pst.h"
#include "eval/ptable.h"
#include "base/ini.h"
#include "base/signals.h"
#include "base/input.h"
#include "base/log.h"
#include "base/option.h"
#include "app/options.h"
#include "record/protocol.h"
#include "base/random.h"
#include "base/util.h"
#include "search/searchdata.h"
#include "search/switches.h"
#include "search/ttable.h"
#include "suite/bench.h"
#include "suite/epd.h"
#include "suite/sig.h"
#include "tablebase/gtb.h"
#include "tablebase/syzygy.h"

namespace {

// Largest transposition-table size in slots that the command line accepts.
constexpr int64_t HASHSIZE_MAX = 67108863;

bool Is(const char *arg, const char *a, const char *b = nullptr, const char *c = nullptr) {
  return strcmp(arg, a) == 0 || (b && strcmp(arg, b) == 0) || (c && strcmp(arg, c) == 0);
}

// Reads and applies the settings file named on the command line.
void LoadSettings(const char *filename) {
  static ini_t ini;
  qelchess_set_option("SaveSettingsFile", filename);
  IniInit(&ini);
  if (IniParse(&ini, filename)) {
    OutputConsole("Loading settings from \"%s\"\n", Printable(filename).c_str());
    IniApply(&ini);
  } else {
    OutputConsole("Unable to parse settings file \"%s\"\n", Printable(filename).c_str());
  }
  IniFree(&ini);
}

}  // namespace

void CmdLineParse(int argc, char **argv, cmdline_t *cmd) {
  memset(cmd, 0, sizeof *cmd);
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (arg == nullptr) break;
    if (Is(arg, "-h", "--help")) {
      cmd->help = 1;
    } else if (Is(arg, "-v", "--version")) {
      cmd->version = 1;
    } else if (Is(arg, "--sig")) {
      cmd->sig = 1;
    } else if (Is(arg, "--bench")) {
      cmd->bench = 1;
    } else if (Is(arg, "--tune")) {
      cmd->tune = 1;
    } else if (Is(arg, "-x", "--xboard", "xboard")) {
      cmd->xboard = 1;
    } else if (Is(arg, "-p", "--post", "post")) {
      cmd->post = 1;
    } else if (Is(arg, "-e", "--easy")) {
      cmd->easy = 1;
    } else if (Is(arg, "-m", "--manual")) {
      cmd->manual = 1;
    } else if (Is(arg, "-s", "--hashsize")) {
      if (i + 1 >= argc || argv[i + 1] == nullptr) {
        cmd->help = 1;
      } else {
        int64_t size = 0;
        // Taken as unsigned, so a negative size is out of range too.
        if (!StrToInt64Exact(argv[++i], &size) || size < 0 || size > HASHSIZE_MAX) {
          cmd->bad_hash = 1;
          return;
        }
        if (size != 0) cmd->hashsize = size;
      }
    } else if (Is(arg, "-c", "--config")) {
      if (i + 1 >= argc || argv[i + 1] == nullptr)
        cmd->help = 1;
      else
        cmd->config = argv[++i];
    } else {
      cmd->help = 1;
    }
    // A request for the usage text is answered after the whole line has been read, so
    // a bad hash size later on still gets its own message.
  }
}

void PrintUsage(const char *progname) {
  printf(
      "\n Usage: %s [OPTION]\n\n"
      " -h, --help                 display this help and exit\n"
      " -v, --version              display version information and exit\n"
      "     --sig                  display signature and exit\n\n"
      " -x, --xboard               start up in xboard mode\n"
      " -p, --post                 show thinking\n"
      " -e, --easy                 disable thinking in opponents time\n"
      " -m, --manual               enable manual mode\n"
      " -s size, --hashsize=size   specify hashtable size in slots\n"
      " -c file, --config=file     load settings from file\n\n"
      " Options xboard and post are accepted without leading dashes\n"
      " for backward compatibility\n\n"
      " Report bugs to the qelchess issue tracker.\n\n",
      progname ? progname : "qelchess");
  fflush(stdout);
}

// Every subsystem comes up here, in this order; each step may rely on the ones before it.
void Initialize(int console, int input) { InitializeTimed(console, input, nullptr); }

void InitializeTimed(int console, int input, init_timing_t *timing) {
  // Each step's time, for the start-up benchmark; nothing is measured without a record.
  auto last = timing ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  auto done = [&](const char *step) {
    if (!timing || timing->count >= INIT_STEPS_MAX) return;
    const auto now = std::chrono::steady_clock::now();
    timing->step[timing->count] = step;
    timing->seconds[timing->count++] = std::chrono::duration<double>(now - last).count();
    last = now;
  };

  // 1. The random seed differs from run to run.
  srand(static_cast<unsigned>(time(nullptr)));
  RandomInit();
  done("random seed");

  // 2. Protocol state; console output only when a person can read it.
  ProtocolInit(&Protocol);
  ProtocolSetConsole(&Protocol, (console != 0 && isatty(fileno(stdout))) ? 1 : 0);
  GameBindPlayerNames(ProtocolPlayerName);
  done("protocol state");

  // 3. Square-set tables, then the keys.
  BitBoardInit();
  HashKeyInit();
  done("square sets and keys");

  // 4. Every option with its default and its hook; the settings records take the defaults.
  ProgramOptionsInit(&Option);
  done("option registry");

  // 5. Piece-square tables, search switches, evaluation weights.
  PSTInit();
  SearchInit(&SearchOptions);
  EvalInit();
  done("piece-square tables, search and evaluation weights");

  // 6. The default log.
  LogInit(&LogDefault);
  OptionApply(&Option, "LogFile");
  OptionApply(&Option, "Log");
  LogSetTimeStamp(&LogDefault, 1);
  LogSetNewlinePrefix(&LogDefault, "DEBUG: ");
  OptionApply(&Option, "LogAppend");
  LogString(&LogDefault, "\n\nOPENING LOGFILE\n***************\n\n");
  done("default log");

  // 7. The tree-dump log.
  LogInit(&LogDump);
  OptionApply(&Option, "DumpFile");
  OptionApply(&Option, "DumpTree");
  LogSetAppend(&LogDump, 0);
  LogSetTimeStamp(&LogDump, 0);
  LogSetNewlinePrefix(&LogDump, "");
  done("tree-dump log");

  // 8. Slider attack tables (they print, so the logs come first).
  MagicInit();
  MaterialInit();
  done("magic and material tables");

  // 9. The transposition table at the "Hash" size.
  TTableInit(&TTable);
  OptionApply(&Option, "Hash");
  done("transposition table");

  // 10. The pawn table and the evaluation cache.
  PTableInit(&PTable);
  PTableSetSize(&PTable, 1024);
  ETableInit(&ETable);
  ETableSetSize(&ETable, 1048576);
  done("pawn table and evaluation cache");

  // 11. No EPD or PGN file is open yet.
  EPDIterInit(&EPDIter);
  PGNIterInit(&PGNIter);
  done("EPD and PGN iterators");

  // 12. Stop signals wait for a file write under way; then the reader thread starts.
  SignalsInit();
  if (input)
    InputInit({[] { ProtocolSetFlag(&Protocol, QUIT); }, [] { return ProtocolFlag(&Protocol, QUIT) != 0; }});
  done("input thread");

  // 13. The opening book: only named here, read on its first query.
  BookInit(&Book);
  OptionApply(&Option, "BookFile");
  done("opening book");

  // 14. The tablebase reader on the configured directories, and what it found.
  GTBInit(&GTB);
  // Named, not started: the options' hooks would start the reader.
  GTBSetPath(&GTB, OptionGet(&Option, "GaviotaTbPath"));
  GTBSetCacheSize(&GTB, GTBCacheBytes(OptionGetInt(&Option, "GaviotaTbCache")));
  GTBSetScheme(&GTB, OptionGetInt(&Option, "GaviotaCompressionScheme"));
  // Starting the reader takes milliseconds; only a console run shows what it found, so
  // a GUI run leaves it to the first search or probe.
  if (Protocol.console) {
    GTBSync(&GTB);
    GTBShow(&GTB);
  }
  // Syzygy tables: a path set before the dialect is known (a settings file in a GUI run)
  // is checked and reported at the first use, when the report can take the dialect's form.
  SyzygyInit(&Syzygy);
#ifdef QEL_HAVE_FATHOM
  // The probing settings as declared; the path waits for its first use.
  for (const char *name : {"SyzygyProbeDepth", "Syzygy50MoveRule", "SyzygyProbeLimit"}) OptionApply(&Option, name);
#endif
  if (Protocol.console) SyzygySetLive(&Syzygy);
  done("tablebases");

  // 15. The version string.
  set_myname(&Protocol);
  done("version string");

  // 16. A new game from the standard position.
  GameNew(&Protocol.game);
  done("new game");

  // 17. What the search does with the lines that arrive while it runs.
  InSearchBind();
  done("in-search input table");
}

int ProgramMain(int argc, char **argv) {
  const char *progname = (argc > 0 && argv[0]) ? argv[0] : "qelchess";
  cmdline_t cmd;
  CmdLineParse(argc, argv, &cmd);
  if (cmd.bad_hash) {
    printf("Hashsize out of Range or Invalid\n\n");
    fflush(stdout);
    return 1;
  }
  if (cmd.help) {
    PrintUsage(progname);
    return 1;
  }

  if (argc <= 1) {
    Initialize(1, 1);
  } else {
    int console = !(cmd.xboard || cmd.version || cmd.sig || cmd.bench);
    if (cmd.sig || cmd.version) {
      Initialize(console, 0);
      if (cmd.version) {
        Output("%s\n", Protocol.progname);
        return 0;
      }
    } else {
      Initialize(console, !cmd.bench);
    }
  }

  if (cmd.post) ProtocolSetFlag(&Protocol, POST);
  if (cmd.manual) ProtocolSetFlag(&Protocol, MANUAL);
  if (cmd.tune) Protocol.tune = 1;

  if (cmd.sig) {
    qelchess_set_option("UseGaviotaTableBases", "false");
    qelchess_set_option("Hash", "24");
    Output("%s\n%" PRIu64 "\n", Protocol.progname, SigCompute());
    return 0;
  }
  if (cmd.bench) {
    BenchShow();
    return 0;
  }

  if (Protocol.console) Output("%s\n", Protocol.progname);

  if (cmd.config) LoadSettings(cmd.config);

  if (cmd.hashsize) TableSizeSetSlots(static_cast<unsigned>(cmd.hashsize));

  if (!cmd.easy) ProtocolSetFlag(&Protocol, HARD);

  if (Protocol.console) { board_t board; BoardFromGame(&board, &Protocol.game, -2); BoardShow(&board); }

  // The first line picks the front end; the chosen loop reads it again as its first command.
  InputWait();
  SyzygySetLive(&Syzygy);
  const char *first = InputLook();
  if (first != nullptr && strcmp(first, "uci") == 0) {
    UciMainLoop(Session);
  } else {
    MainLoop(Session);
  }
  fflush(stdout);
  return 0;
}
