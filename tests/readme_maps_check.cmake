# Fails when the maps of the source tree no longer match it: an area that
# holds code without a README.md, an area README that docs/README.md does not
# index, or a file named in an area README's table of files that does not
# exist. Tables are those whose header starts with "file" (the names are in
# the first column) or reads "family | files" (the names are in the second).
# A name is written as `name.ext`, `name.h/.cpp` (both files), a pattern
# (`*.cur`, `reportrecord.*`: at least one file must match), a folder
# (`data/`) or a path from the repository root.
#
#   cmake -DREPO_DIR=<source> -P readme_maps_check.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")

# Every area of platform/, toolkit/ and app/ that is built has a README.
file(GLOB_RECURSE area_lists RELATIVE "${REPO_DIR}" "${REPO_DIR}/platform/*/CMakeLists.txt"
     "${REPO_DIR}/toolkit/*/CMakeLists.txt" "${REPO_DIR}/app/CMakeLists.txt" "${REPO_DIR}/app/*/CMakeLists.txt")
foreach(area_list IN LISTS area_lists)
  get_filename_component(area "${area_list}" DIRECTORY)
  if(NOT EXISTS "${REPO_DIR}/${area}/README.md")
    list(APPEND failures "${area} builds code but has no README.md")
  endif()
endforeach()

# Every area README is indexed in docs/README.md.
file(READ "${REPO_DIR}/docs/README.md" index)
file(GLOB_RECURSE readmes RELATIVE "${REPO_DIR}" "${REPO_DIR}/platform/*/README.md" "${REPO_DIR}/toolkit/*/README.md"
     "${REPO_DIR}/app/README.md" "${REPO_DIR}/app/*/README.md")
foreach(readme IN LISTS readmes)
  string(FIND "${index}" "(../${readme})" at)
  if(at EQUAL -1)
    list(APPEND failures "docs/README.md does not index ${readme}")
  endif()
endforeach()

# Checks one name of a README's table, written in the README's folder.
function(check_name folder name out)
  set(result "")
  if(name MATCHES "^([^/]+)(\\.[A-Za-z0-9]+)((/\\.[A-Za-z0-9]+)+)$")
    # name.h/.cpp: the stem with each ending.
    set(stem "${CMAKE_MATCH_1}")
    string(REPLACE "/" ";" endings "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
    foreach(ending IN LISTS endings)
      if(ending AND NOT EXISTS "${REPO_DIR}/${folder}/${stem}${ending}")
        list(APPEND result "${folder}/README.md names ${stem}${ending}, which does not exist")
      endif()
    endforeach()
  elseif(name MATCHES "\\*")
    file(GLOB matches "${REPO_DIR}/${folder}/${name}")
    if(NOT matches)
      list(APPEND result "${folder}/README.md names ${name}, which matches no file")
    endif()
  elseif(name MATCHES "/" AND NOT name MATCHES "/$")
    if(NOT EXISTS "${REPO_DIR}/${name}")
      list(APPEND result "${folder}/README.md names ${name}, which does not exist")
    endif()
  elseif(NOT EXISTS "${REPO_DIR}/${folder}/${name}")
    list(APPEND result "${folder}/README.md names ${name}, which does not exist")
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

foreach(readme IN LISTS readmes)
  get_filename_component(folder "${readme}" DIRECTORY)
  file(READ "${REPO_DIR}/${readme}" text)
  # One list element a line: characters that mean something to CMake lists go.
  string(REGEX REPLACE "[][;\\\\]" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(column 0)  # the column of names in the table being read; 0 outside one
  set(in_table FALSE)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^\\|")
      set(in_table FALSE)
      set(column 0)
      continue()
    endif()
    string(REGEX REPLACE "^\\|" "" cells "${line}")
    string(REPLACE "|" ";" cells "${cells}")
    if(NOT in_table)
      # The header row decides which column holds the names.
      set(in_table TRUE)
      list(GET cells 0 first)
      string(STRIP "${first}" first)
      list(LENGTH cells count)
      set(second "")
      if(count GREATER 1)
        list(GET cells 1 second)
        string(STRIP "${second}" second)
      endif()
      if(first MATCHES "^file")
        set(column 1)
      elseif(first STREQUAL "family" AND second STREQUAL "files")
        set(column 2)
      endif()
      continue()
    endif()
    if(column EQUAL 0 OR line MATCHES "^\\|[- :|]+$")
      continue()
    endif()
    math(EXPR index "${column} - 1")
    list(GET cells ${index} cell)
    # Names stand apart by commas, spaces and parentheses; backticks go.
    string(REGEX REPLACE "[`()]" " " cell "${cell}")
    string(REGEX REPLACE "[, \t]+" ";" words "${cell}")
    foreach(word IN LISTS words)
      # Only what is shaped as a file name counts: a stem and an ending, a
      # pattern or a folder; prose and suffixes of a named stem (`_draw.cpp`
      # after `reportpaintmanager.cpp`) do not.
      if(word MATCHES "^_" OR NOT word MATCHES "^[A-Za-z0-9_*/.-]+$")
        continue()
      endif()
      if(NOT word MATCHES "[A-Za-z0-9*]\\.[A-Za-z0-9*]+(/\\.[A-Za-z0-9]+)*$" AND NOT word MATCHES "^[a-z0-9_]+/$")
        continue()
      endif()
      check_name("${folder}" "${word}" found)
      list(APPEND failures ${found})
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(REMOVE_DUPLICATES failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The tree's maps do not match it:\n  ${text}")
endif()
message(STATUS "Every area has a README indexed in docs/README.md, and every file the READMEs name exists.")
