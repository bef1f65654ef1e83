#pragma once
// The movie decoder that the platform library's movie player drives. A decoder
// opens a file, decodes the current frame into a destination it was given, steps
// to the next frame and says whether that frame is due yet. The player owns the
// screen, the palette and the user's keys; the decoder owns only the movie.
//
// Back ends: the default decoder reads the game's movie files through FFmpeg's
// libavformat and libavcodec (host/posix/movie_decoder.cpp), its sound track through
// the sound library's driver; it is in the program only where the target links
// host_movie, and elsewhere every open fails and error() says so. Tests of the player
// alone install the synthetic decoder of host/null/movie_synthetic.h.
#include <cstdint>

#include "host/audio.h"

namespace host {

// The decoder's summary of a played movie, in the order the statistics file
// writes them.
struct MovieSummary {
  int32_t total_time;
  int32_t ms100_per_frame;
  int32_t total_open_time;
  int32_t total_frames;
  int32_t skipped_frames;
  int32_t total_blit_time;
  int32_t total_read_time;
  int32_t total_decomp_time;
  int32_t total_back_read_time;
  int32_t total_read_speed;
  int32_t slowest_frame_time;
  int32_t slowest2_frame_time;
  int32_t slowest_frame_num;
  int32_t slowest2_frame_num;
  int32_t average_frame_size;
  int32_t highest_1sec_rate;
  int32_t highest_1sec_frame;
  int32_t highest_mem_amount;
  int32_t total_extra_memory;
  int32_t highest_extra_used;
};

// An open movie, as the player sees it.
struct Movie {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t frames = 0;
  uint32_t new_palette = 0;  // non-zero when the decoded frame brings a palette
  uint8_t palette[768] = {}; // 8-bit components of that palette
};

// Track mask that asks for every sound track of the file.
inline constexpr uint32_t kMovieAllTracks = 0xFE000;

class MovieDecoder {
 public:
  virtual ~MovieDecoder() = default;
  // Null when the file cannot be opened or is not a movie.
  virtual Movie* open(const char* name, uint32_t track_mask, int32_t extra) = 0;
  virtual void close(Movie* movie) = 0;
  // Decodes the current frame into the destination last set; false when it
  // cannot be decoded (error() says why).
  virtual bool do_frame(Movie* movie) = 0;
  virtual void summary(Movie* movie, MovieSummary* out) = 0;
  virtual void next_frame(Movie* movie) = 0;
  // Where frames go: the frame's corner at (x, y) of a buffer with `pitch` bytes
  // a row and `height` rows; the decoder writes nothing outside it.
  virtual void to_buffer(Movie* movie, uint32_t x, uint32_t y, uint32_t pitch, uint32_t height,
                         uint8_t* buffer, uint32_t flags) = 0;
  // Non-zero while the next frame is not yet due.
  virtual int wait(Movie* movie) = 0;
  virtual void use_sound_driver(SoundDriver driver) = 0;
  // Why the last open or frame failed: the file's name and the reason.
  virtual const char* error() const = 0;
};

MovieDecoder& movie_decoder();
// Installs a decoder; nullptr restores the default one.
void set_movie_decoder(MovieDecoder* decoder);

}  // namespace host
