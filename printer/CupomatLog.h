#pragma once

#include "printer/CupomatEstado.h"

#include <string>

// Trace kinds of GravaLogDebug: " DEBUG " in most traces; the other two where a family says so.
inline constexpr const char* KindDebug = " DEBUG ";
inline constexpr const char* KindDebugJunto = "DEBUG";
inline constexpr const char* KindDegug = " DEGUG ";

// Appends one line for the record to Cupomat.LOG in today's log folder; never raises.
void GravaLogECF(const TRetornoImpressora& pRetorno);
// A trace line from a record of its own (code 0); the last-error record is not touched.
void GravaLogDebug(const std::string& pMensagem, const std::string& pTipo, const std::string& pLocal);
