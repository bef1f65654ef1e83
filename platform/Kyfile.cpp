#include "platform/Kyfile.h"

#include <cstdint>
#include <limits>

#include "host/files.h"
#include "platform/Kyerror.h"
#include "platform/Kyrnc.h"

namespace {

constexpr uint32_t kInt32Max = uint32_t(std::numeric_limits<int32_t>::max());

host::FileMode mode_of(int mode) {
  if (mode == 0) return host::FileMode::kCreateTruncate;
  if (mode == 1) return host::FileMode::kReadWriteCreate;
  return host::FileMode::kReadExisting;
}

int32_t as_result(int64_t v) { return (v < 0 || v > int64_t(kInt32Max)) ? -1 : int32_t(v); }

}  // namespace

KyFileHandle KyFileOpen(const char* name, int mode) {
  if (!name) return -1;
  return host::file_open(name, mode_of(mode));
}

int KyFileClose(KyFileHandle handle) { return host::file_close(handle) ? 1 : -1; }

int32_t KyFileRead(KyFileHandle handle, void* buffer, uint32_t count) {
  if (!buffer && count) return -1;
  return as_result(host::file_read(handle, buffer, count > kInt32Max ? kInt32Max : count));
}

int32_t KyFileWrite(KyFileHandle handle, const void* buffer, uint32_t count) {
  if (!buffer && count) return -1;
  return as_result(host::file_write(handle, buffer, count > kInt32Max ? kInt32Max : count));
}

int32_t KyFileSeek(KyFileHandle handle, int32_t offset, int origin) {
  return as_result(host::file_seek(handle, offset, origin));
}

int32_t KyFileTell(KyFileHandle handle) { return as_result(host::file_tell(handle)); }

int32_t KyFileSize(const char* name) { return name ? as_result(host::file_size(name)) : -1; }

int KyFileExists(const char* name) { return name && host::file_exists(name) ? 1 : 0; }

int32_t KyFileUnpackedLength(const char* name) {
  KyFileHandle h = KyFileOpen(name, 2);
  if (h < 0) return -1;
  uint8_t head[8];
  int32_t got = KyFileRead(h, head, sizeof head);
  KyFileClose(h);
  if (got < 0) return -1;
  int64_t length = KyRncIsPacked(head, uint32_t(got)) && got == 8
                       ? int64_t((uint32_t(head[4]) << 24) | (uint32_t(head[5]) << 16) |
                                 (uint32_t(head[6]) << 8) | head[7])
                       : int64_t(KyFileSize(name));
  if (length < 0 || length > int64_t(kKyFileMaxLength)) return -1;
  return int32_t(length);
}

int32_t KyFileLoad(const char* name, void* buffer, uint32_t capacity) {
  if (!buffer || KyFileUnpackedLength(name) < 0) return -1;
  KyFileHandle h = KyFileOpen(name, 2);
  if (h < 0) return -1;
  // The whole file is read, as far as the buffer goes: a packed file may be longer
  // than its unpacked data (noise packs badly), and it must not be cut short.
  auto* bytes = static_cast<uint8_t*>(buffer);
  int32_t size = KyFileSeek(h, 0, 2);
  bool readable = size >= 0 && KyFileSeek(h, 0, 0) == 0;
  bool fits = readable && uint32_t(size) <= capacity;
  int32_t got = -1;
  bool packed_too_long = false;
  if (fits) {
    got = KyFileRead(h, bytes, uint32_t(size));
  } else if (readable) {
    uint8_t head[4];
    packed_too_long = KyFileRead(h, head, 4) == 4 && KyRncIsPacked(head, 4);
  }
  KyFileClose(h);
  if (packed_too_long) KyErrorLogPrintf("ERROR decompressing %s\n", name);
  if (got < 0 || got != size) return -1;
  int32_t unpacked = KyRncUnpack(bytes, uint32_t(got), bytes, capacity);
  if (unpacked < 0) {
    KyErrorLogPrintf("ERROR decompressing %s\n", name);
    return -1;
  }
  return unpacked == 0 ? got : unpacked;
}

int32_t KyFileSave(const char* name, const void* buffer, uint32_t length) {
  KyFileHandle h = KyFileOpen(name, 0);
  if (h < 0) return -1;
  int32_t written = KyFileWrite(h, buffer, length);
  KyFileClose(h);
  return written;
}
