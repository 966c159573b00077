#pragma once

#include <string>

// A stored colour value (0x00BBGGRR) as its name ("clRed") or, without one, as "$" and eight hex digits.
std::string ColorToString(int value);
