#pragma once
// One handler at a time in a window whose waits dispatch events.
//
// A window that waits for its worker (and a message box, and a file dialog) keeps
// dispatching its events, so any of its handlers could run inside any other: a second
// Stop inside Stop's wait, a Connect that opens the instrument again inside the close
// that has just let it go. A window holds one BusyGuard, and every handler that waits,
// or that must not run inside a wait, holds a Scope while it works. A handler that finds
// the window busy does nothing of its own: the work in progress decides. A close is the
// one request that must not be lost: it is carried out once the work in progress is over.

#include <QPointer>
#include <QWidget>

namespace lr51 {

class BusyGuard {
 public:
  class [[nodiscard]] Scope {
   public:
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();
    // False when the window was busy already: the handler then leaves at once.
    explicit operator bool() const { return guard_ != nullptr; }

   private:
    friend class BusyGuard;
    explicit Scope(BusyGuard* guard) : guard_(guard) {}
    BusyGuard* guard_;
  };

  BusyGuard() = default;
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

  // Marks the window busy until the scope ends; a scope that is false when it is busy
  // already.
  Scope Enter();
  bool Busy() const { return busy_; }

  // Asked to close `window` while busy: the close is posted once, to run from the event
  // loop when the work in progress is over (several requests give one close). False when
  // the window is not busy: the caller closes now.
  bool DeferClose(QWidget* window);
  // Whether a close waits for the work in progress: work that has more to do may leave
  // the rest, since the window is going.
  bool CloseAsked() const { return !closeWhenIdle_.isNull(); }

 private:
  void Leave();

  bool busy_ = false;
  QPointer<QWidget> closeWhenIdle_;
};

}  // namespace lr51
