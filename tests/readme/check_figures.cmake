# The figures of the documentation that the code can change, each against
# what the programs themselves say: a page that keeps an old figure fails
# here. Each figure is looked for in every page given, and checked in each
# page that states it; a figure that no page states any longer fails too.
#   cmake -DPAGES=<|-separated pages: README.md, docs/*.md...>
#         -DSHELL=<exceptionlog-shell> -DVIEWER=<exceptionlog-view>
#         -DEMULATOR=<|-separated command, or empty> -DVERSION=<project version>
#         -DSHELL_PAGE=<exceptionlog-shell.1> -DVIEWER_PAGE=<exceptionlog-view.1>
#         -DWORK_DIR=<dir> -P check_figures.cmake
# A row whose program is a *_PAGE reads that manual page's text instead.
# Line breaks and runs of blanks count as one blank, in the pages and in
# what the programs print, so that a figure may stand across lines.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" pages "${PAGES}")
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/no-entries.json "[]\n")

function(flat text out)
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Each page's text, flattened, in page_text_<n>; its name in page_name_<n>.
get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(page_count 0)
foreach(page IN LISTS pages)
  file(READ ${page} text)
  flat("${text}" page_text_${page_count})
  file(RELATIVE_PATH page_name_${page_count} ${source_dir} ${page})
  math(EXPR page_count "${page_count} + 1")
endforeach()
math(EXPR last_page "${page_count} - 1")

set(failures "")
# name | the page's figure | program | its arguments (,-separated) |
# what it prints | how they compare: "same" text (blanks and thousands
# separators aside), or "fields": the page's count is the number of
# comma-separated fields of what the program prints.
set(rows
  "csv_columns|Its ([0-9]+) columns are fixed|VIEWER|--csv,no-entries.json|^([^\r\n]*)|fields"
  "log_slots|as many slots as the logger's answer carries \\(([0-9 ,]+)\\)|SHELL_PAGE||a log holds at most ([0-9]+) slots|same"
  "raw_slot_bytes|reads a file of ([0-9]+)-byte slots|SHELL|--help|slots from a file of ([0-9]+)-byte|same"
  "recv_wait|`--recv-wait MS` \\(([0-9]+ to [0-9]+)\\)|SHELL|--help|at MS milliseconds, ([0-9]+ to [0-9]+)|same"
  "shortest_entries|too short for its layout \\(([0-9]+ bytes for a log record, [0-9]+ for a report)\\)|VIEWER_PAGE||shorter than its layout \\(([0-9]+ bytes for a log record, [0-9]+ for a report)\\)|same"
  "record_lengths|An entry longer than its record \\(([0-9]+ bytes for a log record, [0-9]+ for a report)\\)|VIEWER_PAGE||An entry longer than its record \\(([0-9]+ bytes for a log record, [0-9]+ for a report)\\)|same"
  "form_window|The form is told from the first ([0-9]+ KiB) of an input|VIEWER_PAGE||first ([0-9]+ KiB) of an input|same")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 readme_pattern)
  list(GET row 2 program)
  list(GET row 3 args)
  list(GET row 4 output_pattern)
  list(GET row 5 compare)
  string(REPLACE "," ";" args "${args}")
  get_filename_component(program_name "${${program}}" NAME)
  # The pages that state the figure, and what each states.
  set(stating "")
  foreach(n RANGE ${last_page})
    if(page_text_${n} MATCHES "${readme_pattern}")
      list(APPEND stating ${n})
      set(stated_${n} "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT stating)
    list(APPEND failures "${name}: no page says /${readme_pattern}/ any longer: check the row")
    continue()
  endif()
  if(program MATCHES "_PAGE$")
    file(READ ${${program}} out)
    string(REGEX REPLACE "\\\\-" "-" out "${out}")
    string(REGEX REPLACE "\n\\.[^\n]*" "" out "${out}")
    set(status 0)
  else()
  execute_process(COMMAND ${emulator} ${${program}} ${args} WORKING_DIRECTORY ${WORK_DIR}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0)
    list(APPEND failures "${name}: ${program_name} ${args} exited ${status}: ${err}")
    continue()
  endif()
  if(NOT compare STREQUAL "fields")
    flat("${out}" out)
  endif()
  if(NOT out MATCHES "${output_pattern}")
    list(APPEND failures "${name}: ${program_name} ${args} does not print /${output_pattern}/")
    continue()
  endif()
  set(actual "${CMAKE_MATCH_1}")
  if(compare STREQUAL "fields")
    string(REGEX MATCHALL "," commas "${actual}")
    list(LENGTH commas count)
    math(EXPR actual "${count} + 1")
  endif()
  foreach(n IN LISTS stating)
    set(stated "${stated_${n}}")
    # Numbers compare without their blanks and thousands separators.
    set(stated_bare "${stated}")
    set(actual_bare "${actual}")
    if(stated MATCHES "^[0-9 ,]+$")
      string(REGEX REPLACE "[ ,]" "" stated_bare "${stated}")
      string(REGEX REPLACE "[ ,]" "" actual_bare "${actual}")
    endif()
    if(NOT stated_bare STREQUAL actual_bare)
      list(APPEND failures "${name}: ${page_name_${n}} says '${stated}', ${program_name} ${args} gives '${actual}'")
    else()
      message(STATUS "${name}: ${stated} (${page_name_${n}})")
    endif()
  endforeach()
endforeach()

# The version in the names of the release artifacts and in the package.
foreach(n RANGE ${last_page})
  string(REGEX MATCHALL "exceptionlog[-_][0-9]+\\.[0-9]+\\.[0-9]+" named "${page_text_${n}}")
  string(REGEX MATCHALL "version [0-9]+\\.[0-9]+\\.[0-9]+" said "${page_text_${n}}")
  foreach(item IN LISTS named said)
    string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" v "${item}")
    if(NOT v STREQUAL VERSION)
      list(APPEND failures "version: ${page_name_${n}} says '${item}', the project is ${VERSION}")
    endif()
  endforeach()
endforeach()

if(failures)
  string(REPLACE ";" "\n" report "${failures}")
  message(FATAL_ERROR "${report}")
endif()
