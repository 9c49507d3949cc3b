# The 32-bit build links the 32-bit tablebase reader that scripts/setup.sh unpacks into
# build/i386-deps (it cannot be installed beside the 64-bit package). It is linked
# statically, with the system's 32-bit zlib, so the binary needs no library path.
if(QEL_32BIT)
  set(QEL_I386_ROOT ${CMAKE_SOURCE_DIR}/build/i386-deps/root)
  if(EXISTS ${QEL_I386_ROOT}/usr/lib/libgaviotatb.a AND EXISTS /usr/lib/i386-linux-gnu/libz.so.1)
    set(QEL_GAVIOTATB_LIB ${QEL_I386_ROOT}/usr/lib/libgaviotatb.a /usr/lib/i386-linux-gnu/libz.so.1
        CACHE STRING "tablebase reader to link" FORCE)
    set(QEL_GAVIOTATB_INCLUDE ${QEL_I386_ROOT}/usr/include CACHE PATH "gtb-probe.h directory" FORCE)
  else()
    message(WARNING "32-bit tablebase reader not found: run scripts/setup.sh run32")
  endif()
endif()
