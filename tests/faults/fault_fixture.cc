/*
 * Builds on disk the folders the program is run in, and looks after them for the length of a test.
 * SetUp makes an empty run folder and a marks folder under a temporary root, and one of the folder
 * functions then fills the run folder. A tmpfs has to be mounted before that, because it would
 * hide files already there, while ownership is handed over afterwards so that it reaches every
 * file. Functions that take away permission bits do so after their last file is written. TearDown
 * gives the bits back and removes the tree.
 */
#include "fault_fixture.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

#include "support/file_bytes.h"
#include "support/run_program.h"

namespace kestrune::faults {

namespace fs = std::filesystem;
using testing::WriteFile;

// Parentheses matter here: with braces the string would hold two characters, 16 and 0x76, instead
// of sixteen bytes.
const std::string kBlock(16, '\x76');
const std::string kOldOutput = "an older tune.ay that the run must not lose\n";

namespace {

// The length 100 and the default address #8000 appear again as bytes in ImageFor, so a change to
// either must be made in both places.
std::string ScriptNaming(const std::string& block, const std::string& address = "#8000") {
  return "newsong\r\nsonglength = 100\r\ncodename = " + block + "\r\ncodeaddress = " + address +
         "\r\n";
}

}  // namespace

// The file the standard script gives for a block of `block`, laid out by hand: one song without
// texts, so the author, misc and name pointers all reach the one empty text at 52, and the block
// data follow it at 53.
std::string ImageFor(const std::string& block) {
  // Numbers are stored high byte first, and a pointer counts from its own position: the one at 12
  // holds 40, and 12 + 40 = 52. A byte added or removed changes every pointer that reaches across
  // it.
  std::string image = "ZXAYEMUL";
  const auto bytes = [&image](std::initializer_list<int> values) {
    for (const int value : values) image.push_back(static_cast<char>(value));
  };
  const int size = static_cast<int>(block.size());
  bytes({0, 0, 0, 0});              // file and player version, no special player
  bytes({0, 40, 0, 38});            // author at 12 -> 52, misc at 14 -> 52
  bytes({0, 0, 0, 2});              // last song 0, first song 0, songs at 18 -> 20
  bytes({0, 32, 0, 2});             // song 0: name at 20 -> 52, data at 22 -> 24
  bytes({0, 1, 2, 3, 0, 100});      // channels, length 100 frames
  bytes({0, 0, 0, 0, 0, 4, 0, 8});  // no fade, registers 0, points at 34 -> 38, blocks 36 -> 44
  bytes({0, 0, 0, 0, 0, 0});        // stack, init, interrupt
  // A block of 4000 bytes is 0x0FA0, written as 0x0F and 0xA0. Two bytes hold at most 65535, so
  // `block` must not be longer.
  bytes({0x80, 0, size >> 8, size & 0xFF, 0, 5, 0, 0});  // #8000, length, data at 48 -> 53; end
  bytes({0});                                            // the empty text
  return image + block;
}

// --- Folders -----------------------------------------------------------------------------------

void Standard(const fs::path& folder) {
  WriteFile(folder / "tune.ini", ScriptNaming("block.bin"));
  WriteFile(folder / "block.bin", kBlock);
  WriteFile(folder / "tune.ay", kOldOutput);
}

void StandardWithoutOutput(const fs::path& folder) {
  WriteFile(folder / "tune.ini", ScriptNaming("block.bin"));
  WriteFile(folder / "block.bin", kBlock);
}

void ScriptMissing(const fs::path& folder) {
  WriteFile(folder / "block.bin", kBlock);
  WriteFile(folder / "tune.ay", kOldOutput);
}

void ScriptIsFolder(const fs::path& folder) {
  // Starts from the folder without a script, because the name tune.ini must still be free for the
  // folder made next.
  ScriptMissing(folder);
  fs::create_directory(folder / "tune.ini");
}

void ScriptLoops(const fs::path& folder) {
  ScriptMissing(folder);
  // The target is relative to the link's own folder, so the link leads back to itself and opening
  // it fails with ELOOP.
  fs::create_symlink("tune.ini", folder / "tune.ini");
}

void ScriptUnreadable(const fs::path& folder) {
  Standard(folder);
  // Mode 000 stops only a process without root's rights, so this fixture has its effect when the
  // run is made as another user.
  fs::permissions(folder / "tune.ini", fs::perms::none);
}

void BlockMissing(const fs::path& folder) {
  WriteFile(folder / "tune.ini", ScriptNaming("block.bin"));
  WriteFile(folder / "tune.ay", kOldOutput);
}

void BlockIsFolder(const fs::path& folder) {
  BlockMissing(folder);
  fs::create_directory(folder / "block.bin");
}

void BlockIsFifo(const fs::path& folder) {
  BlockMissing(folder);
  // Opening a FIFO for reading normally waits until somebody opens it for writing, and nobody does
  // so here.
  ASSERT_EQ(::mkfifo((folder / "block.bin").c_str(), 0644), 0);
}

void BlockIsDevZero(const fs::path& folder) {
  BlockMissing(folder);
  fs::create_symlink("/dev/zero", folder / "block.bin");
}

void BlockTooLarge(const fs::path& folder) {
  WriteFile(folder / "tune.ini", ScriptNaming("block.bin", "#0001"));
  // One byte more than a 16-bit length can state.
  WriteFile(folder / "block.bin", std::string(65536, '\x11'));
  WriteFile(folder / "tune.ay", kOldOutput);
}

void BlockUnreadable(const fs::path& folder) {
  Standard(folder);
  fs::permissions(folder / "block.bin", fs::perms::none);
}

void BlockOf4000(const fs::path& folder) {
  WriteFile(folder / "tune.ini", ScriptNaming("block.bin", "#1000"));
  WriteFile(folder / "block.bin", std::string(4000, '\x22'));
  WriteFile(folder / "tune.ay", kOldOutput);
}

void BlockOf60000(const fs::path& folder) {
  // The lower address leaves room for the block: #1000 is 4096, and 4096 + 60000 = 64096 stays
  // below 65536, where #8000 would give 92768.
  WriteFile(folder / "tune.ini", ScriptNaming("block.bin", "#1000"));
  WriteFile(folder / "block.bin", std::string(60000, '\x33'));
  WriteFile(folder / "tune.ay", kOldOutput);
}

void HugeLine(const fs::path& folder) {
  const fs::path script = folder / "tune.ini";
  WriteFile(script, "name = ");
  // Growing the file fills it with NUL bytes without writing them, so the line has no end and the
  // 128 MiB take almost no disk space.
  fs::resize_file(script, std::uintmax_t{128} << 20);
  WriteFile(folder / "tune.ay", kOldOutput);
}

void FolderNotWritable(const fs::path& folder) {
  StandardWithoutOutput(folder);
  // Must come last: without the write bit the folder takes no new files, unless root makes them.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
}

void FolderNotWritableOutputWritable(const fs::path& folder) {
  Standard(folder);
  fs::permissions(folder / "tune.ay", static_cast<fs::perms>(0604));
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
}

void OutputReadOnly(const fs::path& folder) {
  Standard(folder);
  fs::permissions(folder / "tune.ay", static_cast<fs::perms>(0444));
}

void OutputIsFolder(const fs::path& folder) {
  StandardWithoutOutput(folder);
  fs::create_directory(folder / "tune.ay");
  WriteFile(folder / "tune.ay" / "inside", "kept\n");
}

void OutputLoops(const fs::path& folder) {
  StandardWithoutOutput(folder);
  fs::create_symlink("tune.ay", folder / "tune.ay");
}

void OutputToDevFull(const fs::path& folder) {
  StandardWithoutOutput(folder);
  // Opening /dev/full succeeds and each write to it fails with "no space left", so the failure
  // comes only once data are written.
  fs::create_symlink("/dev/full", folder / "tune.ay");
}

void OutputToDevNull(const fs::path& folder) {
  StandardWithoutOutput(folder);
  fs::create_symlink("/dev/null", folder / "tune.ay");
}

void OutputIsFifo(const fs::path& folder) {
  StandardWithoutOutput(folder);
  // A blocking open for writing waits for a reader; OpenFifoReader provides one.
  ASSERT_EQ(::mkfifo((folder / "tune.ay").c_str(), 0640), 0);
}

void OutputLinked(const fs::path& folder) {
  StandardWithoutOutput(folder);
  fs::create_directory(folder / "elsewhere");
  WriteFile(folder / "elsewhere" / "real.ay", kOldOutput);
  // Set explicitly, because the bits of a newly written file depend on the umask.
  fs::permissions(folder / "elsewhere" / "real.ay", static_cast<fs::perms>(0640));
  fs::create_symlink("elsewhere/real.ay", folder / "tune.ay");
}

void OutputLinkedNowhere(const fs::path& folder) {
  StandardWithoutOutput(folder);
  fs::create_directory(folder / "elsewhere");
  fs::create_symlink("elsewhere/new.ay", folder / "tune.ay");
}

const std::string kLongScriptName(252, 'x');
// 252 + 3 = 255 bytes. It is built from the constant above, which must stay defined before it in
// this file.
const std::string kLongOutputName = kLongScriptName + ".ay";

void LongNames(const fs::path& folder) {
  WriteFile(folder / kLongScriptName, ScriptNaming("block.bin"));
  WriteFile(folder / "block.bin", kBlock);
  WriteFile(folder / kLongOutputName, kOldOutput);
}

void SharedFolder(const fs::path& folder) {
  Standard(folder);
  fs::permissions(folder / "tune.ay", static_cast<fs::perms>(0666));
  // The leading 1 is the sticky bit: in such a folder only the owner of a file, the owner of the
  // folder or root may rename or remove the file.
  fs::permissions(folder, static_cast<fs::perms>(01777));
}

// Meant to follow GiveToNobody, whose work it undoes for the folder and the old output alone; the
// script and block keep their owner.
void BackToRoot(const fs::path& folder) {
  ASSERT_EQ(::lchown(folder.c_str(), 0, 0), 0);
  ASSERT_EQ(::lchown((folder / "tune.ay").c_str(), 0, 0), 0);
}

void OutputWithOddBits(const fs::path& folder) {
  Standard(folder);
  fs::permissions(folder / "tune.ay", static_cast<fs::perms>(0604));
}

// --- The test fixture ---------------------------------------------------------------------------

void FaultRow::SetUp() {
  root_ = testing::MakeTemporaryFolder("kestrune-fault-");
  ASSERT_FALSE(root_.empty());
  folder_ = root_ / "run";
  marks_ = root_ / "marks";
  fs::create_directory(folder_);
  fs::create_directory(marks_);
}

void FaultRow::TearDown() {
  // The descriptor and the mount go first. The detaching unmount works even while the folder is
  // still in use, and the files on the tmpfs go with it.
  if (fifo_reader_ >= 0) ::close(fifo_reader_);
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(root_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator enters a folder on the following increment, so its bits must be restored before
    // that. Links are passed over, since changing permissions through one would alter its target.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

bool FaultRow::MountTmpfs(const char* options) {
  if (::unshare(CLONE_NEWNS) != 0) return false;
  // Mounts are made private before the tmpfs is added; otherwise it could spread from the new
  // namespace to the machine's own.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options) != 0) return false;
  // Set only after the last step succeeded, so TearDown does not unmount what was never mounted.
  mounted_ = true;
  return true;
}

// Changing owners needs root's rights. lchown acts on a link itself, so a link to /dev/null or
// /dev/full leaves the device alone.
void FaultRow::GiveToNobody() {
  ASSERT_EQ(::lchown(root_.c_str(), kNobody, kNobody), 0);
  for (const fs::path& top : {folder_, marks_}) {
    ASSERT_EQ(::lchown(top.c_str(), kNobody, kNobody), 0);
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
      ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
  }
}

int FaultRow::OpenFifoReader(const fs::path& path) {
  // O_NONBLOCK lets the open return at once though no writer exists yet, and O_CLOEXEC keeps the
  // descriptor out of programs started later. Once a reader is open, further calls return the same
  // descriptor, whatever the path.
  if (fifo_reader_ < 0) fifo_reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  return fifo_reader_;
}

}  // namespace kestrune::faults
