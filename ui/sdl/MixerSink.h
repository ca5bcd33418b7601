#pragma once

#include <string>

#include "ui/MusicCommand.h"

struct _Mix_Music;

namespace kolv2::ui::sdl {

// Plays the theme files through SDL_mixer. Without a usable audio device the launcher is
// silent: every open fails quietly and the other calls do nothing.
class MixerSink final : public AudioSink {
 public:
  // Opens the default audio device; failing to do so is not an error.
  MixerSink();
  ~MixerSink() override;
  MixerSink(const MixerSink&) = delete;
  MixerSink& operator=(const MixerSink&) = delete;

  // Loads `path`, looked up without regard to letter case when the exact path is missing.
  // False, with nothing open, when there is no device or the file cannot be decoded.
  bool OpenFile(const std::string& path) override;
  void Play() override;
  void Stop() override;
  void Close() override;

  bool HasDevice() const { return deviceOpen_; }
  // Whether music is sounding now (false after it played to its end).
  bool Playing() const;

 private:
  bool audioInitialised_ = false;
  bool deviceOpen_ = false;
  _Mix_Music* music_ = nullptr;
};

}  // namespace kolv2::ui::sdl
