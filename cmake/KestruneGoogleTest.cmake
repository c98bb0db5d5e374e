# GoogleTest for the tests. A native build takes the system's; a cross build compiles it for the
# target from its sources (Debian's googletest package installs them in /usr/src/googletest),
# since the system's libraries are built for the build machine. Either way the targets
# GTest::gtest and GTest::gtest_main exist afterwards.
include_guard(GLOBAL)

if(CMAKE_CROSSCOMPILING)
  set(KESTRUNE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
      "GoogleTest sources, compiled for the target in a cross build")
  if(NOT EXISTS ${KESTRUNE_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${KESTRUNE_GOOGLETEST_SOURCE} (Debian package "
                        "googletest, or set KESTRUNE_GOOGLETEST_SOURCE)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  # SYSTEM: its headers are not held to the project's warnings.
  add_subdirectory(${KESTRUNE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL
                   SYSTEM)
  foreach(library gtest gtest_main)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
  message(STATUS "GoogleTest compiled for the target from ${KESTRUNE_GOOGLETEST_SOURCE}")
else()
  find_package(GTest REQUIRED)
endif()
