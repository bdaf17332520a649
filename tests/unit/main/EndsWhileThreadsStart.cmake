# Runs the late-threads test program RUNS times (through the cross build's emulator, given with | between
# its words); every run must end with exit code 0 and report its test passed. A crash as the process ends
# comes in some runs only, so one run proves little.
string(REPLACE "|" ";" emulator "${EMULATOR}")
foreach(run RANGE 1 ${RUNS})
  execute_process(COMMAND ${emulator} ${PROGRAM} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result STREQUAL "0" OR NOT out MATCHES "\\[  PASSED  \\] 1 test\\.")
    message(FATAL_ERROR "run ${run} of ${RUNS} ended with \"${result}\":\n${out}")
  endif()
endforeach()
message(STATUS "${RUNS} runs, each ended with 0")
