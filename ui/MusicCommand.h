#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kolv2::ui {

// Plays one mp3 file at a time for the music commands; a back end's audio.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Opens a file for playing; false when it cannot be opened or no audio device exists.
  virtual bool OpenFile(const std::string& path) = 0;
  // Plays the open file once from its current position, without blocking.
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void Close() = 0;
};

// Carries out the four music command strings on an AudioSink with their failures: an open
// under an alias that is open fails, a command on an alias that is not open fails, and a
// failing command changes nothing. Returns 0 on success, a non-zero error code otherwise.
class MusicCommandPlayer {
 public:
  explicit MusicCommandPlayer(AudioSink& sink) : sink_(sink) {}
  int Send(std::string_view command);
  bool IsOpen() const { return !alias_.empty(); }

 private:
  AudioSink& sink_;
  std::string alias_;
};

}  // namespace kolv2::ui
