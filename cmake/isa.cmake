# Instruction set of the 64-bit engine. Optimised builds (Release, RelWithDebInfo) target
# x86-64-v2 by default: POPCNT and SSE4.2, found in every x86-64 processor of the last
# fifteen years; population counts are a large share of move generation and evaluation.
#   -DQEL_ARCH=x86-64     the baseline, for older processors
#   -DQEL_ARCH=x86-64-v3  AVX2 and BMI2; slider attacks are then indexed with PEXT
# A binary started on a processor without an extension it was built for says so and
# exits with 1 (src/base/cpucheck.cpp, compiled for the baseline). Debug builds and
# the 32-bit build keep their own targets.
set(QEL_ARCH "x86-64-v2" CACHE STRING "64-bit instruction set: x86-64, x86-64-v2 or x86-64-v3")
set_property(CACHE QEL_ARCH PROPERTY STRINGS x86-64 x86-64-v2 x86-64-v3)
if(NOT QEL_ARCH MATCHES "^x86-64(-v2|-v3)?$")
  message(FATAL_ERROR "QEL_ARCH must be x86-64, x86-64-v2 or x86-64-v3, not ${QEL_ARCH}")
endif()

set(QEL_CPU_LEVEL 0)
if(NOT QEL_32BIT)
  if(QEL_ARCH STREQUAL "x86-64-v2")
    set(QEL_CPU_LEVEL 2)
  elseif(QEL_ARCH STREQUAL "x86-64-v3")
    set(QEL_CPU_LEVEL 3)
  endif()
  set(QEL_ARCH_FLAGS -march=${QEL_ARCH})
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${QEL_ARCH_FLAGS}>")
  # BMI2's PEXT indexes the slider tables; the table generator must use the same form.
  if(QEL_CPU_LEVEL GREATER_EQUAL 3 AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    set(QEL_MAGIC_PEXT ON)
    add_compile_definitions(QEL_MAGIC_PEXT=1)
  endif()
  # Only optimised builds are raised above the baseline, so only they check the processor.
  set(QEL_CPU_LEVEL "$<IF:$<CONFIG:Release,RelWithDebInfo,MinSizeRel>,${QEL_CPU_LEVEL},0>")
endif()

set(QEL_CPUCHECK_SRC ${CMAKE_SOURCE_DIR}/src/base/cpucheck.cpp)
# Compiled for the baseline whatever the target: it runs before any code that may use
# the newer instructions. The later -march wins over the one added above.
set_source_files_properties(${QEL_CPUCHECK_SRC} PROPERTIES
  COMPILE_OPTIONS "$<$<NOT:$<BOOL:${QEL_32BIT}>>:-march=x86-64>"
  COMPILE_DEFINITIONS "QEL_CPU_LEVEL=${QEL_CPU_LEVEL};QEL_ARCH_NAME=\"${QEL_ARCH}\"")
