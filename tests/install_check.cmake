# Installs into a scratch DESTDIR and checks that every file lands where a
# desktop expects it.
file(REMOVE_RECURSE "${DEST}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DEST} ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/bigtop share/applications/bigtop.desktop share/man/man6/bigtop.6
             share/icons/hicolor/64x64/apps/bigtop.png share/icons/hicolor/128x128/apps/bigtop.png)
  if(NOT EXISTS "${DEST}/usr/${path}")
    message(FATAL_ERROR "not installed: /usr/${path}")
  endif()
endforeach()
file(REMOVE_RECURSE "${DEST}")
message(STATUS "install layout complete")
