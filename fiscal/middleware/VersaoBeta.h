#pragma once

// Whether the middleware's local settings put this station in beta (test) mode; false while they are not read.
bool VersaoBeta();
