#pragma once
// The marks through which a window and its workers coordinate a run (Monitor's runFlags,
// Tallyscribe's dataFlags and timeFlags). There is no lock: each byte is changed by more
// than one thread, so every change is one atomic read-modify-write and every test reads
// the byte once.

#include <atomic>
#include <cstdint>

namespace lr51 {

using MarkByte = std::atomic<std::uint8_t>;

inline constexpr std::uint8_t kRunning = 1u << 0;        // the thread has begun its work
inline constexpr std::uint8_t kStopRequested = 1u << 1;  // asked to end at its next check
inline constexpr std::uint8_t kEnded = 1u << 2;          // touches nothing shared any more

inline void SetMarks(MarkByte& marks, std::uint8_t bits) {
  marks.fetch_or(bits, std::memory_order_acq_rel);
}

inline void ClearMarks(MarkByte& marks, std::uint8_t bits) {
  marks.fetch_and(static_cast<std::uint8_t>(~bits), std::memory_order_acq_rel);
}

// Clears `clear` and sets `set` in one change, the other bits as they are at that moment:
// a reader never sees the byte between the two.
inline void ReplaceMarks(MarkByte& marks, std::uint8_t clear, std::uint8_t set) {
  std::uint8_t seen = marks.load(std::memory_order_acquire);
  while (!marks.compare_exchange_weak(seen, static_cast<std::uint8_t>((seen & ~clear) | set),
                                      std::memory_order_acq_rel, std::memory_order_acquire)) {
  }
}

inline bool HasMarks(const MarkByte& marks, std::uint8_t bits) {
  return (marks.load(std::memory_order_acquire) & bits) == bits;
}

}  // namespace lr51
