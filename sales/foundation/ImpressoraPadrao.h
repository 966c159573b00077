#pragma once

// True when the workstation has a default printer that can be reached; false without one.
bool ExisteImpressoraPadrao();
