# Finds libgme and defines the imported target kestrune_libgme, once (include_guard), for src/,
# tests/ and bench/ alike; test for the target to know whether libgme was found. kestrune-check's
# libraries on it are defined in src/check.
include_guard(GLOBAL)

find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(KESTRUNE_LIBGME QUIET IMPORTED_TARGET GLOBAL libgme)
endif()
if(TARGET PkgConfig::KESTRUNE_LIBGME)
  add_library(kestrune_libgme INTERFACE IMPORTED GLOBAL)
  set_target_properties(kestrune_libgme PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::KESTRUNE_LIBGME)
else()
  find_library(KESTRUNE_GME_LIBRARY gme)
  find_path(KESTRUNE_GME_INCLUDE gme/gme.h)
  if(KESTRUNE_GME_LIBRARY AND KESTRUNE_GME_INCLUDE)
    add_library(kestrune_libgme UNKNOWN IMPORTED GLOBAL)
    set_target_properties(kestrune_libgme PROPERTIES IMPORTED_LOCATION ${KESTRUNE_GME_LIBRARY}
                                                     INTERFACE_INCLUDE_DIRECTORIES ${KESTRUNE_GME_INCLUDE})
  endif()
endif()

# The configure output says only what is true of this build: a cross build looks for libgme built
# for the target, which the build machine's package is not; the interop tests exist only where
# tests are configured, and not for Windows.
if(TARGET kestrune_libgme)
  set(kestrune_gme_news "libgme found: kestrune-check plays the songs it inspects")
  set(kestrune_gme_tests "the interop tests are built")
elseif(CMAKE_CROSSCOMPILING)
  set(kestrune_gme_news "libgme is not available for the target \
(${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}): kestrune-check inspects without playing")
  set(kestrune_gme_tests "the interop tests report themselves skipped")
else()
  set(kestrune_gme_news "libgme not found (install libgme-dev): kestrune-check inspects without \
playing")
  set(kestrune_gme_tests "the interop tests report themselves skipped")
endif()
if(BUILD_TESTING AND NOT WIN32)
  string(APPEND kestrune_gme_news ", and ${kestrune_gme_tests}")
endif()
message(STATUS "${kestrune_gme_news}")
