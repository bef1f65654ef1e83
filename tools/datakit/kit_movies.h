#pragma once
// The kit's movies: the intro and outro that the game plays (the game's name over a
// moving pattern, a new palette half-way, a tone as the sound track), and small
// movies for the tests and the fuzz seeds, each kept as the frames it was written
// from, so a test can compare what a decoder makes of the file with what was meant.
#include <string>
#include <vector>

#include "tools/datakit/kernel_fuzz_seeds.h"
#include "tools/datakit/movie_writer.h"

namespace datakit {

struct KitMovie {
  std::string name;
  MovieSource source;
  std::vector<uint8_t> bytes;  // encode_movie(source), changed for the faulty ones
};

// LDATA\INTROMIX.SMK and LDATA\OUTROMIX.SMK: 320 × 200, 15 frames a second.
KitMovie intro_movie();
KitMovie outro_movie();

// Test movies that play: "one_frame", "palette_every_frame", "silent" (no sound
// track), "larger" (400 × 240, past a 320 × 200 screen), "smaller" (64 × 32) and
// "counted_sound" (22,050 samples a second; every sample of frame k is 1000 × k).
std::vector<KitMovie> test_movies();
// Faulty ones, made from "smaller": "truncated" (cut inside its third frame of
// four), and headers whose sizes lie: "lying_frame_count" (1000), "lying_width"
// (262,144), "lying_frame_size" (frame 2's, 1 MB), "lying_tree_size" (the picture tree's).
std::vector<KitMovie> faulty_movies();
// Samples a second of the kit's tone.
inline constexpr uint32_t kKitToneRate = 11025;

// The movie harness's seeds (fuzz/corpus/movie/): the test and faulty movies, and
// the intro and the outro cut to their first frames and the palette change.
FuzzSeeds movie_fuzz_seeds();

// Writes the intro and the outro into dir/LDATA.
std::string write_kit_movies(const std::string& dir);

}  // namespace datakit
