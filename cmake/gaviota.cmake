# The tablebase reader is Debian's Gaviota probing library (libgaviotatb-dev).
# The bitbase tests may have linked it already; it is linked once. Without it
# (there is no 32-bit build of it here) the engine runs with no tablebases.
if(NOT QEL_32BIT AND NOT "gaviotatb" IN_LIST QEL_EXTRA_LIBS)
  find_library(QEL_GAVIOTATB_LIB gaviotatb)
  find_path(QEL_GAVIOTATB_INCLUDE gtb-probe.h)
  if(QEL_GAVIOTATB_LIB AND QEL_GAVIOTATB_INCLUDE)
    list(APPEND QEL_EXTRA_LIBS gaviotatb)
    add_compile_definitions(QEL_HAVE_GAVIOTATB=1)
  endif()
endif()
