// Any bytes as a packed file: unpacked into a separate buffer and in place, with the
// capacity the header asks for (bounded, to keep runs quick). Nothing may read or write
// outside the buffers; a result is the unpacked length, 0 or a refusal.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Kyrnc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint32_t kMaxCapacity = 1u << 20;
  if (size > kMaxCapacity) return 0;
  uint32_t capacity = 4096;
  KyRncHeader h;
  if (KyRncReadHeader(data, size, &h))
    capacity = uint32_t(std::min<uint64_t>(uint64_t(h.unpacked_length) + h.leeway, kMaxCapacity));

  std::vector<uint8_t> out(std::max<uint32_t>(capacity, 1));
  int32_t apart = KyRncUnpack(data, uint32_t(size), out.data(), capacity);
  if (apart > int32_t(capacity)) std::abort();

  std::vector<uint8_t> buf(std::max<size_t>(std::max<size_t>(size, capacity), 1));
  if (size) std::memcpy(buf.data(), data, size);
  int32_t in_place = KyRncUnpack(buf.data(), uint32_t(size), buf.data(), uint32_t(buf.size()));
  // Both ways give the same bytes whenever both succeed.
  if (apart > 0 && in_place == apart && std::memcmp(out.data(), buf.data(), size_t(apart)) != 0) std::abort();
  return 0;
}
