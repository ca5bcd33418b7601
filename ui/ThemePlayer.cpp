/*
 * Plays the main window's theme music through multimedia command strings. Load builds both quoted
 * theme paths and starts the modification's theme. The pointer-move handlers swap between the two
 * themes, and the check-box handlers silence or restart it. The two Playing flags record which
 * theme was started last, and every swap stops the alias before opening the other file under it.
 */
#include "ThemePlayer.h"

namespace kolv2::ui {
namespace {

std::string QuotedThemePath(const std::string& folder, char separator, std::string_view file) {
  std::string path = "\"" + folder;
  for (std::string_view part : {"main", "sound", "music"}) {
    path += separator;
    path += part;
  }
  path += separator;
  path += file;
  return path + "\"";
}

}  // namespace

void ThemePlayer::Load(const std::string& launcherFolder, char separator, bool developerMode) {
  ModThemePath = QuotedThemePath(launcherFolder, separator, "SS_KOLV_Mus00.mp3");
  GameThemePath = QuotedThemePath(launcherFolder, separator, "mus_MainThemeORIGINAL1.mp3");
  ModThemePlaying = true;
  GameThemePlaying = false;
  if (!developerMode) PlayThemeMusic(ModThemePath);
}

void ThemePlayer::PlayThemeMusic(const std::string& quotedPath) {
  toolkit_.SendMusicCommand("open " + quotedPath + " type MPEGVideo alias TheSong wait");
  toolkit_.SendMusicCommand("play TheSong");
}

void ThemePlayer::StopThemeMusic() {
  toolkit_.SendMusicCommand("stop TheSong");
  toolkit_.SendMusicCommand("close TheSong wait");
}

void ThemePlayer::MoveOverStandardPlay() {
  // Swaps only while the modification's theme is the current one, so repeated moves over the same
  // choice do not restart it.
  if (MusicDisabled || !ModThemePlaying) return;
  StopThemeMusic();
  PlayThemeMusic(GameThemePath);
  ModThemePlaying = false;
  GameThemePlaying = true;
}

void ThemePlayer::MoveOverModPlay() {
  if (MusicDisabled || !GameThemePlaying) return;
  StopThemeMusic();
  PlayThemeMusic(ModThemePath);
  ModThemePlaying = true;
  GameThemePlaying = false;
}

void ThemePlayer::BoxTicked() {
  MusicDisabled = true;
  StopThemeMusic();
}

void ThemePlayer::BoxUnticked() {
  MusicDisabled = false;
  PlayThemeMusic(ModThemePath);
  ModThemePlaying = true;
  GameThemePlaying = false;
}

}  // namespace kolv2::ui
