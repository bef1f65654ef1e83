#pragma once
// Files with the library's return conventions (-1 on failure), and whole-file loads
// that unpack packed files in place.
#include <cstdint>

using KyFileHandle = int32_t;  // -1: no file

// Mode 0: create or truncate, read and write. Mode 1: read and write, keep the contents,
// create when missing. Mode 2 (and any other): an existing file, read only.
KyFileHandle KyFileOpen(const char* name, int mode);
int KyFileClose(KyFileHandle handle);
int32_t KyFileRead(KyFileHandle handle, void* buffer, uint32_t count);
int32_t KyFileWrite(KyFileHandle handle, const void* buffer, uint32_t count);
// origin 0 from the start, 1 from the current position, 2 from the end; -1 (without
// moving) for another origin. Returns the new position.
int32_t KyFileSeek(KyFileHandle handle, int32_t offset, int origin);
int32_t KyFileTell(KyFileHandle handle);
int32_t KyFileSize(const char* name);
int KyFileExists(const char* name);

// The length a buffer needs for KyFileLoad's data: a packed file's unpacked length, else
// the file size; -1 when the file cannot be opened or read, or is longer than any file
// the game loads (kKyFileMaxLength).
int32_t KyFileUnpackedLength(const char* name);
// Reads the whole file into buffer (capacity bytes) and unpacks a packed file in place.
// Returns the length of the data now in the buffer, or -1: the file cannot be read, it
// does not fit, or it is packed and corrupt ("ERROR decompressing %s\n" is logged).
// A packed file needs capacity for its unpacked length plus its leeway.
int32_t KyFileLoad(const char* name, void* buffer, uint32_t capacity);
// Creates or truncates the file and writes length bytes; bytes written or -1.
int32_t KyFileSave(const char* name, const void* buffer, uint32_t length);
