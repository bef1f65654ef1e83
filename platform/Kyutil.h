#pragma once
// The base build's general library utilities: file search and copies, text search,
// directories, file records, the memory status, local time, a timer test, a line drawer
// that blends, a remapped sprite, counters, screen and pointer helpers, the mouse's
// acceleration and the assertion box. Nothing in the game calls them; they keep the
// library's conventions (1 success, -1 failure, -2 not supported).
#include <cstdint>

#include "platform/Kyfile.h"
#include "programs/variant.h"

struct Sprite;

#if !GH_VARIANT_XP

inline constexpr uint32_t kKyAttrReadOnly = 0x01;
inline constexpr uint32_t kKyAttrDirectory = 0x10;
inline constexpr uint32_t kKyAttrNormal = 0x80;  // in a mask: entries without attributes too

struct KyFileDate {
  uint8_t day, month;
  uint16_t year;  // 1980 at the earliest
  uint8_t hours, minutes, seconds;  // seconds in steps of two
};

// One search's record: the entry found, and where the search stands.
struct KyFileInfo {
  char name[260];
  char alt_name[14];
  uint32_t size;
  uint32_t attributes;
  KyFileDate created;
  KyFileDate modified;
  char directory[260];  // the search's directory and pattern
  char pattern[260];
  uint32_t mask;
  uint32_t next;  // the index of the next entry to look at
  uint8_t open;
};

int KyFileFindFirst(const char* pattern, KyFileInfo* info, uint32_t mask);
int KyFileFindNext(KyFileInfo* info);
int KyFileFindClose(KyFileInfo* info);
// Fills the record's sizes, attributes and dates from its directory and name.
int KyFileInfoFill(KyFileInfo* info);

// A move never replaces an existing file.
int KyFileMove(const char* from, const char* to);
int KyFileDelete(const char* name);
// Copies in blocks of 1,024 bytes; a file is never copied onto itself.
int KyFileCopy(const char* from, const char* to);

inline constexpr uint32_t kKySearchIgnoreCase = 0x01;
inline constexpr uint32_t kKySearchLineStart = 0x02;
inline constexpr uint32_t kKySearchMinBuffer = 256;
inline constexpr uint32_t kKySearchMaxText = 128;
// From the file's position: the offset where text begins, -2 absent, -1 error, -3 a
// buffer under 256 bytes, -4 a text over 128 characters. The position is kept.
int32_t KyFileSearchText(int32_t handle, const char* text, uint8_t* buffer, uint32_t buffer_length, uint32_t flags);
// 1 when the first count characters are equal.
int KyTextCompare(const char* a, const char* b, uint32_t count, int ignore_case);

// A file the library keeps open under its name, with a flag for work still to do on it.
struct KyFileRecord {
  KyFileHandle handle = -1;
  char name[260] = {};
  uint8_t pending = 0;
};
// The library's one shared record.
extern KyFileRecord ky_global_file_record;
// Opens the file into the record (KyFileOpen's modes); 1 or -1.
int KyFileRecordOpen(KyFileRecord* record, const char* name, int mode);
// Closes an open record's file and clears the record; -1 when it is not open.
int KyFileRecordClear(KyFileRecord* record);
// Deletes the record's file, closing it first when open; the record is cleared.
int KyFileRecordDelete(KyFileRecord* record);
// Sets (on) or clears the pending flag; 1, or -1 without a record.
int KyFileRecordSetPending(KyFileRecord* record, int on);
// Closes the shared record; -1 when it is not open.
int KyFileRecordCloseGlobal();

int KyDirectorySet(const char* path);
int KyDirectoryCreate(const char* path);
int KyDirectoryRemove(const char* path);
// 1 when the path names a directory, else 0.
int KyDirectoryTest(const char* path);

struct KyMemoryStatus {
  uint32_t total_physical, available_physical;
  uint32_t total_page_file, available_page_file;
  uint32_t total_virtual, available_virtual;
};
inline constexpr uint32_t kKyReportedMemory = 8 * 1024 * 1024;
extern KyMemoryStatus ky_memory_status;
// Reads the machine's memory and then records 8 MB for every figure; 1.
int KyMemoryStatusRead();

// Hour, minute, second and hundredths of a second; 1.
int KyLocalTime(uint8_t out[4]);
// Notes the start time; 1.
int KyTimerReset();
// 1 when more than 10 x n ms have passed since the start time, else 0.
int KyTimerTest(uint32_t n);

// Any line, clipped to the drawing window, in Bresenham steps; blend flags 4 and 8 of
// the drawing state go through the blend table.
int KyDrawLineAny(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
// Sets or clears the drawing flag 4 (blend new over old) or 8 (old over new); the old value.
int KyScreenBlendNewOld(int on);
int KyScreenBlendOldNew(int on);
int KyScreenClearBack(uint8_t colour);
// Shows the frame with the pointer hidden meanwhile, then clears it with the colour.
int KyScreenSwapAndClear(uint8_t colour);
// Copies the box of the frame to the same place on the visible surface: -2 when the
// flag asks for what the screen cannot do, else the screen's result (-1 without one).
int KyScreenSwapBox(int flag, int32_t x, int32_t y, int32_t width, int32_t height);
// Switches the screen's 320 x 200 emulation on or off: 1, -1 without a screen.
int KyScreenEmulate320x200(int on);

// Through the screen: colours first..first+count-1 (3 bytes each); 1 or -1.
int KyPaletteSetRange(const uint8_t* colours, int first, int count);
int KyPaletteGetRange(uint8_t* colours, int first, int count);
// Resets the display when it is up: 1, else 0.
int KyScreenShutDown();
// The 256 colours as a 16 x 16 grid of boxes of the given size, each with its number
// written in the draw state's colour when with_numbers is set; 1.
int KyDrawPaletteChart(int32_t x, int32_t y, int32_t cell_width, int32_t cell_height, int with_numbers);
// KyDrawSpriteRemapFlag, which draws through the renderer's scaled sprite routine, is
// declared in render/SSPRITE.h beside it.
// Takes the software pointer off the screen, puts it back, or removes it.
int KyPointerHide();
int KyPointerShow();
int KyPointerRemove();
// The system's mouse acceleration from the larger threshold, at most 4; 1 or -1.
int KyMouseAcceleration(int32_t first_threshold, int32_t second_threshold);

struct KyCounterRange {
  uint32_t first, last;  // indices into the totals
  int32_t amount;
};
// Lowers every total in each range by its amount where the total is at least that; 1.
int KyCountersLower(int32_t* totals, uint32_t total_count, const KyCounterRange* ranges, uint32_t range_count);

// Writes the assertion's title and text to standard error and the error log, and asks
// in a message box where a display is up: Abort ends the program with exit code 1,
// Retry returns 1, Ignore (or no display) 0.
int KyAssertBox(const char* message, const char* file, uint32_t line);
// Logs "initFail called: %s"; 0.
int KyInitFail(const char* text);

#endif
