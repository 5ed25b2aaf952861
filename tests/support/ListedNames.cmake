# Fails when a test program lists a parameterised case by the raw bytes of its
# parameter ("32-byte object <10-1C 02-2B ...>"): those bytes hold addresses,
# so the case's name changes from run to run.
# Usage: cmake -DPROGRAMS="<program>,<program>,..." -P ListedNames.cmake
string(REPLACE "," ";" programs "${PROGRAMS}")

foreach(program IN LISTS programs)
    execute_process(COMMAND "${program}" --gtest_list_tests
        OUTPUT_VARIABLE listed
        RESULT_VARIABLE status)

    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${program} could not list its tests (status ${status})")
    endif()

    string(REGEX MATCHALL "[^\n]*[0-9]+-byte object <[^\n]*" raw "${listed}")

    if(raw)
        list(JOIN raw "\n" lines)
        message(FATAL_ERROR "${program} lists cases by their raw bytes:\n${lines}")
    endif()
endforeach()
