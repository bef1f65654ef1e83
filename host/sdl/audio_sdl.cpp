// The SDL back end's sound device: SDL's audio thread pulls stereo 16-bit frames
// from the library's mixer.
#include <SDL.h>
#include <dlfcn.h>

#include "host/audio_device.h"

namespace host::sdl {
namespace {

constexpr int kOutputRate = 44100;
constexpr Uint16 kOutputFrames = 1024;

// The sound system's library writes its own complaints to standard error when there
// is no sound card; the game says in one line that it plays silent instead. Its error
// handler is process-wide, so setting it on the library SDL is about to load is enough.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void alsa_quiet(const char*, int, const char*, int, const char*, ...) {}

void quieten_sound_system_library() {
  static bool done = false;
  if (done) return;
  done = true;
  void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
  if (!library) return;  // not there: nothing to quieten (and the handle stays open if it is)
  using SetHandler = int (*)(AlsaErrorHandler);
  auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set) set(alsa_quiet);
}

class SdlAudioDevice : public host::audio::Device {
 public:
  uint32_t open(host::audio::RenderFn fn, void* user) override {
    close();
    quieten_sound_system_library();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    render = fn;
    render_user = user;
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kOutputFrames;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the card wants.
    id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return 0;
    }
    SDL_PauseAudioDevice(id, 0);
    return uint32_t(have.freq);
  }

  void close() override {
    if (id == 0) return;
    SDL_CloseAudioDevice(id);  // returns once the callback has finished
    id = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  static void SDLCALL callback(void* self, Uint8* stream, int bytes) {
    auto* d = static_cast<SdlAudioDevice*>(self);
    d->render(d->render_user, reinterpret_cast<int16_t*>(stream), bytes / 4);
  }

  SDL_AudioDeviceID id = 0;
  host::audio::RenderFn render = nullptr;
  void* render_user = nullptr;
};

}  // namespace
}  // namespace host::sdl

namespace host::audio {
Device& device() {
  static host::sdl::SdlAudioDevice d;
  return d;
}
}  // namespace host::audio
