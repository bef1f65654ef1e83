#include "creatures/standin_instance_shot_tables.h"

ShotModel shot_model[kShotModelRows];
