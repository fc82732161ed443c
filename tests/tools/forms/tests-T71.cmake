list(APPEND sources TableManagerFromTheMainWindowTest.cpp
  ${PROJECT_SOURCE_DIR}/tests/shell/ShellTestSupport.cpp)
# An export in a program of its own, ended by its file size limit.
if(NOT TARGET table_export_child)
  add_executable(table_export_child TableExportChild.cpp)
  target_link_libraries(table_export_child PRIVATE tavo_schema tavo_platform)
endif()
