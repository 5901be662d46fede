# Writes the header of named language texts from their table.
#   cmake -DTABLE=<engine/text/text_ids.txt> -DOUTPUT=<.../text_ids.h> -P write_text_ids.cmake
# A table line is "NAME number" or "NAME first-last" (a run of texts); "#"
# starts a comment line.  NAME is upper case letters, digits and "_".  The
# header holds "constexpr int TEXT_NAME = number;" for a text and
# TEXT_NAME_FIRST / TEXT_NAME_LAST for a run.  The header is rewritten only
# when its content changes, so that an unchanged table rebuilds nothing.
cmake_minimum_required(VERSION 3.25)
if(NOT TABLE OR NOT OUTPUT)
  message(FATAL_ERROR "write_text_ids.cmake needs -DTABLE= and -DOUTPUT=")
endif()

file(STRINGS "${TABLE}" table_lines)
set(body "")
set(seen_names "")
set(line_number 0)
foreach(line IN LISTS table_lines)
  math(EXPR line_number "${line_number} + 1")
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(line MATCHES "^([A-Z][A-Z0-9_]*)[ \t]+([0-9]+)[ \t]*-[ \t]*([0-9]+)$")
    set(name "${CMAKE_MATCH_1}")
    set(first "${CMAKE_MATCH_2}")
    set(last "${CMAKE_MATCH_3}")
    if(first GREATER last)
      message(FATAL_ERROR "${TABLE}:${line_number}: the run ${first}-${last} ends before it starts")
    endif()
    string(APPEND body "constexpr int TEXT_${name}_FIRST = ${first};\n")
    string(APPEND body "constexpr int TEXT_${name}_LAST = ${last};\n")
  elseif(line MATCHES "^([A-Z][A-Z0-9_]*)[ \t]+([0-9]+)$")
    set(name "${CMAKE_MATCH_1}")
    string(APPEND body "constexpr int TEXT_${name} = ${CMAKE_MATCH_2};\n")
  else()
    message(FATAL_ERROR "${TABLE}:${line_number}: not \"NAME number\" or \"NAME first-last\": ${line}")
  endif()
  if(name IN_LIST seen_names)
    message(FATAL_ERROR "${TABLE}:${line_number}: ${name} is named twice")
  endif()
  list(APPEND seen_names "${name}")
endforeach()

set(content "// Written by the build from engine/text/text_ids.txt (tools/text-ids/write_text_ids.cmake);\n")
string(APPEND content "// edit the table, not this file.  The numbers of named language texts.\n")
string(APPEND content "#pragma once\n\n${body}")

set(old_content "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old_content)
endif()
if(NOT old_content STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
