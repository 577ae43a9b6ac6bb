# Trains the stroke weights again and fails unless they are the shipped ones.
execute_process(COMMAND ${TRAINER} ${SOUNDS} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tabuh-listen-train failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${SHIPPED} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the trained weights differ from audio/listen/stroke_weights.cpp: "
    "run tabuh-listen-train SOUND_DIR audio/listen/stroke_weights.cpp after changing the listener")
endif()
