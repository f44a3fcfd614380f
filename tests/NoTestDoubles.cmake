# Fails when the shipped library defines a symbol of a test double.
execute_process(COMMAND ${NM} -C --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]*(engine::testing::|ScriptedJniHost|FakeHttpTransport|useScriptedHost)[^\n]*" found "${symbols}")
if(found)
  list(JOIN found "\n" lines)
  message(FATAL_ERROR "test code in ${LIBRARY}:\n${lines}")
endif()
