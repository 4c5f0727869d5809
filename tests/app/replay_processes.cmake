# Records a bot run, replays it in two separate processes and compares what they print.
# EMULATOR (may be empty) runs the game in a cross build.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${EMULATOR} ${VELMORA} bot level2 --seed 7 --frames 1200 --record ${WORK}/run.rec --assets ${ASSETS}
  OUTPUT_VARIABLE bot ERROR_QUIET RESULT_VARIABLE bot_status)
if(NOT bot MATCHES "level=level2 result=")
  message(FATAL_ERROR "the bot printed no result line (status ${bot_status}): ${bot}")
endif()
foreach(i 1 2)
  execute_process(COMMAND ${EMULATOR} ${VELMORA} replay ${WORK}/run.rec --assets ${ASSETS} --quiet-frame-log
    OUTPUT_VARIABLE out${i} ERROR_QUIET RESULT_VARIABLE status${i})
  if(NOT status${i} EQUAL 0 OR NOT out${i} MATCHES "^replay=match frames=[0-9]+ ")
    message(FATAL_ERROR "replay ${i} did not match its recording (status ${status${i}}): ${out${i}}")
  endif()
endforeach()
if(NOT out1 STREQUAL out2)
  message(FATAL_ERROR "two processes replaying one recording ended differently:\n${out1}${out2}")
endif()
