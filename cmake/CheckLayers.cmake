# Fails when a source includes a header from a folder above its own layer. The layers, from
# the bottom (docs/architecture.md says what each holds):
#   platform/
#   settings/, program/
#   position/
#   record/
#   movegen/, plans/, eval/, search/, tsume/        the engine
#   play/, book/, analysis/, print/
#   shell/
#   app/ and the ui/ subfolders                     the Qt windows
# Each row of the table names a folder and the folders its files must not include. A row's
# folder does not cover its ui/ subfolder (the Qt dialogs of a subsystem sit on top) unless
# the row names it. An include that runs up a layer means that what is shared belongs lower
# down, or that the call goes up through a hook the upper layer installs.
# One pair still runs up: the think asks the opening book for its move (search/ -> book/).
# Run with -DSRC=<the src folder>.
set(engine "movegen plans eval search tsume")
set(forbidden_includes
  "platform: settings program position record ${engine} play book analysis print shell app"
  "settings: position record ${engine} play book analysis print shell app"
  "program: position record ${engine} play book analysis print shell app"
  "position: record ${engine} play book analysis print shell app"
  "record: ${engine} play book analysis print shell app"
  "movegen: play book analysis print shell app"
  "plans: play book analysis print shell app"
  "eval: play book analysis print shell app"
  "search: play analysis print shell app"
  "tsume: play book analysis print shell app"
  "play: shell app"
  "book: shell app"
  "analysis: shell app"
  "print: shell app"
  "shell: app"
  "settings/ui: app"
)

set(bad "")
foreach(row ${forbidden_includes})
  string(REGEX MATCH "^[^:]+" from "${row}")
  string(REGEX REPLACE "^[^:]+:[ ]*" "" above "${row}")
  string(STRIP "${above}" above)
  string(REGEX REPLACE "[ ]+" "|" above "${above}")
  file(GLOB_RECURSE files ${SRC}/${from}/*.h ${SRC}/${from}/*.cpp)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${SRC} ${f})
    if(NOT from MATCHES "/ui$" AND rel MATCHES "/ui/")
      continue()
    endif()
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${above})/")
    foreach(line ${lines})
      string(STRIP "${line}" line)
      list(APPEND bad "${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n  " msg "${bad}")
  message(FATAL_ERROR "Includes that run up a layer (see cmake/CheckLayers.cmake):\n  ${msg}")
endif()
message(STATUS "no source includes a header from a layer above its own")
