# Installs into a scratch DESTDIR and checks that every file lands where a
# desktop expects it.
file(REMOVE_RECURSE "${DEST}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DEST} ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(appId example.bigtopbounce.BigTopBounce)
foreach(path bin/bigtop share/applications/${appId}.desktop share/metainfo/${appId}.metainfo.xml
             share/man/man6/bigtop.6.gz share/doc/bigtop/copyright share/doc/bigtop/changelog.gz
             share/icons/hicolor/48x48/apps/bigtop.png share/icons/hicolor/64x64/apps/bigtop.png
             share/icons/hicolor/128x128/apps/bigtop.png share/icons/hicolor/256x256/apps/bigtop.png)
  if(NOT EXISTS "${DEST}/usr/${path}")
    message(FATAL_ERROR "not installed: /usr/${path}")
  endif()
endforeach()
# The menu entry runs the binary where it was installed.
file(STRINGS "${DEST}/usr/share/applications/${appId}.desktop" exec REGEX "^Exec=")
if(NOT exec MATCHES "exec /usr/bin/bigtop\"$")
  message(FATAL_ERROR "the menu entry does not run /usr/bin/bigtop: ${exec}")
endif()
file(REMOVE_RECURSE "${DEST}")
message(STATUS "install layout complete")
