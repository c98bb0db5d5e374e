# Finds libz80ex and defines the imported target kestrune_libz80ex, once (include_guard), for
# src/, tests/, fuzz/ and bench/ alike; test for the target to know whether libz80ex was found.
# The machine on it is src/machine. Debian's libz80ex-dev ships no pkg-config file, so the header
# and the library are looked for directly.
include_guard(GLOBAL)

find_path(KESTRUNE_Z80EX_INCLUDE z80ex/z80ex.h)
find_library(KESTRUNE_Z80EX_LIBRARY NAMES libz80ex.a z80ex)

if(KESTRUNE_Z80EX_INCLUDE AND KESTRUNE_Z80EX_LIBRARY)
  add_library(kestrune_libz80ex UNKNOWN IMPORTED GLOBAL)
  set_target_properties(kestrune_libz80ex PROPERTIES
                        IMPORTED_LOCATION ${KESTRUNE_Z80EX_LIBRARY}
                        INTERFACE_INCLUDE_DIRECTORIES ${KESTRUNE_Z80EX_INCLUDE})
  # The tests are named only where they are configured; the benchmark says so in bench/.
  set(kestrune_z80ex_news "the song length library is built")
  if(BUILD_TESTING)
    string(APPEND kestrune_z80ex_news ", and its tests")
  endif()
  message(STATUS "libz80ex found (${KESTRUNE_Z80EX_LIBRARY}): ${kestrune_z80ex_news}")
else()
  set(kestrune_z80ex_news "the song length library is not built")
  if(BUILD_TESTING)
    string(APPEND kestrune_z80ex_news ", and its tests report themselves skipped")
  endif()
  message(STATUS "libz80ex not found (install libz80ex-dev): ${kestrune_z80ex_news}")
endif()
