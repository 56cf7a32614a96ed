# The game as a static folder for any web server: index.html, page.js, the
# game's js and wasm, the icons and the web app manifest, in <build>/site.
add_library(bigtop_platform_web STATIC ${PROJECT_SOURCE_DIR}/src/platform/platform_web.cpp
                                       ${PROJECT_SOURCE_DIR}/src/platform/command_line_none.cpp)
target_include_directories(bigtop_platform_web PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(bigtop_platform_web PUBLIC PkgConfig::SDL)
# EM_JS bodies are JavaScript, which -Wpedantic reads as C++.
target_compile_options(bigtop_platform_web PRIVATE -Wall -Wextra -Wshadow $<$<BOOL:${BIGTOP_WERROR}>:-Werror>)

add_executable(bigtop ${PROJECT_SOURCE_DIR}/src/app/main.cpp page/probe.cpp)
target_link_libraries(bigtop PRIVATE bigtop_core bigtop_platform_web)
target_compile_options(bigtop PRIVATE ${BIGTOP_WARNINGS})
# ASYNCIFY lets SDL_Delay hand the thread to the browser from inside the
# game's blocking loops; the page calls main after the player's first gesture.
target_link_options(bigtop PRIVATE -sASYNCIFY -sASYNCIFY_IMPORTS=bigtop_web_rest -sENVIRONMENT=web -lidbfs.js -sINVOKE_RUN=0
                    -sEXPORTED_RUNTIME_METHODS=callMain,FS,UTF8ToString -sINITIAL_MEMORY=16MB
                    --js-library ${CMAKE_CURRENT_SOURCE_DIR}/page/library.js)
set_property(TARGET bigtop APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/page/library.js)
set_target_properties(bigtop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site SUFFIX ".js")

set(pageFiles index.html page.js manifest.webmanifest)
set(siteFiles)
foreach(file IN LISTS pageFiles)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/page/${file} ${CMAKE_BINARY_DIR}/site/${file}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/page/${file})
  list(APPEND siteFiles ${CMAKE_BINARY_DIR}/site/${file})
endforeach()
foreach(size 64 128)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/dist/icons/bigtop-${size}.png
            ${CMAKE_BINARY_DIR}/site/icon-${size}.png
    DEPENDS ${PROJECT_SOURCE_DIR}/dist/icons/bigtop-${size}.png)
  list(APPEND siteFiles ${CMAKE_BINARY_DIR}/site/icon-${size}.png)
endforeach()
add_custom_target(site ALL DEPENDS bigtop ${siteFiles})
