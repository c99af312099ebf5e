#pragma once
// The 15-digit decimal form lives with the platform text routines.
#include "platform/os/Decimal15.h"
