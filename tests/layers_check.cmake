# Keeps the source tree's dependencies running one way:
#   core (engine, textstore, fileio, datafolder, contents, results, query, bookmarks, concordance, vertical, shelf)  <-  ui  <-  pane  <-  reading  <-  window
# and the tools on the core only. Run as: cmake -DSOURCE_DIR=<repo> -P layers_check.cmake
# Each rule names the folder, the includes it may not use, and why.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layers_check: SOURCE_DIR not given")
endif()

set(core_forbidden "#include[ \t]*[<\"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>\"]*|ui/[^\"]*|window/[^\"]*|pane/[a-z_]+\\.h|reading/[a-z_]+\\.h)[>\"]")
set(rules
  "src/engine|${core_forbidden}|the core needs only std and POSIX"
  "src/textstore|${core_forbidden}|the core needs only std and POSIX"
  "src/fileio|${core_forbidden}|the core needs only std and POSIX"
  "src/datafolder|${core_forbidden}|the core needs only std and POSIX"
  "src/contents|${core_forbidden}|the core needs only std and POSIX"
  "src/results|${core_forbidden}|the core needs only std and POSIX"
  "src/query|${core_forbidden}|the core needs only std and POSIX"
  "src/bookmarks|${core_forbidden}|the core needs only std and POSIX"
  "src/concordance|${core_forbidden}|the core needs only std and POSIX"
  "src/vertical|${core_forbidden}|the core needs only std and POSIX"
  "src/shelf|${core_forbidden}|the core needs only std and POSIX"
  "src/ui|#include[ \t]*\"(pane|window|reading/[a-z_]+\\.h)|the shared pieces use neither the pane nor the window"
  "src/pane|#include[ \t]*\"(window/|reading/[a-z_]+\\.h)|the pane speaks to the window through signals only"
  "src/reading|#include[ \t]*\"window/|the window builds the reading aids and hands them its view (reading/reading_view.h), not the other way"
  "tools|${core_forbidden}|the tools use the core only")

set(failures 0)
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts -1 reason)
  # The pattern itself holds "|", so it is everything between the first and last field.
  list(REMOVE_AT parts 0 -1)
  list(JOIN parts "|" pattern)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
      message(SEND_ERROR "${shown}: ${line} -- ${reason}")
      math(EXPR failures "${failures} + 1")
    endforeach()
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) against the layers")
endif()
