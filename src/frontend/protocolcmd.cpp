// The protocol itself: entering xboard mode and its feature list ("xboard", "protover")
// with the options offered to the GUI, "ping", the GUI's answers and notices that need
// nothing done, leaving the program, and what the program says of itself ("help",
// "usage", "version").

#include "frontend/cmd.h"

#include <algorithm>
#include <cstring>

#include "frontend/help.h"
#include "record/protocol.h"
#include "base/log.h"
#include "base/option.h"
#include "base/util.h"
#include "tablebase/gtb.h"
#include "tablebase/syzygy.h"

namespace {

// Appends formatted text to an owned string (no length limit).
void Append(char **line, const char *text) { my_string_append(line, text); }

}  // namespace

void cmd_xboard(session_t &session, const command_args_t &) { ProtocolSetConsole(session.protocol, 0); }

void cmd_protover(session_t &session, const command_args_t &) {
  Output("feature done=0\n");
  Output("feature myname=\"%s\"\n", session.protocol->progname);
  Output(
      "feature setboard=1\nfeature analyze=1\nfeature ping=1\nfeature draw=0\nfeature sigint=0\n"
      // The GUI must not kill us at its exit: the last game's result is still to be recorded.
      "feature sigterm=0\n"
      "feature memory=1\nfeature smp=1\nfeature nps=0\nfeature colors=0\nfeature playother=1\n"
      "feature name=1\nfeature variants=\"normal,fischerandom\"\nfeature exclude=1\n");
  if (GTB.have_libgtb && SyzygyAvailable())
    Output("feature egt=\"gaviota,syzygy\"\n");
  else if (GTB.have_libgtb)
    Output("feature egt=\"gaviota\"\n");
  else if (SyzygyAvailable())
    Output("feature egt=\"syzygy\"\n");
  xboard_send_options(session);
  Output("feature done=1\n");
}

void format_xboard_option_line(char **option_line, const option_t *opt) {
  my_string_set(option_line, "feature option=\"");
  Append(option_line, opt->name ? opt->name : "");
  Append(option_line, " -");
  Append(option_line, opt->type ? opt->type : "");
  if (!OptionIsButtonType(opt->type)) {
    if (my_string_equal(opt->type, "combo")) {
      // The choices below carry the value.
    } else if (my_string_equal(opt->type, "check")) {
      bool on = my_string_case_equal(opt->value, "true") || my_string_equal(opt->value, "1");
      Append(option_line, on ? " 1" : " 0");
    } else {
      Append(option_line, " ");
      Append(option_line, opt->value ? opt->value : "");
    }
  }
  if (my_string_case_equal(opt->type, "spin") || my_string_case_equal(opt->type, "slider")) {
    Append(option_line, " ");
    Append(option_line, opt->min ? opt->min : "");
    Append(option_line, " ");
    Append(option_line, opt->max ? opt->max : "");
  }
  for (int j = 0; j < opt->var_nb && j < OPTION_VAR_MAX; j++) {
    const char *choice = opt->var[j] ? opt->var[j] : "";
    Append(option_line, my_string_equal(choice, opt->value) ? " *" : " ");
    Append(option_line, choice);
    if (j + 1 < opt->var_nb) Append(option_line, " ///");
  }
  Append(option_line, "\"");
}

void xboard_send_options(const session_t &session) {
  char *line = nullptr;
  OptionStartIter(&Option);
  while (const option_t *opt = OptionNext(&Option)) {
    if (!session.protocol->tune && (opt->mode & OPTION_XBOARD) == 0) continue;
    format_xboard_option_line(&line, opt);
    // Output cuts a message at its buffer size: a long line goes out in pieces.
    size_t length = strlen(line);
    for (size_t at = 0; at < length; at += OUTPUT_MAX - 1)
      Output("%.*s", static_cast<int>(std::min<size_t>(length - at, OUTPUT_MAX - 1)), line + at);
    Output("\n");
  }
  my_string_clear(&line);
}

void cmd_ping(session_t &, const command_args_t &args) { Output("pong %s\n", Printable(args.word[1]).c_str()); }

void cmd_isready(session_t &, const command_args_t &) { Output("readyok\n"); }

void cmd_accepted(session_t &, const command_args_t &) {}

void cmd_rejected(session_t &, const command_args_t &) {}

void cmd_computer(session_t &, const command_args_t &) {}

// Draw offers are ignored.
void cmd_draw(session_t &, const command_args_t &) {}

void cmd_edit(session_t &, const command_args_t &) { Output("tellusererror command 'edit' not implemented\n"); }

void cmd_quit(session_t &session, const command_args_t &) { ProtocolSetFlag(session.protocol, QUIT); }

void cmd_help(session_t &, const command_args_t &args) {
  // An unknown topic is followed by the whole list.
  if (args.word[1][0] != '\0' && HelpPrintTopic(args.word[1])) return;
  HelpPrintCommands();
}

void cmd_usage(session_t &session, const command_args_t &) {
  Output(
      "\n Usage: %s [OPTION]\n\n"
      " -h, --help                 display this help and exit\n"
      " -v, --version              display version information and exit\n"
      "     --sig                  display signature and exit\n\n"
      " -x, --xboard               start in xboard mode\n"
      " -p, --post   \t          start up showing thinking\n"
      " -e, --easy   \t          disable thinking in opponents time\n"
      " -m, --manual  \t          enable manual mode\n"
      " -s size, --hashsize=size   specify hashtable size in slots\n"
      " -c file, --config=file     load settings from file\n\n"
      " Options xboard and post are accepted without leading dashes\n"
      " for backward compatibility\n\n"
      " Report bugs to the qelchess issue tracker.\n\n",
      session.protocol->progname);
}

void cmd_version(session_t &session, const command_args_t &) { Output("%s\n", session.protocol->progname); }
