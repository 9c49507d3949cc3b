# The evaluation weights fitted by tools/tune ship beside the default book, where the
# engine finds a relative WeightsFile name from any directory (the build tree included).
set(QEL_TUNED_WEIGHTS ${CMAKE_SOURCE_DIR}/data/tuned.weights)
if(EXISTS ${QEL_TUNED_WEIGHTS} AND NOT QEL_FUZZ)
  configure_file(${QEL_TUNED_WEIGHTS} ${CMAKE_BINARY_DIR}/share/games/qelchess/tuned.weights COPYONLY)
  install(FILES ${CMAKE_BINARY_DIR}/share/games/qelchess/tuned.weights DESTINATION share/games/qelchess)
endif()
