#pragma once

#include "platform/rtl/TDateTime.h"

#include <functional>
#include <string>

// The daily trace file of the DAV screen and the freight calculator: "Log" in the temporary folder,
// "dd_mm_yy_Pedix.txt", one line "date time - name step" in Windows-1252 ended by CR LF, opened and
// closed for every line.

// The clock of the trace lines; empty goes back to the local time.
void DefineRelogioLogPedix(std::function<TDateTime()> pRelogio);

std::string PastaLogPedix();
std::string ArquivoLogPedix(TDateTime pData);

// Appends one line. Never fails its caller: a folder or file that cannot be used (another user's, a
// symbolic link, read-only, ...) goes to the error log, once per session, and the line is dropped.
void GravaLinhaLogPedix(const std::string& pNome, const std::string& pPasso);

// A new session reports the next failure again.
void ReiniciaFalhaLogPedix();
