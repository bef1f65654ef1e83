#pragma once
// STAND-IN until the navigation map is built: rebuilding it after a load.
int init_navigation_map();
