#pragma once

// The JSON value of the business layer: members keep the order in which they were added or read.
#include <nlohmann/json.hpp>

using TJSONValue = nlohmann::ordered_json;
