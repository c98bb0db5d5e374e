#include "snapshot/snapshot.h"

#include <libspectrum.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace kestrune::snapshot {

namespace {

// The zeros after a file's bytes that libspectrum may read past their end: more than any fixed
// header it reads (a .z80's is 30 + 2 + 55 bytes).
constexpr std::size_t kReadSlack = 4096;

// libspectrum reports through one global function; its messages are kept for the caller here.
thread_local std::string* lastMessage = nullptr;

libspectrum_error KeepMessage(libspectrum_error error, const char* format, va_list ap) {
  if (lastMessage != nullptr && lastMessage->empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, ap);
    *lastMessage = text;
  }
  return error;
}

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    libspectrum_error_function = KeepMessage;
    libspectrum_init();
  });
}

struct SnapFree {
  void operator()(libspectrum_snap* snap) const { libspectrum_snap_free(snap); }
};

struct ModelInfo {
  Model model;
  bool pages128;
  bool pagesPlus3;
};

bool ModelOf(libspectrum_machine machine, ModelInfo& info) {
  switch (machine) {
    case LIBSPECTRUM_MACHINE_16:
      info = {Model::k16, false, false};
      return true;
    case LIBSPECTRUM_MACHINE_48:
      info = {Model::k48, false, false};
      return true;
    case LIBSPECTRUM_MACHINE_128:
      info = {Model::k128, true, false};
      return true;
    case LIBSPECTRUM_MACHINE_PLUS2:
      info = {Model::kPlus2, true, false};
      return true;
    case LIBSPECTRUM_MACHINE_PLUS2A:
      info = {Model::kPlus2A, true, true};
      return true;
    case LIBSPECTRUM_MACHINE_PLUS3:
      info = {Model::kPlus3, true, true};
      return true;
    case LIBSPECTRUM_MACHINE_PENT:
      info = {Model::kPentagon, true, false};
      return true;
    default:
      return false;
  }
}

// gzip, bzip2 and zip wrappers, which libspectrum would unpack into memory with no bound (a
// four-byte "BZh" costs it gigabytes).
bool Compressed(std::span<const std::uint8_t> bytes) {
  auto starts = [bytes](std::initializer_list<std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
  };
  return starts({0x1F, 0x8B}) || starts({'B', 'Z', 'h'}) || starts({'P', 'K', 3, 4});
}

// Whether libspectrum reads `bytes` as `type` to its end without ending the process that reads:
// the read is made in a child process first, with standard error nowhere and the signals of a
// fault at their defaults. Where no child can be had, the bytes are read as they are.
bool ReadSurvives(std::span<const std::uint8_t> bytes, libspectrum_id_t type,
                  const std::string& name, void (*in_child)()) {
#ifdef _WIN32
  (void)bytes, (void)type, (void)name, (void)in_child;
  return true;
#else
  const pid_t pid = ::fork();
  if (pid < 0) return true;
  if (pid == 0) {
    const int nowhere = ::open("/dev/null", O_WRONLY);
    if (nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
    if (in_child != nullptr) in_child();
    for (const int signal_number : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE}) {
      std::signal(signal_number, SIG_DFL);
    }
    libspectrum_snap* snap = libspectrum_snap_alloc();
    libspectrum_snap_read(snap, bytes.data(), bytes.size(), type, name.c_str());
    ::_exit(0);  // nothing of the parent's to flush or destroy
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return true;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

}  // namespace

std::string_view ModelName(Model model) {
  switch (model) {
    case Model::k16:
      return "16K";
    case Model::k48:
      return "48K";
    case Model::k128:
      return "128K";
    case Model::kPlus2:
      return "+2";
    case Model::kPlus2A:
      return "+2A";
    case Model::kPlus3:
      return "+3";
    case Model::kPentagon:
      return "Pentagon 128K";
  }
  return "?";
}

SnapshotRead ReadSnapshot(std::span<const std::uint8_t> bytes, std::string_view fileName,
                          void (*in_child)()) {
  SnapshotRead result;
  if (bytes.size() > kMaxSnapshotBytes) {
    result.error = "larger than any snapshot (" + std::to_string(bytes.size()) + " bytes)";
    return result;
  }
  if (bytes.empty()) {
    result.error = "the file is empty";
    return result;
  }
  if (Compressed(bytes)) {
    result.error = "a compressed file (gzip, bzip2 or zip): unpack the snapshot first";
    return result;
  }
  // libspectrum reads fixed headers without looking at the length it is given: the bytes are
  // handed to it with zeros after them, so that what it reads past their end is ours and zero.
  std::vector<std::uint8_t> padded(bytes.size() + kReadSlack, 0);
  std::copy(bytes.begin(), bytes.end(), padded.begin());
  bytes = std::span<const std::uint8_t>(padded.data(), bytes.size());
  InitLibrary();
  std::string message;
  lastMessage = &message;
  const std::string name(fileName);
  libspectrum_id_t type = LIBSPECTRUM_ID_UNKNOWN;
  libspectrum_class_t kind = LIBSPECTRUM_CLASS_UNKNOWN;
  if (libspectrum_identify_file_with_class(&type, &kind, name.c_str(), bytes.data(),
                                           bytes.size()) != LIBSPECTRUM_ERROR_NONE ||
      kind != LIBSPECTRUM_CLASS_SNAPSHOT) {
    lastMessage = nullptr;
    result.error = "not a snapshot libspectrum knows";
    return result;
  }
  if (!ReadSurvives(bytes, type, name, in_child)) {
    lastMessage = nullptr;
    result.error = "libspectrum fails on it: a broken or cut-short snapshot";
    return result;
  }
  std::unique_ptr<libspectrum_snap, SnapFree> snap(libspectrum_snap_alloc());
  const libspectrum_error error =
      libspectrum_snap_read(snap.get(), bytes.data(), bytes.size(), type, name.c_str());
  lastMessage = nullptr;
  if (error != LIBSPECTRUM_ERROR_NONE) {
    result.error = message.empty() ? "libspectrum cannot read it" : "libspectrum: " + message;
    return result;
  }
  libspectrum_snap* s = snap.get();
  const libspectrum_machine machine = libspectrum_snap_machine(s);
  ModelInfo info{};
  if (!ModelOf(machine, info)) {
    result.error = std::string("a snapshot of a ") + libspectrum_machine_name(machine) +
                   ", which is not run here (16K, 48K, 128K, +2, +2A, +3 and Pentagon are)";
    return result;
  }
  Snapshot& out = result.snapshot;
  out.model = info.model;
  out.pages128 = info.pages128;
  out.pagesPlus3 = info.pagesPlus3;
  out.machineName = libspectrum_machine_name(machine);
  out.frameTstates = static_cast<std::uint32_t>(libspectrum_timings_tstates_per_frame(machine));
  out.hasAy =
      (libspectrum_machine_capabilities(machine) & LIBSPECTRUM_MACHINE_CAPABILITY_AY) != 0 ||
      libspectrum_snap_melodik_active(s) != 0;
  auto pair = [](unsigned high, unsigned low) {
    return static_cast<std::uint16_t>((high & 0xFF) << 8 | (low & 0xFF));
  };
  Registers& r = out.registers;
  r[0] = pair(libspectrum_snap_a(s), libspectrum_snap_f(s));
  r[1] = libspectrum_snap_bc(s);
  r[2] = libspectrum_snap_de(s);
  r[3] = libspectrum_snap_hl(s);
  r[4] = pair(libspectrum_snap_a_(s), libspectrum_snap_f_(s));
  r[5] = libspectrum_snap_bc_(s);
  r[6] = libspectrum_snap_de_(s);
  r[7] = libspectrum_snap_hl_(s);
  r[8] = libspectrum_snap_ix(s);
  r[9] = libspectrum_snap_iy(s);
  r[10] = libspectrum_snap_pc(s);
  r[11] = libspectrum_snap_sp(s);
  r[12] = libspectrum_snap_i(s);
  r[13] = libspectrum_snap_r(s) & 0x7F;
  r[14] = libspectrum_snap_r(s) & 0x80;
  r[15] = libspectrum_snap_im(s) & 3;
  r[16] = libspectrum_snap_iff1(s) ? 1 : 0;
  r[17] = libspectrum_snap_iff2(s) ? 1 : 0;
  out.halted = libspectrum_snap_halted(s) != 0;
  out.tstates = libspectrum_snap_tstates(s) % out.frameTstates;
  out.port7ffd = libspectrum_snap_out_128_memoryport(s);
  out.port1ffd = libspectrum_snap_out_plus3_memoryport(s);
  out.border = libspectrum_snap_out_ula(s);
  for (int i = 0; i < 16; ++i) {
    out.ay[static_cast<std::size_t>(i)] = libspectrum_snap_ay_registers(s, i);
  }
  out.aySelected = libspectrum_snap_out_ay_registerport(s) & 0x0F;
  // libspectrum keeps a 48K machine's RAM as pages 5, 2 and 0 too.
  for (std::size_t bank = 0; bank < kBankCount; ++bank) {
    const libspectrum_byte* page = libspectrum_snap_pages(s, static_cast<int>(bank));
    if (page == nullptr) continue;
    if (!info.pages128 && bank != 5 && bank != 2 && bank != 0) continue;
    if (out.model == Model::k16 && bank != 5) continue;
    out.ram[bank].assign(page, page + kBankSize);
  }
  if (out.ram[5].empty()) {
    result.error = "it holds no RAM at #4000: no snapshot, or one cut short";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace kestrune::snapshot
