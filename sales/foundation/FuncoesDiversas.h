#pragma once

#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>

// Instalment dates, typed times, digit and plate checks, amounts in words.

// Last day of the month, keeping the time of day.
TDateTime UltimoDiaDoMes(TDateTime pData);
// Same day of the next month, or its last day when shorter; the time of day is kept.
TDateTime IncrementaMes(TDateTime pData);
// "5" gives "5:00", "7:5" "7:50", ":3" "0:30".
std::string NormalizaHora(const std::string& pHora);
bool HoraValida(const std::string& pHora);
std::string MinutosParaHora(int pMinutos);
std::string HoraParaMinutos(const std::string& pHora);
bool ContemApenasDigitos(const std::string& pTexto);
bool ValidaPlacaVeiculo(const std::string& pPlaca);
// Words of a digit text; the result keeps a trailing blank ("um mil duzentos e trinta e quatro ").
std::string NumeroPorExtenso(const std::string& pNumero, bool pMasculino);

// Currency names of KV_CFG (SINGULINT, PLURALINT, SINGULDEC, PLURALDEC), in lower case.
struct TNomesMoeda {
    std::string SingularInteiro;
    std::string PluralInteiro;
    std::string SingularDecimal;
    std::string PluralDecimal;
};

class TDbConnection;

// The currency names of KV_CFG in lower case (empty when the table has no row).
TNomesMoeda LeNomesMoeda(TDbConnection& pConexao);

// The amount in words, with the currency names of KV_CFG when pComMoeda.
std::string ValorPorExtenso(const std::string& pValor, bool pComMoeda, bool pMasculino, TDbConnection& pConexao);
// The same with the names given (empty names: without currency).
std::string ValorPorExtenso(const std::string& pValor, const TNomesMoeda& pMoeda, bool pMasculino);
