/*
 * Builds a whole WAV file in memory, a 44-byte header followed by the samples, and then writes it
 * out in one call. The Put functions append numbers and tags to the same buffer, so their order in
 * WriteWav is the layout of the file.
 */
#include "check/play/wav_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace kestrune::check {

namespace {

// Low byte first, as WAV requires: 0x1234 becomes 0x34, 0x12.
void Put16(std::vector<char>& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::vector<char>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

std::string Reason(int error) {
  return error != 0 ? std::strerror(error) : "an error of the output";
}

// The array type admits literals of four letters; their terminating zero is left out.
void PutTag(std::vector<char>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool WriteWav(const std::string& path, const StereoSound& sound, int sampleRate,
              std::string* error) {
  constexpr std::uint32_t kChannels = 2;
  constexpr std::uint32_t kBytesPerSample = 2;
  // One second at 44100 Hz has 88200 samples, so dataBytes is 176400.
  const auto dataBytes = static_cast<std::uint32_t>(sound.samples.size() * kBytesPerSample);
  const auto rate = static_cast<std::uint32_t>(sampleRate);
  std::vector<char> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // Counts what follows this field: the 44 header bytes less the 8 of the tag and the size itself,
  // plus the data.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);  // size of the format chunk
  Put16(out, 1);   // PCM
  Put16(out, kChannels);
  Put32(out, rate);
  Put32(out, rate * kChannels * kBytesPerSample);  // bytes per second
  Put16(out, kChannels * kBytesPerSample);         // bytes per frame
  Put16(out, 8 * kBytesPerSample);                 // bits per sample
  PutTag(out, "data");
  Put32(out, dataBytes);
  // Samples go out in their stored order, so they must already alternate left and right. The cast
  // keeps the bits: -1 is written as FF FF.
  for (std::int16_t sample : sound.samples) Put16(out, static_cast<std::uint16_t>(sample));

  // The system's reason with each failure: "No such file or directory" for a missing folder.
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot create " + path + ": " + Reason(errno);
    return false;
  }
  // Cleared so that Reason does not report a value left by an earlier call.
  errno = 0;
  const bool wrote = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // Saved before fclose, which can change errno.
  const int write_errno = errno;
  errno = 0;
  // Buffered bytes may be written out only here, so a full disk can first show up in fclose.
  const bool closed = std::fclose(file) == 0;
  if (!wrote || !closed) {
    *error = "cannot write " + path + ": " + Reason(!wrote ? write_errno : errno);
    return false;
  }
  return true;
}

}  // namespace kestrune::check
