#pragma once

#include <string>

// "T" or "F": whether the PAF-ECF functionality applies in the state, from the state profile; otherwise
// "ERRO [ConsultarPerfilEstado]: " and the reason. No database, nothing logged.
std::string ConsultarPerfilEstado(const std::string& pFuncionalidade, const std::string& pEstado);
