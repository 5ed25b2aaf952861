# Compiles a one-line file that sits in a layer's folder and includes one
# header, with exactly the flags the build gives that layer's own sources, and
# checks that it builds or that the header is not found.
#   cmake -DCOMMANDS=<compile_commands.json> -DREFERENCE=<a source of the layer>
#         -DFOLDER=<layer folder> -DINCLUDE=<header, or <header> for the system form>
#         -DEXPECT=builds|fails -DWORK=<scratch folder> -P IncludeProbe.cmake
foreach(variable COMMANDS REFERENCE FOLDER INCLUDE EXPECT WORK)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "IncludeProbe: ${variable} is not set")
    endif()
endforeach()

# The compilation database lists "directory", "command" and "file" for each
# source, in that order.
file(STRINGS "${COMMANDS}" lines REGEX "^ *\"(directory|command|file)\": ")
set(command "")
foreach(line IN LISTS lines)
    if(line MATCHES "^ *\"directory\": \"(.*)\",?$")
        set(directory "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ *\"command\": \"(.*)\",?$")
        set(candidate "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ *\"file\": \"(.*)\",?$" AND CMAKE_MATCH_1 STREQUAL REFERENCE)
        set(command "${candidate}")
        break()
    endif()
endforeach()
if(command STREQUAL "")
    message(FATAL_ERROR "IncludeProbe: ${REFERENCE} is not in ${COMMANDS}")
endif()

string(REPLACE "\\\"" "\"" command "${command}")
string(REPLACE "\\\\" "\\" command "${command}")

if(INCLUDE MATCHES "^<")
    set(directive "#include ${INCLUDE}")
else()
    set(directive "#include \"${INCLUDE}\"")
endif()
set(probe "${WORK}/${FOLDER}/LayerProbe.cpp")
file(WRITE "${probe}" "${directive}\n")

# The reference's own output and source give way to the probe, checked only.
string(REGEX REPLACE " -o [^ ]+ -c [^ ]+$" " -fsyntax-only -c \"${probe}\"" command "${command}")
execute_process(COMMAND sh -c "${command}"
    WORKING_DIRECTORY "${directory}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)

# The probe's own include must be the one not found, not one inside it.
string(REGEX REPLACE "^<(.*)>$" "\\1" header "${INCLUDE}")
string(FIND "${output}" "${header}: No such file" gcc_not_found)
string(FIND "${output}" "'${header}' file not found" clang_not_found)
if(EXPECT STREQUAL "builds")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${FOLDER}/ should see ${INCLUDE}, but:\n${output}")
    endif()
elseif(result EQUAL 0)
    message(FATAL_ERROR "${FOLDER}/ must not see ${INCLUDE}, yet it builds")
elseif(gcc_not_found EQUAL -1 AND clang_not_found EQUAL -1)
    message(FATAL_ERROR "${FOLDER}/ including ${INCLUDE} failed for another reason:\n${output}")
endif()
