#pragma once
// Where the engine finds the files it ships with (its default opening book):
// the data directory beside the running executable, so that an installed
// engine, a staged or relocated install, an unpacked package and the build
// tree all find their own copy whatever the current directory is.
#include <string>

// The data directory: the first of <bindir>/../share/games/qelchess (an
// installed engine) and <bindir>/share/games/qelchess (the build tree) that
// exists, where <bindir> holds the running executable; "" when neither does.
// Looked up once and remembered.
const std::string &DataDir();

// The file to open for `name`: name itself when it is absolute or exists from
// the current directory; else the data directory's file of that name when that
// exists; else name unchanged (so the caller's message names what was asked for).
std::string DataFile(const char *name);

// The same two steps for a given executable directory and data directory.
std::string DataDirOf(const std::string &bindir);
std::string DataFileIn(const std::string &datadir, const char *name);
