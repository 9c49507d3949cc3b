#pragma once

// The processor check that runs first in every program of the engine: the rest of the
// code may be compiled for a newer instruction set than the baseline x86-64, and a
// processor without one of its extensions would die of an illegal instruction somewhere
// in the start-up. This check says which extension is missing and how to build for the
// processor instead.

#include <cstdint>

// The CPUID words the check looks at.
struct cpu_features_t {
  uint32_t ecx1;      // leaf 1, ECX
  uint32_t ebx7;      // leaf 7 sub-leaf 0, EBX
  uint32_t ecx_ext;   // leaf 0x80000001, ECX
  uint64_t xcr0;      // the register states the operating system saves (XGETBV 0); 0 without OSXSAVE
};

// Reads the features of the running processor (all zero on a processor without CPUID leaves).
cpu_features_t CpuFeaturesRead();

// Name of the first extension of instruction-set level `level` (2 = x86-64-v2,
// 3 = x86-64-v3; other levels need nothing) that `cpu` lacks, or nullptr.
const char *CpuFirstMissing(const cpu_features_t &cpu, int level);

// Writes the message for a processor that lacks `missing`, for a build of instruction set
// `arch`, to the file descriptor fd.
void CpuReportMissing(int fd, const char *missing, const char *arch);

// Exits with 1 after the message when the processor lacks an extension the build needs.
// Each program runs it before main and before its static initialisers (.preinit_array).
void CpuCheckAtStart(int argc, char **argv, char **envp);
