// The language text as the loader leaves it in its buffer: the file's bytes followed
// by 256 zero bytes; every string must then lie inside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/SETUP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> buffer(size + 256, 0);
  if (size) std::memcpy(buffer.data(), data, size);
  fill_text_strings(buffer.data(), int32_t(size));
  size_t total = 0;
  for (const char* s : text_strings) total += std::strlen(s);
  if (total > size) std::abort();
  return 0;
}
