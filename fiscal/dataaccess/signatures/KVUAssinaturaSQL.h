#pragma once

#include <string>

// Select-list items and the join with which callers read a signed row together with its access row.

// "ORC.ASSINA AS ORCASSINA, " (pSimples: "ORC.ASSINA, ").
std::string CampoAssinaturaSQL(const std::string& pAlias, const std::string& pCampo, bool pSimples);

// The access row's columns CODUID to SESSION_ID and CODEMP, each named alias + column; the text ends
// with a comma and the caller continues the list (pSimples: the bare columns, the last without comma).
std::string CamposUidSQL(const std::string& pAlias, bool pSimples);

// " Left Join KV_UID UID_ORC on   UID_ORC.CODUID = ORC.CODUID" for ("ORC", "CODUID").
std::string JoinUidSQL(const std::string& pAlias, const std::string& pCampo);
