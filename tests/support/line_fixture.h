// A description that already has a current song with one block, for tests of script lines.
#ifndef KESTRUNE_TESTS_SUPPORT_LINE_FIXTURE_H_
#define KESTRUNE_TESTS_SUPPORT_LINE_FIXTURE_H_

#include "model/module_description.h"
#include "script/script_line.h"

namespace kestrune::testing {

// A description after "newsong" and "codename = block.bin".
inline ModuleDescription ModuleWithOneBlock() {
  ModuleDescription module;
  ResetModule(module);
  AddSong(module);
  SongBlock block;
  block.fileIndex = InternBlockFile(module, "block.bin");
  module.CurrentSong().blocks.push_back(block);
  return module;
}

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_LINE_FIXTURE_H_
