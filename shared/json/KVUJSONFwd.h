#pragma once

// Declares TJSONValue without the whole JSON library; include KVUJSON.h to use it.
#include <nlohmann/json_fwd.hpp>

using TJSONValue = nlohmann::ordered_json;
