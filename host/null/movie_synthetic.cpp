/*
 * Stands in for a movie decoder by computing pixels and palettes from the frame number, so a test
 * can work out what must be on screen. A movie is registered with add and opened by name. The
 * player then sets a target with to_buffer, draws with do_frame, asks wait until it answers 0 and
 * steps on with next_frame. One movie can be open at a time, and calls with any other movie
 * pointer have no effect on it.
 */
#include "host/null/movie_synthetic.h"

#include <algorithm>

namespace host::null {

uint8_t synthetic_movie_pixel(uint32_t frame, uint32_t row, uint32_t column) {
  // The remainder is 0 to 254, so the result is 1 to 255. Frame 1, row 2, column 3 gives 7 + 6 + 3
  // = 16 and so pixel 17.
  return uint8_t(1 + (frame * 7 + row * 3 + column) % 255);
}

uint8_t synthetic_movie_palette(uint32_t frame, int i) {
  // Wraps at 256: component 255 of frame 2 is 255 + 6 = 261, which becomes 5.
  return uint8_t((uint32_t(i) + frame * 3) & 0xFF);
}

Movie* SyntheticMovieDecoder::open(const char* name, uint32_t track_mask, int32_t) {
  // Failed attempts count too, so opens may exceed closes.
  ++opens_;
  track_mask_ = track_mask;
  auto it = specs_.find(name ? name : "");
  if (it == specs_.end() || open_) {
    error_ = std::string(name ? name : "") + ": no such movie";
    return nullptr;
  }
  open_ = std::make_unique<Open>();
  // A copy, so adding the name again does not change the movie being played.
  open_->spec = it->second;
  open_->movie.width = it->second.width;
  open_->movie.height = it->second.height;
  open_->movie.frames = it->second.frames;
  open_->waits_left = it->second.waits_per_frame;
  decoded_.clear();
  return &open_->movie;
}

void SyntheticMovieDecoder::close(Movie* movie) {
  if (open_ && movie == &open_->movie) {
    ++closes_;
    open_.reset();
  }
}

bool SyntheticMovieDecoder::do_frame(Movie* movie) {
  if (!open_ || movie != &open_->movie) return false;
  const uint32_t f = open_->current;
  // Frames start at 1, so the default of 0 matches none. A broken frame is not added to decoded_.
  if (f == open_->spec.broken_frame) {
    error_ = "frame " + std::to_string(f) + " is broken";
    return false;
  }
  decoded_.push_back(f);
  const auto& frames = open_->spec.palette_frames;
  movie->new_palette = std::find(frames.begin(), frames.end(), f) != frames.end();
  if (movie->new_palette)
    for (int i = 0; i < 768; ++i) movie->palette[i] = synthetic_movie_palette(f, i);
  // Without a usable target the frame still counts as decoded. The check also keeps the
  // subtractions below from wrapping.
  if (!dest_.buffer || dest_.x >= dest_.pitch || dest_.y >= dest_.height) return true;
  const uint32_t rows = std::min(movie->height, dest_.height - dest_.y);
  // Clips at the line's end: x 10 in a pitch of 16 leaves 6 columns.
  const uint32_t columns = std::min(movie->width, dest_.pitch - dest_.x);
  for (uint32_t r = 0; r < rows; ++r) {
    uint8_t* line = dest_.buffer + size_t(dest_.y + r) * dest_.pitch + dest_.x;
    for (uint32_t c = 0; c < columns; ++c) line[c] = synthetic_movie_pixel(f, r, c);
  }
  return true;
}

void SyntheticMovieDecoder::summary(Movie* movie, MovieSummary* out) {
  if (!out) return;
  *out = MovieSummary{};
  if (open_ && movie == &open_->movie) {
    out->total_frames = int32_t(movie->frames);
    out->ms100_per_frame = 66667;
  }
}

void SyntheticMovieDecoder::next_frame(Movie* movie) {
  if (!open_ || movie != &open_->movie) return;
  // After the last frame it starts again at 1.
  open_->current = open_->current >= movie->frames ? 1 : open_->current + 1;
  open_->waits_left = open_->spec.waits_per_frame;
}

void SyntheticMovieDecoder::to_buffer(Movie*, uint32_t x, uint32_t y, uint32_t pitch,
                                      uint32_t height, uint8_t* buffer, uint32_t) {
  dest_ = {x, y, pitch, height, buffer};
}

// With waits_per_frame 2 the answers for a frame are 1, 1 and 0, and next_frame fills the count up
// again. The hook runs on each of them, the 0 included.
int SyntheticMovieDecoder::wait(Movie* movie) {
  if (!open_ || movie != &open_->movie) return 0;
  if (open_->spec.on_wait) open_->spec.on_wait(open_->current);
  if (!open_ || open_->waits_left <= 0) return 0;
  --open_->waits_left;
  return 1;
}

}  // namespace host::null
