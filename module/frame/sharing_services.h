// What the frame calls of the sharing workflow, the share log, the
// companion image editor and the cloud server bridge.
#pragma once

#include <chrono>

#include "share/edit_image_session.h"
#include "share/instant_link.h"
#include "share/server_bridge.h"
#include "share/share_log.h"
#include "share/share_policy.h"
#include "share/share_request.h"
