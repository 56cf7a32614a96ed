# Regenerates every asset into a scratch folder and compares it byte for byte
# with the committed file.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${GENERATOR}" "${WORK_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the asset generator failed: ${result}")
endif()
foreach(name sheet.bmp font.bmp tick.wav bounce.wav alarm.wav jingle.wav)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK_DIR}/${name}" "${SOURCE_DIR}/assets/${name}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "assets/${name} differs from what the generator makes; run the assets target")
  endif()
endforeach()
message(STATUS "all six assets regenerate identically")
