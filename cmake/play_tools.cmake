# The tools that play games between engine processes: the self-play position
# generator (data for fitting the evaluation) and the match runner. They link
# the engine library, so its board referees every move.
file(GLOB QEL_PLAY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/play/*.cpp)
add_library(qel_play STATIC ${QEL_PLAY_SOURCES})
target_include_directories(qel_play PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(qel_play PUBLIC qelchess_engine)

add_executable(gen_positions ${CMAKE_SOURCE_DIR}/tools/gen_positions.cpp)
target_link_libraries(gen_positions PRIVATE qel_play)

add_executable(match ${CMAKE_SOURCE_DIR}/tools/match.cpp)
target_link_libraries(match PRIVATE qel_play)
