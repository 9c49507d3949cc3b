# The Zobrist keys are the published Polyglot numbers; compile them into the
# engine from data/polyglot-random64.txt so nothing is read at run time.
add_executable(gen_polyglot_keys ${CMAKE_SOURCE_DIR}/tools/gen_polyglot_keys.cpp)
set(QEL_POLYGLOT_KEYS_SRC ${QEL_GENERATED_DIR}/polyglot_keys.cpp)
add_custom_command(
  OUTPUT ${QEL_POLYGLOT_KEYS_SRC}
  COMMAND gen_polyglot_keys ${CMAKE_SOURCE_DIR}/data/polyglot-random64.txt ${QEL_POLYGLOT_KEYS_SRC}
  DEPENDS gen_polyglot_keys ${CMAKE_SOURCE_DIR}/data/polyglot-random64.txt
  COMMENT "Generating the Polyglot key table"
  VERBATIM)
list(APPEND QEL_GENERATED_SOURCES ${QEL_POLYGLOT_KEYS_SRC})
