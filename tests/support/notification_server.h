#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace quillbay::test {

// A desktop notification server of the test's own, on the test's D-Bus
// session (org.freedesktop.Notifications, as the Desktop Notifications
// Specification has it), run on a thread and a GLib main context of its own
// so that the program's synchronous calls to it never wait on the window's
// loop. It records every Notify and can answer as a user would.
class NotificationServer {
 public:
  struct Notice {
    std::uint32_t id = 0;
    std::string app;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;  // key, label, key, label…
    // The label's key, or "" when the notice has no such action.
    std::string ActionKey(const std::string& label) const;
  };

  // Owns the name before it returns, or fails the test.
  NotificationServer();
  ~NotificationServer();
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;

  bool Owned() const;
  std::vector<Notice> Notices() const;
  // A click on the notice's button: ActionInvoked, then NotificationClosed
  // with "dismissed by the user", as servers do.
  void Invoke(std::uint32_t id, const std::string& key);

 private:
  friend struct NotificationServerCalls;
  void Run();

  std::thread thread_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable settled_;
  bool settledDone_ = false;
  bool owned_ = false;
  std::uint32_t lastId_ = 0;
  std::vector<Notice> notices_;
};

}  // namespace quillbay::test
