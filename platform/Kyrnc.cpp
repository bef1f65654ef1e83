// The RNC method 1 unpacker.
//
// The body is one byte stream of 16-bit little-endian bit words with literal bytes
// between them. The bit reader holds 16 to 31 bits, taken from the low end; the top 16
// are always the word it fetched last. A literal run starts at that word: its bits are
// dropped, the bytes are copied from its position, and the word after them is fetched.
//
// Nothing in the stream is trusted. Words fetched past the end of the body read as
// zero bits that are marked as not real, so a stream whose last word lies at the very
// end still works (the reader fetches ahead) while any attempt to use those bits fails.
#include "platform/Kyrnc.h"

#include <cstring>
#include <functional>

namespace {

constexpr int kFastBits = 10;
constexpr uint32_t kFastMask = (1u << kFastBits) - 1;
constexpr uint16_t kDirect = 0x8000;  // fast entry: (length << 4) | symbol
constexpr uint16_t kSlow = 0x4000;    // fast entry: only a longer code can match

uint32_t low_mask(uint32_t n) { return (1u << n) - 1; }

uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

struct LongCode {
  uint16_t bits;  // the code as it appears in the low held bits
  uint8_t length;
  uint8_t symbol;
};

// A decoding table: codes up to kFastBits long are looked up by the low held bits;
// the few longer ones are compared in the order they were assigned.
struct Table {
  uint16_t fast[1u << kFastBits];
  LongCode slow[16];
  int slow_count;
};

uint32_t reverse_bits(uint32_t v, uint32_t n) {
  uint32_t r = 0;
  for (uint32_t i = 0; i < n; ++i) r |= ((v >> i) & 1u) << (n - 1 - i);
  return r;
}

// Canonical codes: lengths 1 to 16 in turn, symbols in increasing order within one
// length, each code the top bits of a 16-bit counter. The first code (in that order)
// that matches wins, so fast entries are only filled while still empty.
void build_table(Table* t, const uint8_t* lengths, uint32_t count) {
  std::memset(t->fast, 0, sizeof t->fast);
  t->slow_count = 0;
  uint32_t counter = 0;
  for (uint32_t len = 1; len <= 16; ++len) {
    for (uint32_t sym = 0; sym < count; ++sym) {
      if (lengths[sym] != len) continue;
      uint32_t code = reverse_bits((counter & 0xFFFF) >> (16 - len), len);
      counter += 0x8000u >> (len - 1);
      if (len <= kFastBits) {
        for (uint32_t i = code; i <= kFastMask; i += 1u << len)
          if (t->fast[i] == 0) t->fast[i] = uint16_t(kDirect | (len << 4) | sym);
      } else {
        t->slow[t->slow_count++] = {uint16_t(code), uint8_t(len), uint8_t(sym)};
        if (t->fast[code & kFastMask] == 0) t->fast[code & kFastMask] = kSlow;
      }
    }
  }
}

struct Unpacker {
  // Output.
  uint8_t* dst;
  uint32_t out = 0;
  uint32_t unpacked;
  // Input: the body, and where it lies in dst when unpacking in place.
  const uint8_t* body;
  uint32_t body_length;
  bool in_place;
  uint64_t body_offset;  // body - dst, in place only
  // Bit reader.
  uint32_t pos = 0;     // offset of the next word to fetch
  uint32_t bits = 0;    // held bits, oldest at bit 0
  uint32_t count = 0;   // number of held bits
  uint32_t unreal = 0;  // how many of the top held bits lie past the body's end
  int32_t error = 0;

  Table tables[3];

  void fetch() {
    uint32_t word, missing;
    if (uint64_t(pos) + 2 <= body_length) {
      word = uint32_t(body[pos]) | (uint32_t(body[pos + 1]) << 8);
      missing = 0;
    } else if (pos < body_length) {
      word = body[pos];
      missing = 8;
    } else {
      word = 0;
      missing = 16;
    }
    // Real bits above unreal ones cannot happen (fetches only move forward past the
    // end); should they, count the whole word as unreal rather than trust it.
    if (unreal && !missing) missing = 16;
    bits |= word << count;
    count += 16;
    unreal += missing;
    pos += 2;
  }

  bool drop(uint32_t n) {
    if (n + unreal > count) {
      error = kRncInputOverrun;
      return false;
    }
    bits >>= n;
    count -= n;
    if (count < 16) fetch();
    return true;
  }

  bool read(uint32_t n, uint32_t* value) {
    *value = bits & low_mask(n);
    return drop(n);
  }

  bool read_table(Table* t) {
    uint32_t n;
    if (!read(5, &n)) return false;
    if (n > 16) {
      error = kRncBadTable;
      return false;
    }
    if (n == 0) return true;  // the table stays as it was
    uint8_t lengths[16];
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t len;
      if (!read(4, &len)) return false;
      lengths[i] = uint8_t(len);
    }
    build_table(t, lengths, n);
    return true;
  }

  bool decode(const Table& t, uint32_t* value) {
    uint16_t e = t.fast[bits & kFastMask];
    uint32_t len, sym;
    if (e & kDirect) {
      len = (e >> 4) & 31;
      sym = e & 15;
    } else if (e & kSlow) {
      int i = 0;
      while (i < t.slow_count && (bits & low_mask(t.slow[i].length)) != t.slow[i].bits) ++i;
      if (i == t.slow_count) {
        error = kRncBadCode;
        return false;
      }
      len = t.slow[i].length;
      sym = t.slow[i].symbol;
    } else {
      error = kRncBadCode;
      return false;
    }
    if (!drop(len)) return false;
    if (sym < 2) {
      *value = sym;
      return true;
    }
    uint32_t extra;
    if (!read(sym - 1, &extra)) return false;
    *value = (1u << (sym - 1)) + extra;
    return true;
  }

  bool literal_run() {
    uint32_t n;
    if (!decode(tables[0], &n)) return false;
    if (n == 0) return true;
    uint32_t start = pos - 2;  // the word fetched last
    if (uint64_t(start) + n > body_length) return fail(kRncInputOverrun);
    if (uint64_t(out) + n > unpacked) return fail(kRncOutputOverrun);
    if (in_place && out > body_offset + start) return fail(kRncBadLeeway);
    count -= 16;
    bits &= low_mask(count);
    unreal = unreal > 16 ? unreal - 16 : 0;
    std::memmove(dst + out, body + start, n);
    out += n;
    pos = start + n;
    fetch();
    return true;
  }

  bool match() {
    uint32_t distance, length;
    if (!decode(tables[1], &distance) || !decode(tables[2], &length)) return false;
    distance += 1;
    length += 2;
    if (distance > out) return fail(kRncBadDistance);
    if (uint64_t(out) + length > unpacked) return fail(kRncOutputOverrun);
    // In place, the output may not reach input that has not been fetched yet.
    if (in_place && pos < body_length && out + length > body_offset + pos) return fail(kRncBadLeeway);
    uint8_t* to = dst + out;
    const uint8_t* from = to - distance;
    if (distance == 1) {
      std::memset(to, *from, length);
    } else if (distance >= length) {
      std::memcpy(to, from, length);
    } else {
      for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
    }
    out += length;
    return true;
  }

  bool fail(int32_t code) {
    error = code;
    return false;
  }

  int32_t run(uint32_t chunks) {
    for (auto& t : tables) {
      std::memset(t.fast, 0, sizeof t.fast);
      t.slow_count = 0;
    }
    fetch();
    uint32_t ignored;
    if (!read(2, &ignored)) return error;
    for (uint32_t c = 0; c < chunks; ++c) {
      for (auto& t : tables)
        if (!read_table(&t)) return error;
      uint32_t subchunks;
      if (!read(16, &subchunks)) return error;
      for (uint32_t s = 0; s < subchunks; ++s) {
        if (!literal_run()) return error;
        if (s + 1 < subchunks && !match()) return error;
      }
    }
    if (out != unpacked) return kRncShortOutput;
    return int32_t(unpacked);
  }
};

bool overlaps(const uint8_t* a, uint64_t a_len, const uint8_t* b, uint64_t b_len) {
  std::less<const uint8_t*> before;
  return before(a, b + b_len) && before(b, a + a_len);
}

}  // namespace

bool KyRncIsPacked(const uint8_t* data, uint64_t length) {
  return data && length >= 4 && data[0] == 'R' && data[1] == 'N' && data[2] == 'C' && data[3] == 1;
}

bool KyRncReadHeader(const uint8_t* data, uint64_t length, KyRncHeader* header) {
  if (!KyRncIsPacked(data, length) || length < kRncHeaderSize) return false;
  header->unpacked_length = be32(data + 4);
  header->packed_length = be32(data + 8);
  header->unpacked_checksum = be16(data + 12);
  header->packed_checksum = be16(data + 14);
  header->leeway = data[16];
  header->chunks = data[17];
  return true;
}

int32_t KyRncUnpack(const uint8_t* src, uint32_t src_length, uint8_t* dst, uint32_t dst_capacity) {
  if (!src || !dst) return kRncBadArguments;
  if (!KyRncIsPacked(src, src_length)) return 0;
  KyRncHeader h;
  if (!KyRncReadHeader(src, src_length, &h)) return kRncBadHeader;
  const uint64_t unpacked = h.unpacked_length, packed = h.packed_length, leeway = h.leeway;
  if (unpacked > kKyFileMaxLength || packed > kKyFileMaxLength) return kRncBadHeader;
  if (kRncHeaderSize + packed > src_length || unpacked > dst_capacity) return kRncBadHeader;

  const bool in_place = src == dst;
  if (in_place ? src_length > dst_capacity : overlaps(src, src_length, dst, dst_capacity))
    return kRncBadArguments;

  Unpacker unpacker;
  Unpacker* u = &unpacker;
  u->dst = dst;
  u->unpacked = uint32_t(unpacked);
  u->in_place = in_place;
  u->body_length = uint32_t(packed);
  u->body = src + kRncHeaderSize;
  u->body_offset = kRncHeaderSize;
  // In place, a body that ends below the unpacked end plus the leeway is moved up to
  // end exactly there, so that the output (written from the start) stays behind it.
  if (in_place && unpacked + leeway > kRncHeaderSize + packed) {
    if (unpacked + leeway > dst_capacity) return kRncBadLeeway;
    u->body_offset = unpacked + leeway - packed;
    std::memmove(dst + u->body_offset, dst + kRncHeaderSize, packed);
    u->body = dst + u->body_offset;
  }
  return u->run(h.chunks);
}
