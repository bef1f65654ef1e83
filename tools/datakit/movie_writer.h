#pragma once
// A writer of the movie format the game's movie player reads: a 104-byte header,
// the frame size and frame type tables, four code trees, then one record a frame
// (its palette, its slice of the sound track, its picture). Pictures are coded in
// 4 × 4 blocks of two kinds only, solid and full, every frame whole, so a frame
// never depends on the one before; the sound track is 16-bit mono PCM.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

struct MovieFrame {
  std::vector<uint8_t> pixels;   // width × height colour indices, top row first
  std::vector<uint8_t> palette;  // 768 components of 0..63 when the frame brings a palette
  std::vector<int16_t> sound;    // the track's samples that come with this frame
};

struct MovieSource {
  uint32_t width = 0;   // a multiple of 4
  uint32_t height = 0;  // a multiple of 4
  // The header's frame rate word: milliseconds a frame when positive, hundredths
  // of a millisecond when negative (-6667 is 15 frames a second).
  int32_t frame_rate = -6667;
  uint32_t sound_rate = 0;  // samples a second; 0: no sound track
  std::vector<MovieFrame> frames;
};

// Byte offsets of the header fields that the tests and seeds change.
inline constexpr size_t kMovieWidthOffset = 4;
inline constexpr size_t kMovieHeightOffset = 8;
inline constexpr size_t kMovieFramesOffset = 12;
inline constexpr size_t kMovieRateOffset = 16;
inline constexpr size_t kMovieTreeSizesOffset = 56;  // four sizes: the two unused trees, full, type
inline constexpr size_t kMovieHeaderBytes = 104;

// The file's bytes; empty when the source cannot be written (a size that is not
// a multiple of 4, pixels or a palette of the wrong length).
std::vector<uint8_t> encode_movie(const MovieSource& movie);

}  // namespace datakit
