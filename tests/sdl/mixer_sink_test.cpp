/*
 * Tests MixerSink, which plays one audio file at a time, and MusicCommandPlayer, which drives a
 * sink through text commands. Each test picks an SDL audio driver through the SDL_AUDIODRIVER
 * environment variable before it builds the sink, and the fixture sets it back to "dummy"
 * afterwards. The cases cover a driver that cannot open, where every call fails quietly. They also
 * cover a file opened by a path whose letter case differs from the disk, a file that plays once
 * and ends, stop and close freeing the sink, and files that cannot be decoded.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ui/sdl/MixerSink.h"

namespace kolv2::ui::sdl {
namespace {

namespace fs = std::filesystem;

// KOLV2_TEST_DATA is a macro that the build supplies, naming the folder of test files.
const std::string kTheme = std::string(KOLV2_TEST_DATA) + "/theme.mp3";

// The audio driver is chosen when the sink opens the audio subsystem.
class MixerSinkTest : public ::testing::Test {
 protected:
  // The last argument 1 overwrites any earlier value, so this must run before the MixerSink is
  // constructed.
  void UseAudioDriver(const char* driver) { ::setenv("SDL_AUDIODRIVER", driver, 1); }
  void TearDown() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(MixerSinkTest, WithoutAnAudioDeviceEverythingIsSilentAndNothingFails) {
  UseAudioDriver("no-such-driver");
  MixerSink sink;
  EXPECT_FALSE(sink.HasDevice());
  EXPECT_FALSE(sink.OpenFile(kTheme));
  sink.Play();
  EXPECT_FALSE(sink.Playing());
  sink.Stop();
  sink.Close();

  // The command strings on top of it fail quietly too.
  MusicCommandPlayer player(sink);
  // Send reports failure as a nonzero result.
  EXPECT_NE(player.Send("open \"" + kTheme + "\" type MPEGVideo alias TheSong wait"), 0);
  EXPECT_NE(player.Send("play TheSong"), 0);
  EXPECT_FALSE(player.IsOpen());
}

TEST_F(MixerSinkTest, PlaysAFileFoundWithoutRegardToLetterCaseOnceToItsEnd) {
  UseAudioDriver("dummy");
  const fs::path folder = fs::temp_directory_path() / "kolv2-mixer-Music";
  fs::create_directories(folder);
  // The folder and file are created in mixed case, so the lower- and upper-case path below only
  // opens if the match ignores case.
  fs::copy_file(kTheme, folder / "SS_KOLV_Mus00.mp3", fs::copy_options::overwrite_existing);

  MixerSink sink;
  ASSERT_TRUE(sink.HasDevice());
  // Only the folder and file names change case here; the temporary directory part stays as the
  // system reports it.
  ASSERT_TRUE(sink.OpenFile((fs::temp_directory_path() / "KOLV2-MIXER-music/ss_kolv_mus00.MP3").string()));
  EXPECT_FALSE(sink.OpenFile(kTheme)) << "a second file while one is open";
  sink.Play();
  EXPECT_TRUE(sink.Playing());

  // The theme is under half a second long: played once, it ends by itself.
  const Uint32 deadline = SDL_GetTicks() + 10000;
  while (sink.Playing() && SDL_GetTicks() < deadline) SDL_Delay(20);
  EXPECT_FALSE(sink.Playing()) << "the theme must not loop";

  sink.Play();
  EXPECT_TRUE(sink.Playing());
  sink.Stop();
  EXPECT_FALSE(sink.Playing());
  sink.Close();
  EXPECT_TRUE(sink.OpenFile(kTheme)) << "closing frees the sink for the next file";
  fs::remove_all(folder);
}

TEST_F(MixerSinkTest, AFileThatCannotBeDecodedDoesNotOpen) {
  UseAudioDriver("dummy");
  MixerSink sink;
  ASSERT_TRUE(sink.HasDevice());
  EXPECT_FALSE(sink.OpenFile(std::string(KOLV2_TEST_DATA) + "/missing.mp3"));
  // The test's own source file exists but is not audio, so it cannot decode.
  EXPECT_FALSE(sink.OpenFile(__FILE__));
  sink.Play();
  EXPECT_FALSE(sink.Playing());
}

}  // namespace
}  // namespace kolv2::ui::sdl
