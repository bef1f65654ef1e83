// Any byte stream as it would come down a serial cable: through the frame assemblers
// and the read path, read and peek taking turns, with buffers of every size. Every
// message handed out must be whole (its stub's length) and fit the buffer.
#include <cstdint>
#include <cstdlib>

#include "network/serial_sp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 16) return 0;
  SerialSP sp(nullptr);
  // The first byte picks the reader's buffer, so short buffers are tried too.
  const uint32_t room = 4 + data[0] * 5u;
  uint8_t buffer[4 + 255 * 5];
  size_t fed = 1;
  int turn = 0;
  while (fed < size) {
    const size_t piece = size - fed < 97 ? size - fed : 97;
    sp.FeedBytes(data + fed, static_cast<uint32_t>(piece));
    fed += piece;
    for (;;) {
      uint32_t sender = 0;
      uint32_t got = room;
      const int taken = (turn++ % 3 == 0) ? sp.PeekMessage(&sender, buffer, &got) : sp.ReadMessage(&sender, buffer, &got);
      if (!taken) {
        if (got > room) sp.ReadMessage(&sender, nullptr, &got);  // drop what does not fit
        break;
      }
      if (got > room || got != message_size(buffer) || got > 4 + kMaxReceivedBody) std::abort();
    }
  }
  return 0;
}
