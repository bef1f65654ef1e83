#pragma once
// The display list of the 3D views: one frame's drawing as variable-sized records in a
// byte arena, linked into 704 depth bins and drawn far to near without a depth buffer.
// Links are arena offsets plus one (0 ends a bin), so the arena can move or be reused
// as scratch memory between frames. Everything here is local to this machine.
#include <cstdint>

#include "render/triangle_raster.h"

inline constexpr int kDisplayBins = 704;
inline constexpr uint32_t kDisplayPoolBytes = 262144;
inline constexpr uint32_t kDisplayPoolSlack = 128;  // the entry admitted last always fits

enum DisplayKind : uint8_t {
  kEntryTriangle = 0,
  kEntrySubdivided = 9,
  kEntryThing = 11,
  kEntryShadow = 12,
  kEntryLine = 13,
  kEntryStatus = 14,
  kEntryBlock = 15,
  kEntryAmount = 16,
  kEntryFlagPole = 17,
  kEntryIsometricThing = 18,
  kEntryRoomFlag = 19,
};

#pragma pack(push, 1)
struct EntryHeader {
  uint32_t next;  // arena offset + 1 of the next entry of the bin, 0 at its end
  uint8_t kind;
};
struct ViewPoint {
  int32_t x, y, z;
};
struct TriangleEntry {
  EntryHeader head;
  uint16_t texture;
  TriangleVertex p[3];
};
struct SubdividedEntry {
  EntryHeader head;
  uint8_t pattern;  // 0..11
  uint16_t texture;
  TriangleVertex p[3];
  ViewPoint view[3];
};
struct ThingEntry {  // kinds 11, 14 and 18
  EntryHeader head;
  uint16_t thing;
  int32_t x, y, depth;
};
struct ShadowEntry {  // the shade row of the darkness in every corner's shade
  EntryHeader head;
  TriangleVertex p[4];
  int32_t angle;
  uint16_t graphic;
  uint8_t frame;
};
struct LineEntry {
  EntryHeader head;
  int32_t x1, y1, x2, y2;
  uint8_t colour;
};
struct BlockEntry {
  EntryHeader head;
  uint8_t orientation;  // 0 faces, the quadrant for tops
  int32_t texture;
  int32_t x, y;           // top-left corner, 1/256 display unit
  int32_t width, height;  // likewise
  int32_t light[4];       // 16.16: top-left, top-right, bottom-right, bottom-left
  int32_t selector;       // 3: the texture; 0, 1: animated texture 578, 579
};
struct AmountEntry {
  EntryHeader head;
  int32_t x, y, value;
};
struct FlagEntry {  // kinds 17 and 19
  EntryHeader head;
  uint16_t room;
  int32_t x, y;
};
#pragma pack(pop)
static_assert(sizeof(TriangleEntry) == 67);
static_assert(sizeof(SubdividedEntry) == 104);
static_assert(sizeof(BlockEntry) <= kDisplayPoolSlack && sizeof(ShadowEntry) <= kDisplayPoolSlack);

struct DisplayPool {
  uint8_t bytes[kDisplayPoolBytes];
  uint32_t fill;
  uint32_t limit;  // entries are admitted while fill < limit
  uint32_t heads[kDisplayBins];
  uint32_t dropped;
};
extern DisplayPool display_pool;

// A new scene: the arena empty, every bin empty. The limit is kept.
void display_pool_reset();
// Tests shrink the pool; 0 restores the full arena's limit.
void display_pool_set_limit(uint32_t limit);
// Space for a record of `size` bytes linked in front of bin `bin` (clamped to 0..703),
// zeroed but for its header; null when the pool is full.
void* display_add(int32_t bin, uint8_t kind, uint32_t size);
template <class Record>
Record* display_add(int32_t bin, uint8_t kind) {
  return static_cast<Record*>(display_add(bin, kind, sizeof(Record)));
}
// The first entry of a bin and the entry after one, or null.
const EntryHeader* display_bin_first(int bin);
const EntryHeader* display_next(const EntryHeader& entry);

// Depth to bin, for the kinds whose rule clamps.
int32_t clamp_bin(int32_t bin);

// What the list is drawn with; tests record through it. `layer` takes the entries
// that are not triangles or shadows, with the view's camera mode.
struct DisplayRasteriser {
  void (*triangle)(const TriangleVertex&, const TriangleVertex&, const TriangleVertex&);
  void (*fill)(const TriangleVertex&, const TriangleVertex&, const TriangleVertex&);
  void (*layer)(const EntryHeader& entry, uint8_t view_mode, int32_t zoom);
};
extern DisplayRasteriser display_rasteriser;
// The rasterisers and scene layers in force at start.
DisplayRasteriser default_display_rasteriser();

// Subdivision pattern of a triangle from its corners' vertex flags.
uint8_t subdivision_pattern(uint16_t f0, uint16_t f1, uint16_t f2);
// The texture block of a texture number; numbers out of range give block 0.
const uint8_t* face_texture(uint32_t texture);

// Bins 703 down to 1 of the 3D view: camera mode and zoom (per pixel) go to the layer.
void render_display_list(uint8_t view_mode, int32_t zoom);
