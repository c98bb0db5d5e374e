/*
 * Derives an output path from a script path by text alone.
 */
#include "builder/output_name.h"

namespace kestrune {

std::string OutputPathFor(std::string_view script_path) {
  // Without a full stop this is npos, and substr keeps everything.
  const std::size_t dot = script_path.rfind('.');
  std::string path(script_path.substr(0, dot));
  path.append(".ay");
  return path;
}

}  // namespace kestrune
