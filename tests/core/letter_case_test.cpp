/*
 * Checks ResolveLetterCase against a real folder tree. SetUp builds a fresh temporary tree for
 * each test, holding one music file and two files whose names differ only in letter case. Each
 * test then asks for paths with their letters changed. A path that matches comes back spelled as
 * on disk, with the exact variant preferred; a path with no match comes back unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Platform.h"

namespace kolv2::test {
namespace {

namespace fs = std::filesystem;

class LetterCaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seed and test name make each test's folder distinct.
    root_ =
        fs::temp_directory_path() / ("kolv2-case-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left from an earlier run with the same name before building.
    fs::remove_all(root_);
    fs::create_directories(root_ / "Main" / "Sound" / "Music");
    Touch("Main/Sound/Music/SS_KOLV_Mus00.MP3");
    Touch("Main/Sound/Music/theme.mp3");
    Touch("Main/Sound/Music/THEME.mp3");
  }
  void TearDown() override { fs::remove_all(root_); }

  void Touch(const std::string& relative) { std::ofstream(root_ / relative) << "x"; }
  std::string At(const std::string& relative) const { return (root_ / relative).string(); }

  fs::path root_;
};

TEST_F(LetterCaseTest, FindsTheFileWhateverTheCaseOfEachComponent) {
  struct Case {
    const char* asked;
    const char* found;
  };
  const Case cases[] = {
      {"Main/Sound/Music/SS_KOLV_Mus00.MP3", "Main/Sound/Music/SS_KOLV_Mus00.MP3"},  // exact
      {"main/sound/music/SS_KOLV_Mus00.mp3", "Main/Sound/Music/SS_KOLV_Mus00.MP3"},
      {"MAIN/sound/Music/ss_kolv_mus00.Mp3", "Main/Sound/Music/SS_KOLV_Mus00.MP3"},
      // Two variants on disk: the exact one wins, whichever folder letters were asked for.
      {"main/sound/music/THEME.mp3", "Main/Sound/Music/THEME.mp3"},
      {"main/sound/music/theme.mp3", "Main/Sound/Music/theme.mp3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveLetterCase(At(c.asked)), At(c.found)) << c.asked;
  }
}

TEST_F(LetterCaseTest, LeavesAPathWithoutMatchUnchanged) {
  for (const char* missing :
       {"main/sound/music/missing.mp3", "main/nothing/music/theme.mp3", "Main/Sound/Music/theme.mp3/below"}) {
    EXPECT_EQ(ResolveLetterCase(At(missing)), At(missing)) << missing;
  }
}

}  // namespace
}  // namespace kolv2::test
