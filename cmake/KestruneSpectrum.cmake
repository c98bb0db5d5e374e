# Finds libspectrum (Debian's libspectrum-dev), Fuse's library of Spectrum file formats, and
# defines the imported target kestrune_libspectrum; test for that target to know whether it was
# found. kestrune-rip reads snapshots with it.
include_guard(GLOBAL)

# Real snapshots of games with their music playing, beside the project; the tests and fuzz runs
# that read them skip them when the folder is absent. A worktree elsewhere names it with -D.
set(KESTRUNE_SNAPSHOTS_DIR "${PROJECT_SOURCE_DIR}/../shared/snapshots" CACHE PATH
    "Folder of real snapshots for the tests that read them")

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(KESTRUNE_LIBSPECTRUM QUIET IMPORTED_TARGET libspectrum)
endif()
if(KESTRUNE_LIBSPECTRUM_FOUND)
  add_library(kestrune_libspectrum INTERFACE IMPORTED GLOBAL)
  target_link_libraries(kestrune_libspectrum INTERFACE PkgConfig::KESTRUNE_LIBSPECTRUM)
  message(STATUS "libspectrum found (${KESTRUNE_LIBSPECTRUM_VERSION}): the snapshot reader and "
                 "kestrune-rip are built")
else()
  message(STATUS "libspectrum not found (install libspectrum-dev): the snapshot reader and "
                 "kestrune-rip are not built")
endif()
