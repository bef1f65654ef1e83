#include "tools/datakit/rnc_packer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "platform/Kyrnc.h"

namespace datakit {
namespace {

constexpr uint32_t kMaxValue = 32767;  // symbol 15: 2^14 plus 14 extra bits
constexpr uint32_t kMaxDistance = kMaxValue + 1;
constexpr uint32_t kMaxLength = kMaxValue + 2;
constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kMaxSubchunks = 0xFFFF;

uint32_t symbol_of(uint32_t value) {
  uint32_t s = 0;
  while ((value >> s) != 0) ++s;
  return value < 2 ? value : s;  // 2^(s-1) <= value < 2^s
}

// Bits are written from the low end of 16-bit little-endian words. A word's place is
// taken when its first bit is written; literal bytes go at the end of the stream, which
// is where the unpacker finds them: the word it fetched last starts there.
struct BitWriter {
  std::vector<uint8_t> out;
  size_t slot = 0;
  uint32_t word = 0;
  uint32_t filled = 16;  // 16: no word open

  void put(uint32_t value, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      if (filled == 16) {
        slot = out.size();
        out.push_back(0);
        out.push_back(0);
        word = 0;
        filled = 0;
      }
      word |= ((value >> i) & 1u) << filled;
      if (++filled == 16) store();
    }
  }
  void store() {
    out[slot] = uint8_t(word);
    out[slot + 1] = uint8_t(word >> 8);
  }
  void bytes(const uint8_t* p, uint32_t n) { out.insert(out.end(), p, p + n); }
  void finish() {
    if (filled != 16) store();
  }
};

struct Code {
  uint32_t bits = 0;  // in the order they are written (first read first)
  uint32_t length = 0;
};

// Huffman code lengths for up to 16 symbols (never deeper than 15, so they fit 4 bits).
std::array<uint8_t, 16> code_lengths(const std::array<uint32_t, 16>& freq) {
  struct Node {
    uint64_t weight;
    int left, right;
  };
  std::vector<Node> nodes;
  std::vector<int> live;
  for (int s = 0; s < 16; ++s) {
    if (freq[s]) {
      live.push_back(int(nodes.size()));
      nodes.push_back({freq[s], -1 - s, 0});
    }
  }
  std::array<uint8_t, 16> lengths{};
  if (live.size() == 1) {
    lengths[size_t(-1 - nodes[0].left)] = 1;
    return lengths;
  }
  while (live.size() > 1) {
    std::sort(live.begin(), live.end(), [&](int a, int b) {
      return nodes[a].weight != nodes[b].weight ? nodes[a].weight > nodes[b].weight : a > b;
    });
    int a = live.back();
    live.pop_back();
    int b = live.back();
    live.pop_back();
    live.push_back(int(nodes.size()));
    nodes.push_back({nodes[a].weight + nodes[b].weight, a, b});
  }
  // Walk down from the root giving each leaf its depth.
  std::vector<std::pair<int, uint8_t>> stack;
  if (!live.empty()) stack.push_back({live[0], 0});
  while (!stack.empty()) {
    auto [n, depth] = stack.back();
    stack.pop_back();
    if (nodes[n].left < 0) {
      lengths[size_t(-1 - nodes[n].left)] = depth;
    } else {
      stack.push_back({nodes[n].left, uint8_t(depth + 1)});
      stack.push_back({nodes[n].right, uint8_t(depth + 1)});
    }
  }
  return lengths;
}

// Canonical codes in the unpacker's order: lengths 1 to 16, symbols increasing, each
// code the top bits of a 16-bit counter, read from its top bit first.
std::array<Code, 16> canonical_codes(const std::array<uint8_t, 16>& lengths) {
  std::array<Code, 16> codes{};
  uint32_t counter = 0;
  for (uint32_t len = 1; len <= 16; ++len) {
    for (uint32_t s = 0; s < 16; ++s) {
      if (lengths[s] != len) continue;
      uint32_t top = (counter & 0xFFFF) >> (16 - len);
      counter += 0x8000u >> (len - 1);
      uint32_t reversed = 0;
      for (uint32_t i = 0; i < len; ++i) reversed |= ((top >> (len - 1 - i)) & 1u) << i;
      codes[s] = {reversed, len};
    }
  }
  return codes;
}

struct Table {
  std::array<uint32_t, 16> freq{};
  std::array<uint8_t, 16> lengths{};
  std::array<Code, 16> codes{};

  void count(uint32_t value) { ++freq[symbol_of(value)]; }
  void build() {
    lengths = code_lengths(freq);
    codes = canonical_codes(lengths);
  }
  void write(BitWriter& w) const {
    uint32_t n = 0;
    for (uint32_t s = 0; s < 16; ++s)
      if (lengths[s]) n = s + 1;
    w.put(n, 5);  // 0: not used in this chunk, left as it was
    for (uint32_t s = 0; s < n; ++s) w.put(lengths[s], 4);
  }
  void encode(BitWriter& w, uint32_t value) const {
    uint32_t s = symbol_of(value);
    w.put(codes[s].bits, codes[s].length);
    if (s >= 2) w.put(value - (1u << (s - 1)), s - 1);
  }
};

struct Subchunk {
  uint32_t literal_start, literal_length;
  uint32_t distance, length;  // the match after the literals; unused for the last
};

struct Matcher {
  const std::vector<uint8_t>& data;
  uint32_t max_chain;
  std::vector<int32_t> head = std::vector<int32_t>(1u << 16, -1);
  std::vector<int32_t> prev;

  Matcher(const std::vector<uint8_t>& d, uint32_t chain) : data(d), max_chain(chain), prev(d.size(), -1) {}

  uint32_t hash(uint32_t pos) const {
    return ((uint32_t(data[pos]) << 8) ^ (uint32_t(data[pos + 1]) << 4) ^ data[pos + 2]) * 2654435761u >> 16;
  }
  void insert(uint32_t pos) {
    if (pos + 2 >= data.size()) return;
    uint32_t h = hash(pos);
    prev[pos] = head[h];
    head[h] = int32_t(pos);
  }
  // The longest earlier match at pos, at most limit bytes long.
  bool find(uint32_t pos, uint32_t limit, uint32_t* distance, uint32_t* length) const {
    if (limit < kMinMatch || pos + 2 >= data.size()) return false;
    limit = std::min(limit, kMaxLength);
    uint32_t best = 0, best_distance = 0, chain = max_chain;
    for (int32_t c = head[hash(pos)]; c >= 0 && chain--; c = prev[size_t(c)]) {
      uint32_t d = pos - uint32_t(c);
      if (d > kMaxDistance) break;
      uint32_t n = 0;
      while (n < limit && data[size_t(c) + n] == data[pos + n]) ++n;
      if (n > best) {
        best = n;
        best_distance = d;
        if (n == limit) break;
      }
    }
    if (best < kMinMatch) return false;
    *distance = best_distance;
    *length = best;
    return true;
  }
};

void put_be32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

bool unpacks_in_place(const std::vector<uint8_t>& file, const std::vector<uint8_t>& data, uint32_t leeway) {
  std::vector<uint8_t> buf(std::max<size_t>(file.size(), data.size() + leeway));
  std::memcpy(buf.data(), file.data(), file.size());
  buf[16] = uint8_t(leeway);
  int32_t n = KyRncUnpack(buf.data(), uint32_t(file.size()), buf.data(), uint32_t(buf.size()));
  return n == int32_t(data.size()) && std::equal(data.begin(), data.end(), buf.begin());
}

}  // namespace

std::vector<uint8_t> rnc_pack(const std::vector<uint8_t>& data, const RncPackOptions& options) {
  if (data.size() > kKyFileMaxLength) return {};
  const uint32_t total = uint32_t(data.size());
  const uint32_t chunk_size = std::max<uint32_t>(options.chunk_size, 1);
  Matcher matcher(data, options.max_chain);
  BitWriter w;
  w.put(0, 2);  // two bits the unpacker ignores
  uint32_t chunks = 0;
  uint32_t pos = 0;
  while (pos < total) {
    // Parse one chunk: literal runs, each but the last followed by a match. A chunk
    // also ends where its literal run or its sub-chunk count would overflow.
    const uint32_t limit = std::min(total, pos + std::min(chunk_size, total - pos));
    std::vector<Subchunk> subs;
    uint32_t literal_start = pos;
    while (pos < limit && pos - literal_start < kMaxValue && subs.size() + 1 < kMaxSubchunks) {
      uint32_t distance, length;
      if (options.matches && matcher.find(pos, limit - pos, &distance, &length)) {
        subs.push_back({literal_start, pos - literal_start, distance, length});
        for (uint32_t i = 0; i < length; ++i) matcher.insert(pos + i);
        pos += length;
        literal_start = pos;
      } else {
        matcher.insert(pos++);
      }
    }
    subs.push_back({literal_start, pos - literal_start, 0, 0});

    Table tables[3];
    for (size_t i = 0; i < subs.size(); ++i) {
      tables[0].count(subs[i].literal_length);
      if (i + 1 < subs.size()) {
        tables[1].count(subs[i].distance - 1);
        tables[2].count(subs[i].length - 2);
      }
    }
    for (Table& t : tables) {
      t.build();
      t.write(w);
    }
    w.put(uint32_t(subs.size()), 16);
    for (size_t i = 0; i < subs.size(); ++i) {
      tables[0].encode(w, subs[i].literal_length);
      w.bytes(data.data() + subs[i].literal_start, subs[i].literal_length);
      if (i + 1 < subs.size()) {
        tables[1].encode(w, subs[i].distance - 1);
        tables[2].encode(w, subs[i].length - 2);
      }
    }
    ++chunks;
  }
  w.finish();
  if (chunks > 255) return {};

  std::vector<uint8_t> file(kRncHeaderSize);
  std::memcpy(file.data(), "RNC\x01", 4);
  put_be32(&file[4], total);
  put_be32(&file[8], uint32_t(w.out.size()));
  file[17] = uint8_t(chunks);  // both checksums stay 0: the unpacker does not read them
  file.insert(file.end(), w.out.begin(), w.out.end());

  // The smallest leeway that works in place (more leeway never hurts).
  if (!unpacks_in_place(file, data, 255)) return {};
  uint32_t lo = 0, hi = 255;
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (unpacks_in_place(file, data, mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  file[16] = uint8_t(lo);
  return file;
}

std::vector<uint8_t> mixed_content(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  const char* words[] = {"gaoler ", "imp ", "dig ", "gold ", "the ", "lair ", "hatchery ", "\r\n"};
  std::vector<uint8_t> v;
  v.reserve(size + 4096);
  while (v.size() < size) {
    switch (rng() % 4) {
      case 0:  // text-like
        for (int i = 0; i < 40; ++i)
          for (const char* p = words[rng() % 8]; *p; ++p) v.push_back(uint8_t(*p));
        break;
      case 1:  // a run, matched at distance 1 over its own output
        v.insert(v.end(), 64 + rng() % 512, uint8_t(rng()));
        break;
      case 2:  // noise
        for (int i = 0; i < 300; ++i) v.push_back(uint8_t(rng()));
        break;
      default:  // a repeat from far back
        if (v.size() > 100) {
          size_t from = rng() % (v.size() - 50), n = 20 + rng() % 30;
          for (size_t i = 0; i < n; ++i) v.push_back(v[from + i]);
        }
    }
  }
  v.resize(size);
  return v;
}

std::vector<NamedFile> rnc_seed_corpus() {
  std::vector<NamedFile> files;
  files.push_back({"mixed_small_chunks.rnc", rnc_pack(mixed_content(3000, 11), {.chunk_size = 500})});
  files.push_back({"mixed_one_chunk.rnc", rnc_pack(mixed_content(2500, 12))});
  files.push_back({"literals_only.rnc", rnc_pack(mixed_content(1200, 13), {.chunk_size = 400, .matches = false})});
  files.push_back({"long_run.rnc", rnc_pack(std::vector<uint8_t>(3000, 'r'), {.chunk_size = 1000})});
  std::vector<uint8_t> text;
  for (const char* p = "INSTALL_PATH=C:\\GAME\r\nINSTALL_TYPE=MAX\r\nLANGUAGE=ENG\r\n"; *p; ++p) text.push_back(uint8_t(*p));
  files.push_back({"text.rnc", rnc_pack(text)});
  files.push_back({"one_byte.rnc", rnc_pack({42})});
  files.push_back({"empty.rnc", rnc_pack({})});
  files.push_back({"plain.bin", text});
  return files;
}

}  // namespace datakit
