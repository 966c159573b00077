#pragma once

#include "signing/SigningProfile.h"

#include <string>

// Appends a non-empty value to the text being built; an empty one fails with
// "Parâmetro [" + name + "] não informado.".
void ExigeParametro(std::string& texto, const std::string& valor, const std::string& nomeParametro);

// True for the tables whose rows AssinaTab signs (exact, upper-case names); AssinaTabSessao
// takes the same list without KV_UID.
bool TabelaAssinavel(const std::string& tabela);

// Row signature of pTab + pTexto + pCodemp, or "ERRO [Assinatura da <pTab>]: " + message for a
// refused argument, or AssinaturaTexto's "ERRO " form when the session check fails.
std::string AssinaTab(const std::string& pTab, const std::string& pTexto, int pID, const std::string& pHashConexao,
                      const std::string& pCaminhoChavePrivada, int pCodemp,
                      const TSigningProfile& profile = PerfilGuardela());

// Row signature proved by the caller's signed access-register row instead of a session; an empty
// text when that row's signature is wrong.
std::string AssinaTabSessao(const std::string& pTab, const std::string& pUID_Texto, const std::string& pUID_Assina,
                            const std::string& pTexto, const std::string& pCaminhoChavePrivada,
                            const TSigningProfile& profile = PerfilGuardela());
