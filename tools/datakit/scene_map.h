#pragma once
// A scene for the 3D engine and the front view, written straight into the game
// structure: an open earth cave in rock with an 8-cube column, an overhang with an
// opening under it, a one-cell corridor 40 cells long, water, lava, gold, rooms, land
// of every owner, wibbling floors, an unrevealed corner, lights and dig highlights;
// with the kit's texture art and palette loaded for drawing, and fixed cameras.
#include <cstdint>
#include <string>
#include <vector>

#include "render/camera.h"

namespace datakit {

// Scene cells.
inline constexpr int kSceneColumnX = 120, kSceneColumnY = 120;  // the 8-cube column
inline constexpr int kSceneOverhangX = 125, kSceneOverhangY = 118;
inline constexpr int kSceneCorridorX = 128, kSceneCorridorY0 = 60, kSceneCorridorY1 = 99;
inline constexpr int kSceneAreaMin = 100, kSceneAreaMax = 156;

// Column indices of the scene.
enum SceneColumn : uint16_t {
  kColFloor = 1, kColRock = 2, kColTall = 3, kColOverhang = 4, kColWater = 5, kColLava = 6, kColGold = 7,
  kColOwnerFloor = 8,  // 8..13, one per owner
  kColRoom = 14, kColClaimedWall = 15,
};

// Clears the game structure and builds the scene; local player 0 sees it.
void build_scene_map();
// The kit's art page, palette, shade tables and texture animation in force (once).
void load_scene_art();
// The palette of the art, 6-bit components.
const std::vector<uint8_t>& scene_palette();

struct SceneCamera {
  std::string name;
  Camera camera;
  uint8_t low_walls;
};
// The fixed cameras of the goldens.
std::vector<SceneCamera> scene_cameras();

}  // namespace datakit
