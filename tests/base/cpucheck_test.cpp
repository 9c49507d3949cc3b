/*
 * Checks the processor test that guards the engine's start. CpuFirstMissing is a function of a
 * feature record and a level, so most cases run on made-up processors: FULL with single bits
 * cleared. The rest check the real processor, the text of the message, and that the check is
 * registered to run ahead of the constructors.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/cpucheck.h"

namespace {

// Every extension of x86-64-v3 present and enabled by the system.
constexpr cpu_features_t FULL = {
    (1u << 0) | (1u << 9) | (1u << 12) | (1u << 13) | (1u << 19) | (1u << 20) | (1u << 22) | (1u << 23) |
        (1u << 26) | (1u << 27) | (1u << 28) | (1u << 29),
    (1u << 3) | (1u << 5) | (1u << 8), (1u << 0) | (1u << 5), 0x7};

// Takes a pointer to member, so that one helper can clear a bit in whichever register word the
// case names; FULL itself stays unchanged.
cpu_features_t Without(uint32_t cpu_features_t::*word, uint32_t bit) {
  cpu_features_t cpu = FULL;
  cpu.*word &= ~bit;
  return cpu;
}

}  // namespace

TEST(CpuCheck, NamesTheFirstMissingExtensionOfTheLevel) {
  cpu_features_t no_xcr0 = FULL;
  no_xcr0.xcr0 = 0x3;  // SSE state only: the system does not save the YMM registers
  // An extension counts only from the level that needs it: without BMI2, level 2 passes and level
  // 3 fails. When several are missing, the first in the order of checking is named, so an empty
  // record gives SSE3 at level 2. A cleared OSXSAVE bit and an XCR0 without the YMM bit give the
  // same answer, since either way AVX can't be used.
  const struct {
    const char *what;
    cpu_features_t cpu;
    int level;
    const char *missing;
  } cases[] = {
      {"full v3 processor, v2 build", FULL, 2, nullptr},
      {"full v3 processor, v3 build", FULL, 3, nullptr},
      {"nothing at all, baseline build", cpu_features_t{}, 0, nullptr},
      {"nothing at all, v2 build", cpu_features_t{}, 2, "SSE3"},
      {"no POPCNT", Without(&cpu_features_t::ecx1, 1u << 23), 2, "POPCNT"},
      {"no SSE4.2", Without(&cpu_features_t::ecx1, 1u << 20), 2, "SSE4.2"},
      {"no LAHF in 64-bit mode", Without(&cpu_features_t::ecx_ext, 1u << 0), 2, "LAHF/SAHF"},
      {"no BMI2 is fine for v2", Without(&cpu_features_t::ebx7, 1u << 8), 2, nullptr},
      {"no BMI2 on a v3 build", Without(&cpu_features_t::ebx7, 1u << 8), 3, "BMI2"},
      {"no AVX2", Without(&cpu_features_t::ebx7, 1u << 5), 3, "AVX2"},
      {"no LZCNT", Without(&cpu_features_t::ecx_ext, 1u << 5), 3, "LZCNT"},
      {"AVX not enabled by the system", no_xcr0, 3, "AVX (not enabled by the operating system)"},
      {"no OSXSAVE", Without(&cpu_features_t::ecx1, 1u << 27), 3,
       "AVX (not enabled by the operating system)"},
      {"AVX state off is fine for v2", no_xcr0, 2, nullptr},
  };
  for (const auto &c : cases) {
    const char *missing = CpuFirstMissing(c.cpu, c.level);
    if (c.missing == nullptr)
      EXPECT_EQ(missing, nullptr) << c.what << ": " << missing;
    else
      EXPECT_STREQ(missing, c.missing) << c.what;
  }
}

TEST(CpuCheck, ThisProcessorRunsTheBuild) {
  // The test program itself was built like the engine; reaching here means the check passed.
  EXPECT_EQ(CpuFirstMissing(CpuFeaturesRead(), 2), nullptr) << "the tests need an x86-64-v2 machine";
}

TEST(CpuCheck, MessageNamesTheExtensionAndTheBuildOption) {
  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  CpuReportMissing(fileno(f), "POPCNT", "x86-64-v2");
  // The report went through the descriptor and moved the file offset to its end; without the
  // rewind the read would find nothing.
  rewind(f);
  char buf[512] = {};
  const size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  const std::string text(buf, n);
  EXPECT_EQ(text,
            "This processor lacks POPCNT, which this build of the engine needs (QEL_ARCH=x86-64-v2).\n"
            "Build it for this processor with the CMake option -DQEL_ARCH=x86-64.\n");
}

// The linker's bounds of the array the C library runs before every constructor.
extern "C" void (*__preinit_array_start[])(int, char **, char **);
// Declared with the parameters the C library passes, so the entries can be compared with
// &CpuCheckAtStart directly.
extern "C" void (*__preinit_array_end[])(int, char **, char **);

TEST(CpuCheck, RunsBeforeTheStaticInitialisers) {
  bool found = false;
  // One matching entry is enough; its place among the others does not matter.
  for (auto *p = __preinit_array_start; p != __preinit_array_end; ++p) found |= *p == &CpuCheckAtStart;
  EXPECT_TRUE(found);
}
