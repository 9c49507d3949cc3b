# The tuner: fits the evaluation weights to game results and writes a weights file.
# It links the engine library, whose evaluation trace (src/eval/trace.h) it fits.
if(NOT QEL_FUZZ)
  add_executable(tune ${CMAKE_SOURCE_DIR}/tools/tune.cpp)
  target_link_libraries(tune PRIVATE qelchess_engine)
endif()
