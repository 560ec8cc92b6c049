#pragma once
// Plain records passed by value between the window, the pages and the workers.
#include "models/UserInfo.h"
#include "models/Plug.h"
#include "models/Feeder.h"
#include "models/MailVerify.h"
