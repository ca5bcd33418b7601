#pragma once

#include <array>

namespace kolv2 {

// Scanners, indexers and backup tools open a file without sharing for a moment: a file step
// that meets such a hold is tried again for a short, bounded time before it counts as failed.
// Kept free of <windows.h> so that the policy is tested on every platform.

// The waits between tries, in milliseconds: half a second in all.
inline constexpr std::array<unsigned, 8> kBusyWaitsMs = {10, 20, 30, 50, 70, 90, 110, 120};

// Runs `attempt` (0 on success, otherwise the system's error code) and runs it again after
// each wait of kBusyWaitsMs while it fails with an error that `busy` accepts. Any other error
// ends the tries at once. Returns the last attempt's result.
template <class Attempt, class Busy, class Wait>
unsigned long RetryWhileBusy(Attempt attempt, Busy busy, Wait wait) {
  unsigned long error = attempt();
  for (const unsigned milliseconds : kBusyWaitsMs) {
    if (error == 0 || !busy(error)) break;
    wait(milliseconds);
    error = attempt();
  }
  return error;
}

}  // namespace kolv2
