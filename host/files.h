#pragma once
// Files and paths.
//
// Game names use '\' and may carry a drive letter ("C:\GAME\DATA\x.dat"). They map to
// host paths by turning '\' into '/', dropping the drive letter, and finding each
// component without regard to letter case (an exact match wins; among several
// case-insensitive matches the first in byte order). Components that do not exist keep
// the spelling given, so new files can be created. "." and ".." are resolved by text:
// a relative name may not climb above the current directory, an absolute one not above
// the root. Names that come from data, a script or a peer go through map_path_under.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The host path for a game name; false for an empty name, an embedded NUL or an escape.
bool map_path(std::string_view name, std::string* out);

// For names from outside: the name must be relative and stay under base.
bool map_path_under(std::string_view base, std::string_view name, std::string* out);

enum class FileMode {
  kCreateTruncate,   // create or truncate; read and write
  kReadWriteCreate,  // read and write, keep the contents, create when missing
  kReadExisting,     // read only; fails when missing
};

using FileHandle = int32_t;
inline constexpr FileHandle kNoFile = -1;

// Opens a regular file (never a directory); kNoFile on failure.
FileHandle file_open(std::string_view name, FileMode mode);
bool file_close(FileHandle h);
// Reads or writes up to count bytes (less only at the end of the file); -1 on failure.
int64_t file_read(FileHandle h, void* buffer, uint64_t count);
int64_t file_write(FileHandle h, const void* buffer, uint64_t count);
// origin 0: from the start, 1: from the current position, 2: from the end. Returns the
// new position, or -1 (without moving) for another origin or a position before 0.
int64_t file_seek(FileHandle h, int64_t offset, int origin);
int64_t file_tell(FileHandle h);
// Size of a regular file that can be opened for reading, else -1.
int64_t file_size(std::string_view name);
// Flushes a written file to its device; false on failure.
bool file_sync(FileHandle h);
// Replaces `to` with `from` in one step (both game names); false on failure, when
// `to` is left as it was.
bool file_rename(std::string_view from, std::string_view to);
// True when the name exists (a file or a directory).
bool file_exists(std::string_view name);

struct DirEntry {
  std::string name;
  bool directory;
};
// The entries of a directory whose names match pattern ('*' and '?', without regard to
// case), sorted by name in byte order so that every run sees the same order.
std::vector<DirEntry> list_directory(std::string_view dir, std::string_view pattern = "*");

// Removes a file (not a directory); false when that fails.
bool file_delete(std::string_view name);
// Directories: make one (its parent must exist), remove an empty one, make one the
// current directory; false when that fails.
bool directory_create(std::string_view name);
bool directory_remove(std::string_view name);
bool directory_set(std::string_view name);
bool is_directory(std::string_view name);

struct FileStatus {
  uint64_t size;
  bool directory;
  bool read_only;
  int64_t created;   // seconds since 1970 (the last status change where no birth time is kept)
  int64_t modified;  // seconds since 1970
};
bool file_status(std::string_view name, FileStatus* out);

// The current directory as a host path ("" when it cannot be told).
std::string current_directory();

// Wildcard match without regard to ASCII letter case.
bool name_matches(std::string_view pattern, std::string_view name);

}  // namespace host
