# The game as a static folder for any web server, in <build>/site: the page,
# the game's js and wasm, icons, the web app manifest and the service worker
# whose cache is named after the files it keeps. The home-screen icons are
# drawn from the sprite sheet at build time (page/make_icons.mjs).
add_library(bigtop_platform_web STATIC ${PROJECT_SOURCE_DIR}/src/platform/platform_web.cpp
                                       ${PROJECT_SOURCE_DIR}/src/platform/screen.cpp
                                       ${PROJECT_SOURCE_DIR}/src/platform/frame_due.cpp
                                       ${PROJECT_SOURCE_DIR}/src/platform/web_notes_none.cpp
                                       ${PROJECT_SOURCE_DIR}/src/platform/command_line_none.cpp)
target_include_directories(bigtop_platform_web PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(bigtop_platform_web PUBLIC PkgConfig::SDL)
# EM_JS bodies are JavaScript, which -Wpedantic reads as C++.
target_compile_options(bigtop_platform_web PRIVATE -Wall -Wextra -Wshadow $<$<BOOL:${BIGTOP_WERROR}>:-Werror>)

set(BIGTOP_PAGE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/page)
set(BIGTOP_PAGE_FILES index.html page.js buttons.js controls.js keys.js layout.js pads.js share.js manifest.webmanifest)
find_program(BIGTOP_NODE NAMES node nodejs REQUIRED)

# A page folder: TARGET (an executable of the game) written as bigtop.js and
# bigtop.wasm into SITE with the page's files; EXTRA_LIBRARIES are more js
# libraries for the link, EXTRA_FILES more files (absolute) for the folder,
# SCRIPTS more scripts for index.html to load before the game's.
function(bigtop_page target site)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXTRA_LIBRARIES;EXTRA_FILES;SCRIPTS")
  # recordings.cpp: the page's way into kept games (web/page/share.js).
  target_sources(${target} PRIVATE ${BIGTOP_PAGE_DIR}/recordings.cpp)
  target_link_libraries(${target} PRIVATE bigtop_core bigtop_platform_web)
  target_compile_options(${target} PRIVATE ${BIGTOP_WARNINGS})
  set(libraries ${WEBSDL_CLOCK_JS} ${BIGTOP_PAGE_DIR}/library.js ${arg_EXTRA_LIBRARIES})
  list(TRANSFORM libraries PREPEND "--js-library=" OUTPUT_VARIABLE libraryOptions)
  # ASYNCIFY lets SDL_Delay hand the thread to the browser from inside the
  # game's blocking loops; the page calls main after the player's first
  # gesture. Release links carry no debug information.
  target_link_options(${target} PRIVATE -sASYNCIFY -sASYNCIFY_IMPORTS=bigtop_web_sleep -sENVIRONMENT=web -lidbfs.js
                      -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=callMain,ccall,FS,UTF8ToString -sINITIAL_MEMORY=16MB
                      $<$<NOT:$<CONFIG:Debug>>:-g0> ${libraryOptions})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${libraries})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} OUTPUT_NAME bigtop SUFFIX ".js")

  set(outputs)
  foreach(file IN LISTS BIGTOP_PAGE_FILES)
    get_filename_component(name ${file} NAME)
    if(name STREQUAL "index.html")
      continue()
    endif()
    add_custom_command(OUTPUT ${site}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${BIGTOP_PAGE_DIR}/${file} ${site}/${name}
                       DEPENDS ${BIGTOP_PAGE_DIR}/${file})
    list(APPEND outputs ${site}/${name})
  endforeach()
  foreach(file IN LISTS arg_EXTRA_FILES)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${site}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${site}/${name} DEPENDS ${file})
    list(APPEND outputs ${site}/${name})
  endforeach()
  set(icons ${site}/icon-192.png ${site}/icon-512.png ${site}/icon-maskable-192.png ${site}/icon-maskable-512.png)
  add_custom_command(OUTPUT ${icons}
    COMMAND ${BIGTOP_NODE} ${BIGTOP_PAGE_DIR}/make_icons.mjs ${PROJECT_SOURCE_DIR}/assets/sheet.bmp ${site}
    DEPENDS ${BIGTOP_PAGE_DIR}/make_icons.mjs ${PROJECT_SOURCE_DIR}/assets/sheet.bmp)
  list(APPEND outputs ${icons})
  add_custom_command(OUTPUT ${site}/icon-128.png
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/dist/icons/bigtop-128.png ${site}/icon-128.png
    DEPENDS ${PROJECT_SOURCE_DIR}/dist/icons/bigtop-128.png)
  list(APPEND outputs ${site}/icon-128.png)
  add_custom_command(OUTPUT ${site}/index.html
    COMMAND ${CMAKE_COMMAND} -DINPUT=${BIGTOP_PAGE_DIR}/index.html -DOUTPUT=${site}/index.html "-DSCRIPTS=${arg_SCRIPTS}"
            -P ${BIGTOP_PAGE_DIR}/make_site.cmake
    DEPENDS ${BIGTOP_PAGE_DIR}/index.html ${BIGTOP_PAGE_DIR}/make_site.cmake)
  list(APPEND outputs ${site}/index.html)
  # The worker comes last: its cache is named after every other file's bytes.
  add_custom_command(OUTPUT ${site}/sw.js
    COMMAND ${CMAKE_COMMAND} -DINPUT=${BIGTOP_PAGE_DIR}/sw.js -DOUTPUT=${site}/sw.js -DSITE=${site}
            -P ${BIGTOP_PAGE_DIR}/make_site.cmake
    DEPENDS ${BIGTOP_PAGE_DIR}/sw.js ${BIGTOP_PAGE_DIR}/make_site.cmake ${outputs} ${target})
  add_custom_target(${target}_site ALL DEPENDS ${target} ${outputs} ${site}/sw.js)
endfunction()

add_executable(bigtop ${PROJECT_SOURCE_DIR}/src/app/main.cpp)
bigtop_page(bigtop ${CMAKE_BINARY_DIR}/site)
add_custom_target(site DEPENDS bigtop_site)
