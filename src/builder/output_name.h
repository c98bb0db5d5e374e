// The name of the file a script builds.
#ifndef KESTRUNE_BUILDER_OUTPUT_NAME_H_
#define KESTRUNE_BUILDER_OUTPUT_NAME_H_

#include <string>
#include <string_view>

namespace kestrune {

// The script path with its last full stop and everything after it (wherever it stands, folder
// names included) replaced by ".ay"; without a full stop, ".ay" appended.
std::string OutputPathFor(std::string_view script_path);

}  // namespace kestrune

#endif  // KESTRUNE_BUILDER_OUTPUT_NAME_H_
