#pragma once

// The library's public header in a namespace of its own: the C++ routines carry the exports' names,
// some with the same parameters. Each export is defined as cupomat::<name>, so that a definition that
// differs from its declaration does not compile, and reaches its routine as ::<name>.
namespace cupomat {
#include "korvel/cupomat.h"
} // namespace cupomat
