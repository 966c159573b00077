#pragma once

#include "platform/rtl/MessageAnswerer.h"

// Shows a modal box over the active window (or asks the answerer) and returns the button's identifier.
int ShowMessageBox(const TMessageRequest& request);
