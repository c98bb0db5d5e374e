// The folders the fault rows run in: the standard fixture (tune.ini names block.bin, 16 bytes
// loaded at #8000, and an older tune.ay stands beside them) and its variations, the image the
// standard script gives, and the test fixture that makes and removes a row's folders.
#ifndef KESTRUNE_TESTS_FAULTS_FAULT_FIXTURE_H_
#define KESTRUNE_TESTS_FAULTS_FAULT_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fault_row.h"

namespace kestrune::faults {

extern const std::string kBlock;      // the standard block.bin
extern const std::string kOldOutput;  // the older tune.ay that a failed run must not lose

// The file the standard script gives for a block of `block`, laid out by hand.
std::string ImageFor(const std::string& block);

// Each prepares the empty `folder`; a fixture that cannot be made is a fatal test failure.
void Standard(const std::filesystem::path& folder);
void StandardWithoutOutput(const std::filesystem::path& folder);
// The script missing, a folder, a link to itself, or of mode 000.
void ScriptMissing(const std::filesystem::path& folder);
void ScriptIsFolder(const std::filesystem::path& folder);
void ScriptLoops(const std::filesystem::path& folder);
void ScriptUnreadable(const std::filesystem::path& folder);
// The block file itself in some other shape; the script and the old output as in Standard.
void BlockMissing(const std::filesystem::path& folder);
void BlockIsFolder(const std::filesystem::path& folder);
void BlockIsFifo(const std::filesystem::path& folder);
void BlockIsDevZero(const std::filesystem::path& folder);
void BlockTooLarge(const std::filesystem::path& folder);  // 65536 bytes
void BlockUnreadable(const std::filesystem::path& folder);
// 4000 bytes of block against a file-size limit of 1000.
void BlockOf4000(const std::filesystem::path& folder);
// 60000 bytes of block, more than the small tmpfs has left once the script and old output are in.
void BlockOf60000(const std::filesystem::path& folder);
// A script of one line of 128 MiB (sparse: NUL bytes, which a text keeps): more than the
// address-space limit lets the program hold.
void HugeLine(const std::filesystem::path& folder);
// The folder of mode 500, with no output or with a tune.ay of mode 604.
void FolderNotWritable(const std::filesystem::path& folder);
void FolderNotWritableOutputWritable(const std::filesystem::path& folder);
// tune.ay of mode 444, a folder (with a file in it), a link to itself, to /dev/full or
// /dev/null, a FIFO, or of mode 604.
void OutputReadOnly(const std::filesystem::path& folder);
void OutputIsFolder(const std::filesystem::path& folder);
void OutputLoops(const std::filesystem::path& folder);
void OutputToDevFull(const std::filesystem::path& folder);
void OutputToDevNull(const std::filesystem::path& folder);
void OutputIsFifo(const std::filesystem::path& folder);
void OutputWithOddBits(const std::filesystem::path& folder);
// tune.ay links to elsewhere/real.ay, an older output with bits of its own.
void OutputLinked(const std::filesystem::path& folder);
// tune.ay links to elsewhere/new.ay, which is not there yet.
void OutputLinkedNowhere(const std::filesystem::path& folder);
// The standard fixture under the longest names: a script of 252 bytes without a full stop, so
// that its older output, kLongOutputName, has the 255 bytes a name may have at most.
extern const std::string kLongScriptName;
extern const std::string kLongOutputName;
void LongNames(const std::filesystem::path& folder);
// A shared folder like /tmp: sticky and open to all, the folder and an older tune.ay (writable
// by all) belonging to root (BackToRoot), so that nobody may write the output but not replace it.
void SharedFolder(const std::filesystem::path& folder);
void BackToRoot(const std::filesystem::path& folder);

// A row's folders under a fresh temporary root: `folder()` the program runs in, `marks()` where
// the shim leaves its marks. Removes them whatever their bits, and undoes the tmpfs.
class FaultRow : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the run's folder a small tmpfs with `options` in a mount namespace of this process.
  // Returns false when the machine does not allow it.
  bool MountTmpfs(const char* options);
  // Hands the whole fixture to nobody, so that a run as nobody meets the permission bits alone.
  void GiveToNobody();

  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& marks() const { return marks_; }
  // A reader held open on the FIFO `path`, so that the program's open for writing succeeds;
  // closed at the end of the test. Returns the descriptor, or -1.
  int OpenFifoReader(const std::filesystem::path& path);

 private:
  std::filesystem::path root_;
  std::filesystem::path folder_;
  std::filesystem::path marks_;
  bool mounted_ = false;
  int fifo_reader_ = -1;
};

}  // namespace kestrune::faults

#endif  // KESTRUNE_TESTS_FAULTS_FAULT_FIXTURE_H_
