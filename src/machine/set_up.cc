#include "machine/set_up.h"

#include <algorithm>
#include <cstring>

namespace kestrune::length {

namespace {

constexpr std::uint8_t kRet = 0xC9;
constexpr std::uint8_t kRst38 = 0xFF;
constexpr std::uint8_t kEi = 0xFB;
constexpr std::size_t kRomEnd = 0x4000;

// libgme's start-up code. Without an interrupt routine: DI; CALL init; loop: IM 2; EI; HALT;
// JR loop. With one: DI; CALL init; loop: IM 1; EI; HALT; CALL interrupt; JR loop.
constexpr std::array<std::uint8_t, 10> kPassiveStartUp = {0xF3, 0xCD, 0,    0,    0xED,
                                                          0x5E, 0xFB, 0x76, 0x18, 0xFA};
constexpr std::array<std::uint8_t, 13> kActiveStartUp = {0xF3, 0xCD, 0, 0, 0xED, 0x56, 0xFB,
                                                         0x76, 0xCD, 0, 0, 0x18, 0xF7};

}  // namespace

std::size_t StartUpLength(const SongImage& song) {
  return song.interrupt == 0 ? kPassiveStartUp.size() : kActiveStartUp.size();
}

void LaySetUp(const SongImage& song, std::size_t first, std::size_t length, std::uint8_t* out) {
  const std::size_t end = first + length;
  // memset and memcpy of the parts that fall within [first, end), never loops of bytes: the set-up
  // must cost next to nothing beside a short song, even under a fuzzer's instrumentation.
  const auto fill = [&](std::size_t from, std::size_t to, std::uint8_t value) {
    const std::size_t a = std::max(from, first);
    const std::size_t b = std::min(to, end);
    if (a < b) std::memset(out + (a - first), value, b - a);
  };
  const auto copy = [&](std::size_t at, const std::uint8_t* bytes, std::size_t count) {
    const std::size_t a = std::max(at, first);
    const std::size_t b = std::min(at + count, end);
    if (a < b) std::memcpy(out + (a - first), bytes + (a - at), b - a);
  };
  fill(0, 0x100, kRet);
  fill(0x100, kRomEnd, kRst38);
  fill(kRomEnd, kMemorySize, 0);
  for (const Block& block : song.blocks) {
    copy(block.address, block.bytes.data(),
         std::min(block.bytes.size(), kMemorySize - block.address));
  }
  // libgme writes its start-up code after the blocks, over them.
  std::uint16_t init = song.init;
  if (init == 0 && !song.blocks.empty()) init = song.blocks.front().address;
  std::array<std::uint8_t, kActiveStartUp.size()> startUp{};
  if (song.interrupt == 0) {
    std::copy(kPassiveStartUp.begin(), kPassiveStartUp.end(), startUp.begin());
  } else {
    std::copy(kActiveStartUp.begin(), kActiveStartUp.end(), startUp.begin());
    startUp[9] = static_cast<std::uint8_t>(song.interrupt);
    startUp[10] = static_cast<std::uint8_t>(song.interrupt >> 8);
  }
  startUp[2] = static_cast<std::uint8_t>(init);
  startUp[3] = static_cast<std::uint8_t>(init >> 8);
  copy(0, startUp.data(), StartUpLength(song));
  copy(kInterruptEntry, &kEi, 1);  // followed by the RET of the fill
}

const std::uint8_t* SetUpPages::Page(std::size_t page) {
  if (slot_[page] == 0) {
    LaySetUp(song_, page * kPageSize, kPageSize, pages_.emplace_back().data());
    slot_[page] = static_cast<std::uint16_t>(pages_.size());
  }
  return pages_[slot_[page] - 1u].data();
}

}  // namespace kestrune::length
