// Compiled for the baseline x86-64 (cmake/isa.cmake) and linked into each program rather
// than the engine library, so that its entry in .preinit_array runs before any static
// initialiser or other code that may have been compiled for the newer instruction set.
#include "base/cpucheck.h"

#include <cpuid.h>
#include <unistd.h>

#include <cstring>

#if defined(__SSE3__) || defined(__POPCNT__) || defined(__AVX__)
#error "the processor check must be compiled for the baseline instruction set"
#endif

#ifndef QEL_CPU_LEVEL
#define QEL_CPU_LEVEL 0
#endif
#ifndef QEL_ARCH_NAME
#define QEL_ARCH_NAME "x86-64"
#endif

namespace {

struct feature_t {
  int level;
  const char *name;
  uint32_t cpu_features_t::*word;
  uint32_t bit;
};

// Each level's extensions, in the order they are reported.
constexpr feature_t FEATURES[] = {
    {2, "SSE3", &cpu_features_t::ecx1, 1u << 0},
    {2, "SSSE3", &cpu_features_t::ecx1, 1u << 9},
    {2, "CMPXCHG16B", &cpu_features_t::ecx1, 1u << 13},
    {2, "SSE4.1", &cpu_features_t::ecx1, 1u << 19},
    {2, "SSE4.2", &cpu_features_t::ecx1, 1u << 20},
    {2, "POPCNT", &cpu_features_t::ecx1, 1u << 23},
    {2, "LAHF/SAHF", &cpu_features_t::ecx_ext, 1u << 0},
    {3, "FMA", &cpu_features_t::ecx1, 1u << 12},
    {3, "MOVBE", &cpu_features_t::ecx1, 1u << 22},
    {3, "XSAVE", &cpu_features_t::ecx1, 1u << 26},
    {3, "AVX", &cpu_features_t::ecx1, 1u << 28},
    {3, "F16C", &cpu_features_t::ecx1, 1u << 29},
    {3, "BMI1", &cpu_features_t::ebx7, 1u << 3},
    {3, "AVX2", &cpu_features_t::ebx7, 1u << 5},
    {3, "BMI2", &cpu_features_t::ebx7, 1u << 8},
    {3, "LZCNT", &cpu_features_t::ecx_ext, 1u << 5},
};

constexpr uint32_t OSXSAVE = 1u << 27;
// The SSE and AVX register states: without both, the system does not save the YMM registers.
constexpr uint64_t XCR0_SSE_AVX = 0x6;

void Write(int fd, const char *text) {
  size_t left = strlen(text);
  while (left > 0) {
    const ssize_t n = write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

void CpuCheckAtStart(int, char **, char **) {
  const char *missing = CpuFirstMissing(CpuFeaturesRead(), QEL_CPU_LEVEL);
  if (missing == nullptr) return;
  CpuReportMissing(STDOUT_FILENO, missing, QEL_ARCH_NAME);
  _exit(1);
}

cpu_features_t CpuFeaturesRead() {
  cpu_features_t cpu{};
  unsigned a, b, c, d;
  // g++ declares the highest leaf unsigned, clang int.
  const unsigned max = static_cast<unsigned>(__get_cpuid_max(0, nullptr));
  if (max >= 1 && __get_cpuid(1, &a, &b, &c, &d)) cpu.ecx1 = c;
  if (max >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    cpu.ebx7 = b;
  }
  if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000001u && __get_cpuid(0x80000001u, &a, &b, &c, &d))
    cpu.ecx_ext = c;
  if (cpu.ecx1 & OSXSAVE) {
    uint32_t lo, hi;
    // XGETBV by its bytes: the baseline target has no XSAVE intrinsics.
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(lo), "=d"(hi) : "c"(0));
    cpu.xcr0 = (static_cast<uint64_t>(hi) << 32) | lo;
  }
  return cpu;
}

const char *CpuFirstMissing(const cpu_features_t &cpu, int level) {
  for (const feature_t &f : FEATURES) {
    if (f.level > level) continue;
    if ((cpu.*f.word & f.bit) == 0) return f.name;
    // AVX is usable only when the operating system saves the wide registers.
    if (strcmp(f.name, "AVX") == 0 && (!(cpu.ecx1 & OSXSAVE) || (cpu.xcr0 & XCR0_SSE_AVX) != XCR0_SSE_AVX))
      return "AVX (not enabled by the operating system)";
  }
  return nullptr;
}

void CpuReportMissing(int fd, const char *missing, const char *arch) {
  Write(fd, "This processor lacks ");
  Write(fd, missing);
  Write(fd, ", which this build of the engine needs (QEL_ARCH=");
  Write(fd, arch);
  Write(fd, ").\nBuild it for this processor with the CMake option -DQEL_ARCH=x86-64.\n");
}

// In .preinit_array, which only an executable runs: the entry must stay in this object
// and the object in the program itself.
__attribute__((section(".preinit_array"), used)) static void (*const CPU_CHECK_ENTRY)(int, char **,
                                                                                 char **) = &CpuCheckAtStart;
