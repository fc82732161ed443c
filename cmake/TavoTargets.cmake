# tavo_add_library(<target> SOURCES ... [LINK ...] [QT])
# Declares one folder's library target. Its folder is its public include path,
# and src/ is too, so headers are included as "vb/Variant.h".
set(TAVO_LIBRARY_TARGETS "" CACHE INTERNAL "")
function(tavo_add_library target)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LINK" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
  if(ARG_LINK)
    target_link_libraries(${target} PUBLIC ${ARG_LINK})
  endif()
  if(ARG_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
    target_link_libraries(${target} PUBLIC Qt6::Widgets)
  endif()
  set(TAVO_LIBRARY_TARGETS ${TAVO_LIBRARY_TARGETS} ${target} CACHE INTERNAL "")
endfunction()

# The tests that need the PostgreSQL test server, by name: the PostgreSQL
# case of a suite instantiated on the database products ("Db/Suite.Test/PostgreSQL",
# from TAVO_INSTANTIATE_DATABASE_TEST_BOTH and the other "Db" instantiations
# over DbKind), and any test that is no case of a parameterised suite whose
# name ends in "OnPostgreSQL" ("Suite.ReachesTheServerOnPostgreSQL").
set(TAVO_POSTGRES_TEST_NAMES [==[^Db/.*/PostgreSQL$]==] [==[^[^/]*OnPostgreSQL$]==])

# The entry points of the child processes that test sources shared by several
# test programs declare: a test starts its own program again with
# --gtest_filter naming one. They are no tests of their own and CTest does not
# list them: CTest sets properties by test name, so a name that several
# programs declare would carry the label of the last folder read.
set(TAVO_SHARED_CHILD_ENTRIES "OtherProcessLockChild.*" "DefinitionHolderChild.*")

# tavo_add_test(<name> SOURCES ... [LINK ...] [LABELS postgres]
#               [POSTGRES_TESTS <regex>...] [QT])
# One GoogleTest executable (test_<name>, a "/" becoming "_"), registered with
# CTest. Its tests carry the label of the folder below tests/ that declares
# them ("reports" for a subsystem core, "reports/forms" for its windows), and
# those that need the database server "postgres" as well: every test named by
# TAVO_POSTGRES_TEST_NAMES, and those that match one of the POSTGRES_TESTS
# regular expressions (for a test that needs the server without that name).
# LABELS postgres is still taken and changes nothing: the label goes by test,
# never to a whole executable. tests/README.md describes the scheme. QT runs
# the tests on the offscreen platform with a QApplication.
function(tavo_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LINK;LABELS;POSTGRES_TESTS" ${ARGN})
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(folder STREQUAL "" OR folder MATCHES "^\\.\\.")
    message(FATAL_ERROR "tavo_add_test(${name}): declare tests in a folder below tests/")
  endif()
  foreach(label IN LISTS ARG_LABELS)
    if(NOT label STREQUAL "postgres")
      message(FATAL_ERROR "tavo_add_test(${name}): LABELS takes only \"postgres\"; "
                          "the folder label \"${folder}\" is given by the folder")
    endif()
  endforeach()
  string(REPLACE "/" "_" exe "test_${name}")
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock Threads::Threads)
  target_link_libraries(${exe} PRIVATE tavo_testsupport)
  # Window tests get a main() that makes the QApplication; the others the plain one.
  if(ARG_QT AND TARGET tavo_testmain_qt)
    target_link_libraries(${exe} PRIVATE tavo_testmain_qt)
  else()
    target_link_libraries(${exe} PRIVATE tavo_testmain)
  endif()
  target_compile_definitions(${exe} PRIVATE
    TAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TAVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(labels ${folder})
  set(env "")
  if(ARG_QT)
    set_target_properties(${exe} PROPERTIES AUTOMOC ON AUTOUIC ON)
    target_link_libraries(${exe} PRIVATE Qt6::Widgets Qt6::Test)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  # Every value-parameterised suite names its cases (a name generator), so the
  # CTest name is Suite.Test/CaseName alone: without NO_PRETTY_VALUES CMake keeps
  # "# GetParam() = <raw bytes>" in the name of a case that has a name.
  string(JOIN ":" childEntries ${TAVO_SHARED_CHILD_ENTRIES})
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 TEST_LIST ${exe}_TESTS NO_PRETTY_VALUES
    TEST_FILTER "-${childEntries}")
  # Labels and environment are set by a script that CTest runs after it has read
  # the discovered tests: lists given to the discovery itself lose their
  # separators on the way.
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${exe}_properties.cmake")
  set(props "LABELS [==[${labels}]==]")
  set(pgProps "LABELS [==[${labels};postgres]==]")
  if(env)
    string(APPEND props " ENVIRONMENT [==[${env}]==]")
    string(APPEND pgProps " ENVIRONMENT [==[${env}]==]")
  endif()
  set(pgNames ${TAVO_POSTGRES_TEST_NAMES} ${ARG_POSTGRES_TESTS})
  string(JOIN "|" pgRegex ${pgNames})
  file(WRITE "${script}"
    "if(${exe}_TESTS)\n"
    "  set_tests_properties(\${${exe}_TESTS} PROPERTIES ${props})\n"
    "  set(pgTests \"\")\n"
    "  foreach(test IN LISTS ${exe}_TESTS)\n"
    "    if(test MATCHES [==[${pgRegex}]==])\n"
    "      list(APPEND pgTests \"\${test}\")\n"
    "    endif()\n"
    "  endforeach()\n"
    "  if(pgTests)\n"
    "    set_tests_properties(\${pgTests} PROPERTIES ${pgProps})\n"
    "  endif()\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
