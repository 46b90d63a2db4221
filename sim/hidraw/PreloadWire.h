#pragma once
// What umockdev's preload (0.17) and the emulation say to each other over the socket of one
// open file of an emulated node. For each read(), write() and ioctl() the program makes on
// the file, the preload sends one request and waits for the call's end; while it waits it
// hands over or takes in the program's memory on the emulation's word. Every message is
// three unsigned longs: a code and two arguments.
//
// The emulation answers a read with the report written into the program's buffer and the
// call's end in one send, so a read costs the program one round trip; umockdev's own
// handler (UMockdevIoctlBase) asked for the buffer first and sent its parts one by one,
// two round trips and up to four wake-ups of the program for each report.

#include <cstdint>
#include <optional>
#include <span>

namespace lr51::hidraw {

enum class PreloadCall { kIoctl, kRead, kWrite };

struct PreloadRequest {
  PreloadCall call = PreloadCall::kRead;
  std::uintptr_t arg1 = 0;  // ioctl: the request; read, write: the program's buffer
  std::uintptr_t arg2 = 0;  // ioctl: its argument; read, write: the buffer's length
};

// Gives a connection of the preload the bounds on its waits: a program that stops in the
// middle of a call holds the emulation up for at most that long.
void BoundPreloadConnection(int fd);

// The next request on `fd`, which is readable; nullopt when the program has closed the
// file (or ended), or sent what the preload never sends.
std::optional<PreloadRequest> ReceivePreloadRequest(int fd);

// Ends the program's call with `result`, and `error` as its errno, after writing `data`
// into its memory at `address` when there is any. False when the connection is broken.
bool CompletePreloadCall(int fd, long result, int error, std::uintptr_t address = 0,
                         std::span<const std::uint8_t> data = {});

// Reads `out.size()` bytes of the program's memory at `address` (the report of a write,
// the argument of an ioctl). False when the connection is broken.
bool FetchPreloadMemory(int fd, std::uintptr_t address, std::span<std::uint8_t> out);

}  // namespace lr51::hidraw
