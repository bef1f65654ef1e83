#pragma once
// The catalogue of the in-game menus: every definition of play with its button rows, as
// plain data. Behaviour is in the callbacks the rows name.
#include "gui/menu_records.h"

// The catalogue: installs every in-game definition into the entries of menu_list that
// are still empty (the front end installs its own rows over the network types).
void install_ingame_menus();
const MenuDefinition* ingame_menu(int type);
// The number of rows of an in-game definition (without the end row).
int menu_button_count(int type);
