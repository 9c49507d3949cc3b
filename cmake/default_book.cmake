# The default opening book, built from the opening classification that Debian's
# scid-data ships. It goes to share/games/qelchess/ in the build tree, where an
# engine run from the build tree finds it (as an installed one finds its copy).
# Without the classification the engine builds and runs, only without a book.
set(QEL_ECO_FILE /usr/share/scid/data/scid.eco CACHE FILEPATH
    "Opening classification (Scid's ECO format) the default book is built from")
set(QEL_DATA_DIR ${CMAKE_BINARY_DIR}/share/games/qelchess)
set(QEL_DEFAULT_BOOK ${QEL_DATA_DIR}/qelchess.bin)
if(QEL_FUZZ)
  # Fuzz builds run no engine.
elseif(EXISTS ${QEL_ECO_FILE})
  add_executable(gen_book ${CMAKE_SOURCE_DIR}/tools/gen_book.cpp)
  target_link_libraries(gen_book PRIVATE qelchess_engine)
  add_custom_command(
    OUTPUT ${QEL_DEFAULT_BOOK}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QEL_DATA_DIR}
    COMMAND gen_book ${QEL_ECO_FILE} ${QEL_DEFAULT_BOOK}
    DEPENDS gen_book ${QEL_ECO_FILE}
    COMMENT "Building the default opening book from ${QEL_ECO_FILE}"
    VERBATIM)
  add_custom_target(default_book ALL DEPENDS ${QEL_DEFAULT_BOOK})
else()
  message(WARNING "No opening classification at ${QEL_ECO_FILE}: the default opening book "
                  "is not built and the engine will play without one. Install Debian's "
                  "scid-data (scripts/setup.sh does), or point QEL_ECO_FILE at a copy.")
endif()
