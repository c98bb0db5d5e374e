#include "builder/pipeline.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "builder/ay_writer.h"
#include "builder/build_errors.h"
#include "builder/check_module.h"
#include "builder/layout_planner.h"
#include "io/io_failure.h"
#include "io/output_file.h"
#include "io/script_file.h"
#include "script/read_script.h"

namespace kestrune {
namespace {

// Runs `stage`, turning an allocation that fails anywhere inside it into the out-of-memory
// failure; nothing else is thrown by the program's own code.
template <typename Stage>
auto GuardMemory(Stage&& stage) -> decltype(stage()) {
  try {
    return stage();
  } catch (const std::bad_alloc&) {
    return FailOutOfMemory(FailureSite::kAllocate);
  } catch (const std::length_error&) {
    return FailOutOfMemory(FailureSite::kAllocate);
  }
}

// The output file, created by the first bytes written to it: a run that fails before the
// writing begins creates nothing and leaves an existing output as it was.
class DeferredOutput : public ByteSink {
 public:
  explicit DeferredOutput(std::string path) : path_(std::move(path)) {}

  Status Append(std::string_view bytes) override {
    if (!file_) {
      Result<std::unique_ptr<OutputFile>> created = OutputFile::Create(path_);
      if (!created.ok()) return std::move(created).status();
      file_ = std::move(created).value();
    }
    return file_->Append(bytes);
  }

  // REQUIRES: something was appended.
  Status Commit() { return file_->Commit(); }

 private:
  std::string path_;
  std::unique_ptr<OutputFile> file_;
};

// The hints of a failed build that depend on where the script is and what its bytes look like.
void AddPlaceHints(Status& status, const ScriptFile& script) {
  const bool line_or_check =
      status.kind() == FailureKind::kLine || status.kind() == FailureKind::kCheck;
  if (line_or_check && script.OnlyLineFeeds()) {
    status.AddHint(
        "the script's lines end with LF alone, but lines end only at CR or CR LF, so "
        "it reads as one line; convert it with: " +
        LineEndConversionCommand(script.path()));
  }
  if (status.kind() == FailureKind::kBuild &&
      status.code() == static_cast<int>(BuildErrorCode::kBlockFileNotOpenable)) {
    status.AddHint("block files are looked for in the current folder, " + CurrentFolder());
    const std::string folder = FolderOfPath(script.path());
    if (!IsCurrentFolder(folder)) {
      status.AddHint("names are not taken relative to the script's folder, " + folder +
                     "; run kestrune from there or name the files from here");
    }
  }
}

}  // namespace

Status BuildAy(ByteSource& script, BlockFileSource& files, ByteSink& out) {
  return GuardMemory([&]() -> Status {
    ModuleDescription module;
    KESTRUNE_RETURN_IF_ERROR(ReadScript(script, module));
    KESTRUNE_RETURN_IF_ERROR(script.Close());
    KESTRUNE_RETURN_IF_ERROR(CheckModule(module));
    Result<PlannedLayout> layout = PlanLayout(module, files);
    if (!layout.ok()) return std::move(layout).status();
    return WriteAyFile(module, layout.value(), files, out);
  });
}

Status BuildAyFromScriptFile(std::string_view script_path, BlockFileSource& files, ByteSink& out) {
  return GuardMemory([&]() -> Status {
    Result<std::unique_ptr<ScriptFile>> script = ScriptFile::Open(script_path);
    if (!script.ok()) return std::move(script).status();
    Status status = BuildAy(*script.value(), files, out);
    if (!status.ok()) AddPlaceHints(status, *script.value());
    return status;
  });
}

Status BuildAyFile(std::string_view script_path, std::string output_path, BlockFileSource& files) {
  DeferredOutput output(std::move(output_path));
  KESTRUNE_RETURN_IF_ERROR(BuildAyFromScriptFile(script_path, files, output));
  return GuardMemory([&] { return output.Commit(); });
}

Result<std::string> BuildAyImageFromScript(std::string_view script_path, BlockFileSource& files) {
  StringSink image;
  KESTRUNE_RETURN_IF_ERROR(BuildAyFromScriptFile(script_path, files, image));
  return std::move(image).TakeBytes();
}

Result<std::string> BuildAyImage(std::string_view script, BlockFileSource& files) {
  MemoryByteSource source(script);
  StringSink image;
  KESTRUNE_RETURN_IF_ERROR(BuildAy(source, files, image));
  return std::move(image).TakeBytes();
}

}  // namespace kestrune
