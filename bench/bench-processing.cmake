# The table editors' file work over a 100,000-row account code conversion
# table, beside reading, splitting and writing the same file with the library's
# text-file reader and writer, and the conversion table editor window offscreen
# (LoadTable, then OK).
if(TARGET tavo_processing_forms)
  add_executable(bench_table_editor ${CMAKE_CURRENT_LIST_DIR}/TableEditorBench.cpp)
  target_link_libraries(bench_table_editor PRIVATE tavo_processing_forms Qt6::Widgets
                        benchmark::benchmark)
endif()
