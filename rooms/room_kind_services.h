#pragma once
// The room kinds at work, as other subsystems call them: lairs, hatchery food, training,
// torture, prison, temple, graveyard, scavenging, barracks and guard posts, entrances.
#include "rooms/barracks.h"
#include "rooms/entrances.h"
#include "rooms/graveyard.h"
#include "rooms/hatchery.h"
#include "rooms/lairs.h"
#include "rooms/prison.h"
#include "rooms/scavenger.h"
#include "rooms/temple.h"
#include "rooms/torture.h"
#include "rooms/training.h"
