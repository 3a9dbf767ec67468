# Source collection by folder. Every subsystem folder holds logic files (plain C++, part of
# quendo_core) and may hold a ui/ subfolder with the Qt files of its dialogs and windows
# (part of quendo_ui). New files are picked up at the next configure.

set(QUENDO_SUBSYSTEMS program position record tsume movegen eval search book settings play print shell plans analysis)

function(quendo_collect_core out)
  set(files)
  foreach(dir platform ${QUENDO_SUBSYSTEMS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/ui/")
    list(FILTER found EXCLUDE REGEX "/platform/(qt|headless)/")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(quendo_collect_ui out)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/app/*.cpp)
  list(FILTER found EXCLUDE REGEX "/app/main\\.cpp$")
  foreach(dir ${QUENDO_SUBSYSTEMS})
    file(GLOB_RECURSE sub CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/ui/*.cpp)
    list(APPEND found ${sub})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
