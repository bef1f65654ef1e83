#pragma once
// STAND-IN for creature generation through entrances, until it is built: the dungeon
// update calls it every turn and nothing arrives.
void generate_creature();
