#include "platform/Kyfile.h"

#include <cstdint>
#include <limits>
#include <vector>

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

namespace {

// Reads the whole file (size bytes) into dst; false when it cannot.
bool read_whole(const char* name, uint8_t* dst, int32_t size) {
  KyFileHandle h = KyFileOpen(name, 2);
  if (h < 0) return false;
  int32_t got = KyFileRead(h, dst, uint32_t(size));
  KyFileClose(h);
  return got == size;
}

int32_t refuse_packed(const char* name) {
  KyErrorLogPrintf("ERROR decompressing %s\n", name);
  return -1;
}

// Unpacks from a copy of the packed bytes: for a file whose leeway does not fit the
// buffer (or that is longer than the buffer), the output then cannot catch up with
// input it has not read.
int32_t unpack_from_copy(const char* name, int32_t size, uint8_t* buffer, uint32_t capacity) {
  if (size < 0 || uint32_t(size) > kKyFileMaxLength) return refuse_packed(name);
  std::vector<uint8_t> packed(static_cast<size_t>(size));
  if (!read_whole(name, packed.data(), size)) return -1;
  int32_t unpacked = KyRncUnpack(packed.data(), uint32_t(size), buffer, capacity);
  return unpacked >= 0 ? unpacked : refuse_packed(name);
}

}  // namespace

int32_t KyFileLoad(const char* name, void* buffer, uint32_t capacity) {
  if (!buffer || KyFileUnpackedLength(name) < 0) return -1;
  auto* bytes = static_cast<uint8_t*>(buffer);
  // The whole file is read: a packed file may be longer than its unpacked data (noise
  // packs badly), and it must not be cut short.
  int32_t size = KyFileSize(name);
  if (size < 0) return -1;
  if (uint32_t(size) > capacity) {
    uint8_t head[4];
    KyFileHandle h = KyFileOpen(name, 2);
    bool packed = h >= 0 && KyFileRead(h, head, 4) == 4 && KyRncIsPacked(head, 4);
    if (h >= 0) KyFileClose(h);
    return packed ? unpack_from_copy(name, size, bytes, capacity) : -1;
  }
  if (!read_whole(name, bytes, size)) return -1;
  KyRncHeader header;
  if (!KyRncReadHeader(bytes, uint32_t(size), &header)) {
    return KyRncIsPacked(bytes, uint32_t(size)) ? refuse_packed(name) : size;
  }
  // In place when the leeway fits; a stream whose output would overtake its input
  // there is refused before it spoils anything still to read, and unpacked again from a
  // copy.
  if (uint64_t(header.unpacked_length) + header.leeway <= capacity) {
    int32_t unpacked = KyRncUnpack(bytes, uint32_t(size), bytes, capacity);
    if (unpacked >= 0) return unpacked;
    if (unpacked != kRncBadLeeway) return refuse_packed(name);
  }
  return unpack_from_copy(name, size, bytes, capacity);
}

int32_t KyFileSave(const char* name, const void* buffer, uint32_t length) {
  KyFileHandle h = KyFileOpen(name, 0);
  if (h < 0) return -1;
  int32_t written = KyFileWrite(h, buffer, length);
  KyFileClose(h);
  return written;
}
