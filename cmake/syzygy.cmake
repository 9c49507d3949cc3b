# Syzygy tablebases are probed through Debian's Fathom library (libfathom-dev, header
# tbprobe.h). It exists only as a 64-bit shared library here, so the 32-bit build is made
# without Syzygy: it offers none of the Syzygy options.
if(NOT QEL_32BIT AND NOT "fathom" IN_LIST QEL_EXTRA_LIBS)
  find_library(QEL_FATHOM_LIB fathom)
  find_path(QEL_FATHOM_INCLUDE tbprobe.h)
  if(QEL_FATHOM_LIB AND QEL_FATHOM_INCLUDE)
    list(APPEND QEL_EXTRA_LIBS fathom ${CMAKE_DL_LIBS})
    add_compile_definitions(QEL_HAVE_FATHOM=1)
  else()
    message(STATUS "libfathom-dev not found: building without Syzygy tablebases")
  endif()
endif()
