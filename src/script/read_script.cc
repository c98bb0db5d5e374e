/*
 * Pulls script lines one at a time from a ScriptLineReader and applies each to the module through
 * ParseScriptLine, until the reader has no more or something fails. A failed line gets its number
 * before its hints, because the first hint quotes status.line(). A failure of the reader itself is
 * passed on as it came.
 */
#include "script/read_script.h"

#include <string>

#include "base/printable.h"
#include "script/keyword_suggestion.h"
#include "script/line_errors.h"
#include "script/line_reader.h"
#include "script/script_line.h"

namespace kestrune {
namespace {

// What a person needs beside a line error: the line as it reads and, for a key that is no
// keyword, the keyword it was most likely meant to be.
void AddLineHints(Status& status, std::string_view line) {
  status.AddHint("line " + std::to_string(status.line()) + " reads " + Printable(line));
  const std::string_view trimmed = TrimBlanks(line);
  const std::size_t equals = trimmed.find('=');
  if (status.code() == static_cast<int>(LineErrorCode::kBadLineStructure)) {
    if (equals != std::string_view::npos) {
      status.AddHint("a line is \"keyword = value\", with something on both sides of the \"=\"");
    } else if (NearestKeyword(trimmed) == "newsong") {
      status.AddHint("did you mean \"newsong\"?");
    } else {
      status.AddHint("a line is \"keyword = value\" or \"newsong\"; there are no comments");
    }
    return;
  }
  if (status.code() != static_cast<int>(LineErrorCode::kUnknownKeyword)) return;
  // This error arises only after ParseScriptLine has found an "=", so `equals` is a real position
  // here and not npos.
  const std::string_view key = TrimBlanks(trimmed.substr(0, equals));
  const std::optional<std::string_view> nearest = NearestKeyword(key);
  if (!nearest) return;
  if (*nearest == "newsong") {
    status.AddHint("newsong takes no value: it stands alone on its line");
  } else {
    status.AddHint("did you mean \"" + std::string(*nearest) + "\"?");
  }
}

}  // namespace

Status ReadScript(ByteSource& source, ModuleDescription& module) {
  ResetModule(module);
  ScriptLineReader reader(source);
  std::string_view line;
  for (;;) {
    Result<bool> more = reader.Next(&line);
    if (!more.ok()) return std::move(more).status();
    if (!more.value()) return Status();
    // Counted before parsing and for blank lines too, so that an error names the line's true place
    // in the script.
    ++module.LineCounter;
    Status status = ParseScriptLine(module, line);
    if (!status.ok()) {
      status.set_line(module.LineCounter);
      AddLineHints(status, line);
      return status;
    }
  }
}

}  // namespace kestrune
