#include "gui/dbcfont.h"

#include <cstdio>
#include <cstring>

#include "platform/Kyfile.h"
#include "platform/Kymem.h"

uint8_t* dbc_font12 = nullptr;
uint8_t* dbc_font16 = nullptr;

namespace {

// 0, or the load's failure code.
int load_font(const char* directory, const char* name, uint32_t size, uint8_t** out) {
  char path[300];
  if (directory && directory[0]) {
    size_t n = std::strlen(directory);
    bool ends = directory[n - 1] == '\\' || directory[n - 1] == '/';
    std::snprintf(path, sizeof path, "%s%s%s", directory, ends ? "" : "\\", name);
  } else {
    std::snprintf(path, sizeof path, "%s", name);
  }
  KyFileHandle h = KyFileOpen(path, 2);
  if (h < 0) return 1;
  auto* buffer = static_cast<uint8_t*>(KyMemAlloc(size));
  if (!buffer) {
    KyFileClose(h);
    return 2;
  }
  int32_t got = KyFileRead(h, buffer, size);
  KyFileClose(h);
  if (got != int32_t(size)) {
    KyMemFree(buffer);
    return 3;
  }
  *out = buffer;
  return 0;
}

}  // namespace

int dbcfont_load(const char* directory) {
  dbcfont_free();
  int result = load_font(directory, "font12c.fon", kDbcFont12Size, &dbc_font12);
  if (result == 0) result = load_font(directory, "font16c.fon", kDbcFont16Size, &dbc_font16);
  if (result != 0) dbcfont_free();
  return result;
}

void dbcfont_free() {
  if (dbc_font12) KyMemFree(dbc_font12);
  if (dbc_font16) KyMemFree(dbc_font16);
  dbc_font12 = nullptr;
  dbc_font16 = nullptr;
}
