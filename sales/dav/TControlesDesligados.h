#pragma once

#include "sales/foundation/TControlesDesligados.h"
