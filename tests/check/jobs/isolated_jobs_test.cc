// Jobs in child processes: whatever a job does to its process, the caller learns it and goes on;
// and the play checks and length searches of a run, with players and searches that misbehave on
// purpose.
#include "check/jobs/isolated_jobs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "check/check_files.h"
#include "check/inspect/check_input.h"
#include "check/jobs/length_messages.h"
#include "check/jobs/length_runner.h"
#include "check/jobs/play_messages.h"
#include "check/jobs/play_runner.h"
#include "check/jobs/song_job.h"

namespace kestrune::check {
namespace {

using namespace std::chrono_literals;
using testing::AyCraft;
using testing::PatchedSound;
namespace sound = testing::sound;

JobOutcome RunOne(IsolatedJobs::Job job, std::chrono::milliseconds limit = 10s) {
  IsolatedJobs jobs(1, limit);
  JobOutcome outcome;
  bool done = false;
  jobs.Submit(std::move(job), [&](JobOutcome ended) {
    outcome = std::move(ended);
    done = true;
  });
  jobs.WaitForAll();
  EXPECT_TRUE(done);
  EXPECT_EQ(jobs.running(), 0u);
  return outcome;
}

TEST(IsolatedJobsTest, WhatEachJobCameTo) {
  const JobOutcome finished = RunOne([] { return std::string("result\n\0bytes", 13); });
  EXPECT_EQ(finished.kind, JobOutcome::Kind::kFinished);
  EXPECT_EQ(finished.result, std::string("result\n\0bytes", 13));

  const JobOutcome segv = RunOne([]() -> std::string {
    std::fputs("about to fail\nsecond line\n", stderr);
    std::raise(SIGSEGV);
    return "not reached";
  });
  EXPECT_EQ(segv.kind, JobOutcome::Kind::kCrashed);
  // Under AddressSanitizer the child reports the signal and exits with the sanitizer's status.
  EXPECT_TRUE(segv.signal == SIGSEGV || segv.exitStatus != 0);
  EXPECT_EQ(segv.errors.rfind("about to fail\nsecond line\n", 0), 0u) << segv.errors;

  const JobOutcome aborted = RunOne([]() -> std::string { std::abort(); });
  EXPECT_EQ(aborted.kind, JobOutcome::Kind::kCrashed);

  const JobOutcome exited = RunOne([]() -> std::string { ::_exit(7); });
  EXPECT_EQ(exited.kind, JobOutcome::Kind::kCrashed);
  EXPECT_EQ(exited.exitStatus, 7);

  const JobOutcome thrown = RunOne([]() -> std::string { throw 1; });
  EXPECT_EQ(thrown.kind, JobOutcome::Kind::kCrashed);

  const JobOutcome endless = RunOne(
      []() -> std::string {
        for (;;) ::pause();
      },
      200ms);
  EXPECT_EQ(endless.kind, JobOutcome::Kind::kTimedOut);

  // A child that closes its pipes and goes on is still stopped at the limit.
  const JobOutcome closed = RunOne(
      []() -> std::string {
        ::close(STDERR_FILENO);
        for (int fd = 3; fd < 64; ++fd) ::close(fd);
        for (;;) ::pause();
      },
      200ms);
  EXPECT_EQ(closed.kind, JobOutcome::Kind::kTimedOut);

  const JobOutcome flood =
      RunOne([] { return std::string(IsolatedJobs::kMaxResultBytes + 1, 'x'); });
  EXPECT_EQ(flood.kind, JobOutcome::Kind::kCrashed) << "a result past the limit";
}

JobOutcome RunFresh(const std::string& script, const std::string& input = {}) {
  IsolatedJobs jobs(1, 10s);
  JobOutcome outcome;
  IsolatedJobs::FreshJob job;
  job.program = "/bin/sh";
  job.arguments = {"-c", script};
  job.input = input;
  jobs.SubmitFresh(
      job, [&](JobOutcome ended) { outcome = std::move(ended); }, 10s);
  jobs.WaitForAll();
  return outcome;
}

// A fresh job runs a program anew: its input on standard input, its result from descriptor 3,
// its standard output nowhere, an environment of the locale and zero-filled memory alone and,
// where Linux has it, no address space randomization; a crash and a program that cannot be run are
// told as for any job.
TEST(IsolatedJobsTest, FreshJobs) {
  if (::access("/bin/sh", X_OK) != 0) GTEST_SKIP() << "no /bin/sh to run";
  const std::string input("job\n\0bytes", 11);
  const JobOutcome echoed = RunFresh("echo not the result; cat >&3", input);
  EXPECT_EQ(echoed.kind, JobOutcome::Kind::kFinished);
  EXPECT_EQ(echoed.result, input);
  ::setenv("KESTRUNE_TEST_PARENT_ONLY", "1", 1);
  const JobOutcome environment = RunFresh("export -p >&3");
  ::unsetenv("KESTRUNE_TEST_PARENT_ONLY");
  EXPECT_NE(environment.result.find("LC_ALL"), std::string::npos) << environment.result;
  EXPECT_NE(environment.result.find("MALLOC_PERTURB_='255'"), std::string::npos)
      << environment.result;
  EXPECT_EQ(environment.result.find("KESTRUNE_TEST_PARENT_ONLY"), std::string::npos);
#ifdef __linux__
  // Its standard output kept as descriptor 4 before the redirection to the result.
  const JobOutcome output = RunFresh("exec 4>&1; readlink /proc/self/fd/4 >&3");
  EXPECT_EQ(output.result, "/dev/null\n");
  if (::access("/proc/self/personality", R_OK) == 0) {
    const JobOutcome persona = RunFresh("read p < /proc/self/personality; echo $p >&3");
    ASSERT_EQ(persona.kind, JobOutcome::Kind::kFinished);
    // ADDR_NO_RANDOMIZE.
    const unsigned long bits = std::strtoul(persona.result.c_str(), nullptr, 16);
    EXPECT_NE(bits & 0x0040000, 0u) << persona.result;
  }
#endif
  const JobOutcome crashed = RunFresh("echo dying >&2; kill -SEGV $$");
  EXPECT_EQ(crashed.kind, JobOutcome::Kind::kCrashed);
  EXPECT_EQ(crashed.signal, SIGSEGV);
  EXPECT_EQ(crashed.errors, "dying\n");

  IsolatedJobs jobs(1, 10s);
  JobOutcome missing;
  jobs.SubmitFresh(
      {"/nonexistent/program", "", {}, "", 3},
      [&](JobOutcome ended) { missing = std::move(ended); }, 10s);
  jobs.WaitForAll();
  EXPECT_EQ(missing.kind, JobOutcome::Kind::kCrashed);
  EXPECT_EQ(missing.exitStatus, 127);
}

// Never more children than asked for, and every job's Done called once, whatever the order in
// which they end.
TEST(IsolatedJobsTest, ManyJobs) {
  IsolatedJobs jobs(3, 10s);
  std::vector<std::string> results(20);
  for (int i = 0; i < 20; ++i) {
    jobs.Submit(
        [i] {
          ::usleep(static_cast<useconds_t>((20 - i) * 2000));
          return std::to_string(i * i);
        },
        [&results, i](JobOutcome outcome) {
          results[static_cast<std::size_t>(i)] = outcome.result;
        });
    EXPECT_LE(jobs.running(), 3u);
  }
  jobs.WaitForAll();
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(results[static_cast<std::size_t>(i)], std::to_string(i * i));
  EXPECT_FALSE(jobs.WaitForOne());
}

TEST(PlayMessagesTest, RoundTrip) {
  SongPlay play{SongPlay::Outcome::kStarted, "Unknown file version; line\ntwo", -17.25, 261.625,
                true};
  const std::optional<SongPlay> back = DecodeSongPlay(EncodeSongPlay(play));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->outcome, play.outcome);
  EXPECT_EQ(back->warning, play.warning);
  EXPECT_EQ(back->levelDbfs, play.levelDbfs);
  EXPECT_EQ(back->toneHz, play.toneHz);
  EXPECT_TRUE(back->sounds);
  SongPlay silent;
  silent.outcome = SongPlay::Outcome::kRefused;
  const std::optional<SongPlay> refused = DecodeSongPlay(EncodeSongPlay(silent));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->outcome, SongPlay::Outcome::kRefused);
  EXPECT_TRUE(std::isinf(refused->levelDbfs));
  for (const std::string bad : {"", "1\n1\n", "9\n0\n0\n0\n", "1\n0\nx\n0\n"}) {
    EXPECT_FALSE(DecodeSongPlay(bad)) << bad;
  }
  const WavRendering rendering{true, "w", "cannot create x.wav", 1.5};
  const std::optional<WavRendering> wav = DecodeWavRendering(EncodeWavRendering(rendering));
  ASSERT_TRUE(wav);
  EXPECT_TRUE(wav->started);
  EXPECT_EQ(wav->warning, "w");
  EXPECT_EQ(wav->error, "cannot create x.wav");
  EXPECT_EQ(wav->seconds, 1.5);
}

// Where SongsOfTheSecond puts its song table: after the sound file, at an even position.
constexpr std::size_t kSongTable = sound::kSize + (sound::kSize % 2);

// A file of `songs` songs (3 or more): the sound file's song 1 over and over, the last one
// without its block data (its data pointer 0), so that the inspection keeps it from libgme.
std::string SongsOfTheSecond(std::size_t songs) {
  AyCraft craft;
  craft.PutBytes(0, testing::SoundTwoSongs());
  const std::size_t last = kSongTable + 4 * songs;  // the last song's data, then its block list
  for (std::size_t song = 0; song < songs; ++song) {
    const std::size_t entry = kSongTable + 4 * song;
    craft.Point(entry, sound::kAuthor).Point(entry + 2, song + 1 == songs ? last : sound::kData1);
  }
  craft.PutBytes(last, craft.bytes().substr(sound::kData1, 14));
  craft.Point(last + 10, sound::kPoints1).Point(last + 12, last + 14);
  craft.Put(last + 14, BlockEntry{0x4000, 7, 0}).PutWord(last + 20, 0);
  craft.Point(18, static_cast<std::int64_t>(kSongTable))
      .PutBytes(16, std::string(1, static_cast<char>(songs - 1)));
  return craft.bytes();
}

// The play checks of a file with players that crash, hang or refuse: each such song becomes its
// finding, in song order however the children end, and a song the inspection keeps from the
// player is never given to it.
TEST(PlayRunnerTest, FindingsOfPlaying) {
  PlaySettings settings;
  settings.timeLimit = 1s;
  IsolatedJobs children(4, settings.timeLimit);
  PlayRunner runner(
      settings,
      [](std::string_view, int song, double seconds) -> SongPlay {
        if (song == 0) {
          ::usleep(50000);  // ends after the others
          // Without a sanitizer's handler, which may take longer than the limit to report it.
          std::signal(SIGSEGV, SIG_DFL);
          std::raise(SIGSEGV);
        }
        if (song == 1) {
          for (;;) ::pause();
        }
        if (song == 2)
          return SongPlay{SongPlay::Outcome::kRefused, "File data missing", 0, 0, false};
        if (song == 4) std::abort();  // never called: song 4 is kept from the player
        return SongPlay{SongPlay::Outcome::kStarted, "", -20.0 - seconds, 100.0, true};
      },
      children);
  FileReport report = CheckBytes("five.ay", SongsOfTheSecond(5));
  ASSERT_EQ(report.SongCount(), 5);
  EXPECT_FALSE(report.inspection->Loadable(4));
  runner.Start(report);
  EXPECT_TRUE(runner.Pending(report));
  while (runner.Pending(report)) ASSERT_TRUE(runner.WaitForOne());
  ASSERT_EQ(report.play.size(), 5u);
  EXPECT_EQ(report.play[0].outcome, SongPlay::Outcome::kCrashed);
  EXPECT_EQ(report.play[1].outcome, SongPlay::Outcome::kHung);
  EXPECT_EQ(report.play[2].outcome, SongPlay::Outcome::kRefused);
  EXPECT_EQ(report.play[3].outcome, SongPlay::Outcome::kStarted);
  EXPECT_EQ(report.play[3].levelDbfs, -23.0);
  EXPECT_EQ(report.play[4].outcome, SongPlay::Outcome::kNotPlayed);
  std::vector<std::string> codes;
  for (const Finding& finding : report.findings) {
    codes.emplace_back(finding.rule().code);
    EXPECT_EQ(finding.position, static_cast<std::int64_t>(kSongTable + 4 * finding.song));
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"player-crash", "player-hang", "player-refuses"}));
  std::string message;
  AppendFindingMessage(report.findings[2], message);
  EXPECT_EQ(message, "song 2: libgme does not start the song: File data missing");
}

// The length searches of files with searches that crash, hang or find nothing: each such song
// is left unmeasured with its finding, the others get what their child found, and a song the
// inspection keeps from libgme is never searched. The children are shared with a play runner,
// as in the program, two at a time for both.
TEST(LengthRunnerTest, FindingsOfSearching) {
  IsolatedJobs children(2, 1s);
  const SongLength loop{SongEnd::kLoop, 40, 50, true, 140, 250, 41, 50, false, 45000};
  LengthRunner runner(
      1s,
      [&](const Inspection& inspection, int song) -> std::optional<SongLength> {
        const bool three = inspection.read.file->songs.size() == 3;  // the parent's inspection
        if (three && song == 0) {
          std::signal(SIGSEGV, SIG_DFL);
          std::raise(SIGSEGV);
        }
        if (three && song == 2) std::abort();  // never called: kept from libgme
        if (!three && song == 0) {
          for (;;) ::pause();
        }
        if (!three) return std::nullopt;
        return loop;
      },
      children);
  PlaySettings settings;
  settings.timeLimit = 1s;
  PlayRunner player(
      settings,
      [](std::string_view, int, double) {
        return SongPlay{SongPlay::Outcome::kStarted, "", -20.0, 100.0, true};
      },
      children);
  FileReport three = CheckBytes("three.ay", SongsOfTheSecond(3));
  FileReport two = CheckBytes("two.ay", testing::SoundTwoSongs());
  ASSERT_EQ(three.SongCount(), 3);
  ASSERT_FALSE(three.inspection->Loadable(2));
  for (FileReport* report : {&three, &two}) {
    runner.Start(*report);
    player.Start(*report);
  }
  while (runner.Pending(three) || runner.Pending(two) || player.Pending(three) ||
         player.Pending(two)) {
    ASSERT_TRUE(runner.WaitForOne());
  }
  ASSERT_EQ(three.lengths.size(), 3u);
  EXPECT_EQ(three.lengths[0], std::nullopt);
  EXPECT_EQ(three.lengths[1], loop);
  EXPECT_EQ(three.lengths[2], std::nullopt);
  EXPECT_EQ(three.play[1].outcome, SongPlay::Outcome::kStarted);
  ASSERT_EQ(three.findings.size(), 1u);
  std::string message;
  AppendFindingMessage(three.findings[0], message);
  EXPECT_EQ(message.rfind("song 0: the search for the song's length crashed in the Z80 emulator: "
                          "the length is not measured: signal 11",
                          0),
            0u)
      << message;
  EXPECT_EQ(three.findings[0].position, static_cast<std::int64_t>(kSongTable));

  EXPECT_EQ(two.lengths, (std::vector<std::optional<SongLength>>{std::nullopt, std::nullopt}));
  std::vector<std::pair<int, std::string>> found;
  for (const Finding& finding : two.findings) {
    found.emplace_back(finding.song, std::string(finding.rule().code) + ": " + finding.detail);
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::pair<int, std::string>>{
                       {0, "length-hang: stopped after 1000 ms"},
                       {1, "length-crash: the search returned no result"}}));
}

TEST(LengthMessagesTest, EveryFieldTravelsAndBrokenBytesDoNot) {
  SongLength length{SongEnd::kNone, 0, 0, false, 11, 0, 0, 0, true, 3000, 7, 96};
  length.cpcFromFrame = 5;
  length.framesRun = 4294967295U;
  length.tstatesRun = 18446744073709551615U;
  const std::string bytes = EncodeSongLength(length);
  EXPECT_EQ(DecodeSongLength(bytes), length);
  EXPECT_EQ(DecodeSongLength("2 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"), SongLength{});
  for (const std::string& broken : std::vector<std::string>{
           std::string(), bytes.substr(0, bytes.size() - 1),
           bytes.substr(0, bytes.size() / 2) + "\n", "4 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
           "0 0 0 2 0 0 0 0 0 0 0 0 0 0 0\n", "0 0 0 0 0 0 0 0 2 0 0 0 0 0 0\n",
           "0 -1 0 0 0 0 0 0 0 0 0 0 0 0 0\n", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 -1\n",
           // a number beyond its field: 16 bits for the suggestion, 32 for the frames, 64 for
           // the T-states
           "0 0 0 0 65536 0 0 0 0 0 0 0 0 0 0\n", "0 4294967296 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
           "0 0 0 0 0 0 0 0 0 0 0 0 0 0 18446744073709551616\n", "0 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
           "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", bytes + "x"}) {
    SCOPED_TRACE(broken);
    EXPECT_EQ(DecodeSongLength(broken), std::nullopt);
  }
}

// What a fresh child is asked to do travels whole, the file's bytes included, and bytes that are
// no such job are refused.
TEST(SongJobTest, EveryFieldTravelsAndBrokenBytesDoNot) {
  SongJob job;
  job.kind = SongJob::Kind::kLength;
  job.song = 255;
  job.seconds = 0.1;
  job.frameTstates = 71680;
  job.windowFrames = 45000;
  job.silenceFrames = 150;
  job.loops = 1000;
  job.fadeFrames = 250;
  job.bytes = std::string("ZXAYEMUL\0\n\nseconds=1\n", 22);
  const std::string bytes = EncodeSongJob(job);
  const std::optional<SongJob> back = DecodeSongJob(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, job.kind);
  EXPECT_EQ(back->song, job.song);
  EXPECT_EQ(back->seconds, job.seconds);
  EXPECT_EQ(back->frameTstates, job.frameTstates);
  EXPECT_EQ(back->windowFrames, job.windowFrames);
  EXPECT_EQ(back->silenceFrames, job.silenceFrames);
  EXPECT_EQ(back->loops, job.loops);
  EXPECT_EQ(back->fadeFrames, job.fadeFrames);
  EXPECT_EQ(back->bytes, job.bytes);
  job.kind = SongJob::Kind::kPlay;
  EXPECT_EQ(DecodeSongJob(EncodeSongJob(job))->kind, SongJob::Kind::kPlay);
  const std::size_t size_line = bytes.find("bytes=");
  for (const std::string& broken :
       {std::string(), bytes.substr(0, bytes.size() - 1), bytes + "x",
        "job=sing" + bytes.substr(bytes.find('\n')), bytes.substr(0, size_line) + "bytes=-1\n",
        std::string("song=1\n") + bytes}) {
    SCOPED_TRACE(broken.substr(0, 40));
    EXPECT_EQ(DecodeSongJob(broken), std::nullopt);
  }
}

}  // namespace
}  // namespace kestrune::check
