// The bounded retry of a file step that another program holds for a moment.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/win32/BusyRetry.h"

namespace kolv2 {
namespace {

constexpr unsigned long kBusy = 32;    // a sharing violation
constexpr unsigned long kDenied = 5;   // access denied
constexpr unsigned long kLocked = 33;  // a lock violation

TEST(BusyRetry, TriesAgainOnlyWhileHeldAndGivesUpAfterHalfASecond) {
  const unsigned total = std::accumulate(kBusyWaitsMs.begin(), kBusyWaitsMs.end(), 0u);
  struct Case {
    const char* name;
    std::vector<unsigned long> results;  // what each attempt returns; the last one repeats
    unsigned long expected;
    size_t attempts;
    unsigned waited;  // milliseconds in all
  };
  const Case cases[] = {
      {"succeeds at once", {0}, 0, 1, 0},
      {"another error fails at once", {kDenied}, kDenied, 1, 0},
      {"a short hold is waited out", {kBusy, kBusy, 0}, 0, 3, kBusyWaitsMs[0] + kBusyWaitsMs[1]},
      {"a lock counts as a hold", {kLocked, 0}, 0, 2, kBusyWaitsMs[0]},
      {"a hold that turns into another error stops", {kBusy, kDenied}, kDenied, 2, kBusyWaitsMs[0]},
      {"a long hold fails after the last wait", {kBusy}, kBusy, kBusyWaitsMs.size() + 1, total},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t attempts = 0;
    unsigned waited = 0;
    const unsigned long result = RetryWhileBusy(
        [&] {
          const unsigned long r = c.results[std::min(attempts, c.results.size() - 1)];
          ++attempts;
          return r;
        },
        [](unsigned long error) { return error == kBusy || error == kLocked; },
        [&](unsigned milliseconds) { waited += milliseconds; });
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(waited, c.waited);
  }
  // About half a second in all: long enough for a scanner's moment, short enough to feel
  // like one click.
  EXPECT_GE(total, 400u);
  EXPECT_LE(total, 700u);
}

}  // namespace
}  // namespace kolv2
