// Found before GoogleTest's own (empty) custom header through -iquote, for MinGW's win32 thread
// model only: GCC 12's libstdc++ has no std::mutex or std::condition_variable there, and
// GoogleTest's Notification is built on them. This one waits on an atomic flag instead.
// GoogleTest uses Notification only to start threads of its own self-tests, so the busy wait
// never runs in our tests.
#ifndef KOLV2_MINGW_GTEST_CUSTOM_PORT_H_
#define KOLV2_MINGW_GTEST_CUSTOM_PORT_H_

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true); }
  void WaitForNotification() {
    while (!notified_.load()) {
    }
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace internal
}  // namespace testing

#endif  // KOLV2_MINGW_GTEST_CUSTOM_PORT_H_
