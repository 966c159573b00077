#pragma once

// Marks a function of a shared library as visible to its loader.
#define KORVEL_EXPORT __attribute__((visibility("default")))
