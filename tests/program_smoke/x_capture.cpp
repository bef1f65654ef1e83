// Writes what the X server's screen shows as an RGB PNG: x_capture OUT.png.
// Prints how many pixels are not black, so a log tells an empty screen apart.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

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
  if (argc != 2) {
    std::fprintf(stderr, "usage: x_capture OUT.png\n");
    return 2;
  }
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
  raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
  long lit = 0;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      uint8_t r = uint8_t((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
      uint8_t g = uint8_t((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
      uint8_t b = uint8_t((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
      if (r | g | b) ++lit;
      raw.push_back(r);
      raw.push_back(g);
      raw.push_back(b);
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);

  uLongf packed_size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress(packed.data(), &packed_size, raw.data(), uLong(raw.size())) != Z_OK) return 1;
  packed.resize(packed_size);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, uint32_t(width));
  put32(header, uint32_t(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size()) return 1;
  std::fclose(f);
  std::printf("x_capture: %dx%d, %ld pixels not black\n", width, height, lit);
  return 0;
}
