#include "platform/Kyrnc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/Kyerror.h"
#include "platform/Kyfile.h"
#include "support/temp_dir.h"
#include "tools/datakit/rnc_packer.h"

namespace {

std::vector<uint8_t> header(uint32_t unpacked, uint32_t packed, uint8_t leeway, uint8_t chunks) {
  return {'R', 'N', 'C', 1,
          uint8_t(unpacked >> 24), uint8_t(unpacked >> 16), uint8_t(unpacked >> 8), uint8_t(unpacked),
          uint8_t(packed >> 24), uint8_t(packed >> 16), uint8_t(packed >> 8), uint8_t(packed),
          0, 0, 0, 0, leeway, chunks};
}

// Bits in the order the unpacker reads them, into 16-bit little-endian words, lowest
// bit first. Spaces are for the reader of the test.
std::vector<uint8_t> words(const std::string& bit_text) {
  std::vector<uint8_t> out;
  uint32_t word = 0, n = 0;
  for (char c : bit_text) {
    if (c == ' ') continue;
    word |= uint32_t(c == '1') << n;
    if (++n == 16) {
      out.push_back(uint8_t(word));
      out.push_back(uint8_t(word >> 8));
      word = n = 0;
    }
  }
  EXPECT_EQ(n, 0u) << "whole words only";
  return out;
}

// "ABABABAX" assembled by hand. One chunk, three tables:
//   literal runs: symbols 1 and 2 with 1-bit codes: 1 -> "0", 2 -> "1"
//   distances:    symbol 0 "0" (length 1), symbols 1 "10" and 2 "11" (length 2)
//   lengths:      symbol 2 "0" (length 1), symbols 0 "10" and 1 "11" (length 2)
// Two sub-chunks: 2 literals "AB", a match of distance 2 and length 5, then 1 literal "X".
// The bits up to the first literal run fill four words and three bits of the fifth, so
// the reader has fetched a sixth word at offset 10: "AB" starts there. The word after
// them, at offset 12, is the one fetched last when the second run comes: "X" is there.
const char* const kHandBits[] = {
    "00",                                       // ignored
    "11000", "0000", "1000", "1000",            // literal table: 3 codes, lengths 0 1 1
    "11000", "1000", "0100", "0100",            // distance table: 3 codes, lengths 1 2 2
    "11000", "0100", "0100", "1000",            // length table: 3 codes, lengths 2 2 1
    "0100000000000000",                         // 2 sub-chunks
    "1", "0",                                   // literal run: symbol 2, extra bit 0 -> 2
    "10",                                       // distance: symbol 1 -> value 1 -> 2
    "0", "1",                                   // length: symbol 2, extra bit 1 -> 3 -> 5
    "0",                                        // literal run: symbol 1 -> 1
    "0000",                                     // padding to the fifth word's end
};

std::string hand_bits(int replace = -1, const char* with = "") {
  std::string s;
  for (int i = 0; i < int(std::size(kHandBits)); ++i) s += (i == replace) ? with : kHandBits[i];
  return s;
}

std::vector<uint8_t> hand_stream(const std::string& bits, uint32_t unpacked = 8, uint8_t leeway = 0,
                                 uint8_t chunks = 1) {
  std::vector<uint8_t> body = words(bits);
  body.push_back('A');
  body.push_back('B');
  body.push_back('X');
  std::vector<uint8_t> file = header(unpacked, uint32_t(body.size()), leeway, chunks);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

int32_t unpack_apart(const std::vector<uint8_t>& file, std::vector<uint8_t>* out, uint32_t capacity) {
  out->assign(capacity, 0xEE);
  return KyRncUnpack(file.data(), uint32_t(file.size()), out->data(), capacity);
}

int32_t unpack_in_place(const std::vector<uint8_t>& file, std::vector<uint8_t>* buf, uint32_t capacity) {
  buf->assign(std::max<size_t>(capacity, file.size()), 0xEE);
  std::memcpy(buf->data(), file.data(), file.size());
  return KyRncUnpack(buf->data(), uint32_t(file.size()), buf->data(), capacity);
}

TEST(KyRnc, HandAssembledStream) {
  std::vector<uint8_t> file = hand_stream(hand_bits());
  ASSERT_EQ(file.size(), 18u + 13u);
  EXPECT_EQ(file[18 + 10], 'A');
  std::vector<uint8_t> out;
  ASSERT_EQ(unpack_apart(file, &out, 8), 8);
  EXPECT_EQ(std::string(out.begin(), out.end()), "ABABABAX");
  ASSERT_EQ(unpack_in_place(file, &out, uint32_t(file.size())), 8);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 8), "ABABABAX");
}

TEST(KyRnc, HandAssembledSecondChunkKeepsTheTables) {
  // After "X" the reader holds the fifth word's last 4 bits and the word at offset 13.
  // A second chunk with three table counts of 0 keeps the first chunk's tables, reads one
  // sub-chunk and a run of 1 literal; by then the word fetched last is at offset 17.
  std::vector<uint8_t> body = words(hand_bits());  // its last 4 bits: the second chunk's first
  body.push_back('A');
  body.push_back('B');
  body.push_back('X');
  for (uint8_t b : words("0 00000 00000 10000")) body.push_back(b);   // counts 0, 0; 1 sub-chunk...
  for (uint8_t b : words("00000000000 0 0000")) body.push_back(b);    // ...; run: symbol 1 -> 1
  body.push_back('Y');
  ASSERT_EQ(body.size(), 18u);
  std::vector<uint8_t> file = header(9, 18, 0, 2);
  file.insert(file.end(), body.begin(), body.end());
  std::vector<uint8_t> out;
  ASSERT_EQ(unpack_apart(file, &out, 9), 9);
  EXPECT_EQ(std::string(out.begin(), out.end()), "ABABABAXY");
}

TEST(KyRnc, PlainDataIsNotUnpacked) {
  std::vector<uint8_t> plain = {'R', 'N', 'C', 2, 0, 0, 0, 1};
  std::vector<uint8_t> out(16);
  EXPECT_EQ(KyRncUnpack(plain.data(), uint32_t(plain.size()), out.data(), 16), 0);
  EXPECT_EQ(KyRncUnpack(plain.data(), 0, out.data(), 16), 0);
}

using datakit::mixed_content;

TEST(KyRnc, RoundTripsOverSeveralChunks) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    datakit::RncPackOptions options;
  };
  std::vector<Case> cases;
  cases.push_back({"mixed", mixed_content(60000, 1), {}});
  cases.push_back({"mixed, small chunks", mixed_content(20000, 2), {.chunk_size = 700}});
  cases.push_back({"literals only", mixed_content(9000, 3), {.chunk_size = 4000, .matches = false}});
  cases.push_back({"one long run", std::vector<uint8_t>(40000, 'z'), {.chunk_size = 40000}});
  cases.push_back({"one byte", {7}, {}});
  cases.push_back({"a literal run longer than 32767", mixed_content(0, 4), {.chunk_size = 40000, .matches = false}});
  std::mt19937 rng(5);
  for (int i = 0; i < 40000; ++i) cases.back().data.push_back(uint8_t(rng()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = datakit::rnc_pack(c.data, c.options);
    ASSERT_FALSE(file.empty());
    KyRncHeader h;
    ASSERT_TRUE(KyRncReadHeader(file.data(), file.size(), &h));
    EXPECT_EQ(h.unpacked_length, c.data.size());
    EXPECT_EQ(h.packed_length + 18, file.size());
    if (c.data.size() > c.options.chunk_size) {
      EXPECT_GT(h.chunks, 1);
    }
    std::vector<uint8_t> out;
    ASSERT_EQ(unpack_apart(file, &out, uint32_t(c.data.size())), int32_t(c.data.size()));
    EXPECT_TRUE(out == c.data);
    uint32_t need = std::max<uint32_t>(uint32_t(file.size()), uint32_t(c.data.size()) + h.leeway);
    ASSERT_EQ(unpack_in_place(file, &out, need), int32_t(c.data.size()));
    EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), out.begin()));
  }
  // Runs over their own output pack to almost nothing.
  EXPECT_LT(datakit::rnc_pack(std::vector<uint8_t>(40000, 'z'), {.chunk_size = 40000}).size(), 60u);
}

TEST(KyRnc, InPlaceMovesTheBodyOnlyWhenItMust) {
  // Compressible: the body ends far below the unpacked end, so it is moved up to end at
  // unpacked + leeway, which the buffer must hold. Noise at the end packs to more than
  // it was, so the output would catch up with the input without some leeway.
  std::vector<uint8_t> data = mixed_content(30000, 6);
  std::mt19937 tail(9);
  for (int i = 0; i < 3000; ++i) data.push_back(uint8_t(tail()));
  std::vector<uint8_t> file = datakit::rnc_pack(data);
  KyRncHeader h;
  ASSERT_TRUE(KyRncReadHeader(file.data(), file.size(), &h));
  ASSERT_LT(file.size(), data.size());
  ASSERT_GT(h.leeway, 0);
  uint32_t need = uint32_t(data.size()) + h.leeway;
  std::vector<uint8_t> buf;
  EXPECT_EQ(unpack_in_place(file, &buf, need), int32_t(data.size()));
  EXPECT_TRUE(std::equal(data.begin(), data.end(), buf.begin()));
  EXPECT_EQ(unpack_in_place(file, &buf, need - 1), kRncBadLeeway);
  // With too little leeway the output would overtake input not yet read: refused.
  std::vector<uint8_t> short_leeway = file;
  short_leeway[16] = uint8_t(h.leeway - 1);
  EXPECT_EQ(unpack_in_place(short_leeway, &buf, need), kRncBadLeeway);
  // Noise packs to more than it was: the body already lies far enough up and is
  // unpacked where it is, in a buffer no longer than the file.
  std::mt19937 rng(7);
  std::vector<uint8_t> noise(5000);
  for (auto& b : noise) b = uint8_t(rng());
  std::vector<uint8_t> noisy = datakit::rnc_pack(noise);
  ASSERT_TRUE(KyRncReadHeader(noisy.data(), noisy.size(), &h));
  ASSERT_LE(noise.size() + h.leeway, noisy.size());
  EXPECT_EQ(unpack_in_place(noisy, &buf, uint32_t(noisy.size())), int32_t(noise.size()));
  EXPECT_TRUE(std::equal(noise.begin(), noise.end(), buf.begin()));
}

TEST(KyRnc, CorruptStreamsAreRefused) {
  std::vector<uint8_t> good = hand_stream(hand_bits());
  auto with_byte = [&](size_t at, uint8_t v) {
    std::vector<uint8_t> f = good;
    f[at] = v;
    return f;
  };
  std::vector<uint8_t> cut_header(good.begin(), good.begin() + 17);
  std::vector<uint8_t> cut_body(good.begin(), good.end() - 1);  // "X" missing
  cut_body[11] = 12;
  // A body of one table with no codes at all, then a literal run to decode.
  std::vector<uint8_t> no_codes = header(1, 6, 0, 1);
  for (uint8_t b : words("00 10000 0000 00000 00000 1000000000000000 00000000000")) no_codes.push_back(b);

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint32_t capacity;
    int32_t expected;
  } cases[] = {
      {"header cut short", cut_header, 64, kRncBadHeader},
      {"packed length past the file", with_byte(11, 14), 64, kRncBadHeader},
      {"packed length huge", with_byte(8, 0xFF), 64, kRncBadHeader},
      {"unpacked length over the buffer", hand_stream(hand_bits(), 40), 39, kRncBadHeader},
      {"unpacked length huge", with_byte(4, 0x7F), 64, kRncBadHeader},
      {"table count over 16", hand_stream(hand_bits(1, "10001")), 64, kRncBadTable},
      {"bits matching no code", no_codes, 64, kRncBadCode},
      {"body cut short", cut_body, 64, kRncInputOverrun},
      {"distance before the output", hand_stream(hand_bits(16, "11")), 64, kRncBadDistance},
      {"unpacked length too small", hand_stream(hand_bits(), 7), 64, kRncOutputOverrun},
      {"unpacked length too big", hand_stream(hand_bits(), 9), 64, kRncShortOutput},
      {"no chunks", hand_stream(hand_bits(), 8, 0, 0), 64, kRncShortOutput},
      {"second chunk past the input", hand_stream(hand_bits(), 8, 0, 2), 64, kRncInputOverrun},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(unpack_apart(c.file, &out, c.capacity), c.expected) << c.what;
    EXPECT_EQ(unpack_in_place(c.file, &out, std::max<uint32_t>(c.capacity, uint32_t(c.file.size()))),
              c.expected) << c.what << " (in place)";
  }
  // Source and destination that overlap other than exactly.
  std::vector<uint8_t> buf(good.size() + 8);
  std::memcpy(buf.data() + 4, good.data(), good.size());
  EXPECT_EQ(KyRncUnpack(buf.data() + 4, uint32_t(good.size()), buf.data(), uint32_t(buf.size())), kRncBadArguments);
}

class KyFileLoadPacked : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    KyErrorLogOpen("", nullptr, 0);
  }
  void TearDown() override { error_log_reset(); }
  TempDir dir;
};

TEST_F(KyFileLoadPacked, LoadsUnpackedAndRefusesCorruptFiles) {
  std::vector<uint8_t> data = mixed_content(20000, 8);
  std::vector<uint8_t> file = datakit::rnc_pack(data);
  dir.write("LEVEL.DAT", file);
  EXPECT_EQ(KyFileUnpackedLength("level.dat"), int32_t(data.size()));
  std::vector<uint8_t> buf(data.size() + 512);
  EXPECT_EQ(KyFileLoad("level.dat", buf.data(), uint32_t(buf.size())), int32_t(data.size()));
  EXPECT_TRUE(std::equal(data.begin(), data.end(), buf.begin()));

  // The header's length, whatever the file holds.
  dir.write("claims.dat", hand_stream(hand_bits(), 123456));
  EXPECT_EQ(KyFileUnpackedLength("claims.dat"), 123456);
  EXPECT_EQ(KyFileLoad("claims.dat", buf.data(), uint32_t(buf.size())), -1);
  EXPECT_STREQ(KyErrorLogLastLine(), "ERROR decompressing claims.dat\n\n");
  // A header claiming more than any file the game loads.
  dir.write("huge.dat", header(0xF0000000u, 0, 0, 0));
  EXPECT_EQ(KyFileUnpackedLength("huge.dat"), -1);
  // Packed, and longer than the buffer.
  EXPECT_EQ(KyFileLoad("level.dat", buf.data(), 100), -1);
  EXPECT_STREQ(KyErrorLogLastLine(), "ERROR decompressing level.dat\n\n");
}

}  // namespace
