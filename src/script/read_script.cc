#include "script/read_script.h"

#include "script/line_reader.h"
#include "script/script_line.h"

namespace kestrune {

Status ReadScript(ByteSource& source, ModuleDescription& module) {
  ResetModule(module);
  ScriptLineReader reader(source);
  std::string_view line;
  for (;;) {
    Result<bool> more = reader.Next(&line);
    if (!more.ok()) return std::move(more).status();
    if (!more.value()) return Status();
    ++module.LineCounter;
    Status status = ParseScriptLine(module, line);
    if (!status.ok()) {
      status.set_line(module.LineCounter);
      return status;
    }
  }
}

}  // namespace kestrune
