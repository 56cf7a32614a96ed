# The desktop binary's command line: --version and --help answer and end at
# once; anything else is one line on stderr and exit status 2, and never
# starts the game (which would print to stdout or hang without a display).
function(run expectStatus)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy
                          "${BIGTOP}" ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  if(NOT status STREQUAL expectStatus)
    message(FATAL_ERROR "bigtop ${ARGN}: status '${status}', expected ${expectStatus}\nstdout: ${out}\nstderr: ${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

run(0 --version)
if(NOT out STREQUAL "bigtop ${VERSION}\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "--version printed '${out}' and '${err}', expected 'bigtop ${VERSION}'")
endif()

run(0 --help)
foreach(needed "Usage: bigtop" "score.dat" "XDG_DATA_HOME" "Escape" "F11" "SDL_VIDEODRIVER" "SDL_AUDIODRIVER"
               "BIGTOP_RECORD" "--write-controls" "controls.conf" "XDG_CONFIG_HOME" "--verify FILE"
               "--watch FILE-OR-LINK" "best-game-a.txt")
  string(FIND "${out}" "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "--help does not mention ${needed}:\n${out}")
  endif()
endforeach()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "--help wrote to stderr: ${err}")
endif()

# Each case: the arguments (comma-separated) and the one the error must name.
foreach(case "--bogus:--bogus" "-h:-h" "play:play" "--version,extra:extra" "--help,--version:--version" "-:-"
             "--write-controls,extra:extra" "--write-control:--write-control" "--verify:--verify" "--watch:--watch"
             "--verify,a,b:b" "--watch,a,--help:--help")
  string(REPLACE ":" ";" case "${case}")
  list(GET case 0 arguments)
  list(GET case 1 named)
  string(REPLACE "," ";" arguments "${arguments}")
  run(2 ${arguments})
  string(REGEX MATCHALL "\n" newlines "${err}")
  list(LENGTH newlines lines)
  string(FIND "${err}" "'${named}'" at)
  if(NOT lines EQUAL 1 OR at EQUAL -1 OR NOT out STREQUAL "")
    message(FATAL_ERROR "bigtop ${arguments}: expected one line naming '${named}' on stderr and nothing on stdout\n"
                        "stdout: ${out}\nstderr: ${err}")
  endif()
endforeach()
message(STATUS "command line: --version, --help and bad arguments as expected")
