#include "render/data_files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/install_config.h"
#include "platform/Kyfile.h"

void program_data_name(char* out, int out_size, const char* relative) {
  if (!program_file_name(out, out_size, relative)) std::snprintf(out, size_t(out_size), "%s", relative);
}

bool load_exact_file(const char* relative, uint8_t* out, uint32_t size) {
  char name[kProgramDirectoryChars + 64];
  program_data_name(name, sizeof name, relative);
  // One byte of room past the size tells a long file from an exact one.
  std::vector<uint8_t> buffer(size_t(size) + 1);
  if (KyFileLoad(name, buffer.data(), size + 1) != int32_t(size)) return false;
  std::memcpy(out, buffer.data(), size);
  return true;
}
