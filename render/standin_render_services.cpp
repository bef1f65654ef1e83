/*
 * Gives expire_chat_messages an empty body, so calling it changes nothing.
 */
#include "render/standin_render_services.h"

#include <cstring>

#include "kernel/STRUCTS.h"
#include "kernel/angles.h"
#include "kernel/random.h"
#include "kernel/report_error.h"

void expire_chat_messages() {}
