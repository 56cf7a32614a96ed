# The test build's side of the game's link-time seams: bigtop_test_seams, an
# OBJECT library to link into every test program, tool and the test page. An
# object always wins over an archive member, so its definitions take the
# place of the game's own, each in a file of its own: the note of the mode
# controller, which does nothing (src/app/mode_note_none.cpp), and score.dat's
# raw reads and writes, the system's (src/scores/score_io_system.cpp).
if(TARGET bigtop_test_seams)
  return()
endif()
add_library(bigtop_test_seams OBJECT ${CMAKE_CURRENT_LIST_DIR}/mode_watch.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/score_io.cpp)
target_include_directories(bigtop_test_seams PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(bigtop_test_seams PUBLIC bigtop_core)
target_compile_options(bigtop_test_seams PRIVATE ${BIGTOP_WARNINGS})
