# The two endgame bitbases (king and pawn against king; king, bishop and h6-pawn
# against king) are solved at build time by a small host program and compiled
# into the engine as constant tables, so start-up does no work for them.

add_executable(gen_bitbases ${CMAKE_SOURCE_DIR}/tools/gen_bitbases.cpp)
# The solver does a few billion steps: optimise it even in Debug builds.
target_compile_options(gen_bitbases PRIVATE -O2)

set(QEL_BITBASES_CPP ${QEL_GENERATED_DIR}/bitbases.cpp)
add_custom_command(
  OUTPUT ${QEL_BITBASES_CPP}
  COMMAND gen_bitbases ${QEL_BITBASES_CPP}.tmp
  COMMAND ${CMAKE_COMMAND} -E rename ${QEL_BITBASES_CPP}.tmp ${QEL_BITBASES_CPP}
  DEPENDS gen_bitbases
  COMMENT "Solving the endgame bitbases"
  VERBATIM)
list(APPEND QEL_GENERATED_SOURCES ${QEL_BITBASES_CPP})

# Gaviota's probing library reads the real king-and-pawn tablebase; the tests
# compare KPK_ with it. The 32-bit build finds its copy through cmake/arch32.cmake.
find_library(QEL_GAVIOTATB_LIB gaviotatb)
find_path(QEL_GAVIOTATB_INCLUDE gtb-probe.h)
if(QEL_GAVIOTATB_LIB AND QEL_GAVIOTATB_INCLUDE)
  list(APPEND QEL_EXTRA_LIBS ${QEL_GAVIOTATB_LIB})
  include_directories(${QEL_GAVIOTATB_INCLUDE})
  add_compile_definitions(QEL_HAVE_GAVIOTATB=1)
endif()
