# The material table depends only on the default piece values and trade-down weights:
# it is computed at build time and embedded in the engine.
add_executable(gen_material_table ${CMAKE_SOURCE_DIR}/tools/gen_material_table.cpp
               ${CMAKE_SOURCE_DIR}/src/eval/materialfill.cpp)
target_include_directories(gen_material_table PRIVATE ${CMAKE_SOURCE_DIR}/src)
set(QEL_MATERIAL_BIN ${QEL_GENERATED_DIR}/material_table.bin)
set(QEL_MATERIAL_CPP ${QEL_GENERATED_DIR}/material_table.cpp)
add_custom_command(
  OUTPUT ${QEL_MATERIAL_CPP} ${QEL_MATERIAL_BIN}
  COMMAND gen_material_table ${QEL_MATERIAL_BIN} ${QEL_MATERIAL_CPP}.tmp
  COMMAND ${CMAKE_COMMAND} -E rename ${QEL_MATERIAL_CPP}.tmp ${QEL_MATERIAL_CPP}
  DEPENDS gen_material_table
  COMMENT "Computing the material table"
  VERBATIM)
set_source_files_properties(${QEL_MATERIAL_CPP} PROPERTIES OBJECT_DEPENDS ${QEL_MATERIAL_BIN})
list(APPEND QEL_GENERATED_SOURCES ${QEL_MATERIAL_CPP})
