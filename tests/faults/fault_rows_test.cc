// The program when things go wrong around it: missing and odd files, refused permissions, full
// disks, limits, calls that fail part-way, files that change under it, and signals. One table,
// one row per fault: how the fault is made, the report the program must print, its exit status,
// and what the run's folder holds afterwards. Every row compares the whole folder before and
// after the run: a failed run leaves it exactly as it was (an existing output byte for byte, no
// temporary ".tune.ay.XXXXXX"), a successful one changes nothing but the output's content.
//
// Each row is a test of its own. A row that needs what the machine lacks (a mount namespace, a
// run without sanitizer) reports itself skipped: the program exits 77 when the one row it ran
// was skipped, and the tests carry SKIP_RETURN_CODE 77.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kestrune {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// The standard fixture: tune.ini names block.bin, 16 bytes loaded at #8000, and an older
// tune.ay stands beside them.
const std::string kBlock(16, '\x76');
const std::string kOldOutput = "an older tune.ay that the run must not lose\n";

std::string ScriptNaming(const std::string& block, const std::string& address = "#8000") {
  return "newsong\r\nsonglength = 100\r\ncodename = " + block + "\r\ncodeaddress = " + address +
         "\r\n";
}

// The file the standard script gives for a block of `block`, laid out by hand: one song without
// texts, so the author, misc and name pointers all reach the one empty text at 52, and the block
// data follow it at 53.
std::string ImageFor(const std::string& block) {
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
  bytes({0x80, 0, size >> 8, size & 0xFF, 0, 5, 0, 0});  // #8000, length, data at 48 -> 53; end
  bytes({0});                                            // the empty text
  return image + block;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- Fixtures -----------------------------------------------------------------------------------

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
  ScriptMissing(folder);
  fs::create_directory(folder / "tune.ini");
}

void ScriptLoops(const fs::path& folder) {
  ScriptMissing(folder);
  fs::create_symlink("tune.ini", folder / "tune.ini");
}

void ScriptUnreadable(const fs::path& folder) {
  Standard(folder);
  fs::permissions(folder / "tune.ini", fs::perms::none);
}

// The block file itself in some other shape; the script and the old output as in Standard.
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
  ASSERT_EQ(::mkfifo((folder / "block.bin").c_str(), 0644), 0);
}

void BlockIsDevZero(const fs::path& folder) {
  BlockMissing(folder);
  fs::create_symlink("/dev/zero", folder / "block.bin");
}

void BlockTooLarge(const fs::path& folder) {
  WriteFile(folder / "tune.ini", ScriptNaming("block.bin", "#0001"));
  WriteFile(folder / "block.bin", std::string(65536, '\x11'));
  WriteFile(folder / "tune.ay", kOldOutput);
}

void BlockUnreadable(const fs::path& folder) {
  Standard(folder);
  fs::permissions(folder / "block.bin", fs::perms::none);
}

// 4000 bytes of block against a file-size limit of 1000.
void BlockOf4000(const fs::path& folder) {
  WriteFile(folder / "tune.ini", ScriptNaming("block.bin", "#1000"));
  WriteFile(folder / "block.bin", std::string(4000, '\x22'));
  WriteFile(folder / "tune.ay", kOldOutput);
}

// 60000 bytes of block, more than the small tmpfs has left once the script and old output are in.
void BlockOf60000(const fs::path& folder) {
  WriteFile(folder / "tune.ini", ScriptNaming("block.bin", "#1000"));
  WriteFile(folder / "block.bin", std::string(60000, '\x33'));
  WriteFile(folder / "tune.ay", kOldOutput);
}

// A script of one line of 128 MiB (sparse: NUL bytes, which a text keeps): more than the
// address-space limit lets the program hold.
void HugeLine(const fs::path& folder) {
  const fs::path script = folder / "tune.ini";
  WriteFile(script, "name = ");
  fs::resize_file(script, std::uintmax_t{128} << 20);
  WriteFile(folder / "tune.ay", kOldOutput);
}

void FolderNotWritable(const fs::path& folder) {
  StandardWithoutOutput(folder);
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
  fs::create_symlink("/dev/full", folder / "tune.ay");
}

void OutputToDevNull(const fs::path& folder) {
  StandardWithoutOutput(folder);
  fs::create_symlink("/dev/null", folder / "tune.ay");
}

void OutputIsFifo(const fs::path& folder) {
  StandardWithoutOutput(folder);
  ASSERT_EQ(::mkfifo((folder / "tune.ay").c_str(), 0640), 0);
}

// tune.ay links to elsewhere/real.ay, an older output with bits of its own.
void OutputLinked(const fs::path& folder) {
  StandardWithoutOutput(folder);
  fs::create_directory(folder / "elsewhere");
  WriteFile(folder / "elsewhere" / "real.ay", kOldOutput);
  fs::permissions(folder / "elsewhere" / "real.ay", static_cast<fs::perms>(0640));
  fs::create_symlink("elsewhere/real.ay", folder / "tune.ay");
}

void OutputLinkedNowhere(const fs::path& folder) {
  StandardWithoutOutput(folder);
  fs::create_directory(folder / "elsewhere");
  fs::create_symlink("elsewhere/new.ay", folder / "tune.ay");
}

// A shared folder like /tmp: sticky and open to all, the folder and an older tune.ay (writable
// by all) belonging to root, so that nobody may write the output but not replace it.
void SharedFolder(const fs::path& folder) {
  Standard(folder);
  fs::permissions(folder / "tune.ay", static_cast<fs::perms>(0666));
  fs::permissions(folder, static_cast<fs::perms>(01777));
}

void BackToRoot(const fs::path& folder) {
  ASSERT_EQ(::lchown(folder.c_str(), 0, 0), 0);
  ASSERT_EQ(::lchown((folder / "tune.ay").c_str(), 0, 0), 0);
}

void OutputWithOddBits(const fs::path& folder) {
  Standard(folder);
  fs::permissions(folder / "tune.ay", static_cast<fs::perms>(0604));
}

// --- Rows ---------------------------------------------------------------------------------------

// A call of the program that the preloaded library makes go wrong (see fault_shim.cc).
struct Shim {
  const char* call = nullptr;  // none: the library is not loaded
  const char* path = nullptr;
  int nth = 1;
  const char* action = "fail";
  int error = EIO;
};

enum class After {
  kUnchanged,  // the folder exactly as before
  kWritten,    // only `written` changed: it holds the image of the standard block
  kStreamed,   // the folder as before, and the output (a FIFO) carried the image
};

struct Row {
  const char* name = "";
  const char* fault = "";  // how the fault is made
  void (*prepare)(const fs::path& folder) = nullptr;
  std::string argument = "tune.ini";
  Shim shim = {};
  // Run as an ordinary user: nobody, when the tests run as root, who passes every permission
  // bit. `owned_by_root` then gives parts of the fixture back to root.
  bool unprivileged = false;
  void (*owned_by_root)(const fs::path& folder) = nullptr;
  // A resource limit set for the program, and its value.
  int limit = -1;
  rlim_t limit_value = 0;
  // The run's folder is a tmpfs with these options, in a mount namespace of its own.
  const char* tmpfs = nullptr;
  bool read_only_tmpfs = false;  // that tmpfs made read-only once the fixture is in
  int signal = 0;                // sent while the shim holds the program in a write
  std::string report = "";       // standard output, whole
  int exit_status = 1;           // 128 + N: ended by signal N
  After after = After::kUnchanged;
  const char* written = "tune.ay";  // the file that receives the output
  const char* altered = nullptr;    // a file that the fault itself changes, left out of the
                                    // comparison
};

constexpr char kNotFound[] =
    "Exception EInOutError in module kestrune at 00401010.\nFile not found.\r\n";

std::string InOut(const char* site, const std::string& message) {
  return std::string("Exception EInOutError in module kestrune at ") + site + ".\n" + message +
         ".\r\n";
}

const std::string kBlockNotOpenable = "Error: One of block files not found or can not be open\r\n";
const std::string kBlockChanged = "Error: One of block files was changed during the build\r\n";

// One row per errno that the script's open can fail with, for the mapping onto the codes.
Row OpenFails(const char* name, int error, const std::string& message) {
  return {.name = name,
          .fault = "the script's open fails with this errno (shim)",
          .prepare = Standard,
          .shim = {.call = "open", .path = "tune.ini", .error = error},
          .report = InOut("00401010", message)};
}

std::vector<Row> Rows() {
  return {
      // The script.
      {.name = "ScriptMissing",
       .fault = "no tune.ini",
       .prepare = ScriptMissing,
       .report = kNotFound},
      {.name = "ScriptFolderMissing",
       .fault = "the script's folder does not exist",
       .prepare = ScriptMissing,
       .argument = "missing/tune.ini",
       .report = InOut("00401010", "Invalid filename")},
      {.name = "ScriptIsFolder",
       .fault = "tune.ini is a folder",
       .prepare = ScriptIsFolder,
       .report = InOut("00401010", "File access denied")},
      {.name = "ScriptBehindFile",
       .fault = "a file stands where the path needs a folder (ENOTDIR)",
       .prepare = Standard,
       .argument = "block.bin/tune.ini",
       .report = InOut("00401010", "Invalid filename")},
      {.name = "ScriptNameTooLong",
       .fault = "a file name of 300 bytes (ENAMETOOLONG)",
       .prepare = Standard,
       .argument = std::string(300, 'n') + ".ini",
       .report = InOut("00401010", "Invalid filename")},
      {.name = "ScriptLinkLoop",
       .fault = "tune.ini is a link to itself (ELOOP)",
       .prepare = ScriptLoops,
       .report = InOut("00401010", "Invalid filename")},
      {.name = "ScriptUnreadable",
       .fault = "tune.ini has mode 000, run unprivileged",
       .prepare = ScriptUnreadable,
       .unprivileged = true,
       .report = InOut("00401010", "File access denied")},
      OpenFails("OpenFailsEnoent", ENOENT, "File not found"),
      OpenFails("OpenFailsEnotdir", ENOTDIR, "Invalid filename"),
      OpenFails("OpenFailsEnametoolong", ENAMETOOLONG, "Invalid filename"),
      OpenFails("OpenFailsEloop", ELOOP, "Invalid filename"),
      OpenFails("OpenFailsEmfile", EMFILE, "Too many open files"),
      OpenFails("OpenFailsEnfile", ENFILE, "Too many open files"),
      OpenFails("OpenFailsEacces", EACCES, "File access denied"),
      OpenFails("OpenFailsEperm", EPERM, "File access denied"),
      OpenFails("OpenFailsEisdir", EISDIR, "File access denied"),
      OpenFails("OpenFailsErofs", EROFS, "File access denied"),
      OpenFails("OpenFailsEtxtbsy", ETXTBSY, "File access denied"),
      OpenFails("OpenFailsEnospc", ENOSPC, "Disk full"),
      OpenFails("OpenFailsEdquot", EDQUOT, "Disk full"),
      OpenFails("OpenFailsEfbig", EFBIG, "Disk full"),
      // EIO is 5 and ENXIO 6: platform numbers are shown as such, never read as codes.
      OpenFails("OpenFailsEio", EIO, "I/O error 5"),
      OpenFails("OpenFailsEnxio", ENXIO, "I/O error 6"),
      {.name = "OpenInterrupted",
       .fault = "the script's open is interrupted once (EINTR)",
       .prepare = Standard,
       .shim = {.call = "open", .path = "tune.ini", .error = EINTR},
       .exit_status = 0,
       .after = After::kWritten},
      {.name = "ScriptStatFails",
       .fault = "fstat of the script fails with EINTR, which is 4",
       .prepare = Standard,
       .shim = {.call = "fstat", .path = "tune.ini", .error = EINTR},
       .report = InOut("00401020", "I/O error 4")},
      {.name = "ScriptReadFails",
       .fault = "the first read of the script fails (EIO)",
       .prepare = Standard,
       .shim = {.call = "read", .path = "tune.ini"},
       .report = InOut("00401030", "I/O error 5")},
      {.name = "ScriptCloseFails",
       .fault = "closing the script fails (EIO)",
       .prepare = Standard,
       .shim = {.call = "close", .path = "tune.ini"},
       .report = InOut("00401040", "I/O error 5")},

      // Block files while they are measured.
      {.name = "BlockMissing",
       .fault = "no block.bin",
       .prepare = BlockMissing,
       .report = kBlockNotOpenable,
       .exit_status = 1},
      {.name = "BlockIsFolder",
       .fault = "block.bin is a folder",
       .prepare = BlockIsFolder,
       .report = kBlockNotOpenable},
      {.name = "BlockIsFifo",
       .fault = "block.bin is a FIFO nobody writes",
       .prepare = BlockIsFifo,
       .report = kBlockNotOpenable},
      {.name = "BlockIsDevZero",
       .fault = "block.bin links to /dev/zero",
       .prepare = BlockIsDevZero,
       .report = kBlockNotOpenable},
      {.name = "BlockTooLarge",
       .fault = "block.bin has 65536 bytes",
       .prepare = BlockTooLarge,
       .report = "Error: One of block file size greater than 65535 bytes\r\n"},
      {.name = "BlockUnreadable",
       .fault = "block.bin has mode 000, run unprivileged",
       .prepare = BlockUnreadable,
       .unprivileged = true,
       .report = kBlockNotOpenable},
      {.name = "BlockStatFails",
       .fault = "fstat of the block file fails while measuring (EIO)",
       .prepare = Standard,
       .shim = {.call = "fstat", .path = "block.bin"},
       .report = InOut("00402010", "I/O error 5")},
      {.name = "BlockMeasuredCloseFails",
       .fault = "closing the measured block file fails (EIO)",
       .prepare = Standard,
       .shim = {.call = "close", .path = "block.bin"},
       .report = InOut("00402020", "I/O error 5")},

      // Block files while they are copied into the temporary output.
      {.name = "BlockGrows",
       .fault = "a byte is added to block.bin before it is copied",
       .prepare = Standard,
       .shim = {.call = "open", .path = "block.bin", .nth = 2, .action = "append"},
       .report = kBlockChanged,
       .altered = "block.bin"},
      {.name = "BlockBecomesFifo",
       .fault = "block.bin is replaced by a FIFO before it is copied",
       .prepare = Standard,
       .shim = {.call = "open", .path = "block.bin", .nth = 2, .action = "fifo"},
       .report = kBlockChanged,
       .altered = "block.bin"},
      {.name = "BlockVanishes",
       .fault = "block.bin is removed before it is copied",
       .prepare = Standard,
       .shim = {.call = "open", .path = "block.bin", .nth = 2, .action = "unlink"},
       .report = InOut("00403010", "File not found"),
       .altered = "block.bin"},
      {.name = "BlockCopyStatFails",
       .fault = "fstat of the block file fails while copying",
       .prepare = Standard,
       .shim = {.call = "fstat", .path = "block.bin", .nth = 2},
       .report = InOut("00403020", "I/O error 5")},
      {.name = "BlockReadFails",
       .fault = "reading the block file fails (EIO)",
       .prepare = Standard,
       .shim = {.call = "read", .path = "block.bin"},
       .report = InOut("00403030", "I/O error 5")},
      {.name = "BlockEndsEarly",
       .fault = "a read of the block file finds its end at once",
       .prepare = Standard,
       .shim = {.call = "read", .path = "block.bin", .action = "zero"},
       .report = InOut("00403030", "Read beyond end of file")},
      {.name = "BlockReadInHalves",
       .fault = "a read of the block file delivers half of it",
       .prepare = Standard,
       .shim = {.call = "read", .path = "block.bin", .action = "short"},
       .exit_status = 0,
       .after = After::kWritten},
      {.name = "BlockCopiedCloseFails",
       .fault = "closing the copied block file fails (EIO)",
       .prepare = Standard,
       .shim = {.call = "close", .path = "block.bin", .nth = 2},
       .report = InOut("00403040", "I/O error 5")},
      {.name = "TooManyOpenFiles",
       .fault = "RLIMIT_NOFILE 4: the block file cannot be opened "
                "beside the temporary output",
       .prepare = Standard,
       .limit = RLIMIT_NOFILE,
       .limit_value = 4,
       .report = InOut("00403010", "Too many open files")},

      // The output's folder and name.
      {.name = "FolderNotWritable",
       .fault = "the folder has mode 500, run unprivileged",
       .prepare = FolderNotWritable,
       .unprivileged = true,
       .report = InOut("00404010", "File access denied")},
      {.name = "FolderNotWritableOutputWritable",
       .fault = "the folder has mode 500, tune.ay mode 604, run unprivileged: written in place",
       .prepare = FolderNotWritableOutputWritable,
       .unprivileged = true,
       .exit_status = 0,
       .after = After::kWritten},
      {.name = "OutputInSharedFolder",
       .fault = "a sticky folder of root's, tune.ay of root's with mode 666, run as nobody: "
                "written in place",
       .prepare = SharedFolder,
       .unprivileged = true,
       .owned_by_root = BackToRoot,
       .exit_status = 0,
       .after = After::kWritten},
      {.name = "OutputReadOnly",
       .fault = "tune.ay has mode 444, run unprivileged",
       .prepare = OutputReadOnly,
       .unprivileged = true,
       .report = InOut("00404010", "File access denied")},
      {.name = "OutputIsFolder",
       .fault = "tune.ay is a folder (EISDIR)",
       .prepare = OutputIsFolder,
       .report = InOut("00404010", "File access denied")},
      {.name = "OutputLinkLoop",
       .fault = "tune.ay is a link to itself (ELOOP)",
       .prepare = OutputLoops,
       .report = InOut("00404010", "Invalid filename")},
      {.name = "OutputLinked",
       .fault = "tune.ay links to an older elsewhere/real.ay of mode 640",
       .prepare = OutputLinked,
       .exit_status = 0,
       .after = After::kWritten,
       .written = "elsewhere/real.ay"},
      {.name = "OutputLinkedNowhere",
       .fault = "tune.ay links to elsewhere/new.ay, not there yet",
       .prepare = OutputLinkedNowhere,
       .exit_status = 0,
       .after = After::kWritten,
       .written = "elsewhere/new.ay"},
      {.name = "OutputBitsKept",
       .fault = "the older tune.ay has mode 604",
       .prepare = OutputWithOddBits,
       .exit_status = 0,
       .after = After::kWritten},
      {.name = "OutputNew",
       .fault = "no older output; the new one gets 666 less the umask 022",
       .prepare = StandardWithoutOutput,
       .exit_status = 0,
       .after = After::kWritten},
      {.name = "OutputIsFifo",
       .fault = "tune.ay is a FIFO with a reader: written in place",
       .prepare = OutputIsFifo,
       .exit_status = 0,
       .after = After::kStreamed},
      {.name = "OutputToDevNull",
       .fault = "tune.ay links to /dev/null: written in place",
       .prepare = OutputToDevNull,
       .exit_status = 0},

      // Disk full, limits, and calls on the output that fail.
      {.name = "DevFull",
       .fault = "tune.ay links to /dev/full",
       .prepare = OutputToDevFull,
       .report = InOut("00404020", "Disk full")},
      {.name = "TmpfsFull",
       .fault = "a 96 KiB tmpfs fills up while the 60000-byte block is "
                "written",
       .prepare = BlockOf60000,
       .tmpfs = "size=96k,mode=0755",
       .report = InOut("00404020", "Disk full")},
      {.name = "TmpfsReadOnly",
       .fault = "the folder is a read-only tmpfs (EROFS)",
       .prepare = Standard,
       .tmpfs = "size=96k,mode=0755",
       .read_only_tmpfs = true,
       .report = InOut("00404010", "File access denied")},
      {.name = "TmpfsOutOfInodes",
       .fault = "a tmpfs without a free inode and too little room for the output",
       .prepare = BlockOf60000,
       .tmpfs = "size=96k,nr_inodes=4,mode=0755",
       .report = InOut("00404010", "Disk full")},
      {.name = "FileSizeLimit",
       .fault = "RLIMIT_FSIZE 1000 against a 4069-byte output (EFBIG)",
       .prepare = BlockOf4000,
       .limit = RLIMIT_FSIZE,
       .limit_value = 1000,
       .report = InOut("00404020", "Disk full")},
      {.name = "TempFileRefused",
       .fault = "creating the temporary file fails (ENOSPC)",
       .prepare = Standard,
       .shim = {.call = "mkostemp", .path = "tune.ay", .error = ENOSPC},
       .report = InOut("00404010", "Disk full")},
      {.name = "TempFileBitsRefused",
       .fault = "setting the temporary file's bits fails (EPERM)",
       .prepare = Standard,
       .shim = {.call = "fchmod", .path = ".tune.ay.", .error = EPERM},
       .report = InOut("00404010", "File access denied")},
      {.name = "WriteFailsEnospc",
       .fault = "the second write fails with ENOSPC",
       .prepare = Standard,
       .shim = {.call = "write", .path = ".tune.ay.", .nth = 2, .error = ENOSPC},
       .report = InOut("00404020", "Disk full")},
      {.name = "WriteFailsEdquot",
       .fault = "the first write fails with EDQUOT",
       .prepare = Standard,
       .shim = {.call = "write", .path = ".tune.ay.", .error = EDQUOT},
       .report = InOut("00404020", "Disk full")},
      {.name = "WriteFailsEio",
       .fault = "the second write fails with EIO",
       .prepare = Standard,
       .shim = {.call = "write", .path = ".tune.ay.", .nth = 2},
       .report = InOut("00404020", "I/O error 5")},
      {.name = "WriteStoresNothing",
       .fault = "a write stores no byte",
       .prepare = Standard,
       .shim = {.call = "write", .path = ".tune.ay.", .nth = 2, .action = "zero"},
       .report = InOut("00404020", "Disk full")},
      {.name = "WriteStoresHalf",
       .fault = "a write stores half of its bytes",
       .prepare = Standard,
       .shim = {.call = "write", .path = ".tune.ay.", .action = "short"},
       .exit_status = 0,
       .after = After::kWritten},
      {.name = "WriteInterrupted",
       .fault = "a write is interrupted (EINTR)",
       .prepare = Standard,
       .shim = {.call = "write", .path = ".tune.ay.", .error = EINTR},
       .exit_status = 0,
       .after = After::kWritten},
      {.name = "SyncFails",
       .fault = "fsync of the temporary output fails (EIO)",
       .prepare = Standard,
       .shim = {.call = "fsync", .path = ".tune.ay."},
       .report = InOut("00404030", "I/O error 5")},
      {.name = "CloseFails",
       .fault = "closing the temporary output fails (EDQUOT)",
       .prepare = Standard,
       .shim = {.call = "close", .path = ".tune.ay.", .error = EDQUOT},
       .report = InOut("00404040", "Disk full")},
      {.name = "RenameFails",
       .fault = "renaming the temporary output fails (EXDEV, 18)",
       .prepare = Standard,
       .shim = {.call = "rename", .path = "tune.ay", .error = EXDEV},
       .report = InOut("00404050", "I/O error 18")},
      {.name = "OutOfMemory",
       .fault = "RLIMIT_AS 32 MiB against a script line of 128 MiB",
       .prepare = HugeLine,
       .limit = RLIMIT_AS,
       .limit_value = rlim_t{32} << 20,
       .report = "Exception EOutOfMemory in module kestrune at 00405010.\nOut of memory.\r\n"},

      // Signals while the temporary output is being written.
      {.name = "Sigint",
       .fault = "SIGINT while the program waits in its first write",
       .prepare = Standard,
       .shim = {.call = "write", .path = ".tune.ay.", .action = "pause"},
       .signal = SIGINT,
       .exit_status = 128 + SIGINT},
      {.name = "Sigterm",
       .fault = "SIGTERM while the program waits in its second write",
       .prepare = Standard,
       .shim = {.call = "write", .path = ".tune.ay.", .nth = 2, .action = "pause"},
       .signal = SIGTERM,
       .exit_status = 128 + SIGTERM},
      {.name = "Sighup",
       .fault = "SIGHUP while the program waits in its first write",
       .prepare = Standard,
       .shim = {.call = "write", .path = ".tune.ay.", .action = "pause"},
       .signal = SIGHUP,
       .exit_status = 128 + SIGHUP},
  };
}

// --- Folder snapshots ---------------------------------------------------------------------------

struct Entry {
  char type = '?';  // f file, d folder, l link, p FIFO
  unsigned mode = 0;
  std::string content;  // a file's bytes (hashed when large), a link's target

  bool operator==(const Entry&) const = default;
};

std::string Describe(const Entry& entry) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", entry.mode);
  std::string text = std::string(1, entry.type) + " mode " + mode + " \"";
  for (const char c : entry.content.substr(0, 80)) {
    if (c >= ' ' && c <= '~') {
      text.push_back(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      text += escaped;
    }
  }
  return text + "\" (" + std::to_string(entry.content.size()) + " bytes)";
}

// Large files are kept as their size and a hash, so that the 128 MiB script costs no memory.
std::string Fingerprint(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string content;
  std::uint64_t hash = 14695981039346656037u;
  std::uintmax_t size = 0;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const auto got = static_cast<std::size_t>(in.gcount());
    size += got;
    if (content.size() < (1 << 20)) content.append(buffer, got);
    for (std::size_t i = 0; i < got; ++i) {
      hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211u;
    }
  }
  if (size <= (1 << 20)) return content;
  return "size " + std::to_string(size) + " hash " + std::to_string(hash);
}

Entry EntryOf(const fs::path& path) {
  struct stat info;
  Entry entry;
  if (::lstat(path.c_str(), &info) != 0) return entry;
  entry.mode = info.st_mode & 07777;
  if (S_ISREG(info.st_mode)) {
    entry.type = 'f';
    entry.content = Fingerprint(path);
  } else if (S_ISDIR(info.st_mode)) {
    entry.type = 'd';
  } else if (S_ISLNK(info.st_mode)) {
    entry.type = 'l';
    entry.content = fs::read_symlink(path).string();
  } else if (S_ISFIFO(info.st_mode)) {
    entry.type = 'p';
  }
  return entry;
}

using Snapshot = std::map<std::string, Entry>;

Snapshot Take(const fs::path& folder) {
  Snapshot snapshot;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    snapshot[it->path().lexically_relative(folder).string()] = EntryOf(it->path());
  }
  return snapshot;
}

// --- Running the program ------------------------------------------------------------------------

struct Outcome {
  std::string output;
  int exit_status = -1;  // 128 + N after signal N
  bool hung = false;
  bool temporary_seen = false;  // a temporary output existed when the signal was sent
};

bool HasTemporary(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(".tune.ay.", 0) == 0) return true;
  }
  return false;
}

bool RunsUnderAsan() {
  if (const char* flag = std::getenv("KESTRUNE_UNDER_ASAN"); flag && std::strcmp(flag, "1") == 0) {
    return true;
  }
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  // The program may be instrumented on its own.
  const std::string program = ReadFile(KESTRUNE_BINARY);
  return program.find("__asan_init") != std::string::npos;
}

class FaultRow : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kestrune-fault-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    folder_ = root_ / "run";
    marks_ = root_ / "marks";
    fs::create_directory(folder_);
    fs::create_directory(marks_);
  }

  void TearDown() override {
    if (fifo_reader_ >= 0) ::close(fifo_reader_);
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(root_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }

  // Makes the run's folder a small tmpfs in a mount namespace of this process.
  bool MountTmpfs(const char* options) {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options) != 0) return false;
    mounted_ = true;
    return true;
  }

  // Hands the whole fixture to nobody, so that a run as nobody meets the permission bits alone.
  void GiveToNobody() {
    ASSERT_EQ(::lchown(root_.c_str(), kNobody, kNobody), 0);
    for (const fs::path& top : {folder_, marks_}) {
      ASSERT_EQ(::lchown(top.c_str(), kNobody, kNobody), 0);
      for (const auto& entry : fs::recursive_directory_iterator(top)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
      }
    }
  }

  std::vector<std::string> Environment(const Row& row) const {
    std::vector<std::string> words;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      if (std::strncmp(*variable, "KESTRUNE_FAULT_", 15) == 0) continue;
      if (row.shim.call != nullptr && std::strncmp(*variable, "ASAN_OPTIONS=", 13) == 0) continue;
      words.push_back(*variable);
    }
    if (row.shim.call == nullptr) return words;
    words.push_back(std::string("LD_PRELOAD=") + KESTRUNE_FAULT_SHIM);
    // A sanitizer runtime wants to come first; the shim forwards to it, so let it come second.
    const char* asan = std::getenv("ASAN_OPTIONS");
    words.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan && *asan ? ":" : "") +
                    "verify_asan_link_order=0");
    words.push_back(std::string("KESTRUNE_FAULT_CALL=") + row.shim.call);
    if (row.shim.path) words.push_back(std::string("KESTRUNE_FAULT_PATH=") + row.shim.path);
    words.push_back("KESTRUNE_FAULT_NTH=" + std::to_string(row.shim.nth));
    words.push_back(std::string("KESTRUNE_FAULT_ACTION=") + row.shim.action);
    words.push_back("KESTRUNE_FAULT_ERRNO=" + std::to_string(row.shim.error));
    words.push_back("KESTRUNE_FAULT_MARK=" + (marks_ / "mark").string());
    words.push_back("KESTRUNE_FAULT_FIRED=" + (marks_ / "fired").string());
    return words;
  }

  Outcome Run(const Row& row, bool as_nobody) {
    Outcome outcome;
    std::vector<std::string> environment = Environment(row);
    std::vector<char*> envp;
    for (std::string& word : environment) envp.push_back(word.data());
    envp.push_back(nullptr);
    std::string program = KESTRUNE_BINARY;
    std::string argument = row.argument;
    char* argv[] = {program.data(), argument.data(), nullptr};

    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return outcome;
    const pid_t child = ::fork();
    if (child == 0) {
      // Only async-signal-safe calls from here on.
      const int input = ::open("/dev/null", O_RDONLY);
      if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(pipe_ends[1], 1) < 0) ::_exit(126);
      ::close_range(3, ~0u, 0);
      if (::chdir(folder_.c_str()) != 0) ::_exit(126);
      ::umask(022);
      if (as_nobody &&
          (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
           ::setresuid(kNobody, kNobody, kNobody) != 0)) {
        ::_exit(126);
      }
      if (row.limit >= 0) {
        const struct rlimit limit = {row.limit_value, row.limit_value};
        if (::setrlimit(row.limit, &limit) != 0) ::_exit(126);
      }
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
    ::close(pipe_ends[1]);
    if (child < 0) {
      ::close(pipe_ends[0]);
      return outcome;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool signalled = row.signal == 0;
    bool open = true;
    int status = 0;
    for (;;) {
      if (!signalled && fs::exists(marks_ / "mark")) {
        outcome.temporary_seen = HasTemporary(folder_);
        ::kill(child, row.signal);
        signalled = true;
      }
      if (open) {
        struct pollfd ready = {pipe_ends[0], POLLIN, 0};
        if (::poll(&ready, 1, 10) > 0) {
          char buffer[4096];
          const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
          if (got > 0) {
            outcome.output.append(buffer, static_cast<std::size_t>(got));
          } else if (got == 0 || errno != EINTR) {
            open = false;
          }
          continue;
        }
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      const pid_t done = ::waitpid(child, &status, WNOHANG);
      if (done == child) break;
      if (std::chrono::steady_clock::now() > deadline) {
        outcome.hung = true;
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        break;
      }
    }
    ::close(pipe_ends[0]);
    if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.exit_status = 128 + WTERMSIG(status);
    return outcome;
  }

  fs::path root_;
  fs::path folder_;
  fs::path marks_;
  bool mounted_ = false;
  int fifo_reader_ = -1;
};

TEST_P(FaultRow, LosesNothing) {
  const Row& row = GetParam();
  SCOPED_TRACE(std::string(row.name) + ": " + row.fault);

  if (row.limit == RLIMIT_AS && RunsUnderAsan()) {
    GTEST_SKIP() << "an address-space limit cannot hold a program under AddressSanitizer, whose "
                    "shadow memory alone is larger";
  }
  if (row.limit == RLIMIT_NOFILE && RunsUnderAsan()) {
    GTEST_SKIP() << "the sanitizer runtime opens descriptors of its own (a pipe for each memory "
                    "check), so a limit that leaves the program none to spare trips it instead";
  }
  if (row.tmpfs != nullptr && !MountTmpfs(row.tmpfs)) {
    GTEST_SKIP() << "no private tmpfs here (a mount namespace needs root or user namespaces): "
                 << std::strerror(errno);
  }
  row.prepare(folder_);
  if (HasFatalFailure()) return;
  if (row.read_only_tmpfs) {
    ASSERT_EQ(::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
  }
  // Root passes every permission bit; the permission rows run as nobody instead.
  const bool as_nobody = row.unprivileged && ::geteuid() == 0;
  if (as_nobody) {
    GiveToNobody();
    if (row.owned_by_root != nullptr) row.owned_by_root(folder_);
    if (HasFatalFailure()) return;
  } else if (row.owned_by_root != nullptr) {
    GTEST_SKIP() << "files of another user need a run as root";
  }

  const Snapshot before = Take(folder_);
  struct stat output_info;
  if (::lstat((folder_ / "tune.ay").c_str(), &output_info) == 0 && S_ISFIFO(output_info.st_mode)) {
    fifo_reader_ = ::open((folder_ / "tune.ay").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo_reader_, 0);
  }

  const Outcome outcome = Run(row, as_nobody);
  ASSERT_FALSE(outcome.hung) << "the program did not end within 20 s";
  ASSERT_NE(outcome.exit_status, 126) << "the run could not be set up";
  ASSERT_NE(outcome.exit_status, 127) << "the program could not be started";
  EXPECT_EQ(outcome.output, row.report);
  EXPECT_EQ(outcome.exit_status, row.exit_status);
  if (row.shim.call != nullptr) {
    EXPECT_TRUE(fs::exists(marks_ / "fired")) << "the fault was never made: no such call";
  }
  if (row.signal != 0) {
    EXPECT_TRUE(outcome.temporary_seen) << "no temporary output while the write was held";
  }

  Snapshot expected = before;
  if (row.altered != nullptr) expected.erase(row.altered);
  Snapshot after = Take(folder_);
  if (row.altered != nullptr) after.erase(row.altered);
  if (row.after == After::kWritten) {
    Entry& written = expected[row.written];
    if (written.type != 'f') written.mode = 0644;  // new: 666 less the umask
    written.type = 'f';
    written.content = ImageFor(kBlock);
  }
  for (const auto& [name, entry] : after) {
    const auto it = expected.find(name);
    if (it == expected.end()) {
      ADD_FAILURE() << "left behind: " << name << " " << Describe(entry);
    } else if (!(it->second == entry)) {
      ADD_FAILURE() << name << " was " << Describe(it->second) << ", is " << Describe(entry);
    }
  }
  for (const auto& [name, entry] : expected) {
    if (after.count(name) == 0) ADD_FAILURE() << "gone: " << name << " " << Describe(entry);
  }

  if (row.after == After::kStreamed) {
    std::string streamed;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fifo_reader_, buffer, sizeof buffer)) > 0;) {
      streamed.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(streamed, ImageFor(kBlock));
  }
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

INSTANTIATE_TEST_SUITE_P(Rows, FaultRow, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
}  // namespace kestrune

// A run of one row that was skipped exits 77, which CTest reports as skipped.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
  if (result == 0 && tests.skipped_test_count() > 0 && tests.successful_test_count() == 0) {
    return 77;
  }
  return result;
}
