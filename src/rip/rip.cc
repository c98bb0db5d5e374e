#include "rip/rip.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/notation.h"
#include "builder/block_files.h"
#include "builder/pipeline.h"
#include "check/length/song_image.h"
#include "format/ay_reader.h"
#include "rip/game_machine.h"
#include "rip/play_recorder.h"
#include "rip/sound_comparison.h"
#include "unpack/script_values.h"

namespace kestrune::rip {

namespace {

// Frames played with the beeper moving in at least this share of the window make beeper music.
constexpr std::uint32_t kBeeperShare = 4;
// At most this many bytes are named in a report.
constexpr std::size_t kNamedBytes = 8;
// The verification runs at most this long, whatever the loop found.
constexpr std::uint32_t kMaxVerifyFrames = 30 * 60 * 50;

std::string Plural(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string RomNote(const RomEntry& entry) {
  return "the game entered the ROM at " + HexAddress(entry.address) + " (from " +
         HexAddress(entry.from) + "), where without --rom a RET ran";
}

// The script: the texts given, then each song with its length and fade, the stub's entries and
// the blocks, which every song shares.
std::string Script(const RipOptions& options, const RipPlan& plan,
                   const std::vector<length::SongLength>& lengths) {
  std::string script;
  auto line = [&script](std::string_view key, const std::string& value) {
    script.append(key).append(" = ").append(value).append("\r\n");
  };
  if (!options.author.empty()) line("author", options.author);
  if (!options.misc.empty()) line("misc", options.misc);
  for (std::size_t song = 0; song < plan.stub.inits.size(); ++song) {
    script += "newsong\r\n";
    if (!options.name.empty()) line("name", options.name);
    const length::SongLength* found = song < lengths.size() ? &lengths[song] : nullptr;
    line("songlength", TimeValue(found ? found->suggestedLengthFrames : 1));
    line("fadelength", TimeValue(found ? found->suggestedFadeFrames : 0));
    line("stack", HexAddress(plan.stack));
    line("init", HexAddress(plan.stub.inits[song]));
    line("interrupt", HexAddress(plan.stub.interrupt));
    for (const RipBlock& block : plan.blocks) {
      line("codename", block.fileName);
      line("codeaddress", HexAddress(block.address));
    }
  }
  return script;
}

Result<std::string> Build(const std::string& script, const RipPlan& plan) {
  MemoryBlockFiles files;
  for (const RipBlock& block : plan.blocks) files.Put(block.fileName, block.bytes);
  return BuildAyImage(script, files);
}

// Song `index` of the built file: every block, which the builder keeps below #FFFF whole.
length::SongImage SongOf(const AyFile& file, std::size_t index) {
  const AySong& stored = file.songs.at(index);
  return check::SongImageOfRecords(stored, stored.blocks.size());
}

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += std::string(text.empty() ? "" : ", ") + item;
  return text;
}

// A player's byte (one of its blocks' that it used), named by its address in the plan's slots.
template <typename Named>
void ForEachUsedByte(const RecordedPlay& play, const RipPlan& plan, Named named) {
  for (std::uint32_t address = 0x4000; address < 65536; ++address) {
    const int page = plan.slotPage[address / 16384];
    if (page < 0 || page >= 8) continue;
    const std::uint32_t physical = static_cast<std::uint32_t>(page) * 16384 + address % 16384;
    if (play.firstUse[physical] != kNever) named(static_cast<std::uint16_t>(address), physical);
  }
}

// The player's bytes that the game wrote outside the routine up to frame `frame` (from the first
// call's): at most kNamedBytes.
std::vector<std::string> WrittenBytes(const RecordedPlay& play, const RipPlan& plan,
                                      std::uint32_t frame) {
  std::vector<std::string> found;
  const std::uint32_t first = *play.firstCallFrame;
  ForEachUsedByte(play, plan, [&](std::uint16_t address, std::uint32_t physical) {
    const OutsideWrite& write = play.outsideWrites[physical];
    if (write.frame != kNever && write.frame - first <= frame && found.size() < kNamedBytes) {
      found.push_back(HexAddress(address) + " from " + HexAddress(write.pc) + " (frame " +
                      std::to_string(write.frame - first) + ")");
    }
  });
  return found;
}

// The player's bytes first used from frame `from` on (from the first call's), the earliest
// first: at most kNamedBytes.
std::vector<std::string> LateBytes(const RecordedPlay& play, const RipPlan& plan,
                                   std::uint32_t from) {
  std::vector<std::pair<std::uint32_t, std::uint16_t>> late;  // first use, address
  ForEachUsedByte(play, plan, [&](std::uint16_t address, std::uint32_t physical) {
    if (play.firstUse[physical] >= from) late.emplace_back(play.firstUse[physical], address);
  });
  const std::size_t named = std::min(late.size(), kNamedBytes);
  std::partial_sort(late.begin(), late.begin() + static_cast<long>(named), late.end());
  std::vector<std::string> found;
  for (std::size_t i = 0; i < named; ++i) {
    found.push_back(HexAddress(late[i].second) + " (frame " + std::to_string(late[i].first) +
                    " of play)");
  }
  return found;
}

// Why frame `frame` (from the first call's) of the .ay differs from the game's, as far as the
// recording tells: the game's writes into the player's bytes, the game's own AY writes; empty
// when it tells nothing.
std::string Diagnose(const RecordedPlay& play, const RipPlan& plan, std::uint32_t frame) {
  const std::vector<std::string> written = WrittenBytes(play, plan, frame);
  const std::uint32_t first = *play.firstCallFrame;
  if (!written.empty()) {
    return "the game writes into the player's memory while it plays (sound effects?): " +
           Join(written);
  }
  if (play.outsideAyWrite && play.outsideAyWrite->frame - first <= frame) {
    return "the game writes the AY outside the play routine: register " +
           std::to_string(play.outsideAyRegister) + " from " + HexAddress(play.outsideAyWrite->pc) +
           " (frame " + std::to_string(play.outsideAyWrite->frame - first) + "), " +
           Plural(play.outsideAyWrites, "write", "writes") + " in all";
  }
  return "";
}

// The frames a song is verified over: --verify-frames, or its loop when longer, within bounds.
std::uint32_t VerifyWindow(const RipOptions& options, const length::SongLength& found) {
  std::uint32_t frames = options.verifyFrames;
  if (found.end == length::SongEnd::kLoop) {
    frames = std::max(frames, found.introFrames + found.loopFrames);
  }
  return std::min(frames, kMaxVerifyFrames);
}

// Whether the routine first used a byte in frames `from` to `to` - 1 (from the first call's) of
// the recording.
bool FirstUsesBetween(const RecordedPlay& play, std::uint32_t from, std::uint32_t to) {
  const auto& frames = play.framesWithNewBytes;
  const auto first = std::lower_bound(frames.begin(), frames.end(), from);
  return first != frames.end() && *first < to;
}

// Frames of each song's recording that a stub without a register must play alike.
constexpr std::uint32_t kRegisterTrialFrames = 500;

// Whether the file of `plan` plays the first frames of every recording alike.
bool SoundsAsRecorded(const RipOptions& options, const RipPlan& plan,
                      const std::vector<const RecordedPlay*>& plays) {
  const Result<std::string> image = Build(Script(options, plan, {}), plan);
  if (!image.ok()) return false;
  const AyReadResult read = ReadAyFile(image.value());
  if (!read.file || read.file->songs.size() != plays.size()) return false;
  for (std::size_t song = 0; song < plays.size(); ++song) {
    const auto frames = static_cast<std::uint32_t>(
        std::min<std::size_t>(plays[song]->sounds.size(), kRegisterTrialFrames));
    RecordedSound game(plays[song]->sounds);
    PlayerSound ay(SongOf(*read.file, song));
    if (FirstDifference(game, ay, frames)) return false;
  }
  return true;
}

// The built file of a plan: its script, its bytes and each song as the players' machine runs it;
// or why there is none.
struct Built {
  std::string refusal;
  std::string script;
  std::string ay;
  std::vector<length::SongImage> songs;
};

// The plan (with only the registers the file needs), each song's length and the built file, from
// the recordings `plays`, merged into `merged`, traced over `traced` frames from the first call's.
// Leaves the plan and the lengths in `outcome`.
Built PlanAndBuild(const RipOptions& options, std::uint16_t entry,
                   const std::vector<const RecordedPlay*>& plays, const RecordedPlay& merged,
                   std::uint32_t traced, std::uint32_t songs, RipOutcome& outcome) {
  Built built;
  PlanResult planned = PlanRip(merged, entry, traced, options.songInit, songs);
  if (!planned.plan) {
    built.refusal = planned.refusal;
    return built;
  }
  outcome.plan = std::move(planned.plan);
  // The stub sets only the registers that the routine reads before it writes them: each one
  // kept its value at every entry, and is left out when the file sounds the same without it.
  for (const SetRegister& r : std::vector<SetRegister>(outcome.plan->registers)) {
    std::vector<SetRegister> others;
    for (const SetRegister& kept : outcome.plan->registers) {
      if (kept.index != r.index) others.push_back(kept);
    }
    RipPlan fewer = WithRegisters(*outcome.plan, std::move(others));
    if (SoundsAsRecorded(options, fewer, plays)) outcome.plan = std::move(fewer);
  }
  const RipPlan& plan = *outcome.plan;

  // Each song's length, from the built file; then the file with those lengths.
  outcome.lengths.clear();
  for (const bool timed : {false, true}) {
    built.script = Script(options, plan, outcome.lengths);
    Result<std::string> image = Build(built.script, plan);
    if (!image.ok()) {
      built.refusal = "the built script does not build: " + image.status().message();
      return built;
    }
    built.ay = std::move(image).value();
    const AyReadResult read = ReadAyFile(built.ay);
    if (!read.file || read.file->songs.size() != songs) {
      built.refusal = "the built .ay cannot be read back";
      return built;
    }
    built.songs.clear();
    for (std::uint32_t song = 0; song < songs; ++song) {
      built.songs.push_back(SongOf(*read.file, song));
      if (!timed) {
        outcome.lengths.push_back(
            length::FindSongLength(built.songs.back(), length::LengthOptions{}));
      }
    }
  }
  outcome.length = outcome.lengths.front();
  return built;
}

}  // namespace

std::string HexAddress(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "#%04X", value & 0xFFFF);
  return text;
}

RipOutcome Rip(const snapshot::Snapshot& snap, const RipOptions& options) {
  RipOutcome outcome;
  // The first run finds the play routine.
  {
    GameMachine machine(snap, options.rom);
    PlayFinder finder(machine);
    machine.SetObserver(&finder);
    for (std::uint32_t frame = 0; frame < options.traceFrames; ++frame) {
      machine.RunFrame();
      finder.EndFrame();
    }
    outcome.finding = finder.Finish();
    outcome.gameFramesRun += machine.framesRun();
  }
  const PlayFinding& finding = outcome.finding;
  for (const RomEntry& entry : finding.romEntries) outcome.notes.push_back(RomNote(entry));
  const std::string window =
      "in the " + Plural(options.traceFrames, "frame", "frames") + " of the window";
  const bool beeper = finding.framesWithBeeper * kBeeperShare >= options.traceFrames;
  if (!snap.hasAy) {
    outcome.refusal = "the snapshot's machine (" + std::string(snapshot::ModelName(snap.model)) +
                      ") has no AY" +
                      (beeper ? "; its beeper moves in " +
                                    std::to_string(finding.framesWithBeeper) + " frames " + window
                              : "");
    return outcome;
  }
  if (finding.ayWrites == 0) {
    if (beeper) {
      outcome.refusal = "the music is played by the beeper from the main loop (from " +
                        HexAddress(*finding.firstBeeperPc) + ", " +
                        std::to_string(finding.beeperEdges) + " edges " + window +
                        "), not by the AY from a routine called each frame";
    } else {
      outcome.refusal = "no routine writes the AY " + window;
    }
    return outcome;
  }
  if (!finding.entry) {
    outcome.refusal = "the AY is written " + window +
                      ", but from no routine that the game's calls enter every frame";
    return outcome;
  }
  for (const auto& [entry, frames] : finding.otherEntries) {
    outcome.notes.push_back("in " + Plural(frames, "frame", "frames") +
                            " the AY writes lie within " + HexAddress(entry) + " instead");
  }

  // The second run records what the routine uses, from the snapshot's moment again: once, or
  // once for each song started through the song's routine.
  const std::uint32_t songs = options.songInit ? options.songs : 1;
  struct Recording {
    std::unique_ptr<GameMachine> machine;
    std::unique_ptr<PlayRecorder> recorder;
  };
  std::vector<Recording> recordings;
  std::vector<const RecordedPlay*> plays;
  for (std::uint32_t song = 0; song < songs; ++song) {
    Recording recording;
    recording.machine = std::make_unique<GameMachine>(snap, options.rom);
    std::optional<SongStart> start;
    if (options.songInit) start = SongStart{*options.songInit, static_cast<std::uint8_t>(song)};
    recording.recorder = std::make_unique<PlayRecorder>(*recording.machine, *finding.entry, start);
    recording.machine->SetObserver(recording.recorder.get());
    for (std::uint32_t frame = 0; frame < options.traceFrames; ++frame) {
      recording.machine->RunFrame();
      recording.recorder->EndFrame();
    }
    plays.push_back(&recording.recorder->recorded());
    recordings.push_back(std::move(recording));
  }
  const RecordedPlay& play = *plays.front();
  outcome.firstCallFrame = play.firstCallFrame;
  if (!play.firstCallFrame || play.firstCallFrame >= options.traceFrames) {
    outcome.refusal = "the play routine " + HexAddress(*finding.entry) +
                      " is not called again after the snapshot's moment" +
                      (options.songInit ? " and the song's start" : "");
    return outcome;
  }
  const std::uint32_t leastTraced = options.traceFrames - *play.firstCallFrame;
  std::uint32_t traced = leastTraced;
  std::vector<std::uint32_t> windows;
  // Held to the end: freed early, its megabytes would come back as fresh pages for the recordings.
  MergedSongs merged;
  Built built;
  // The blocks hold what the routine used in the tracing window; when it first uses more bytes
  // within the verification window, the recordings (which run on through it) are traced again
  // over the whole verification window, whose length can change with the blocks.
  for (;;) {
    outcome.tracedFrames = *play.firstCallFrame + traced;
    outcome.leastTracedFrames = options.traceFrames;
    outcome.traceExtended = traced > leastTraced;
    merged = MergeSongs(plays, traced);
    if (!merged.play) {
      outcome.refusal = merged.refusal;
      return outcome;
    }
    built = PlanAndBuild(options, *finding.entry, plays, *merged.play, traced, songs, outcome);
    if (!built.refusal.empty()) {
      outcome.refusal = std::move(built.refusal);
      return outcome;
    }
    windows.clear();
    std::uint32_t needed = traced;
    for (std::uint32_t song = 0; song < songs; ++song) {
      const std::uint32_t frames = VerifyWindow(options, outcome.lengths[song]);
      windows.push_back(frames);
      Recording& recording = recordings[song];
      while (recording.recorder->recorded().sounds.size() < frames) {
        recording.machine->RunFrame();
        recording.recorder->EndFrame();
      }
      if (FirstUsesBetween(recording.recorder->recorded(), traced, frames)) {
        needed = std::max(needed, frames);
      }
    }
    if (needed == traced) break;
    traced = needed;
  }
  if (outcome.traceExtended) {
    outcome.lateBytes = LateBytes(*merged.play, *outcome.plan, leastTraced);
  }
  const RipPlan& plan = *outcome.plan;

  // The proof: the built file beside the game, frame for frame, each song.
  for (std::uint32_t song = 0; song < songs; ++song) {
    const std::uint32_t frames = windows[song];
    Recording& recording = recordings[song];
    outcome.gameFramesRun += recording.machine->framesRun();
    const RecordedPlay& recorded = recording.recorder->recorded();
    RecordedSound game(recorded.sounds);
    PlayerSound ay(built.songs[song]);
    const std::optional<SoundDifference> difference = FirstDifference(game, ay, frames);
    if (difference) {
      std::string why = Diagnose(recorded, plan, difference->frame);
      if (why.empty()) why = difference->why;
      outcome.verifiedFrames = difference->frame;
      outcome.refusal = (songs > 1 ? "song " + std::to_string(song) + ": " : std::string()) +
                        "frame " + std::to_string(difference->frame) + " differs: " + why;
      return outcome;
    }
    outcome.verifiedFrames = song == 0 ? frames : std::min(outcome.verifiedFrames, frames);
    const std::vector<std::string> written = WrittenBytes(recorded, plan, frames);
    if (!written.empty()) {
      outcome.notes.push_back("the game writes into the player's memory while it plays (" +
                              Join(written) + "), and the sound stayed the same over the " +
                              std::to_string(frames) + " frames verified");
    }
  }
  outcome.script = std::move(built.script);
  outcome.ay = std::move(built.ay);
  outcome.ok = true;
  return outcome;
}

}  // namespace kestrune::rip
