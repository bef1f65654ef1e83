#include "platform/Kyutil.h"

#if !GH_VARIANT_XP

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/files.h"
#include "host/input.h"
#include "host/system.h"
#include "host/window.h"
#include "platform/Kyerror.h"
#include "platform/Kyfile.h"
#include "platform/Kymouse.h"
#include "platform/Sddsdk.h"
#include "platform/Kysprite.h"

KyMemoryStatus ky_memory_status;
KyFileRecord ky_global_file_record;

namespace {

constexpr uint32_t kCopyBlock = 1024;
uint32_t timer_start = 0;

void copy_text(char* to, size_t size, const std::string& from) {
  std::snprintf(to, size, "%s", from.c_str());
}

std::string entry_name(const KyFileInfo& info, const char* name) {
  return info.directory[0] ? std::string(info.directory) + "\\" + name : std::string(name);
}

uint32_t attributes_of(const host::FileStatus& st) {
  return (st.directory ? kKyAttrDirectory : 0) | (st.read_only ? kKyAttrReadOnly : 0);
}

bool meets_mask(uint32_t attributes, uint32_t mask) {
  return (attributes & mask) != 0 || (attributes == 0 && (mask & kKyAttrNormal));
}

KyFileDate dos_date(int64_t seconds) {
  const host::LocalDateTime t = host::local_date_time_of(seconds);
  if (t.year < 1980) return {1, 1, 1980, 0, 0, 0};
  return {uint8_t(t.day), uint8_t(t.month), uint16_t(t.year), uint8_t(t.hour), uint8_t(t.minute),
          uint8_t(t.second / 2 * 2)};
}

// Looks from the record's next index on for an entry that meets its mask.
int find_from_next(KyFileInfo* info) {
  const std::vector<host::DirEntry> entries = host::list_directory(info->directory, info->pattern);
  for (uint32_t i = info->next; i < entries.size(); ++i) {
    host::FileStatus st{};
    if (!host::file_status(entry_name(*info, entries[i].name.c_str()), &st) || !meets_mask(attributes_of(st), info->mask))
      continue;
    info->next = i + 1;
    copy_text(info->name, sizeof info->name, entries[i].name);
    return KyFileInfoFill(info);
  }
  info->next = uint32_t(entries.size());
  return -1;
}

bool same_file(const char* a, const char* b) {
  std::string pa, pb;
  return host::map_path(a, &pa) && host::map_path(b, &pb) && pa == pb;
}

bool copy_blocks(KyFileHandle from, KyFileHandle to) {
  uint8_t block[kCopyBlock];
  for (;;) {
    const int32_t n = KyFileRead(from, block, kCopyBlock);
    if (n < 0) return false;
    if (n == 0) return true;
    if (KyFileWrite(to, block, uint32_t(n)) != n) return false;
  }
}

bool chars_equal(char a, char b, bool ignore_case) {
  return ignore_case ? std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)) : a == b;
}

// The first match in the buffer at or after `from`, or -1; `before` is the byte before
// the buffer's first (a newline at the file's start).
int32_t match_in(const uint8_t* buffer, int32_t n, const char* text, int32_t length, uint32_t flags, uint8_t before) {
  for (int32_t i = 0; i + length <= n; ++i) {
    const uint8_t previous = i == 0 ? before : buffer[i - 1];
    if ((flags & kKySearchLineStart) && previous != '\n') continue;
    bool equal = true;
    for (int32_t k = 0; k < length && equal; ++k)
      equal = chars_equal(char(buffer[i + k]), text[k], flags & kKySearchIgnoreCase);
    if (equal) return i;
  }
  return -1;
}

int32_t search_from(int32_t handle, int32_t start, const char* text, uint8_t* buffer, uint32_t buffer_length,
                    uint32_t flags) {
  const int32_t length = int32_t(std::strlen(text));
  uint8_t before = '\n';
  if (start > 0) {
    if (KyFileSeek(handle, start - 1, 0) < 0 || KyFileRead(handle, &before, 1) != 1) return -1;
  }
  for (int32_t at = start;;) {
    if (KyFileSeek(handle, at, 0) < 0) return -1;
    const int32_t n = KyFileRead(handle, buffer, buffer_length);
    if (n < 0) return -1;
    const int32_t found = match_in(buffer, n, text, length, flags, before);
    if (found >= 0) return at + found;
    if (n < int32_t(buffer_length) || n < length) return -2;
    // The next block starts where a match could still begin in this one.
    const int32_t step = n - length + 1;
    before = buffer[step - 1];
    at += step;
  }
}

// Digits of three by five pixels, a row to a byte's low three bits.
constexpr uint8_t kDigitRows[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7},
                                       {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                       {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

void draw_number(int32_t x, int32_t y, int number, uint8_t colour) {
  const std::string digits = std::to_string(number);
  for (size_t d = 0; d < digits.size(); ++d)
    for (int row = 0; row < 5; ++row)
      for (int column = 0; column < 3; ++column)
        if (kDigitRows[digits[d] - '0'][row] & (4 >> column))
          draw_clipped_pixel(x + int32_t(d) * 4 + column, y + row, colour);
}

// The line drawer reads the blend table the other way round from the sprite and box
// drawers: with flag 4 the screen's pixel picks the row, with flag 8 the line's colour.
void line_pixel(int32_t x, int32_t y, uint8_t colour) {
  const GraphicsWindow& gw = graphics_window;
  if (!gw.screen_buffer || x < 0 || y < 0 || x >= gw.window_width || y >= gw.window_height) return;
  uint8_t* d = gw.screen_buffer + (int64_t(y) + gw.window_y) * gw.pitch + gw.window_x + x;
  const uint8_t* ghost = gw.ghost_table;
  const uint16_t flags = draw_state.draw_flags;
  if (ghost && (flags & kDrawBlendNewOld))
    *d = ghost[*d * 256u + colour];
  else if (ghost && (flags & kDrawBlendOldNew))
    *d = ghost[colour * 256u + *d];
  else
    *d = colour;
}

int set_draw_flag(uint16_t flag, int on) {
  const int old = (draw_state.draw_flags & flag) ? 1 : 0;
  if (on) draw_state.draw_flags = uint16_t(draw_state.draw_flags | flag);
  else draw_state.draw_flags = uint16_t(draw_state.draw_flags & ~flag);
  return old;
}

}  // namespace

int KyFileFindFirst(const char* pattern, KyFileInfo* info, uint32_t mask) {
  if (pattern == nullptr || info == nullptr) return -1;
  *info = KyFileInfo{};
  const std::string whole(pattern);
  const size_t cut = whole.find_last_of("\\/");
  copy_text(info->directory, sizeof info->directory, cut == std::string::npos ? "" : whole.substr(0, cut));
  copy_text(info->pattern, sizeof info->pattern, cut == std::string::npos ? whole : whole.substr(cut + 1));
  info->mask = mask;
  info->open = 1;
  return find_from_next(info);
}

int KyFileFindNext(KyFileInfo* info) {
  if (info == nullptr || !info->open) return -1;
  return find_from_next(info);
}

int KyFileFindClose(KyFileInfo* info) {
  if (info == nullptr || !info->open) return -1;
  info->open = 0;
  return 1;
}

int KyFileInfoFill(KyFileInfo* info) {
  host::FileStatus st{};
  if (info == nullptr || !host::file_status(entry_name(*info, info->name), &st)) return -1;
  std::snprintf(info->alt_name, sizeof info->alt_name, "%.12s", info->name);
  info->size = uint32_t(std::min<uint64_t>(st.size, UINT32_MAX));
  info->attributes = attributes_of(st);
  info->created = dos_date(st.created);
  info->modified = dos_date(st.modified);
  return 1;
}

int KyFileMove(const char* from, const char* to) {
  if (from == nullptr || to == nullptr || !host::file_exists(from) || host::file_exists(to)) return -1;
  return host::file_rename(from, to) ? 1 : -1;
}

int KyFileDelete(const char* name) { return name != nullptr && host::file_delete(name) ? 1 : -1; }

int KyFileCopy(const char* from, const char* to) {
  if (from == nullptr || to == nullptr || same_file(from, to)) return -1;
  const KyFileHandle source = KyFileOpen(from, 2);
  if (source == -1) return -1;
  const KyFileHandle dest = KyFileOpen(to, 0);
  if (dest == -1) {
    KyFileClose(source);
    return -1;
  }
  const bool copied = copy_blocks(source, dest);
  KyFileClose(source);
  KyFileClose(dest);
  if (!copied) host::file_delete(to);  // no half copy is left behind
  return copied ? 1 : -1;
}

int32_t KyFileSearchText(int32_t handle, const char* text, uint8_t* buffer, uint32_t buffer_length, uint32_t flags) {
  if (text == nullptr || buffer == nullptr || text[0] == '\0') return -1;
  if (buffer_length < kKySearchMinBuffer) return -3;
  if (std::strlen(text) > kKySearchMaxText) return -4;
  const int32_t start = KyFileTell(handle);
  if (start < 0) return -1;
  const int32_t result = search_from(handle, start, text, buffer, buffer_length, flags);
  KyFileSeek(handle, start, 0);
  return result;
}

int KyFileRecordOpen(KyFileRecord* record, const char* name, int mode) {
  if (record == nullptr || name == nullptr || record->handle != -1) return -1;
  const KyFileHandle handle = KyFileOpen(name, mode);
  if (handle == -1) return -1;
  *record = KyFileRecord{};
  record->handle = handle;
  copy_text(record->name, sizeof record->name, name);
  return 1;
}

int KyFileRecordClear(KyFileRecord* record) {
  if (record == nullptr || record->handle == -1) return -1;
  const int closed = KyFileClose(record->handle);
  *record = KyFileRecord{};
  return closed == 1 ? 1 : -1;
}

int KyFileRecordDelete(KyFileRecord* record) {
  if (record == nullptr || record->name[0] == '\0') return -1;
  if (record->handle != -1) KyFileClose(record->handle);
  const std::string name = record->name;
  *record = KyFileRecord{};
  return KyFileDelete(name.c_str());
}

int KyFileRecordSetPending(KyFileRecord* record, int on) {
  if (record == nullptr) return -1;
  record->pending = on ? 1 : 0;
  return 1;
}

int KyFileRecordCloseGlobal() { return KyFileRecordClear(&ky_global_file_record); }

int KyTextCompare(const char* a, const char* b, uint32_t count, int ignore_case) {
  if (a == nullptr || b == nullptr) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!chars_equal(a[i], b[i], ignore_case != 0)) return 0;
    if (a[i] == '\0') break;
  }
  return 1;
}

int KyDirectorySet(const char* path) { return path != nullptr && host::directory_set(path) ? 1 : -1; }
int KyDirectoryCreate(const char* path) { return path != nullptr && host::directory_create(path) ? 1 : -1; }
int KyDirectoryRemove(const char* path) { return path != nullptr && host::directory_remove(path) ? 1 : -1; }
int KyDirectoryTest(const char* path) { return path != nullptr && host::is_directory(path) ? 1 : 0; }

int KyMemoryStatusRead() {
  (void)host::physical_memory_bytes();
  // The figures are fixed at 8 MB, enough for every check made against them.
  ky_memory_status = {kKyReportedMemory, kKyReportedMemory, kKyReportedMemory,
                      kKyReportedMemory, kKyReportedMemory, kKyReportedMemory};
  return 1;
}

int KyLocalTime(uint8_t out[4]) {
  const host::LocalDateTime t = host::local_date_time();
  out[0] = uint8_t(t.hour);
  out[1] = uint8_t(t.minute);
  out[2] = uint8_t(t.second);
  out[3] = uint8_t(t.millisecond / 10);
  return 1;
}

int KyTimerReset() {
  timer_start = host::clock_ms();
  return 1;
}

int KyTimerTest(uint32_t n) { return host::clock_ms() - timer_start > 10u * n ? 1 : 0; }

int KyDrawLineAny(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
  const GraphicsWindow& gw = graphics_window;
  if (gw.screen_buffer == nullptr) return -1;
  // Wholly outside on one side: nothing to draw and no steps to take.
  if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= gw.window_width && x2 >= gw.window_width) ||
      (y1 >= gw.window_height && y2 >= gw.window_height))
    return 1;
  const int64_t dx = std::llabs(int64_t(x2) - x1), dy = -std::llabs(int64_t(y2) - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int64_t error = dx + dy, x = x1, y = y1;
  for (;;) {
    line_pixel(int32_t(x), int32_t(y), colour);
    if (x == x2 && y == y2) return 1;
    const int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

int KyScreenBlendNewOld(int on) { return set_draw_flag(kDrawBlendNewOld, on); }
int KyScreenBlendOldNew(int on) { return set_draw_flag(kDrawBlendOldNew, on); }

int KyScreenClearBack(uint8_t colour) { return KyScreenClear(colour) == 1 ? 1 : -1; }

int KyScreenSwapAndClear(uint8_t colour) {
  const bool was_shown = KyMouseHide() == 1;
  const int swapped = KyScreenSwap();
  if (was_shown) KyMouseShow();
  if (swapped != 1) return -1;
  return KyScreenClear(colour) == 1 ? 1 : -1;
}

int KyScreenSwapBox(int flag, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (flag) return -2;
  DirectDrawScreen* screen = current_screen();
  if (screen == nullptr || width < 0 || height < 0) return -1;
  return screen->swap_box(x, y, x, y, x + width, y + height);
}

int KyScreenEmulate320x200(int on) {
  DirectDrawScreen* screen = current_screen();
  if (screen == nullptr) return -1;
  screen->emulate_320x200(on);
  return 1;
}

int KyPaletteSetRange(const uint8_t* colours, int first, int count) {
  DirectDrawScreen* screen = current_screen();
  if (screen == nullptr || colours == nullptr || first < 0 || count < 0 || first + count > 256) return -1;
  return screen->set_palette(colours, first, count) == 1 ? 1 : -1;
}

int KyPaletteGetRange(uint8_t* colours, int first, int count) {
  DirectDrawScreen* screen = current_screen();
  if (screen == nullptr || colours == nullptr || first < 0 || count < 0 || first + count > 256) return -1;
  return screen->get_palette(colours, first, count) == 1 ? 1 : -1;
}

int KyScreenShutDown() {
  if (current_screen() == nullptr) return 0;
  KyScreenReset();
  return 1;
}

int KyDrawPaletteChart(int32_t x, int32_t y, int32_t cell_width, int32_t cell_height, int with_numbers) {
  for (int colour = 0; colour < 256; ++colour) {
    const int32_t cx = x + (colour % 16) * cell_width, cy = y + (colour / 16) * cell_height;
    KyDrawBox(cx, cy, cell_width, cell_height, uint8_t(colour));
    if (with_numbers) draw_number(cx + 1, cy + 1, colour, draw_state.line_colour);
  }
  return 1;
}

int KyPointerHide() { return KyMouseHide() == -1 ? -1 : 1; }
int KyPointerShow() { return KyMouseShow(); }
int KyPointerRemove() { return KyMouseRemove(); }

int KyMouseAcceleration(int32_t first_threshold, int32_t second_threshold) {
  const int32_t larger = std::max(first_threshold, second_threshold);
  const int level = int(std::clamp<int32_t>(larger, 0, host::kMouseAccelerationMost));
  return host::mouse_set_acceleration(level) ? 1 : -1;
}

int KyCountersLower(int32_t* totals, uint32_t total_count, const KyCounterRange* ranges, uint32_t range_count) {
  if (totals == nullptr || ranges == nullptr) return 1;
  for (uint32_t r = 0; r < range_count; ++r) {
    const KyCounterRange& range = ranges[r];
    for (uint32_t i = range.first; i <= range.last && i < total_count; ++i)
      if (totals[i] >= range.amount) totals[i] -= range.amount;
  }
  return 1;
}

int KyAssertBox(const char* message, const char* file, uint32_t line) {
  const char* opening = KyScreenShutDown() == 1
                            ? "Warning a library assertion occured, but the\n graphics system has had to be shut down:"
                            : "Warning a library assertion occured:";
  char text[1024];
  std::snprintf(text, sizeof text, "%s\n\n%s\n\nIn   : %s\nline : %u", opening, message ? message : "",
                file ? file : "", line);
  std::fprintf(stderr, "Anvil 7 ASSERT\n%s\n", text);
  KyErrorLogPrintf("Anvil 7 ASSERT\n%s\n", text);
  char boxed[1100];
  std::snprintf(boxed, sizeof boxed, "%s\n\nAbort=Kill Application, Retry=Debug, Ignore=Continue", text);
  switch (host::window_message_box("Anvil 7 ASSERT", boxed)) {
    case host::BoxAnswer::kAbort:
      std::exit(1);
    case host::BoxAnswer::kRetry:
      return 1;
    default:
      return 0;  // ignored, or no display to ask on
  }
}

int KyInitFail(const char* text) {
  KyErrorLogPrintf("initFail called: %s", text ? text : "");
  return 0;
}

#endif
