// The movie players. The direct player decodes straight into the locked screen;
// the buffered one decodes into a frame buffer and copies it out doubled or
// interlaced. Both wait on the decoder's clock and watch the user's keys.
#include "platform/Kymovie.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/movie.h"
#include "platform/Kyerror.h"
#include "platform/Kykeybd.h"
#include "platform/Kymem.h"
#include "platform/Kypal.h"
#include "platform/Kywin.h"
#include "platform/Sddsdk.h"

namespace {

// Plays one movie from open to close, returning when playback is over. KyPlaySmackerFile settles
// the sound, opens the movie and picks a player: any flag in kBufferedFlags selects play_buffered,
// otherwise play_direct decodes into the locked screen. Both players repeat the same round:
// decode, unlock, show a changed palette, swap, then let advance_and_wait step the decoder and
// poll the keys until the next frame is due. The screen is locked just for the decoding or
// copying, and graphics_window is read while that lock is held.
constexpr uint32_t kBufferedFlags = kMovieDoubleLines | kMovieInterlace | kMovieDoubleWidth;
constexpr uint8_t kKeyEscape = 1;
constexpr uint8_t kKeyEnter = 28;
constexpr uint8_t kKeySpace = 57;
constexpr uint32_t kFrameSizesOffset = 104;
// A frame buffer larger than this is refused rather than allocated.
constexpr uint64_t kMaxFramePixels = 16u * 1024 * 1024;

// These are also the return values of KyPlaySmackerFile. A frame that fails to decode midway is
// reported and still gives kMovieEnded; kMovieFailed is left for a movie that did not open or got
// no frame buffer.
enum : int { kMovieFailed = 0, kMovieEnded = 1, kMovieStopped = 2 };

// The decoder's words for a movie that could not be opened or decoded: the file
// and the reason. The game goes on without the rest of the movie.
void report_movie_fault(host::MovieDecoder& decoder, int line) {
  KyReportFault("Kymovie", line, decoder.error());
}

// The movie's palette arrives with 8-bit components; ours take 6.
void show_palette(const host::Movie& movie) {
  uint8_t palette[768];
  // Dropping the two low bits maps 0..255 to 0..63, so 255 becomes 63.
  for (int i = 0; i < 768; ++i) palette[i] = uint8_t(movie.palette[i] >> 2);
  KyScreenWaitVbl();
  KyPaletteSet(palette);
}

// The closing application is tested before kMovieNoInterrupt, so even a movie that ignores keys
// and clicks ends when the program shuts down.
bool user_wants_out(uint32_t flags) {
  if (!KyAppIsRunning()) return true;
  if (flags & kMovieNoInterrupt) return false;
  return keyboard_state.key_down[kKeyEscape] || keyboard_state.key_down[kKeyEnter] ||
         keyboard_state.key_down[kKeySpace] || draw_state.left_pressed;
}

// Steps to the next frame and waits until it is due; true when the user or the
// closing application ended the movie meanwhile.
bool advance_and_wait(host::MovieDecoder& decoder, host::Movie* movie, uint32_t flags) {
  // The step comes before the wait, because wait then tells whether this new frame is still early.
  decoder.next_frame(movie);
  // The keys are looked at while the player waits: a frame that is due at once is shown
  // at once.
  while (decoder.wait(movie)) {
    if (user_wants_out(flags)) return true;
    host::sleep_ms(1);
  }
  return false;
}

bool more_frames(uint32_t shown, uint32_t last, uint32_t flags) {
  // With kMovieLoop the count is ignored, so a looping movie ends through the user, the closing
  // application or a decoding fault.
  return (flags & kMovieLoop) || shown <= last;
}

void write_file(const char* name, const void* bytes, size_t count) {
  host::FileHandle out = host::file_open(name, host::FileMode::kCreateTruncate);
  // A file that cannot be created is passed over silently; the statistics are lost but the movie's
  // result is unaffected.
  if (out == host::kNoFile) return;
  host::file_write(out, bytes, count);
  host::file_close(out);
}

void write_statistics(host::MovieDecoder& decoder, host::Movie* movie, const char* name) {
  host::MovieSummary s{};
  decoder.summary(movie, &s);
  {
    // The values and the labels below are matched by position, so an entry added to one needs its
    // partner at the same place in the other, and the loop's count of 20 must follow.
    const int32_t values[] = {
        s.total_time,         s.ms100_per_frame,     s.total_open_time,   s.total_frames,
        s.skipped_frames,     s.total_blit_time,     s.total_read_time,   s.total_decomp_time,
        s.total_back_read_time, s.total_read_speed,  s.slowest_frame_time, s.slowest2_frame_time,
        s.slowest_frame_num,  s.slowest2_frame_num,  s.average_frame_size, s.highest_1sec_rate,
        s.highest_1sec_frame, s.highest_mem_amount,  s.total_extra_memory, s.highest_extra_used};
    const char* labels[] = {"TotalTime         = %ld\n", "MS100PerFrame     = %ld\n",
                            "TotalOpenTime     = %ld\n", "TotalFrames       = %ld\n",
                            "SkippedFrames     = %ld\n", "TotalBlitTime     = %ld\n",
                            "TotalReadTime     = %ld\n", "TotalDecompTime   = %ld\n",
                            "TotalBackReadTime = %ld\n", "TotalReadSpeed    = %ld\n",
                            "SlowestFrameTime  = %ld\n", "Slowest2FrameTime = %ld\n",
                            "SlowestFrameNum   = %ld\n", "Slowest2FrameNum  = %ld\n",
                            "AverageFrameSize  = %ld\n", "Highest1SecRate   = %ld\n",
                            "Highest1SecFrame  = %ld\n", "HighestMemAmount  = %ld\n",
                            "TotalExtraMemory  = %ld\n", "HighestExtraUsed  = %ld\n"};
    std::string text;
    char line[64];
    for (int i = 0; i < 20; ++i) {
      std::snprintf(line, sizeof line, labels[i], long(values[i]));
      text += line;
    }
    write_file("smacksum.txt", text.data(), text.size());
  }
  // One value a frame: the frame's size from the movie file's table, less 12,000.
  std::vector<uint8_t> sizes;
  host::FileHandle in = host::file_open(name, host::FileMode::kReadExisting);
  if (in != host::kNoFile) {
    sizes.resize(size_t(movie->frames) * 4);
    int64_t got = -1;
    if (host::file_seek(in, kFrameSizesOffset, 0) == kFrameSizesOffset)
      got = host::file_read(in, sizes.data(), sizes.size());
    // Keeps whole four-byte entries of what was really read: 10 bytes leave 8, and a failed seek
    // or read leaves none, which makes the graph empty.
    sizes.resize(got > 0 ? size_t(got) / 4 * 4 : 0);
    host::file_close(in);
  }
  {
    std::vector<uint8_t> graph;
    for (size_t i = 0; i + 3 < sizes.size(); i += 4) {
      // Both the table entry read here and the value written below are put together byte by byte
      // in little-endian order, whatever the host's own order. A size of 15000 gives 3000, written
      // as B8 0B.
      const uint32_t size = uint32_t(sizes[i]) | uint32_t(sizes[i + 1]) << 8 |
                            uint32_t(sizes[i + 2]) << 16 | uint32_t(sizes[i + 3]) << 24;
      const int16_t value = size >= 65535 ? int16_t(32767) : int16_t(int32_t(size) - 12000);
      const uint8_t bytes[2] = {uint8_t(value & 0xFF), uint8_t((uint16_t(value) >> 8) & 0xFF)};
      graph.insert(graph.end(), bytes, bytes + 2);
    }
    write_file("smkgraph.raw", graph.data(), graph.size());
  }
}

int play_direct(host::MovieDecoder& decoder, host::Movie* movie, const char* name,
                uint32_t flags) {
  // Guards the unsigned subtraction: zero frames would otherwise wrap to a huge last frame.
  const uint32_t last = movie->frames ? movie->frames - 1 : 0;
  for (uint32_t i = 1; more_frames(i, last, flags); ++i) {
    if (KyScreenLock() == 1) {
      const GraphicsWindow& gw = graphics_window;
      const uint32_t width = uint32_t(std::max(gw.screen_width, 0));
      const uint32_t height = uint32_t(std::max(gw.screen_height, 0));
      // Centres the movie: 320 pixels on a 640 wide screen start at x = 160. A movie as wide as
      // the screen or wider starts at 0, since the unsigned difference must not go below zero.
      const uint32_t x = width > movie->width ? (width - movie->width) / 2 : 0;
      const uint32_t y = height > movie->height ? (height - movie->height) / 2 : 0;
      // The target is handed over again for each frame, from the screen buffer and pitch that hold
      // under this lock.
      decoder.to_buffer(movie, x, y, uint32_t(std::max(gw.pitch, 0)),
                        uint32_t(std::max(gw.physical_height, 0)), gw.screen_buffer, 0);
      const bool decoded = decoder.do_frame(movie);
      KyScreenUnlock();
      // The check comes after the unlock, so leaving the loop on a fault does not keep the screen
      // locked.
      if (!decoded) {
        report_movie_fault(decoder, __LINE__);
        break;
      }
      if (movie->new_palette) show_palette(*movie);
      KyScreenSwap();
    }
    // Reached even when the lock failed, so the movie keeps its pace while the screen is
    // unavailable. A stopped movie returns here, before the statistics are written.
    if (advance_and_wait(decoder, movie, flags)) return kMovieStopped;
  }
  if (flags & kMovieStatistics) write_statistics(decoder, movie, name);
  return kMovieEnded;
}

// Copies one frame into the locked screen, centred, doubled or interlaced as the
// flags say; nothing lands outside the screen, whatever the frame's size.
void copy_frame(const uint8_t* frame, uint32_t width, uint32_t height, uint32_t flags) {
  const GraphicsWindow& gw = graphics_window;
  uint8_t* screen = gw.screen_buffer;
  const int64_t pitch = gw.pitch;
  const int64_t screen_rows = gw.physical_height;
  if (!screen || pitch <= 0 || screen_rows <= 0) return;
  // kMovieDoubleLines fills both rows of each pair; kMovieInterlace alone takes the same two-row
  // step but leaves the row between untouched. With both set, the doubling wins.
  const bool two_rows = flags & kMovieDoubleLines;
  const bool row_step_two = flags & (kMovieDoubleLines | kMovieInterlace);
  const bool wide = flags & kMovieDoubleWidth;
  const int64_t rows = int64_t(height) * (row_step_two ? 2 : 1);
  const int64_t out_width = int64_t(width) * (wide ? 2 : 1);
  // 200 doubled rows on a 480 row screen take 400 and start at row 40. A frame too large for the
  // screen starts at 0 and loses its bottom or right edge.
  const int64_t top = std::max<int64_t>((screen_rows - rows) / 2, 0);
  const int64_t left = std::max<int64_t>((pitch - out_width) / 2, 0);
  const int64_t columns = std::min(out_width, pitch - left);

  auto put_row = [&](const uint8_t* src, int64_t row) {
    // The loop below checks the first row of a pair; this check also covers the second, which can
    // fall just past the last screen row.
    if (row >= screen_rows) return;
    uint8_t* dst = screen + row * pitch + left;
    if (wide)
      for (int64_t c = 0; c < columns; ++c) dst[c] = src[c / 2];
    else
      std::memcpy(dst, src, size_t(columns));
  };
  int64_t row = top;
  for (uint32_t r = 0; r < height && row < screen_rows; ++r) {
    const uint8_t* src = frame + size_t(r) * width;
    put_row(src, row);
    if (two_rows) put_row(src, row + 1);
    row += row_step_two ? 2 : 1;
  }
}

int play_buffered(host::MovieDecoder& decoder, host::Movie* movie, uint32_t flags) {
  // The product is formed in 64 bits so that large dimensions cannot wrap past the size limit;
  // below that limit it fits the 32-bit allocation size. Zero pixels count as a failure too.
  const uint64_t pixels = uint64_t(movie->width) * movie->height;
  auto* buffer =
      pixels && pixels <= kMaxFramePixels ? static_cast<uint8_t*>(KyMemAlloc(uint32_t(pixels)))
                                          : nullptr;
  if (!buffer) return kMovieFailed;
  // Set once, as this buffer stays in place for the whole movie, unlike the locked screen.
  decoder.to_buffer(movie, 0, 0, movie->width, movie->height, buffer, 0);
  int result = kMovieEnded;
  for (uint32_t i = 1; more_frames(i, movie->frames, flags); ++i) {
    // Decoding happens before the lock is tried, so a failed lock skips the display of a frame but
    // not its decoding.
    if (!decoder.do_frame(movie)) {
      report_movie_fault(decoder, __LINE__);
      break;
    }
    if (KyScreenLock() == 1) {
      copy_frame(buffer, movie->width, movie->height, flags);
      KyScreenUnlock();
      if (movie->new_palette) show_palette(*movie);
      KyScreenSwap();
    }
    if (advance_and_wait(decoder, movie, flags)) {
      result = kMovieStopped;
      break;
    }
  }
  // Faults and stops leave the loop with break rather than return, so that they pass this release.
  KyMemFree(buffer);
  return result;
}

}  // namespace

int KyPlaySmackerFile(const char* name, int32_t, uint32_t flags) {
  // Forgets an earlier click, which would otherwise end the movie at its first wait.
  draw_state.left_pressed = 0;
  host::MovieDecoder& decoder = host::movie_decoder();
  if (!(flags & kMovieNoSound)) {
    if (SoundDriver driver = GetSoundDriver())
      decoder.use_sound_driver(driver);
    else
      flags |= kMovieNoSound;
  }
  host::Movie* movie = decoder.open(name, (flags & kMovieNoSound) ? 0 : host::kMovieAllTracks, -1);
  if (!movie) {
    report_movie_fault(decoder, __LINE__);
    return kMovieFailed;
  }
  // The statistics flag is acted on by the direct player alone; a buffered movie writes no files.
  const int result = (flags & kBufferedFlags) ? play_buffered(decoder, movie, flags)
                                              : play_direct(decoder, movie, name, flags);
  decoder.close(movie);
  return result;
}
