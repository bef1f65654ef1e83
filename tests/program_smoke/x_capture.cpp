// Writes what the X server's screen shows as an RGB PNG: x_capture OUT.png [X Y W H].
// Prints how many pixels are not black, so a log tells an empty screen apart, and with
// a rectangle a digest of its pixels, so a script tells two pictures of it apart.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Most significant byte first, the order PNG uses for its numbers: 640 (0x280) goes out as 00 00
// 02 80.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// Appends one PNG chunk: length, four-letter type, data, checksum. The length counts the data
// alone, while the CRC runs from the type to the end of the data, so start is taken after the
// length is written.
void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  put32(png, uint32_t(data.size()));
  size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  uLong crc = crc32(0, png.data() + start, uInt(png.size() - start));
  put32(png, uint32_t(crc));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: x_capture OUT.png [X Y W H]\n");
    return 2;
  }
  const bool digest = argc == 6;
  const int rx = digest ? std::atoi(argv[2]) : 0, ry = digest ? std::atoi(argv[3]) : 0;
  const int rw = digest ? std::atoi(argv[4]) : 0, rh = digest ? std::atoi(argv[5]) : 0;
  uint64_t hash = 1469598103934665603ull;  // FNV-1a over the rectangle's RGB bytes
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x_capture: no X display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  int width = attributes.width, height = attributes.height;
  XImage* image = XGetImage(display, root, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "x_capture: cannot read the screen\n");
    XCloseDisplay(display);
    return 1;
  }
  std::vector<uint8_t> raw;
  // Each row is a filter byte and three bytes a pixel: 640 x 480 takes 480 * 1921 = 922080 bytes.
  raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
  long lit = 0;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      // The mask picks the channel's bits and its count of trailing zeros shifts them down: with
      // mask 0xFF0000, pixel 0x12AB34 gives 0x12. A narrower channel is not scaled up, so 5 bits
      // reach only 31.
      uint8_t r = uint8_t((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
      uint8_t g = uint8_t((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
      uint8_t b = uint8_t((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
      if (r | g | b) ++lit;
      // Parts of the rectangle off the screen add nothing to the digest; one wholly outside leaves
      // the starting value.
      if (x >= rx && x < rx + rw && y >= ry && y < ry + rh)
        for (uint8_t c : {r, g, b}) hash = (hash ^ c) * 1099511628211ull;
      raw.push_back(r);
      raw.push_back(g);
      raw.push_back(b);
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);

  // Room for the worst case; compress then sets packed_size to the bytes really used, and the
  // resize keeps the unused tail out of IDAT.
  uLongf packed_size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress(packed.data(), &packed_size, raw.data(), uLong(raw.size())) != Z_OK) return 1;
  packed.resize(packed_size);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, uint32_t(width));
  put32(header, uint32_t(height));
  // 8 bits a channel, colour type 2 (RGB), then the standard compression and filter methods and no
  // interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size()) return 1;
  std::fclose(f);
  std::printf("x_capture: %dx%d, %ld pixels not black\n", width, height, lit);
  if (digest) std::printf("region %016llx\n", static_cast<unsigned long long>(hash));
  return 0;
}
