#pragma once
// zlib's deflate and inflate over memory the caller owns.
//
// The game compresses its whole structure for a resynchronisation, a megabyte and more,
// while a turn may be waiting: zlib's working memory comes from one fixed area, handed
// out front to back and reset for each stream, so a stream never allocates and never
// grows past the area.
#include <cstddef>
#include <cstdint>

namespace host {

struct ZWorkArea {
  uint8_t* bytes;
  size_t size;
  size_t cursor = 0;
  bool exhausted = false;  // a request did not fit: the stream failed for want of room
};

// Deflates `size` bytes of `source` (zlib format, window bits `window_bits`, memory level
// `memory_level`), handing each filled stretch of `out` (room for `out_size` bytes) to
// `sink`. The whole stream's size, or 0 when it could not be made.
using ZSink = void (*)(const uint8_t* bytes, uint32_t count, void* context);
uint32_t zdeflate(const uint8_t* source, size_t size, int window_bits, int memory_level, uint8_t* out,
                  uint32_t out_size, ZSink sink, void* context, ZWorkArea& work);

// Inflates into dest (room for dest_size bytes, never more): before each step `refill`
// fills `buffer`, returns how many of its bytes to offer and sets `more` when another
// step may follow. The bytes produced when the stream ended, else 0.
using ZRefill = uint32_t (*)(uint8_t* buffer, bool& more, void* context);
uint32_t zinflate(uint8_t* dest, uint32_t dest_size, int window_bits, uint8_t* buffer, ZRefill refill, void* context,
                  ZWorkArea& work);

}  // namespace host
