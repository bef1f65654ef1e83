// Finds where something was drawn on the X server's screen by what changed there:
//   x_locate snap FILE                  keeps the screen's pixels in FILE
//   x_locate diff FILE X Y W H [LEVEL]  the pixels of the rectangle that differ from FILE
//                                       by more than LEVEL (0-255, default 48) in a colour
//   x_locate count FILE X Y W H [LEVEL] how many they are, all groups together
//   x_locate pointer X Y W H            where the game's arrow pointer is drawn in the
//                                       rectangle: "pointer X Y" (its tip), or "pointer none"
//   x_locate colour R G B X Y W H       the largest group of pixels of that colour in
//                                       the rectangle, printed as diff prints a change
//   x_locate frame X Y W H              the box of the largest gold frame line in the
//                                       rectangle (a dialog's edge): "frame X0 Y0 X1 Y1"
//                                       or "frame none"
//   x_locate text FILE X Y W H BX BY OUT
//                                       the text drawn in the rectangle: its pixels that
//                                       differ from FILE's rectangle at BX BY (the same
//                                       plate with no text on it), kept with their colours
//                                       and a margin in OUT: "text N" (N pixels)
//   x_locate same TEXT TEXT             whether two kept texts are the same letters in the
//                                       same font, wherever each was drawn and on whatever:
//                                       "same" (status 0) or "different" (1)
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
  std::fprintf(stderr,
               "usage: x_locate snap FILE | x_locate diff|count FILE X Y W H [LEVEL] | x_locate pointer|frame X Y W H | "
               "x_locate colour R G B X Y W H | x_locate text FILE X Y W H BX BY OUT | x_locate same TEXT TEXT\n");
  return 2;
}

// The arrow pointer: a wedge, light grey (red over a dialog), with a black edge on its
// left; for each of its first ten rows below the tip, how far right of the tip it reaches.
constexpr int kArrowReach[10] = {0, 0, 1, 2, 3, 4, 5, 5, 6, 6};
constexpr uint8_t kArrowFills[][3] = {{192, 192, 184}, {196, 64, 56}};

bool near_colour(const Picture& s, int x, int y, int r, int g, int b) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return false;
  const uint8_t* p = &s.rgb[(size_t(y) * size_t(s.width) + size_t(x)) * 3];
  return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
}

bool arrow_at(const Picture& s, int x, int y, const uint8_t* fill) {
  for (int row = 0; row < 10; ++row) {
    if (!near_colour(s, x - 1, y + row, 0, 0, 0)) return false;
    for (int dx = 0; dx <= kArrowReach[row]; ++dx)
      if (!near_colour(s, x + dx, y + row, fill[0], fill[1], fill[2])) return false;
    if (near_colour(s, x + kArrowReach[row] + 1, y + row, fill[0], fill[1], fill[2])) return false;
  }
  return true;
}

int find_pointer(const Picture& s, int rx, int ry, int rw, int rh) {
  for (int y = std::max(0, ry); y < std::min(s.height, ry + rh); ++y)
    for (int x = std::max(0, rx); x < std::min(s.width, rx + rw); ++x)
      for (const auto& fill : kArrowFills)
        if (arrow_at(s, x, y, fill)) {
          std::printf("pointer %d %d\n", x, y);
          return 0;
        }
  std::printf("pointer none\n");
  return 0;
}

void print_group(const Group& g, int rx, int ry) {
  if (g.count == 0) {
    std::printf("changed 0\n");
    return;
  }
  std::printf("changed %ld box %d %d %d %d centre %ld %ld\n", g.count, rx + g.x0, ry + g.y0, rx + g.x1, ry + g.y1,
              rx + g.sx / g.count, ry + g.sy / g.count);
}

int find_colour(const Picture& s, int r, int g, int b, int rx, int ry, int rw, int rh) {
  rx = std::max(0, rx), ry = std::max(0, ry);
  rw = std::min(s.width - rx, rw), rh = std::min(s.height - ry, rh);
  if (rw <= 0 || rh <= 0) return usage();
  std::vector<uint8_t> marked(size_t(rw) * size_t(rh), 0);
  for (int y = 0; y < rh; ++y)
    for (int x = 0; x < rw; ++x)
      if (near_colour(s, rx + x, ry + y, r, g, b)) marked[size_t(y * rw + x)] = 1;
  print_group(largest_group(marked, rw, rh), rx, ry);
  return 0;
}

// A dialog's frame: a gold line all round it, two pixels wide. Its width is that of the
// widest gold run along a row; its height that of the longest gold run down a column at
// either end of that run (the same gold can lie in the view beside it, and the pointer can
// cut one edge).
bool gold(const Picture& s, int x, int y) { return near_colour(s, x, y, 204, 168, 32); }

int find_frame(const Picture& s, int rx, int ry, int rw, int rh) {
  rx = std::max(0, rx), ry = std::max(0, ry);
  const int right = std::min(s.width, rx + rw), bottom = std::min(s.height, ry + rh);
  int best = 0, x0 = 0, x1 = 0;
  for (int y = ry; y < bottom; ++y)
    for (int x = rx; x < right;) {
      int end = x;
      while (end < right && gold(s, end, y)) ++end;
      if (end - x > best) best = end - x, x0 = x, x1 = end - 1;
      x = end + 1;
    }
  int tall = 0, y0 = 0, y1 = 0;
  for (int x : {x0, x0 + 1, x1 - 1, x1})
    for (int y = ry; y < bottom;) {
      int end = y;
      while (end < bottom && gold(s, x, end)) ++end;
      if (end - y > tall) tall = end - y, y0 = y, y1 = end - 1;
      y = end + 1;
    }
  if (best < 100 || tall < 40)
    std::printf("frame none\n");
  else
    std::printf("frame %d %d %d %d\n", x0, y0, x1, y1);
  return 0;
}

// Kept text: the box of its pixels and a margin round it, each pixel with its colour and
// whether it is the text's.
struct Text {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // ink flag, red, green, blue
  const uint8_t* at(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? nullptr : &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
  }
  long ink() const {
    long n = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) n += pixels[i];
    return n;
  }
};

constexpr int kTextMargin = 2;

int keep_text(const Picture& now, const std::vector<uint8_t>& was, int rx, int ry, int rw, int rh, int bx, int by,
              const char* out_file) {
  auto pixel = [&](const std::vector<uint8_t>& rgb, int x, int y) {
    return &rgb[(size_t(y) * size_t(now.width) + size_t(x)) * 3];
  };
  std::vector<uint8_t> marked(size_t(rw) * size_t(rh), 0);
  int x0 = rw, y0 = rh, x1 = -1, y1 = -1;
  for (int y = 0; y < rh; ++y)
    for (int x = 0; x < rw; ++x) {
      const uint8_t *a = pixel(now.rgb, rx + x, ry + y), *b = pixel(was, bx + x, by + y);
      int most = 0;
      for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a[c]) - int(b[c])));
      if (most <= 48) continue;
      marked[size_t(y * rw + x)] = 1;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  Text t;
  if (x1 >= 0) {
    x0 = std::max(0, x0 - kTextMargin), y0 = std::max(0, y0 - kTextMargin);
    x1 = std::min(rw - 1, x1 + kTextMargin), y1 = std::min(rh - 1, y1 + kTextMargin);
    t.width = x1 - x0 + 1, t.height = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const uint8_t* a = pixel(now.rgb, rx + x, ry + y);
        t.pixels.insert(t.pixels.end(), {marked[size_t(y * rw + x)], a[0], a[1], a[2]});
      }
  }
  std::ofstream out(out_file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&t.width), sizeof t.width);
  out.write(reinterpret_cast<const char*>(&t.height), sizeof t.height);
  out.write(reinterpret_cast<const char*>(t.pixels.data()), std::streamsize(t.pixels.size()));
  std::printf("text %ld\n", t.ink());
  return out ? 0 : 1;
}

bool read_text(const char* file, Text* t) {
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(&t->width), sizeof t->width) ||
      !in.read(reinterpret_cast<char*>(&t->height), sizeof t->height) || t->width < 0 || t->height < 0 ||
      t->width > 4096 || t->height > 4096)
    return false;
  t->pixels.resize(size_t(t->width) * size_t(t->height) * 4);
  return bool(in.read(reinterpret_cast<char*>(t->pixels.data()), std::streamsize(t->pixels.size())));
}

// Every pixel of A's text has its colour in B, placed DX DY further on. The letters are
// drawn whole in their own colours, so where one background hid a pixel of the text from
// the comparison the other did not, the colour still agrees.
bool covered(const Text& a, const Text& b, int dx, int dy) {
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const uint8_t* p = a.at(x, y);
      if (p[0] == 0) continue;
      const uint8_t* q = b.at(x + dx, y + dy);
      if (q == nullptr) return false;
      for (int c = 1; c < 4; ++c)
        if (std::abs(int(p[c]) - int(q[c])) > 8) return false;
    }
  return true;
}

// The boxes, margins included, start at the text's first pixels, so the same text lines
// up within a pixel or two whatever background hid an edge pixel.
int same_text(const char* file_a, const char* file_b) {
  Text a, b;
  if (!read_text(file_a, &a) || !read_text(file_b, &b)) {
    std::fprintf(stderr, "x_locate: %s or %s holds no kept text\n", file_a, file_b);
    return 2;
  }
  if (a.ink() > 0 && b.ink() > 0)
    for (int dy = -kTextMargin; dy <= kTextMargin; ++dy)
      for (int dx = -kTextMargin; dx <= kTextMargin; ++dx)
        if (covered(a, b, dx, dy) && covered(b, a, -dx, -dy)) {
          std::printf("same\n");
          return 0;
        }
  std::printf("different\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  if (std::strcmp(argv[1], "same") == 0) return argc < 4 ? usage() : same_text(argv[2], argv[3]);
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
  if (std::strcmp(argv[1], "colour") == 0) {
    if (argc < 9) return usage();
    return find_colour(now, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                       std::atoi(argv[6]), std::atoi(argv[7]), std::atoi(argv[8]));
  }
  if (std::strcmp(argv[1], "frame") == 0) {
    if (argc < 6) return usage();
    return find_frame(now, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  }
  if (std::strcmp(argv[1], "pointer") == 0) {
    if (argc < 6) return usage();
    return find_pointer(now, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  }
  const bool count_only = std::strcmp(argv[1], "count") == 0, text = std::strcmp(argv[1], "text") == 0;
  if ((!count_only && !text && std::strcmp(argv[1], "diff") != 0) || argc < (text ? 10 : 7)) return usage();
  std::ifstream in(argv[2], std::ios::binary);
  std::vector<uint8_t> was(now.rgb.size());
  if (!in.read(reinterpret_cast<char*>(was.data()), std::streamsize(was.size()))) {
    std::fprintf(stderr, "x_locate: %s is not a snap of this screen\n", argv[2]);
    return 1;
  }
  const int rx = std::max(0, std::atoi(argv[3])), ry = std::max(0, std::atoi(argv[4]));
  const int rw = std::min(now.width - rx, std::atoi(argv[5])), rh = std::min(now.height - ry, std::atoi(argv[6]));
  if (rw <= 0 || rh <= 0) return usage();
  if (text) {
    const int bx = std::atoi(argv[7]), by = std::atoi(argv[8]);
    if (bx < 0 || by < 0 || bx + rw > now.width || by + rh > now.height) return usage();
    return keep_text(now, was, rx, ry, rw, rh, bx, by, argv[9]);
  }
  const int level = argc > 7 ? std::atoi(argv[7]) : 48;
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
  print_group(largest_group(marked, rw, rh), rx, ry);
  return 0;
}
