#pragma once
// The display device behind the screen object: a full-screen 8-bit mode, the
// permission to make each of its surfaces, the hardware palette and the picture
// shown. The surfaces' memory belongs to the caller; the device is told what the
// visible (primary) surface holds each time it changes.
#include <cstdint>

namespace host {

enum class DisplayResult : int32_t { ok = 0, failed = 1, surface_lost = 2 };

struct DisplayMode {
  uint16_t width, height, bits;
};

enum class SurfaceKind : uint8_t { primary, back_buffer, system_memory, offscreen };

// --- window thread --------------------------------------------------------------
DisplayResult display_open();
void display_close();
DisplayResult display_set_exclusive(bool exclusive);
// Fills `out` with up to `capacity` modes the device offers; returns how many.
int display_list_modes(DisplayMode* out, int capacity);
DisplayResult display_set_mode(int width, int height, int bits);

// --- any thread -----------------------------------------------------------------
// Asks for room for a surface of this kind and size.
DisplayResult display_create_surface(SurfaceKind kind, int width, int height);
// True while the device has lost its surfaces (their content is gone until restored).
bool display_surfaces_lost();
DisplayResult display_restore_surfaces();
// The visible picture changed: `pixels` holds width x height colour indices.
void display_present(const uint8_t* pixels, int32_t pitch, int width, int height);
// The hardware palette: 256 entries of 8-bit red, green, blue.
void display_set_palette(const uint8_t rgb[768]);
// Returns at the start of the next vertical blank.
void display_wait_vbl();

}  // namespace host
