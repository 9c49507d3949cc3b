/*
 * Checks how option files are read, held, written and applied. The first cases call the line
 * parser, the line formatter and the in-memory record directly. The IniFileTest cases go through
 * files: IniParse fills a record, IniApply passes its pairs to the global Option registry, and
 * pushing the Save option writes that registry out. The records are static, so each is set up with
 * IniInit before use and released with IniFree.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/ini.h"
#include "base/log.h"
#include "base/option.h"
#include "base/util.h"
#include "app/options.h"
#include "../app/startup_fixture.h"

// A quote that ends an unquoted value is dropped but the blanks before it stay, so the value of
// P=ab  " is "ab  ", while a quote inside a value is kept. A leading tab is not skipped as blanks
// are and becomes part of the name.
TEST(IniLineParse, Grammar) {
  struct {
    const char *line;
    line_type_t type;
    const char *section, *name, *value;
  } cases[] = {
      {"", EMPTY_LINE, "", "", ""},
      {"    ", EMPTY_LINE, "", "", ""},
      {"  # note", EMPTY_LINE, "", "", ""},
      {"; note", EMPTY_LINE, "", "", ""},
      {"[qelchess]", SECTION, "qelchess", "", ""},
      {"  [two words] trailing", SECTION, "two words", "", ""},
      {"[open", SYNTAX_ERROR, "", "", ""},
      {"JustAName", SYNTAX_ERROR, "", "", ""},
      {"Name ; = 3", SYNTAX_ERROR, "", "", ""},
      {"Hash=64", NAME_VALUE, "", "Hash", "64"},
      {"  Hash   =   64  ", NAME_VALUE, "", "Hash", "64"},
      {"Hash=64 ; large", NAME_VALUE, "", "Hash", "64"},
      {"Hash=64#x", NAME_VALUE, "", "Hash", "64"},
      {"Two  Words = a  b  ", NAME_VALUE, "", "Two  Words", "a  b"},
      {"Name=", EMPTY_VALUE, "", "Name", ""},
      {"Name=   ; c", EMPTY_VALUE, "", "Name", ""},
      {"P=\"a;b#c\"", NAME_VALUE, "", "P", "a;b#c"},
      {"P=\"a;b\"  ; c", NAME_VALUE, "", "P", "a;b"},
      {"P=\" padded \"", NAME_VALUE, "", "P", " padded "},
      {"P=\"\"", NAME_VALUE, "", "P", ""},
      {"P=\"a\"b\"", NAME_VALUE, "", "P", "a\"b"},
      {"P=\"unclosed", SYNTAX_ERROR, "", "P", ""},
      {"P=ab\"", NAME_VALUE, "", "P", "ab"},
      {"P=ab  \"  ", NAME_VALUE, "", "P", "ab  "},
      {"P=a\"b", NAME_VALUE, "", "P", "a\"b"},
      {"\tHash=3", NAME_VALUE, "", "\tHash", "3"},
      {"Hash=64\r\n", NAME_VALUE, "", "Hash", "64"},
      {"=5", NAME_VALUE, "", "", "5"},
  };
  for (const auto &c : cases) {
    char section[INI_LINE_SIZE], name[INI_LINE_SIZE], value[INI_LINE_SIZE];
    EXPECT_EQ(IniLineParse(c.line, section, name, value), c.type) << c.line;
    if (c.type == SYNTAX_ERROR) continue;
    EXPECT_STREQ(section, c.section) << c.line;
    EXPECT_STREQ(name, c.name) << c.line;
    EXPECT_STREQ(value, c.value) << c.line;
  }
}

TEST(IniLineParse, OverlongLinesStayInsideTheBuffers) {
  std::string line = "N=" + std::string(10000, 'v');
  char section[INI_LINE_SIZE], name[INI_LINE_SIZE], value[INI_LINE_SIZE];
  ASSERT_EQ(IniLineParse(line.c_str(), section, name, value), NAME_VALUE);
  // INI_LINE_SIZE - 1 characters of the line are read, leaving room for the NUL, and two of them
  // are "N="; the rest is the value.
  EXPECT_EQ(std::string(value).size(), static_cast<size_t>(INI_LINE_SIZE - 1 - 2));
  std::string section_line = "[" + std::string(10000, 's') + "]";
  // The closing bracket lies beyond what is read of the line.
  EXPECT_EQ(IniLineParse(section_line.c_str(), section, name, value), SYNTAX_ERROR);
}

// The result is 1 when the written line gives the same value back, otherwise 0. In a" ;b the inner
// quote, followed by a blank and a semicolon, would read as the closing one, and a line break cuts
// the value after "two", so both rows expect 0.
TEST(IniFormatLine, QuotesOnlyWhatWouldNotReadBack) {
  struct {
    const char *value, *line;
    int exact;
  } cases[] = {
      {"48", "Hash=48\n", 1},
      {"a b", "Hash=a b\n", 1},
      {"gtb;/usr/share/gtb", "Hash=\"gtb;/usr/share/gtb\"\n", 1},
      {"x#y", "Hash=\"x#y\"\n", 1},
      {" 7", "Hash=\" 7\"\n", 1},
      {"7 ", "Hash=\"7 \"\n", 1},
      {"", "Hash=\"\"\n", 1},
      {"\"q", "Hash=\"\"q\"\n", 1},
      {"q\"", "Hash=\"q\"\"\n", 1},
      {"a\" ;b", "Hash=\"a\" ;b\"\n", 0},
      {"two\nlines", "Hash=two\n", 0},
  };
  for (const auto &c : cases) {
    char buf[INI_LINE_SIZE];
    EXPECT_EQ(IniFormatLine(buf, sizeof buf, "Hash", c.value), c.exact) << c.value;
    EXPECT_STREQ(buf, c.line) << c.value;
  }
  char small[8];
  // Eight bytes hold "Hash=1", the line end and the NUL, so the value is cut after its first digit
  // and the line end is kept.
  EXPECT_EQ(IniFormatLine(small, sizeof small, "Hash", "123456789"), 0);
  EXPECT_STREQ(small, "Hash=1\n");
}

TEST(IniRecord, InsertReplacesFindsIgnoringCaseAndStopsWhenFull) {
  static ini_t ini;
  IniInit(&ini);
  IniInsertEx(&ini, "Main", "Hash", "64");
  IniInsertEx(&ini, "main", "HASH", "128");
  IniInsertEx(&ini, "Other", "Hash", "3");
  // Section and name are compared without regard to case, so the second insertion replaces the
  // first value and the name keeps its first spelling. "Hash" in another section is a separate
  // pair.
  ASSERT_EQ(ini.index, 2);
  EXPECT_STREQ(IniFind(&ini, "MAIN", "hash")->value, "128");
  EXPECT_STREQ(ini.entries[0].name, "Hash");
  EXPECT_EQ(IniFind(&ini, "Nowhere", "Hash"), nullptr);
  for (int i = 0; i < 300; i++) {
    // Two pairs are already stored, so pass 254 asks for the 257th place. Capturing starts there,
    // and an error printed in an earlier pass would be missing from the captured text.
    if (i == 254) testing::internal::CaptureStdout();
    IniInsert(&ini, "S", ("n" + std::to_string(i)).c_str(), "v");
  }
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ini.index, INI_MAX_ENTRIES);
  EXPECT_NE(out.find("tellusererror IniInsert(): too many options\n"), std::string::npos);
  // A full record still replaces existing pairs.
  IniInsert(&ini, "main", "hash", "256");
  EXPECT_STREQ(IniFind(&ini, "Main", "Hash")->value, "256");
  IniStartIter(&ini);
  int n = 0;
  while (IniNext(&ini)) n++;
  EXPECT_EQ(n, INI_MAX_ENTRIES);
  IniFree(&ini);
}

using IniFileTest = ShellTest;

TEST_F(IniFileTest, ParseKeepsFileOrderAndSections) {
  Write("s.ini",
        "Hash=64 ; large\n"
        "[engine]\n"
        "Hash = 128\n"
        "Hash = 256\n"
        "[other]\r\n"
        "Hash=\"32\"\r\n"
        "Note=\"a;b\"\n"
        "Empty=\n");
  static ini_t ini;
  IniInit(&ini);
  ASSERT_EQ(IniParse(&ini, "s.ini"), 1);
  // Hash=256 replaces Hash=128 within [engine], and "Empty=" is not stored, which leaves four
  // pairs. The one before any heading goes to the section "Main".
  ASSERT_EQ(ini.index, 4);
  EXPECT_STREQ(ini.entries[0].section, "Main");
  EXPECT_STREQ(ini.entries[0].value, "64");
  EXPECT_STREQ(ini.entries[1].section, "engine");
  EXPECT_STREQ(ini.entries[1].value, "256");
  EXPECT_STREQ(ini.entries[2].section, "other");
  EXPECT_STREQ(ini.entries[2].value, "32");
  EXPECT_STREQ(ini.entries[3].value, "a;b");
  IniFree(&ini);
  EXPECT_EQ(IniParse(&ini, "missing.ini"), 0);
}

TEST_F(IniFileTest, SyntaxErrorsNameTheLine) {
  struct {
    std::string text;
    int line;
  } cases[] = {
      {"Hash=3\n\nLonely\n", 3},
      {"[ok]\nP=\"open\n", 2},
      {std::string(5000, ' ') + "x\nHash=3\n", 1},  // one long line, read in pieces
      {"[bad\n", 1},
  };
  for (const auto &c : cases) {
    Write("bad.ini", c.text);
    static ini_t ini;
    IniInit(&ini);
    testing::internal::CaptureStdout();
    EXPECT_EQ(IniParse(&ini, "bad.ini"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "tellusererror ini_parse(): Syntax error in \"bad.ini\": line " + std::to_string(c.line) + "\n");
    IniFree(&ini);
  }
}

TEST_F(IniFileTest, BinaryFilesDoNotCrash) {
  std::string junk;
  // 7919 is odd, so i * 7919 modulo 256 runs through all 256 byte values before it repeats, NUL
  // and line ends among them.
  for (int i = 0; i < 20000; i++) junk.push_back(static_cast<char>((i * 7919) & 0xff));
  Write("junk.ini", junk);
  static ini_t ini;
  IniInit(&ini);
  testing::internal::CaptureStdout();
  IniParse(&ini, "junk.ini");
  testing::internal::GetCapturedStdout();
  IniFree(&ini);
}

TEST_F(IniFileTest, SaveWritesDateHeadingAndEveryStoredOption) {
  qelchess_set_option("SaveSettingsFile", "out.ini");
  // Pushing Save writes to the file that SaveSettingsFile names, so the name is set first.
  qelchess_set_option("Save", nullptr);
  std::string text = Read("out.ini");
  ASSERT_GT(text.size(), 40u);
  EXPECT_EQ(text.rfind("; Created: ", 0), 0u);
  // The 11 characters of "; Created: " and a 24-character date end at offset 35, where the 13
  // characters up to the end of the heading line begin.
  EXPECT_EQ(text.substr(35, 13), "\n\n[qelchess]\n") << text.substr(0, 60);
  EXPECT_NE(text.find("\nPonder=1\n"), std::string::npos);
  EXPECT_NE(text.find("\nHash=48\n"), std::string::npos);
  EXPECT_NE(text.find("\nSEDepth=\" 7\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nGaviotaTbPath=\"gtb;/usr/local/share/gtb;/usr/share/gtb;/usr/share/gaviotatb/gtb4\"\n"), std::string::npos);
  EXPECT_EQ(text.find("ClearHash="), std::string::npos);
  EXPECT_EQ(text.find("\nSave="), std::string::npos);
}

TEST_F(IniFileTest, SaveFailureIsReported) {
  static ini_t ini;
  IniInit(&ini);
  testing::internal::CaptureStdout();
  IniSave(&ini, "no/such/dir/x.ini", "tellusererror ");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "tellusererror IniSave(): no/such/dir/x.ini: No such file or directory.\n");
}

// The options are saved, reset to their defaults, read back and compared. The empty PlayerLogFile
// depends on the quotes the formatter adds: a bare "PlayerLogFile=" would be parsed as a line
// without a value and not stored.
TEST_F(IniFileTest, SavedFileRestoresEveryOption) {
  // Awkward values: comment characters, blanks at either end, quotes at either end, empty.
  const char *values[][2] = {
      {"GaviotaTbPath", "/tb/a;/tb/b #2"}, {"BookFile", " spaced book.bin "}, {"GameFile", "\"quoted\""},
      {"PlayerLogFile", ""},               {"LogFile", "logs/x.log"},         {"Hash", "96"},
      {"OwnBook", "yes"},                  {"T1", "-1000000"},                {"DumpFile", "a\"b"},
  };
  for (auto &v : values) qelchess_set_option(v[0], v[1]);
  qelchess_set_option("SaveSettingsFile", "round.ini");
  qelchess_set_option("Save", nullptr);
  std::vector<std::string> saved;
  for (int i = 0; i < Option.option_nb; i++) saved.push_back(Option.options[i].value);

  ProgramOptionsInit(&Option);
  // Shows that the defaults are back, so that the matches below come from the file and not from
  // values left in the registry.
  EXPECT_STREQ(OptionGet(&Option, "GaviotaTbPath"), "gtb;/usr/local/share/gtb;/usr/share/gtb;/usr/share/gaviotatb/gtb4");
  static ini_t ini;
  IniInit(&ini);
  ASSERT_EQ(IniParse(&ini, "round.ini"), 1);
  IniApply(&ini);
  IniFree(&ini);
  // Check options read back as "true"/"false": the same truth value as the saved text.
  for (int i = 0; i < Option.option_nb; i++) {
    const option_t &o = Option.options[i];
    if (my_string_equal(o.type, "check"))
      EXPECT_EQ(OptionGetBool(&Option, o.name), saved[i] == "1" || saved[i] == "true") << o.name;
    else
      EXPECT_EQ(saved[i], o.value) << o.name;
  }
}

TEST_F(IniFileTest, ApplySkipsButtonsAndUnknownNamesAndSetsUpTheLogFirst) {
  Write("old.log", "OLD LINE\n");
  Write("a.ini",
        "Log=true\n"
        "Save=1\n"
        "ClearHash=1\n"
        "SaveSettingsFile=never.ini\n"
        "\tHash=64\n"
        "Nonsense=3\n"
        "[second]\n"
        "LogFile=old.log\n"
        "LogAppend=true\n");
  static ini_t ini;
  IniInit(&ini);
  ASSERT_EQ(IniParse(&ini, "a.ini"), 1);
  testing::internal::CaptureStdout();
  // Log=true comes before LogFile in the file, and LogFile sits in another section, yet the log
  // must not open under its default name first.
  IniApply(&ini);
  std::string out = testing::internal::GetCapturedStdout();
  IniFree(&ini);
  EXPECT_EQ(out, "");
  // The tab is part of the name on that line, so 64 belongs to an unknown option and Hash keeps
  // its default.
  EXPECT_STREQ(OptionGet(&Option, "Hash"), "48");
  EXPECT_STREQ(OptionGet(&Option, "SaveSettingsFile"), "never.ini");
  // Save=1 is skipped; pushing it would have created this file.
  EXPECT_FALSE(std::ifstream("never.ini").good());
  Log("after\n");
  // The old log was appended to, not truncated, and nothing went to the default file.
  std::string log = Read("old.log");
  EXPECT_EQ(log.rfind("OLD LINE\n", 0), 0u);
  EXPECT_NE(log.find("DEBUG: after"), std::string::npos);
  EXPECT_EQ(log.find("Pushing button"), std::string::npos);
  EXPECT_FALSE(std::ifstream("qelchess.log").good());
}
