#include "devicelib/system/ReadingPriority.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace lr51 {
namespace {

// rtkit is asked through libdbus, loaded only here: programs that never read (lr51 list,
// lr51 --version) must not pay for its loading, and a system without it still reads.
// The few calls are declared as libdbus declares them.
struct DBusError {
  const char* name;
  const char* message;
  unsigned int dummy;
  void* padding;
};
constexpr int kSystemBus = 1;               // DBUS_BUS_SYSTEM
constexpr int kTypeUint64 = 't';            // DBUS_TYPE_UINT64
constexpr int kTypeUint32 = 'u';            // DBUS_TYPE_UINT32
constexpr int kTypeInvalid = 0;             // DBUS_TYPE_INVALID
constexpr int kReplyWaitMs = 1000;          // rtkit answers at once, or not at all
constexpr rlim_t kRealtimeCpuUs = 200'000;  // the most rtkit grants a thread without a pause

struct DBus {
  void (*errorInit)(DBusError*);
  void (*errorFree)(DBusError*);
  void* (*busGetPrivate)(int, DBusError*);
  void (*setExitOnDisconnect)(void*, unsigned int);
  void* (*newMethodCall)(const char*, const char*, const char*, const char*);
  unsigned int (*appendArgs)(void*, int, ...);
  void* (*sendWithReplyAndBlock)(void*, void*, int, DBusError*);
  void (*messageUnref)(void*);
  void (*connectionClose)(void*);
  void (*connectionUnref)(void*);

  bool Load(std::string& why) {
    void* lib = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      why = "no libdbus-1.so.3";
      return false;
    }
    const auto bind = [lib](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      return fn != nullptr;
    };
    if (bind(errorInit, "dbus_error_init") && bind(errorFree, "dbus_error_free") &&
        bind(busGetPrivate, "dbus_bus_get_private") &&
        bind(setExitOnDisconnect, "dbus_connection_set_exit_on_disconnect") &&
        bind(newMethodCall, "dbus_message_new_method_call") &&
        bind(appendArgs, "dbus_message_append_args") &&
        bind(sendWithReplyAndBlock, "dbus_connection_send_with_reply_and_block") &&
        bind(messageUnref, "dbus_message_unref") &&
        bind(connectionClose, "dbus_connection_close") &&
        bind(connectionUnref, "dbus_connection_unref")) {
      return true;  // libdbus stays loaded: it cannot be unloaded safely
    }
    why = "libdbus-1.so.3 lacks a call";
    return false;
  }
};

// Once rtkit could not be reached it is not asked again: every run would wait for it.
std::atomic<bool> gNoRtkit{false};

// rtkit's MakeThreadRealtime for thread `tid`; false and why in `why`.
bool AskRtkit(std::uint64_t tid, std::string& why) {
  if (gNoRtkit.load(std::memory_order_relaxed)) {
    why = "rtkit unreachable";
    return false;
  }
  DBus dbus{};
  const auto unreachable = [] {
    gNoRtkit.store(true, std::memory_order_relaxed);
    return false;
  };
  if (!dbus.Load(why)) return unreachable();
  // rtkit grants real-time only to a process whose real-time CPU time is limited, so that
  // a thread that never sleeps cannot take the machine.
  rlimit limit{};
  if (getrlimit(RLIMIT_RTTIME, &limit) == 0 &&
      (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > kRealtimeCpuUs)) {
    limit.rlim_cur = limit.rlim_max = kRealtimeCpuUs;
    setrlimit(RLIMIT_RTTIME, &limit);
  }
  DBusError error{};
  dbus.errorInit(&error);
  void* bus = dbus.busGetPrivate(kSystemBus, &error);
  if (bus == nullptr) {
    why = std::string("no system bus (") + (error.message ? error.message : "") + ")";
    dbus.errorFree(&error);
    return unreachable();
  }
  // libdbus would end the program when the bus goes away.
  dbus.setExitOnDisconnect(bus, 0);
  void* call = dbus.newMethodCall("org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
                                  "org.freedesktop.RealtimeKit1", "MakeThreadRealtime");
  std::uint64_t thread = tid;
  std::uint32_t priority = kReadingRealtimePriority;
  bool ok = false;
  if (call != nullptr &&
      dbus.appendArgs(call, kTypeUint64, &thread, kTypeUint32, &priority, kTypeInvalid) != 0) {
    void* reply = dbus.sendWithReplyAndBlock(bus, call, kReplyWaitMs, &error);
    if (reply != nullptr) {
      ok = true;
      dbus.messageUnref(reply);
    } else {
      why = std::string("rtkit refused (") + (error.message ? error.message : "") + ")";
    }
  } else {
    why = "the call to rtkit could not be made";
  }
  if (call != nullptr) dbus.messageUnref(call);
  dbus.errorFree(&error);
  dbus.connectionClose(bus);
  dbus.connectionUnref(bus);
  return ok;
}

}  // namespace

std::string RaiseReadingPriority() {
  const auto tid = static_cast<pid_t>(syscall(SYS_gettid));
  std::string why;
  if (AskRtkit(static_cast<std::uint64_t>(tid), why)) {
    return "reading thread: real-time priority " + std::to_string(kReadingRealtimePriority) +
           " (rtkit)";
  }
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), kReadingNice) == 0) {
    return "reading thread: nice " + std::to_string(kReadingNice) + " (" + why + ")";
  }
  return "reading thread: normal priority (" + why + "; nice " + std::to_string(kReadingNice) +
         ": " + std::strerror(errno) + ")";
}

}  // namespace lr51
