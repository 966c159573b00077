#pragma once

// How the SAT device's library is reached.
enum class TACBrSATModelo { satNenhum, satDinamico_cdecl, satDinamico_stdcall };
