/*
 * Defines the one global game structure that other files use.
 */
#include "kernel/GameStructure.h"

GameStructure game;
