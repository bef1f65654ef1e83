// Unpacking a 4 MiB packed file of mixed content (text-like, runs, noise) in place, as
// the loader does, against zlib's inflate of a deflated copy of the same content, in
// the same run. The ratio is unpack speed over inflate speed; the goal is at least 1.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/Kyrnc.h"
#include "tools/datakit/rnc_packer.h"

namespace {

// Members are initialised in the order they are declared, so content must stay above packed, which
// is made from it.
struct Inputs {
  std::vector<uint8_t> content = datakit::mixed_content(4u << 20, 2026);
  std::vector<uint8_t> packed = datakit::rnc_pack(content, {.chunk_size = 0x8000});
  std::vector<uint8_t> deflated;
  uint32_t leeway = 0;

  Inputs() {
    KyRncHeader h;
    if (!KyRncReadHeader(packed.data(), packed.size(), &h)) throw std::runtime_error("packing failed");
    leeway = h.leeway;
    // compress2 takes n as the room available and leaves the bytes written in it, hence a resize
    // to the worst case before and to the true size after.
    uLongf n = compressBound(uLong(content.size()));
    deflated.resize(n);
    if (compress2(deflated.data(), &n, content.data(), uLong(content.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
      throw std::runtime_error("deflate failed");
    deflated.resize(n);
  }
};

// Built on the first call and kept, so repeated runs of the benchmark do not pack and deflate
// again.
const Inputs& inputs() {
  static const Inputs in;
  return in;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_UnpackVersusInflate(benchmark::State& state) {
  const Inputs& in = inputs();
  const size_t size = in.content.size();
  // One buffer holds the packed bytes first and the unpacked ones later, so it needs the larger of
  // the packed size and the content plus leeway. A leeway of 16 would ask for 4194320 bytes.
  std::vector<uint8_t> buf(std::max(in.packed.size(), size + in.leeway));
  std::vector<uint8_t> inflated(size);
  double rnc_time = 0, zlib_time = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Unpacking in place overwrites its own input, so each pass needs a fresh copy.
    std::memcpy(buf.data(), in.packed.data(), in.packed.size());
    state.ResumeTiming();

    auto t0 = std::chrono::steady_clock::now();
    int32_t n = KyRncUnpack(buf.data(), uint32_t(in.packed.size()), buf.data(), uint32_t(buf.size()));
    rnc_time += seconds_since(t0);

    auto t1 = std::chrono::steady_clock::now();
    // uncompress reads this as capacity and overwrites it with the length produced, so it is set
    // again each pass.
    uLongf out_len = uLongf(size);
    int z = uncompress(inflated.data(), &out_len, in.deflated.data(), uLong(in.deflated.size()));
    zlib_time += seconds_since(t1);

    if (n != int32_t(size) || z != Z_OK || out_len != size) {
      state.SkipWithError("unpacking failed");
      return;
    }
    benchmark::DoNotOptimize(buf.data());
    benchmark::DoNotOptimize(inflated.data());
  }
  // Compared after the loop, outside both clocks, so it sees the last pass's bytes.
  if (std::memcmp(buf.data(), in.content.data(), size) != 0) state.SkipWithError("wrong bytes");
  const double mb = double(size) * double(state.iterations()) / 1e6;
  state.counters["rnc_MBps"] = mb / rnc_time;
  state.counters["zlib_MBps"] = mb / zlib_time;
  // Both sides yield the same bytes, so the speed ratio is the times inverted: 10 ms against
  // inflate's 25 ms gives 2.5.
  state.counters["ratio"] = zlib_time / rnc_time;
  state.counters["rnc_packed_pct"] = 100.0 * double(in.packed.size()) / double(size);
  state.counters["zlib_packed_pct"] = 100.0 * double(in.deflated.size()) / double(size);
}
BENCHMARK(BM_UnpackVersusInflate)->Unit(benchmark::kMillisecond);

}  // namespace
