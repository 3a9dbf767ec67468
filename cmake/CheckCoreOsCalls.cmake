# Fails when a file of quendo_core calls the operating system directly. Folder walks and file
# tests, clocks, the time zone, the environment, the current folder, memory mappings, sleeps
# and streams on files go through src/platform/, which tests replace with the recording
# backend. Paths as values (std::filesystem::path) are fine; what touches the file system is
# not.
file(GLOB_RECURSE files ${SRC}/*.h ${SRC}/*.cpp)
set(calls
  "(std::filesystem|fs)::(directory_iterator|recursive_directory_iterator|canonical|weakly_canonical|exists|is_regular_file|is_directory|is_symlink|status|symlink_status|file_size|last_write_time|create_director|remove|rename|copy|current_path|temp_directory_path|space)"
  "std::chrono::(system_clock|steady_clock|high_resolution_clock)"
  "(std::clock|std::time|[^A-Za-z0-9_:]time)\\((nullptr|NULL|0)?\\)"
  "(localtime|gmtime|mktime|strftime|getenv|setenv|getcwd|fopen|popen|mmap|munmap|madvise|usleep|nanosleep)(_r)?\\("
  "std::(this_thread|system\\(|ifstream|ofstream|fstream)"
  "#[ \t]*include[ \t]*<(unistd\\.h|dirent\\.h|sys/[a-z_]+\\.h|fstream|thread)>")
string(JOIN "|" pattern ${calls})
set(bad "")
foreach(f ${files})
  if(f MATCHES "/(app|ui|platform)/")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "${pattern}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(NOT line MATCHES "^//")
      string(REGEX MATCH "${pattern}" call "${line}")
      list(APPEND bad "${f}: ${call}")
    endif()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n" msg "${bad}")
  message(FATAL_ERROR "Operating-system calls in core sources (use src/platform/):\n${msg}")
endif()
message(STATUS "core sources reach the operating system only through src/platform/")
