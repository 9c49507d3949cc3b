# The slider attack tables are filled at build time for the build's index form (the
# 32-bit build multiplies in halves, an x86-64-v3 build uses PEXT) and embedded in the engine, so start-up computes
# nothing for them.
add_executable(gen_magic_tables ${CMAKE_SOURCE_DIR}/tools/gen_magic_tables.cpp)
target_include_directories(gen_magic_tables PRIVATE ${CMAKE_SOURCE_DIR}/src)
if(QEL_32BIT)
  set(QEL_MAGIC_FORM 32)
elseif(QEL_MAGIC_PEXT)
  set(QEL_MAGIC_FORM pext)
else()
  set(QEL_MAGIC_FORM 64)
endif()
set(QEL_MAGIC_BIN ${QEL_GENERATED_DIR}/magic_tables.bin)
set(QEL_MAGIC_CPP ${QEL_GENERATED_DIR}/magic_tables.cpp)
add_custom_command(
  OUTPUT ${QEL_MAGIC_CPP} ${QEL_MAGIC_BIN}
  COMMAND gen_magic_tables ${QEL_MAGIC_FORM} ${QEL_MAGIC_BIN} ${QEL_MAGIC_CPP}.tmp
  COMMAND ${CMAKE_COMMAND} -E rename ${QEL_MAGIC_CPP}.tmp ${QEL_MAGIC_CPP}
  DEPENDS gen_magic_tables
  COMMENT "Filling the magic attack tables"
  VERBATIM)
set_source_files_properties(${QEL_MAGIC_CPP} PROPERTIES OBJECT_DEPENDS ${QEL_MAGIC_BIN})
list(APPEND QEL_GENERATED_SOURCES ${QEL_MAGIC_CPP})
