# Lines per second of the text-file readers over a large generated file, beside
# `wc -l` on the same file, and CSV records per second. The file is 64 MB by
# default; TAVO_BENCH_FILE_MB sets its size (1024 for 1 GB).
if(TARGET tavo_utilities)
  add_executable(bench_files ${CMAKE_CURRENT_LIST_DIR}/FilesBench.cpp)
  target_link_libraries(bench_files PRIVATE tavo_utilities benchmark::benchmark)
endif()
