# Developer tool that prints new magic multipliers and the mask tables.
add_executable(magicfind ${CMAKE_SOURCE_DIR}/tools/magicfind.cpp)
target_link_libraries(magicfind PRIVATE qelchess_engine)
