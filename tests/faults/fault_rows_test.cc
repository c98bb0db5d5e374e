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
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fault_fixture.h"
#include "fault_row.h"
#include "fault_runner.h"
#include "folder_snapshot.h"

namespace kestrune::faults {
namespace {

namespace fs = std::filesystem;

// The same bytes that InOut("00401010", "File not found") gives. A row compares standard output
// whole, so the bare "\n" after the first line and the "\r\n" after the last are both part of what
// the program must print.
constexpr char kNotFound[] =
    "Exception EInOutError in module kestrune at 00401010.\nFile not found.\r\n";

// Builds the report of a failed file operation. The site is the address the report prints, and it
// tells which step failed: for the script, the rows expect 00401010 for open, 00401020 for fstat,
// 00401030 for read and 00401040 for close. The same message from another step therefore fails the
// row. The message comes without its full stop, which is added here.
std::string InOut(const char* site, const std::string& message) {
  // The first literal is made a std::string because two C strings cannot be joined with +;
  // everything after it is then appended to a string.
  return std::string("Exception EInOutError in module kestrune at ") + site + ".\n" + message +
         ".\r\n";
}

// Expected when the block file is missing, unreadable or no regular file at the time it is
// measured. The same kind of trouble at the second open, when the file is copied, is expected as
// an InOut report at 00403010 instead. Unlike those reports, this text has no full stop before the
// line end.
const std::string kBlockNotOpenable = "Error: One of block files not found or can not be open\r\n";
// Expected when block.bin opens for the copy but is no longer what was measured: one byte longer,
// or a FIFO. A file that has vanished by then fails in the open itself and gives "File not found"
// at 00403010.
const std::string kBlockChanged = "Error: One of block files was changed during the build\r\n";

// One row per errno that the script's open can fail with, for the mapping onto the codes.
Row OpenFails(const char* name, int error, const std::string& message) {
  // The fields left out keep their defaults, and these matter here: nth 1 and action "fail" make
  // the first open of tune.ini go wrong, exit status 1 is expected, and the folder must stay
  // unchanged. Designated initializers must follow the order in which Row declares its members,
  // here as in the table below.
  return {.name = name,
          .fault = "the script's open fails with this errno (shim)",
          .prepare = Standard,
          .shim = {.call = "open", .path = "tune.ini", .error = error},
          .report = InOut("00401010", message)};
}

// A row that names no exit_status or after expects status 1 and an untouched folder, so a row for
// a successful run has to set what differs. The nth values follow the program's two passes over
// block.bin: its first open, fstat and close belong to measuring, the second ones to copying.
// Reading starts with the copy, so the read rows need no nth and still expect site 00403030. Since
// kWritten is checked against the image of the standard block, a row with another block, such as
// BlockOf4000, cannot use it.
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

      // The longest output name: its temporary file's name is cut to fit, and goes all the same.
      {.name = "LongestNameWriteFails",
       .fault = "an output name of 255 bytes, the first write fails with ENOSPC",
       .prepare = LongNames,
       .argument = kLongScriptName,
       .shim = {.call = "write", .path = "/.xxxxxxxx", .error = ENOSPC},
       .report = InOut("00404020", "Disk full")},
      {.name = "LongestNameSigterm",
       .fault = "an output name of 255 bytes, SIGTERM while the program waits in its first write",
       .prepare = LongNames,
       .argument = kLongScriptName,
       .shim = {.call = "write", .path = "/.xxxxxxxx", .action = "pause"},
       .signal = SIGTERM,
       .exit_status = 128 + SIGTERM},
  };
}

// --- The check of a row ------------------------------------------------------------------------

TEST_P(FaultRow, LosesNothing) {
  // The test runs in a fixed order: skip what the machine cannot do, build the fixture, settle its
  // owners, take a snapshot, run the program, then compare. Whatever changes the folder on the
  // test's side has to happen before the snapshot, or it would be blamed on the program.
  const Row& row = GetParam();
  // Puts the row's name and fault into each failure message from here to the end of the test,
  // including those raised inside the helpers it calls.
  SCOPED_TRACE(std::string(row.name) + ": " + row.fault);

  // GTEST_SKIP returns from the test body at once, so rows that cannot run are sorted out before
  // anything is mounted or prepared. The check looks at the kind of limit: the RLIMIT_FSIZE row
  // matches neither this test nor the next and runs under the sanitizer too.
  if (row.limit == RLIMIT_AS && RunsUnderAsan()) {
    GTEST_SKIP() << "an address-space limit cannot hold a program under AddressSanitizer, whose "
                    "shadow memory alone is larger";
  }
  // The limit of 4 allows descriptors 0 to 3. The standard streams hold 0, 1 and 2, the temporary
  // output takes 3, and the open of the block file then finds none left, which is the EMFILE that
  // the row expects. One more descriptor held by anything else would move the failure to an
  // earlier open and so to another site.
  if (row.limit == RLIMIT_NOFILE && RunsUnderAsan()) {
    GTEST_SKIP() << "the sanitizer runtime opens descriptors of its own (a pipe for each memory "
                    "check), so a limit that leaves the program none to spare trips it instead";
  }
  // The mount comes before prepare, because a tmpfs mounted over a folder hides the files already
  // in it. Rows without tmpfs options stop at the first half of the condition and mount nothing.
  if (row.tmpfs != nullptr && !MountTmpfs(row.tmpfs)) {
    GTEST_SKIP() << "no private tmpfs here (a mount namespace needs root or user namespaces): "
                 << std::strerror(errno);
  }
  row.prepare(folder());
  // A failed ASSERT inside prepare returns from that function only, not from the test. Without
  // this check the program would run on a half-built fixture and report misleading differences.
  if (HasFatalFailure()) return;
  // Done after prepare, which still has to write its files. A remount takes just the target and
  // the flags into account, hence the null source and type. It works on a mount point alone, so a
  // row that sets read_only_tmpfs must set tmpfs as well.
  if (row.read_only_tmpfs) {
    ASSERT_EQ(::mount(nullptr, folder().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
  }
  // Root passes every permission bit; the permission rows run as nobody instead.
  const bool as_nobody = row.unprivileged && ::geteuid() == 0;
  // The order matters: the fixture goes to nobody first, and owned_by_root then returns its parts
  // to root. When the tests run as an ordinary user, as_nobody is false and an unprivileged row
  // simply runs as that user, whom the permission bits already bind.
  if (as_nobody) {
    GiveToNobody();
    if (row.owned_by_root != nullptr) row.owned_by_root(folder());
    if (HasFatalFailure()) return;
  } else if (row.owned_by_root != nullptr) {
    // An ordinary user cannot give files away to root, so the fixture of such a row cannot be
    // built here.
    GTEST_SKIP() << "files of another user need a run as root";
  }

  // Taken once modes, owners and mounts are final, so that each difference found later arose
  // during the run.
  const Snapshot before = Take(folder());
  int fifo_reader = -1;
  struct stat output_info;
  // lstat does not follow links, so this is true only when tune.ay itself is a FIFO, not when it
  // links somewhere. If there is no tune.ay, lstat fails and output_info is not read. The reader
  // has to be open before the program starts: opening a FIFO for writing normally blocks until
  // someone has it open for reading.
  if (::lstat((folder() / "tune.ay").c_str(), &output_info) == 0 && S_ISFIFO(output_info.st_mode)) {
    fifo_reader = OpenFifoReader(folder() / "tune.ay");
    ASSERT_GE(fifo_reader, 0);
  }

  // The shim writes its files "mark" and "fired" into marks(), which has to lie outside folder(),
  // since the comparison below would otherwise report them as left behind.
  const FaultRun fault_run = RunRow(row, folder(), marks(), as_nobody);
  const testing::ProgramRun& outcome = fault_run.run;
  // The timeout is checked first and is fatal, because the status, the output and the folder of a
  // program that had to be stopped say nothing about the row's fault.
  ASSERT_FALSE(outcome.timed_out) << "the program did not end within 20 s";
  // The statuses 126 and 127 stand for a run that never got as far as the program, so no row may
  // expect them. The table uses 0, 1 and 128 + N.
  ASSERT_NE(outcome.exit_status, 126) << "the run could not be set up";
  ASSERT_NE(outcome.exit_status, 127) << "the program could not be started";
  // From here on the checks are not fatal, so one run shows a wrong report and a damaged folder
  // together. Rows that succeed or end by a signal leave report empty, which means that the
  // program must print nothing at all.
  EXPECT_EQ(outcome.output, row.report);
  EXPECT_EQ(outcome.exit_status, row.exit_status);
  // Some shim rows expect the same result as a run without any fault: OpenInterrupted,
  // BlockReadInHalves, WriteStoresHalf and WriteInterrupted all end with status 0 and a written
  // output. Were the call never made, they would pass without testing anything; the "fired" file
  // rules that out.
  if (row.shim.call != nullptr) {
    EXPECT_TRUE(fs::exists(marks() / "fired")) << "the fault was never made: no such call";
  }
  // An unchanged folder proves a clean-up only if there was something to remove. RunRow looks for
  // the temporary file just before it sends the signal, while the shim holds the write, and the
  // second check requires that it was there.
  if (row.signal != 0) {
    EXPECT_TRUE(outcome.signalled) << "the program never waited in the write";
    EXPECT_TRUE(fault_run.temporary_seen) << "no temporary output while the write was held";
  }

  Snapshot expected = before;
  // The fault itself changes this file, so it is taken out of both snapshots. Erasing a name that
  // is not there does nothing, which covers BlockVanishes, where block.bin is missing after the
  // run.
  if (row.altered != nullptr) expected.erase(row.altered);
  Snapshot after = Take(folder());
  if (row.altered != nullptr) after.erase(row.altered);
  if (row.after == After::kWritten) {
    // The brackets add an empty entry if the output did not exist before, as in OutputNew. In
    // OutputLinked the written file is elsewhere/real.ay, so the entry for the link tune.ay keeps
    // its old value and the link must survive the run.
    Entry& written = expected[row.written];
    // An older regular file keeps its mode, for example 604 in OutputBitsKept. A new one gets 0666
    // with the bits of umask 022 cleared, which is 0644; RunRow sets that umask. This line must
    // stay before the next, which makes every entry look like a regular file.
    if (written.type != 'f') written.mode = 0644;  // new: 666 less the umask
    written.type = 'f';
    written.content = ImageFor(kBlock);
  }
  // The first pass goes over what is there now and finds additions and changes; a forgotten
  // ".tune.ay.XXXXXX" shows up here as left behind. ADD_FAILURE does not end the test, so all
  // differences are listed.
  for (const auto& [name, entry] : after) {
    const auto it = expected.find(name);
    if (it == expected.end()) {
      ADD_FAILURE() << "left behind: " << name << " " << Describe(entry);
    } else if (!(it->second == entry)) {
      ADD_FAILURE() << name << " was " << Describe(it->second) << ", is " << Describe(entry);
    }
  }
  // The second pass finds what has disappeared, which the first cannot see. It needs to look at
  // names only, as entries present on both sides have been compared already.
  for (const auto& [name, entry] : expected) {
    if (after.count(name) == 0) ADD_FAILURE() << "gone: " << name << " " << Describe(entry);
  }

  // The FIFO is read only after the program has ended, so the whole image must fit into the pipe's
  // buffer, 64 KiB by default on Linux. A larger one would block the program in its write until
  // the time limit.
  if (row.after == After::kStreamed) {
    std::string streamed;
    char buffer[4096];
    // With the writer gone, read returns 0 once the buffer is drained, and that ends the loop. An
    // error returns -1 and ends it too; the text is then too short and the comparison fails.
    for (ssize_t got; (got = ::read(fifo_reader, buffer, sizeof buffer)) > 0;) {
      streamed.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(streamed, ImageFor(kBlock));
  }
}

// The row's name becomes the last part of the test's name, as in
// Rows/FaultRow.LosesNothing/ScriptMissing. GoogleTest therefore requires it to be unique in the
// table and made of letters, digits and underscores, with no spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Rows, FaultRow, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
}  // namespace kestrune::faults

// A run of one row that was skipped exits 77, which CTest reports as skipped.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Skipped tests do not count as failures, so this is 0 even when every test was skipped. The
  // counts have to be read after the run, as they are zero before it.
  const int result = RUN_ALL_TESTS();
  const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
  // With one row selected and skipped, the counts are 1 skipped and 0 successful, which gives 77.
  // In a run of the whole table a single row that passes is enough to keep the status at 0,
  // whatever was skipped beside it. A failure makes result nonzero and is passed on below, so a
  // skip cannot hide it.
  if (result == 0 && tests.skipped_test_count() > 0 && tests.successful_test_count() == 0) {
    return 77;
  }
  return result;
}
