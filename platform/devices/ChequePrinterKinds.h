#pragma once

// The cheque printer's protocol; chqImpressoraECF prints on the fiscal printer, chqGenerica is a printer
// on a serial line.
enum class TACBrCHQModelo { chqNenhuma, chqImpressoraECF, chqGenerica };
