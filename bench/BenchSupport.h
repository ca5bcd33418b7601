#pragma once
// What both benchmarks share: a window side that answers nothing, a starter that starts
// nothing, and the alternating best-of-N timing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/GameFolder.h"

namespace kolv2::bench {

class QuietWindows : public WindowSide {
 public:
  int messages = 0;
  BoxAnswer ShowBox(std::string_view, BoxButtons, BoxIcon) override {
    ++messages;
    return BoxAnswer::Ok;
  }
  void ShowIntroNotice(bool) override {}
  bool OnlyActivateTicked() override { return true; }
  void GameLaunching(Game) override {}
  void GameActivated(Game) override {}
  void ClosingPhase() override {}
};

class NoStart : public ProcessStarter {
 public:
  bool Start(const GameStart&, std::string&) override { return true; }
};

// The best of `rounds` runs of each, alternating which goes first, so both see the same
// machine and neither always follows the other's clean-up.
template <class First, class Second>
void BestOf(int rounds, First first, Second second, double& bestFirst, double& bestSecond) {
  bestFirst = 1e9;
  bestSecond = 1e9;
  for (int round = 0; round < rounds; ++round) {
    double a = 0;
    double b = 0;
    if (round % 2 == 0) {
      b = second();
      a = first();
    } else {
      a = first();
      b = second();
    }
    if (std::getenv("KOLV2_BENCH_VERBOSE"))
      std::fprintf(stderr, "  round %d: %.1f ms against %.1f ms\n", round, a * 1000, b * 1000);
    bestFirst = std::min(bestFirst, a);
    bestSecond = std::min(bestSecond, b);
  }
}

}  // namespace kolv2::bench
