# Finds libgme and defines kestrune_gme, the library of tools/check that opens .ay files with it,
# renders them and measures the sound. Included by tools/ and by tests/interop/, whichever comes
# first (after include(CTest)); test for the target kestrune_gme to know whether libgme was found.
include_guard(GLOBAL)

set(KESTRUNE_HAVE_GME OFF)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(KESTRUNE_LIBGME QUIET IMPORTED_TARGET GLOBAL libgme)
endif()
if(TARGET PkgConfig::KESTRUNE_LIBGME)
  set(kestrune_gme_link PkgConfig::KESTRUNE_LIBGME)
  set(KESTRUNE_HAVE_GME ON)
else()
  find_library(KESTRUNE_GME_LIBRARY gme)
  find_path(KESTRUNE_GME_INCLUDE gme/gme.h)
  if(KESTRUNE_GME_LIBRARY AND KESTRUNE_GME_INCLUDE)
    add_library(kestrune_libgme UNKNOWN IMPORTED GLOBAL)
    set_target_properties(kestrune_libgme PROPERTIES IMPORTED_LOCATION ${KESTRUNE_GME_LIBRARY}
                                                     INTERFACE_INCLUDE_DIRECTORIES ${KESTRUNE_GME_INCLUDE})
    set(kestrune_gme_link kestrune_libgme)
    set(KESTRUNE_HAVE_GME ON)
  endif()
endif()

if(KESTRUNE_HAVE_GME)
  set(kestrune_gme_dir ${CMAKE_CURRENT_LIST_DIR}/../check)
  add_library(kestrune_gme STATIC ${kestrune_gme_dir}/gme_player.cc
                                  ${kestrune_gme_dir}/audio_analysis.cc ${kestrune_gme_dir}/wav_file.cc)
  target_include_directories(kestrune_gme PUBLIC ${kestrune_gme_dir})
  target_link_libraries(kestrune_gme PUBLIC ${kestrune_gme_link} PRIVATE kestrune_warnings)
  target_compile_features(kestrune_gme PUBLIC cxx_std_20)
endif()

# The configure output says only what is true of this build: a cross build looks for libgme built
# for the target, which the build machine's package is not; the interop tests exist only where
# tests are configured, and not for Windows.
if(KESTRUNE_HAVE_GME)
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
