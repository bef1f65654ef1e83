/*
 * Defines the shared instance table, whose rows all start out zeroed.
 */
#include "creatures/standin_instance_shot_tables.h"

InstanceInfo instance_info[kInstanceInfoRows];
