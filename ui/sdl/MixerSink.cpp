/*
 * Wraps SDL_mixer's music stream. The constructor brings up SDL audio and opens the device,
 * OpenFile loads one file at a time, and Play, Stop and Close act on it. The destructor undoes
 * each step only where it succeeded.
 */
#include "ui/sdl/MixerSink.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/Platform.h"

namespace kolv2::ui::sdl {

MixerSink::MixerSink() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  audioInitialised_ = true;
  Mix_Init(MIX_INIT_MP3);
  // Opens in stereo with a 2048-sample buffer; deviceOpen_ decides whether the other calls do
  // anything.
  deviceOpen_ = Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) == 0;
}

MixerSink::~MixerSink() {
  Close();
  if (deviceOpen_) Mix_CloseAudio();
  if (audioInitialised_) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool MixerSink::OpenFile(const std::string& path) {
  // Refuses a second file while one is loaded; Close must come first.
  if (!deviceOpen_ || music_ != nullptr) return false;
  music_ = Mix_LoadMUS(ResolveLetterCase(path).c_str());
  return music_ != nullptr;
}

void MixerSink::Play() {
  // Once, from the start: the theme is not looped.
  if (music_ != nullptr) Mix_PlayMusic(music_, 0);
}

void MixerSink::Stop() {
  if (deviceOpen_) Mix_HaltMusic();
}

void MixerSink::Close() {
  if (music_ == nullptr) return;
  Mix_FreeMusic(music_);
  music_ = nullptr;
}

bool MixerSink::Playing() const { return deviceOpen_ && Mix_PlayingMusic() != 0; }

}  // namespace kolv2::ui::sdl
