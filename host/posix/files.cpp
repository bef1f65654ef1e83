// Files and paths over the system's files: game names matched to host paths without
// regard to letter case, and the refusal of names that leave their base directory.
#include "host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>

namespace host {
namespace {

// Turns game names into host paths and does the file and directory work on them. map_path first
// splits a name into components by text alone, then matches them one by one against the disk
// without regard to case, and the calls that open, query or change something pass the result to
// the system. Relative names start at the process's current directory, which directory_set moves.
// Handles are system descriptors, negative when there is none, and failures come back as false,
// -1, kNoFile or an empty result.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Only the letters A to Z are folded; other bytes, including those of accented letters, must be
// equal.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// Splits a game name into components after '\' -> '/' and dropping a drive letter;
// resolves "." and ".." by text. False when ".." climbs above the start.
bool split_name(std::string_view name, bool* absolute, std::vector<std::string>* parts) {
  // A zero byte inside the name would end the path early in the system calls and so name something
  // else.
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    name.remove_prefix(2);
  *absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
  parts->clear();
  size_t i = 0;
  // The bound includes size() so that an empty rest still makes one pass; the empty part it yields
  // is skipped.
  while (i <= name.size()) {
    size_t j = i;
    while (j < name.size() && name[j] != '/' && name[j] != '\\') ++j;
    // "C:\Data\..\Save\a.dat" ends as an absolute name with the parts "Save" and "a.dat".
    std::string_view part = name.substr(i, j - i);
    if (part == "..") {
      // Holds for absolute names too: "/.." is refused, not taken as the root.
      if (parts->empty()) return false;
      parts->pop_back();
    } else if (!part.empty() && part != ".") {
      parts->emplace_back(part);
    }
    i = j + 1;
  }
  return true;
}

// lstat does not follow links, so a link whose target is gone still counts as an entry with this
// name.
bool exists_exactly(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The directory entry of dir that names part without regard to case: the first in byte
// order, so that the choice does not depend on the directory's own order.
bool find_ignoring_case(const std::string& dir, const std::string& part, std::string* found) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    std::string_view n(e->d_name);
    // Of "Data" and "DATA" the second wins, since capitals come first in byte order.
    if (same_ignoring_case(n, part) && (!any || n < *found)) {
      *found = std::string(n);
      any = true;
    }
  }
  closedir(d);
  return any;
}

// GCC 12 warns of overlapping copies in the string joins inlined into resolve (its bug
// 105651: the sizes it reasons about are impossible); the strings are distinct objects.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
// An empty dir keeps the path relative, and the root is special so that it does not produce a
// double slash.
std::string join(const std::string& dir, const std::string& part) {
  if (dir.empty()) return part;
  if (dir == "/") return "/" + part;
  return dir + "/" + part;
}

// Succeeds for missing files too, so that they can be created. Parts found on disk take the disk's
// spelling and the rest keep the caller's: with a directory "Save", the name "save/New.dat"
// becomes "Save/New.dat".
bool resolve(bool absolute, const std::vector<std::string>& parts, std::string* out) {
  std::string path = absolute ? "/" : "";
  bool searching = true;  // once a component is missing, the rest cannot exist
  for (const std::string& part : parts) {
    std::string next = join(path, part);
    // The exact name is tried first, which saves reading the directory and prefers it over entries
    // differing only in case.
    if (searching && !exists_exactly(next)) {
      std::string found;
      if (find_ignoring_case(path.empty() ? "." : path, part, &found))
        next = join(path, found);
      else
        searching = false;
    }
    path = std::move(next);
  }
  // A name such as "." or "a/.." leaves no parts, and an empty path would be an error to the
  // system.
  if (path.empty()) path = ".";
  *out = std::move(path);
  return true;
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif

// Both creating modes also allow reading; they differ in whether existing contents are emptied.
int open_flags(FileMode mode) {
  switch (mode) {
    case FileMode::kCreateTruncate: return O_RDWR | O_CREAT | O_TRUNC;
    case FileMode::kReadWriteCreate: return O_RDWR | O_CREAT;
    case FileMode::kReadExisting: break;
  }
  return O_RDONLY;
}

bool is_regular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool map_path(std::string_view name, std::string* out) {
  bool absolute = false;
  std::vector<std::string> parts;
  if (!split_name(name, &absolute, &parts)) return false;
  return resolve(absolute, parts, out);
}

bool map_path_under(std::string_view base, std::string_view name, std::string* out) {
  bool absolute = false;
  std::vector<std::string> parts;
  if (!split_name(name, &absolute, &parts) || absolute) return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // "C:x" names another drive's base
  bool base_absolute = false;
  std::vector<std::string> base_parts;
  if (!split_name(base, &base_absolute, &base_parts)) return false;
  // The name was split by itself before joining, so its ".." cannot use up parts of the base:
  // "../x" under "data" is refused, where the joined text "data/../x" would have given "x".
  base_parts.insert(base_parts.end(), parts.begin(), parts.end());
  return resolve(base_absolute, base_parts, out);
}

FileHandle file_open(std::string_view name, FileMode mode) {
  std::string path;
  if (!map_path(name, &path)) return kNoFile;
  int fd;
  do {
    fd = ::open(path.c_str(), open_flags(mode) | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kNoFile;
  // The system lets a directory be opened for reading, so the kind is checked on the open
  // descriptor.
  if (!is_regular(fd)) {
    ::close(fd);
    return kNoFile;
  }
  return fd;
}

bool file_close(FileHandle h) { return h >= 0 && ::close(h) == 0; }

// Reads on until count is reached, so a smaller result means the end of the file. An error gives
// -1 even when some bytes had already been read, and the file position has then moved.
int64_t file_read(FileHandle h, void* buffer, uint64_t count) {
  if (h < 0) return -1;
  auto* p = static_cast<uint8_t*>(buffer);
  uint64_t done = 0;
  while (done < count) {
    // Pieces of at most 1 GiB keep each request within what a single call can report.
    ssize_t n = ::read(h, p + done, size_t(std::min<uint64_t>(count - done, 1u << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += uint64_t(n);
  }
  return int64_t(done);
}

int64_t file_write(FileHandle h, const void* buffer, uint64_t count) {
  if (h < 0) return -1;
  auto* p = static_cast<const uint8_t*>(buffer);
  uint64_t done = 0;
  while (done < count) {
    ssize_t n = ::write(h, p + done, size_t(std::min<uint64_t>(count - done, 1u << 30)));
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure here, since retrying without progress could loop forever.
    if (n <= 0) return -1;
    done += uint64_t(n);
  }
  return int64_t(done);
}

// Origins 0, 1 and 2 are the start, the current position and the end; any other value fails
// without moving.
int64_t file_seek(FileHandle h, int64_t offset, int origin) {
  if (h < 0) return -1;
  int whence;
  switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return -1;
  }
  off_t pos = ::lseek(h, off_t(offset), whence);
  return pos < 0 ? -1 : int64_t(pos);
}

int64_t file_tell(FileHandle h) {
  if (h < 0) return -1;
  off_t pos = ::lseek(h, 0, SEEK_CUR);
  return pos < 0 ? -1 : int64_t(pos);
}

// Goes through file_open, so a directory or an unreadable file gives -1 instead of a size.
int64_t file_size(std::string_view name) {
  FileHandle h = file_open(name, FileMode::kReadExisting);
  if (h < 0) return -1;
  struct stat st;
  int64_t size = fstat(h, &st) == 0 ? int64_t(st.st_size) : -1;
  ::close(h);
  return size;
}

bool file_sync(FileHandle h) { return h >= 0 && ::fsync(h) == 0; }

// Both names are matched to the disk, so an existing target file is replaced even if its case
// differs.
bool file_rename(std::string_view from, std::string_view to) {
  std::string a, b;
  return map_path(from, &a) && map_path(to, &b) && ::rename(a.c_str(), b.c_str()) == 0;
}

bool file_exists(std::string_view name) {
  std::string path;
  if (!map_path(name, &path)) return false;
  struct stat st;
  // stat follows links: a directory counts as existing, a link without a target does not.
  return stat(path.c_str(), &st) == 0;
}

bool file_delete(std::string_view name) {
  std::string path;
  return map_path(name, &path) && ::unlink(path.c_str()) == 0;
}

bool directory_create(std::string_view name) {
  std::string path;
  // Makes only the last component; the parents must exist already.
  return map_path(name, &path) && ::mkdir(path.c_str(), 0777) == 0;
}

bool directory_remove(std::string_view name) {
  std::string path;
  return map_path(name, &path) && ::rmdir(path.c_str()) == 0;
}

// The current directory belongs to the whole process, so this changes what relative names mean on
// every thread.
bool directory_set(std::string_view name) {
  std::string path;
  return map_path(name, &path) && ::chdir(path.c_str()) == 0;
}

bool is_directory(std::string_view name) {
  std::string path;
  struct stat st;
  return map_path(name, &path) && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool file_status(std::string_view name, FileStatus* out) {
  std::string path;
  struct stat st;
  if (!map_path(name, &path) || stat(path.c_str(), &st) != 0) return false;
  out->size = uint64_t(st.st_size);
  out->directory = S_ISDIR(st.st_mode);
  // Looks at the owner's write bit alone, not at whether this process could write.
  out->read_only = (st.st_mode & S_IWUSR) == 0;
  out->created = int64_t(st.st_ctime);
  out->modified = int64_t(st.st_mtime);
  return true;
}

// Empty when the system call fails, which includes a path that does not fit the buffer.
std::string current_directory() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

bool name_matches(std::string_view pattern, std::string_view name) {
  // Iterative wildcard match with one back-track point for the last '*'.
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || ascii_lower(pattern[p]) == ascii_lower(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // The last star takes one more character and matching restarts behind it. For "*.sav" and
      // "a.b.sav" the try at the first dot fails on "b", and the star ends up holding "a.b".
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so what is left of the pattern may only be stars, which match
  // nothing.
  return p == pattern.size();
}

// An empty list can mean no match as well as a directory that could not be opened.
std::vector<DirEntry> list_directory(std::string_view dir, std::string_view pattern) {
  if (pattern == "*.*") pattern = "*";  // the old spelling of "every name", dot or not
  std::vector<DirEntry> entries;
  std::string path;
  if (!map_path(dir, &path)) return entries;
  DIR* d = opendir(path.c_str());
  if (!d) return entries;
  while (dirent* e = readdir(d)) {
    std::string_view n(e->d_name);
    if (n == "." || n == ".." || !name_matches(pattern, n)) continue;
    struct stat st;
    // A link to a directory is listed as a directory; an entry that stat cannot reach is still
    // listed, as a plain one.
    bool is_dir = stat(join(path, std::string(n)).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back({std::string(n), is_dir});
  }
  closedir(d);
  // The system returns entries in no set order; sorting by bytes gives the same list everywhere.
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

}  // namespace host
