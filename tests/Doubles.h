#pragma once

// Test doubles shared by every test area: the portable tests, the SDL back end's and the
// Windows back end's (built with MinGW). Standard C++ and the engine's seams only.

#include <string>
#include <vector>

#include "engine/ProcessStarter.h"

namespace kolv2::test {

// Records every start it is asked for; each fails with `failure` when that is not empty.
class RecordingStarter : public ProcessStarter {
 public:
  std::vector<GameStart> starts;
  std::string failure;
  bool Start(const GameStart& start, std::string& reason) override {
    starts.push_back(start);
    if (failure.empty()) return true;
    reason = failure;
    return false;
  }
};

}  // namespace kolv2::test
