// The movie decoder in force, and the stand-in of a program linked without host_movie.
#include <string>

#include "host/movie.h"
#include "host/posix/back_ends.h"

namespace host {
namespace {

class NoMovieDecoder final : public MovieDecoder {
 public:
  Movie* open(const char* name, uint32_t, int32_t) override {
    error_ = std::string(name ? name : "") + ": this program is built without the movie decoder";
    return nullptr;
  }
  void close(Movie*) override {}
  bool do_frame(Movie*) override { return false; }
  void summary(Movie*, MovieSummary* out) override { *out = {}; }
  void next_frame(Movie*) override {}
  void to_buffer(Movie*, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t*, uint32_t) override {}
  int wait(Movie*) override { return 0; }
  void use_sound_driver(SoundDriver) override {}
  const char* error() const override { return error_.c_str(); }

 private:
  std::string error_;
};

MovieDecoder* installed = nullptr;

}  // namespace

// host_movie's definition wins where it is linked.
__attribute__((weak)) MovieDecoder& default_movie_decoder() {
  static NoMovieDecoder decoder;
  return decoder;
}

MovieDecoder& movie_decoder() { return installed ? *installed : default_movie_decoder(); }
void set_movie_decoder(MovieDecoder* decoder) { installed = decoder; }

}  // namespace host
