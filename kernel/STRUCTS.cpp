#include "kernel/STRUCTS.h"

GameStructure game_structure;
