/*
 * Runs a build from script to .ay bytes, with a script file or bytes in memory as the source. Both
 * builds read the lines into a ModuleDescription, check it, plan the layout and then write, and
 * the first failure ends the run. The order matters: PlanLayout requires a module that CheckModule
 * has accepted, and the writers need the finished layout.
 */
#include "driver/run.h"

#include <new>
#include <stdexcept>

#include "builder/ay_writer.h"
#include "builder/check_module.h"
#include "builder/file_access.h"
#include "builder/layout_planner.h"
#include "model/failure.h"
#include "script/script_line.h"

namespace kestrune {
namespace {

// Runs `stage`, turning an allocation that fails anywhere inside it into the out-of-memory
// failure; nothing else is thrown by the program's own code.
template <typename Stage>
auto GuardMemory(Stage&& stage) -> decltype(stage()) {
  // The failure returned below must convert to the stage's own return type, as it does for both
  // Status and Result stages.
  try {
    return stage();
  } catch (const std::bad_alloc&) {
    return FailOutOfMemory(FailureSite::kAllocate);
  } catch (const std::length_error&) {
    return FailOutOfMemory(FailureSite::kAllocate);
  }
}

Status OpenAndReadScript(std::string_view script_path, ModuleDescription& module) {
  Result<InputFile> script = InputFile::Open(script_path, false, FailureSite::kOpenScript);
  if (!script.ok()) return std::move(script).status();
  // A folder opens for reading on some systems, but it is no script.
  Result<FileInfo> info = script.value().Stat(FailureSite::kStatScript);
  if (!info.ok()) return std::move(info).status();
  // Reported as denied access at the open step, although the open itself succeeded.
  if (info.value().directory) return FailUnhandled(kIoAccessDenied, FailureSite::kOpenScript);
  FileByteSource source(script.value());
  KESTRUNE_RETURN_IF_ERROR(ReadScript(source, module));
  // A failed close fails the read, even with all lines parsed.
  return script.value().Close(FailureSite::kCloseScript);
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
    // Counted before parsing, so that a failure names the line just read.
    ++module.LineCounter;
    Status status = ParseScriptLine(module, line);
    if (!status.ok()) {
      // Parse failures get the line number; a failure of the reader itself is returned above
      // without one.
      status.set_line(module.LineCounter);
      return status;
    }
  }
}

Status BuildAyFile(std::string_view script_path, BlockFileSource& files) {
  return GuardMemory([&]() -> Status {
    // Declared inside the stage, so that allocations made while filling it are guarded too.
    ModuleDescription module;
    KESTRUNE_RETURN_IF_ERROR(OpenAndReadScript(script_path, module));
    KESTRUNE_RETURN_IF_ERROR(CheckModule(module));
    Result<PlannedLayout> layout = PlanLayout(module, files);
    if (!layout.ok()) return std::move(layout).status();
    return WriteAyFile(module, layout.value(), script_path, files);
  });
}

Result<std::string> BuildAyImage(std::string_view script, BlockFileSource& files) {
  return GuardMemory([&]() -> Result<std::string> {
    ModuleDescription module;
    MemoryByteSource source(script);
    KESTRUNE_RETURN_IF_ERROR(ReadScript(source, module));
    KESTRUNE_RETURN_IF_ERROR(CheckModule(module));
    Result<PlannedLayout> layout = PlanLayout(module, files);
    if (!layout.ok()) return std::move(layout).status();
    StringSink image;
    // On failure the partly filled image is dropped and just the Status is returned.
    KESTRUNE_RETURN_IF_ERROR(SerializeAyFile(module, layout.value(), files, image));
    return image.bytes();
  });
}

}  // namespace kestrune
