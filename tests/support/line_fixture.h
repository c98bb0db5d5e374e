// Runs script lines against a description that already has a current song with one block.
#ifndef KESTRUNE_TESTS_SUPPORT_LINE_FIXTURE_H_
#define KESTRUNE_TESTS_SUPPORT_LINE_FIXTURE_H_

#include <string_view>

#include "base/status.h"
#include "model/module_description.h"
#include "script/script_line.h"

namespace kestrune::testing {

// The outcome of a line: -1 when it was accepted, else its line error code.
inline int LineOutcome(const Status& status) {
  if (status.ok()) return -1;
  return status.kind() == FailureKind::kLine ? status.code() : 100 + status.code();
}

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
