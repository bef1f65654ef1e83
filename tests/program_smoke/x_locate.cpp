// Finds where something was drawn on the X server's screen by what changed there:
//   x_locate snap FILE                  keeps the screen's pixels in FILE
//   x_locate diff FILE X Y W H [LEVEL]  the pixels of the rectangle that differ from FILE
//                                       by more than LEVEL (0-255, default 48) in a colour
//   x_locate count FILE X Y W H [LEVEL] how many they are, all groups together
// diff prints "changed N box X0 Y0 X1 Y1 centre CX CY" (N 0: "changed 0"). The box is
// that of the largest group of changed pixels (8-neighbours within 2 pixels), so a
// creature that lands and a light that flickers elsewhere are told apart.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

bool grab(Picture& s) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  Window root = DefaultRootWindow(display);
  XWindowAttributes a;
  XGetWindowAttributes(display, root, &a);
  XImage* image = XGetImage(display, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!image) {
    XCloseDisplay(display);
    return false;
  }
  s.width = a.width, s.height = a.height;
  s.rgb.resize(size_t(s.width) * size_t(s.height) * 3);
  size_t i = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      s.rgb[i++] = uint8_t((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
      s.rgb[i++] = uint8_t((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
      s.rgb[i++] = uint8_t((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
    }
  XDestroyImage(image);
  XCloseDisplay(display);
  return true;
}

struct Group {
  long count = 0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  long sx = 0, sy = 0;
};

// The largest group of marked pixels, joined across gaps of up to 2 pixels.
Group largest_group(std::vector<uint8_t>& marked, int w, int h) {
  Group best;
  std::vector<int> stack;
  for (int start = 0; start < w * h; ++start) {
    if (marked[size_t(start)] != 1) continue;
    Group g;
    stack.push_back(start);
    marked[size_t(start)] = 2;
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      const int x = p % w, y = p / w;
      ++g.count, g.sx += x, g.sy += y;
      g.x0 = std::min(g.x0, x), g.y0 = std::min(g.y0, y), g.x1 = std::max(g.x1, x), g.y1 = std::max(g.y1, y);
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          uint8_t& m = marked[size_t(ny * w + nx)];
          if (m == 1) m = 2, stack.push_back(ny * w + nx);
        }
    }
    if (g.count > best.count) best = g;
  }
  return best;
}

int usage() {
  std::fprintf(stderr, "usage: x_locate snap FILE | x_locate diff|count FILE X Y W H [LEVEL]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  Picture now;
  if (!grab(now)) {
    std::fprintf(stderr, "x_locate: cannot read the screen\n");
    return 1;
  }
  if (std::strcmp(argv[1], "snap") == 0) {
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(now.rgb.data()), std::streamsize(now.rgb.size()));
    return out ? 0 : 1;
  }
  const bool count_only = std::strcmp(argv[1], "count") == 0;
  if ((!count_only && std::strcmp(argv[1], "diff") != 0) || argc < 7) return usage();
  std::ifstream in(argv[2], std::ios::binary);
  std::vector<uint8_t> was(now.rgb.size());
  if (!in.read(reinterpret_cast<char*>(was.data()), std::streamsize(was.size()))) {
    std::fprintf(stderr, "x_locate: %s is not a snap of this screen\n", argv[2]);
    return 1;
  }
  const int rx = std::max(0, std::atoi(argv[3])), ry = std::max(0, std::atoi(argv[4]));
  const int rw = std::min(now.width - rx, std::atoi(argv[5])), rh = std::min(now.height - ry, std::atoi(argv[6]));
  const int level = argc > 7 ? std::atoi(argv[7]) : 48;
  if (rw <= 0 || rh <= 0) return usage();
  std::vector<uint8_t> marked(size_t(rw) * size_t(rh), 0);
  for (int y = 0; y < rh; ++y)
    for (int x = 0; x < rw; ++x) {
      const size_t i = (size_t(ry + y) * size_t(now.width) + size_t(rx + x)) * 3;
      int most = 0;
      for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(now.rgb[i + c]) - int(was[i + c])));
      if (most > level) marked[size_t(y * rw + x)] = 1;
    }
  if (count_only) {
    std::printf("%ld\n", long(std::count(marked.begin(), marked.end(), uint8_t(1))));
    return 0;
  }
  const Group g = largest_group(marked, rw, rh);
  if (g.count == 0) {
    std::printf("changed 0\n");
    return 0;
  }
  std::printf("changed %ld box %d %d %d %d centre %ld %ld\n", g.count, rx + g.x0, ry + g.y0, rx + g.x1, ry + g.y1,
              rx + g.sx / g.count, ry + g.sy / g.count);
  return 0;
}
