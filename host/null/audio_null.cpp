// The null back end's sound device: no thread, no output; frames are mixed on
// the caller's thread when a test asks.
#include "host/null/audio_null.h"

#include <utility>

namespace host::null {
namespace {

// open only stores the render callback and its context, and audio_render calls it later. A null
// render therefore means the device is not started.
class NullDevice : public host::audio::Device {
 public:
  uint32_t open(host::audio::RenderFn fn, void* user) override {
    // A refused open returns rate 0 and leaves the stored callback as it was.
    if (!available) return 0;
    render = fn;
    render_user = user;
    return kAudioNullRate;
  }
  void close() override { render = nullptr; }
  bool records() const override { return recording; }
  void record(host::audio::AudioCall&& call) override { calls.push_back(std::move(call)); }

  bool available = true;
  bool recording = true;
  host::audio::RenderFn render = nullptr;
  void* render_user = nullptr;
  std::vector<host::audio::AudioCall> calls;
};

// Built on first use, so it exists whichever static initialiser asks first.
NullDevice& null_device() {
  static NullDevice d;
  return d;
}

}  // namespace

// This is the live list: further calls grow it and a clear empties it.
const std::vector<host::audio::AudioCall>& audio_calls() { return null_device().calls; }

std::vector<std::string> audio_call_names() {
  std::vector<std::string> names;
  for (auto& c : null_device().calls) names.push_back(c.name);
  return names;
}

void audio_clear_calls() { null_device().calls.clear(); }
void audio_set_available(bool available) { null_device().available = available; }
void audio_set_recording(bool on) { null_device().recording = on; }

std::vector<int16_t> audio_render(int frames) {
  auto& d = null_device();
  if (!d.render || frames <= 0) return {};
  // Two samples per frame, so 100 frames give 200 values. The cast comes before the doubling so
  // that the product is not computed in int.
  std::vector<int16_t> out(size_t(frames) * 2);
  d.render(d.render_user, out.data(), frames);
  return out;
}

}  // namespace host::null

namespace host::audio {
Device& device() { return host::null::null_device(); }
}  // namespace host::audio
