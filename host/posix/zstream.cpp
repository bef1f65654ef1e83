// zlib's streams over the game's fixed work areas.
#include "host/zstream.h"

#include <zlib.h>

namespace host {
namespace {

// The version the game's streams were first made with; the library takes any 1.x.
constexpr const char* kStreamVersion = "1.0.4";

voidpf work_alloc(voidpf opaque, uInt items, uInt size) {
  ZWorkArea& work = *static_cast<ZWorkArea*>(opaque);
  const size_t bytes = (size_t{items} * size + 15) & ~size_t{15};
  if (bytes > work.size - work.cursor) {
    work.exhausted = true;
    return Z_NULL;
  }
  void* at = work.bytes + work.cursor;
  work.cursor += bytes;
  return at;
}
void work_free(voidpf, voidpf) {}

void use_work_area(z_stream& z, ZWorkArea& work) {
  work.cursor = 0;
  work.exhausted = false;
  z.zalloc = work_alloc;
  z.zfree = work_free;
  z.opaque = &work;
}

}  // namespace

uint32_t zdeflate(const uint8_t* source, size_t size, int window_bits, int memory_level, uint8_t* out,
                  uint32_t out_size, ZSink sink, void* context, ZWorkArea& work) {
  z_stream z{};
  use_work_area(z, work);
  if (deflateInit2_(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, memory_level, Z_DEFAULT_STRATEGY, kStreamVersion,
                   static_cast<int>(sizeof z)) != Z_OK)
    return 0;
  z.next_in = const_cast<Bytef*>(source);
  z.avail_in = static_cast<uInt>(size);
  int result = Z_OK;
  do {
    z.next_out = out;
    z.avail_out = out_size;
    result = deflate(&z, Z_FINISH);
    const uint32_t produced = out_size - z.avail_out;
    if (produced != 0) sink(out, produced, context);
  } while (result == Z_OK);
  const uint32_t total = result == Z_STREAM_END ? static_cast<uint32_t>(z.total_out) : 0;
  deflateEnd(&z);
  return total;
}

uint32_t zinflate(uint8_t* dest, uint32_t dest_size, int window_bits, uint8_t* buffer, ZRefill refill, void* context,
                  ZWorkArea& work) {
  z_stream z{};
  use_work_area(z, work);
  if (inflateInit2_(&z, window_bits, kStreamVersion, static_cast<int>(sizeof z)) != Z_OK) return 0;
  z.next_out = dest;
  z.avail_out = dest_size;
  int result = Z_OK;
  bool more = true;
  do {
    z.avail_in = refill(buffer, more, context);
    z.next_in = buffer;
    // The stream comes a piece at a time: asked to finish, the library would give up
    // at the end of the first piece.
    result = inflate(&z, Z_NO_FLUSH);
  } while (result == Z_OK && more);
  const uint32_t produced = result == Z_STREAM_END ? static_cast<uint32_t>(z.total_out) : 0;
  inflateEnd(&z);
  return produced;
}

}  // namespace host
