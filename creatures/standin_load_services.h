#pragma once
// STAND-IN until the creature instances are built: whether the attack-swipe graphics
// are loaded.
extern bool swipe_graphics_loaded;
