# Finds libz80ex and defines kestrune_length, the library of tools/check/length that finds song
# lengths by running the songs' Z80 code. Included by tools/, tests/length/ and bench/, whichever
# comes first; test for the target kestrune_length to know whether libz80ex was found. Debian's
# libz80ex-dev ships no pkg-config file, so the header and the library are looked for directly.
include_guard(GLOBAL)

find_path(KESTRUNE_Z80EX_INCLUDE z80ex/z80ex.h)
find_library(KESTRUNE_Z80EX_LIBRARY NAMES libz80ex.a z80ex)

if(KESTRUNE_Z80EX_INCLUDE AND KESTRUNE_Z80EX_LIBRARY)
  add_library(kestrune_libz80ex UNKNOWN IMPORTED GLOBAL)
  set_target_properties(kestrune_libz80ex PROPERTIES
                        IMPORTED_LOCATION ${KESTRUNE_Z80EX_LIBRARY}
                        INTERFACE_INCLUDE_DIRECTORIES ${KESTRUNE_Z80EX_INCLUDE})
  set(kestrune_length_dir ${CMAKE_CURRENT_LIST_DIR}/../check/length)
  add_library(kestrune_length STATIC
    ${kestrune_length_dir}/song_length.cc
    ${kestrune_length_dir}/player_machine.cc
    ${kestrune_length_dir}/sound_tracker.cc
    ${kestrune_length_dir}/sound_stream.cc
    ${kestrune_length_dir}/heard_compare.cc
    ${kestrune_length_dir}/heard_fingerprint.cc
    ${kestrune_length_dir}/state_hash.cc
    ${kestrune_length_dir}/exact_loop.cc
    ${kestrune_length_dir}/audible_loop.cc
  )
  target_include_directories(kestrune_length PUBLIC ${kestrune_length_dir})
  target_link_libraries(kestrune_length PUBLIC kestrune_warnings PRIVATE kestrune_libz80ex)
  target_compile_features(kestrune_length PUBLIC cxx_std_20)
  message(STATUS "libz80ex found (${KESTRUNE_Z80EX_LIBRARY}): the song length library, its tests "
                 "and its benchmark are built")
else()
  message(STATUS "libz80ex not found (install libz80ex-dev): the song length library is not "
                 "built and its tests report themselves skipped")
endif()
