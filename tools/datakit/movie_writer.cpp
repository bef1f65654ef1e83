#include "tools/datakit/movie_writer.h"

#include <algorithm>
#include <map>
#include <queue>
#include <tuple>

namespace datakit {
namespace {

// Block kinds of the picture's type codes (bits 0-1); bits 2-7 index kRuns, bits
// 8-15 hold a solid block's colour.
constexpr uint32_t kBlockFull = 1;
constexpr uint32_t kBlockSolid = 3;
constexpr uint32_t kRuns[64] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  12,  13,   14,   15,   16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26,  27,  28,  29,   30,   31,   32,
                                33, 34, 35, 36, 37, 38, 39, 40, 41, 42,  43,  44,  45,   46,   47,   48,
                                49, 50, 51, 52, 53, 54, 55, 56, 57, 58,  59,  128, 256, 512, 1024, 2048};
constexpr uint8_t kPaletteFlag = 0x01;
constexpr uint8_t kTrackOneFlag = 0x02;
constexpr uint8_t kSoundPresent16Bit = 0x60;  // the track's rate word, top byte
// The decoder reads codes of at most 27 bits; trees are kept well inside that.
constexpr int kMaxCodeLength = 24;

enum Tree { kTypeTree, kFullTree };

// Bits go into each byte from its lowest bit up; a value's lowest bit first.
class BitWriter {
 public:
  void put(uint32_t value, int bits) {
    pending_ |= uint64_t(value & ((1ull << bits) - 1)) << held_;
    held_ += bits;
    while (held_ >= 8) {
      bytes_.push_back(uint8_t(pending_));
      pending_ >>= 8;
      held_ -= 8;
    }
  }
  void bit(uint32_t b) { put(b, 1); }
  std::vector<uint8_t>& bytes() {
    if (held_) put(0, 8 - held_);
    return bytes_;
  }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t pending_ = 0;
  int held_ = 0;
};

// A prefix code built from symbol counts: node 0.. in any order, `root` the top.
struct CodeTree {
  struct Node {
    int left = -1, right = -1;
    uint32_t symbol = 0;
  };
  std::vector<Node> nodes;
  int root = 0;
  // The path of each symbol from the top, 0 left, its first step in bit 0.
  struct Code {
    uint32_t bits = 0;
    int length = 0;
  };
  std::map<uint32_t, Code> codes;
  std::vector<Code> by_symbol;  // the same, indexed by symbol

  void walk(int n, Code path) {
    const Node& node = nodes[size_t(n)];
    if (node.left < 0) {
      codes[node.symbol] = path;
      return;
    }
    walk(node.left, {path.bits, path.length + 1});
    walk(node.right, {path.bits | 1u << path.length, path.length + 1});
  }
  int longest() const {
    int m = 0;
    for (const auto& [s, c] : codes) m = std::max(m, c.length);
    return m;
  }
  void write_code(BitWriter& out, uint32_t symbol) const {
    const Code& c = by_symbol[symbol];
    out.put(c.bits, c.length);
  }
};

CodeTree huffman_once(const std::map<uint32_t, uint64_t>& counts) {
  CodeTree t;
  using Item = std::tuple<uint64_t, int, int>;  // count, order, node
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  int order = 0;
  for (const auto& [symbol, count] : counts) {
    t.nodes.push_back({-1, -1, symbol});
    queue.emplace(count, order++, int(t.nodes.size() - 1));
  }
  while (queue.size() > 1) {
    auto [c1, o1, n1] = queue.top();
    queue.pop();
    auto [c2, o2, n2] = queue.top();
    queue.pop();
    t.nodes.push_back({n1, n2, 0});
    queue.emplace(c1 + c2, order++, int(t.nodes.size() - 1));
  }
  t.root = std::get<2>(queue.top());
  t.walk(t.root, {});
  t.by_symbol.resize(counts.rbegin()->first + 1);
  for (const auto& [symbol, code] : t.codes) t.by_symbol[symbol] = code;
  return t;
}

// A Huffman tree whose codes stay within kMaxCodeLength: rare symbols are made
// commoner until they do.
CodeTree huffman(std::map<uint32_t, uint64_t> counts) {
  for (;;) {
    CodeTree t = huffman_once(counts);
    if (t.longest() <= kMaxCodeLength) return t;
    for (auto& [symbol, count] : counts) count = count / 2 + 1;
  }
}

// The tree of one byte of the 16-bit symbols: a bit a node, 1 for two children.
void write_byte_tree(BitWriter& out, const CodeTree& t, int n) {
  const CodeTree::Node& node = t.nodes[size_t(n)];
  if (node.left < 0) {
    out.bit(0);
    out.put(node.symbol, 8);
    return;
  }
  out.bit(1);
  write_byte_tree(out, t, node.left);
  write_byte_tree(out, t, node.right);
}

void write_big_tree(BitWriter& out, const CodeTree& t, int n, const CodeTree& low,
                    const CodeTree& high) {
  const CodeTree::Node& node = t.nodes[size_t(n)];
  if (node.left < 0) {
    out.bit(0);
    low.write_code(out, node.symbol & 0xFF);
    high.write_code(out, node.symbol >> 8);
    return;
  }
  out.bit(1);
  write_big_tree(out, t, node.left, low, high);
  write_big_tree(out, t, node.right, low, high);
}

// One of the header's four trees over 16-bit symbols: the trees of their low and
// high bytes, three marker values no symbol takes, then the tree itself. Returns
// the size the header gives it (4 bytes a node).
uint32_t write_header_tree(BitWriter& out, const CodeTree& t) {
  std::map<uint32_t, uint64_t> lows, highs;
  for (const auto& [symbol, code] : t.codes) {
    ++lows[symbol & 0xFF];
    ++highs[symbol >> 8];
  }
  const CodeTree low = huffman(lows), high = huffman(highs);
  out.bit(1);
  for (const CodeTree* half : {&low, &high}) {
    out.bit(1);
    write_byte_tree(out, *half, half->root);
    out.bit(0);
  }
  int markers = 0;
  for (uint32_t v = 0; markers < 3; ++v)
    if (!t.codes.count(v)) {
      out.put(v, 16);
      ++markers;
    }
  write_big_tree(out, t, t.root, low, high);
  out.bit(0);
  return uint32_t(t.nodes.size() * 4);
}

using Code = std::pair<Tree, uint32_t>;

bool solid(const MovieSource& m, const MovieFrame& f, uint32_t bx, uint32_t by, uint8_t& colour) {
  const uint8_t* p = &f.pixels[size_t(by * 4) * m.width + bx * 4];
  colour = p[0];
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x)
      if (p[size_t(y) * m.width + x] != colour) return false;
  return true;
}

// The codes of one frame's picture: runs of solid blocks of one colour, and runs
// of full blocks with their sixteen pixels as eight pairs, right pair first.
std::vector<Code> picture_codes(const MovieSource& m, const MovieFrame& f) {
  const uint32_t across = m.width / 4, blocks = across * (m.height / 4);
  std::vector<int> colour_of(blocks);  // -1 for a full block
  for (uint32_t b = 0; b < blocks; ++b) {
    uint8_t c;
    colour_of[b] = solid(m, f, b % across, b / across, c) ? c : -1;
  }
  std::vector<Code> codes;
  for (uint32_t b = 0; b < blocks;) {
    uint32_t run = 1;
    while (b + run < blocks && colour_of[b + run] == colour_of[b]) ++run;
    int index = 63;
    while (kRuns[index] > run) --index;
    run = kRuns[index];
    const uint32_t kind = colour_of[b] < 0 ? kBlockFull : kBlockSolid | uint32_t(colour_of[b]) << 8;
    codes.push_back({kTypeTree, kind | uint32_t(index) << 2});
    for (uint32_t i = 0; i < run && colour_of[b] < 0; ++i) {
      const uint32_t bx = (b + i) % across, by = (b + i) / across;
      for (uint32_t y = 0; y < 4; ++y) {
        const uint8_t* p = &f.pixels[size_t(by * 4 + y) * m.width + bx * 4];
        codes.push_back({kFullTree, uint32_t(p[2]) | uint32_t(p[3]) << 8});
        codes.push_back({kFullTree, uint32_t(p[0]) | uint32_t(p[1]) << 8});
      }
    }
    b += run;
  }
  return codes;
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void append32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A frame's record: palette, sound, picture, padded to a multiple of 4 bytes.
std::vector<uint8_t> frame_record(const MovieSource& m, const MovieFrame& f,
                                  const std::vector<Code>& codes, const CodeTree trees[2]) {
  std::vector<uint8_t> out;
  if (!f.palette.empty()) {
    out.push_back(uint8_t(772 / 4));  // the chunk's length in fours, this byte included
    out.insert(out.end(), f.palette.begin(), f.palette.end());
    out.resize(772, 0);
  }
  if (m.sound_rate && !f.sound.empty()) {
    append32(out, uint32_t(4 + 2 * f.sound.size()));
    for (int16_t s : f.sound) {
      out.push_back(uint8_t(uint16_t(s) & 0xFF));
      out.push_back(uint8_t(uint16_t(s) >> 8));
    }
  }
  BitWriter bits;
  for (const auto& [tree, symbol] : codes) trees[tree].write_code(bits, symbol);
  out.insert(out.end(), bits.bytes().begin(), bits.bytes().end());
  out.resize((out.size() + 4) / 4 * 4, 0);  // at least one byte of picture
  return out;
}

bool valid(const MovieSource& m) {
  if (m.width == 0 || m.height == 0 || m.width % 4 || m.height % 4 || m.frames.empty()) return false;
  for (const MovieFrame& f : m.frames)
    if (f.pixels.size() != size_t(m.width) * m.height || (!f.palette.empty() && f.palette.size() != 768) ||
        std::any_of(f.palette.begin(), f.palette.end(), [](uint8_t c) { return c > 63; }))
      return false;
  return true;
}

}  // namespace

std::vector<uint8_t> encode_movie(const MovieSource& m) {
  if (!valid(m)) return {};
  std::vector<std::vector<Code>> codes;
  std::vector<uint64_t> tally[2] = {std::vector<uint64_t>(65536), std::vector<uint64_t>(65536)};
  for (const MovieFrame& f : m.frames) {
    codes.push_back(picture_codes(m, f));
    for (const auto& [tree, symbol] : codes.back()) ++tally[tree][symbol];
  }
  std::map<uint32_t, uint64_t> counts[2];
  for (int t = 0; t < 2; ++t)
    for (uint32_t symbol = 0; symbol < 65536; ++symbol)
      if (tally[t][symbol]) counts[t][symbol] = tally[t][symbol];
  if (counts[kFullTree].empty()) counts[kFullTree][0] = 1;
  const CodeTree trees[2] = {huffman(counts[kTypeTree]), huffman(counts[kFullTree])};
  // The two trees of the block kinds this writer never uses hold one symbol each.
  const CodeTree unused = huffman({{0, 1}});

  BitWriter tree_bits;
  uint32_t tree_sizes[4];
  tree_sizes[0] = write_header_tree(tree_bits, unused);
  tree_sizes[1] = write_header_tree(tree_bits, unused);
  tree_sizes[2] = write_header_tree(tree_bits, trees[kFullTree]);
  tree_sizes[3] = write_header_tree(tree_bits, trees[kTypeTree]);
  std::vector<uint8_t>& tree_bytes = tree_bits.bytes();
  tree_bytes.resize((tree_bytes.size() + 3) / 4 * 4, 0);

  std::vector<std::vector<uint8_t>> records;
  uint32_t largest_sound = 0;
  for (size_t i = 0; i < m.frames.size(); ++i) {
    records.push_back(frame_record(m, m.frames[i], codes[i], trees));
    largest_sound = std::max(largest_sound, uint32_t(4 + 2 * m.frames[i].sound.size()));
  }

  const uint32_t n = uint32_t(m.frames.size());
  std::vector<uint8_t> out(kMovieHeaderBytes, 0);
  out[0] = 'S', out[1] = 'M', out[2] = 'K', out[3] = '2';
  put32(out, kMovieWidthOffset, m.width);
  put32(out, kMovieHeightOffset, m.height);
  put32(out, kMovieFramesOffset, n);
  put32(out, kMovieRateOffset, uint32_t(m.frame_rate));
  if (m.sound_rate) put32(out, 24, largest_sound);
  put32(out, 52, uint32_t(tree_bytes.size()));
  for (int t = 0; t < 4; ++t) put32(out, kMovieTreeSizesOffset + size_t(4 * t), tree_sizes[t]);
  if (m.sound_rate) put32(out, 72, (m.sound_rate & 0xFFFFFF) | uint32_t(kSoundPresent16Bit) << 24);
  for (const auto& r : records) append32(out, uint32_t(r.size()) | 1);  // bit 0: a whole frame
  for (const MovieFrame& f : m.frames)
    out.push_back(uint8_t((f.palette.empty() ? 0 : kPaletteFlag) |
                          (m.sound_rate && !f.sound.empty() ? kTrackOneFlag : 0)));
  out.insert(out.end(), tree_bytes.begin(), tree_bytes.end());
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

}  // namespace datakit
