#pragma once

#include "platform/data/TDbDataSet.h"

#include <string>
#include <vector>

class TDbConnection;

// The data module of the classification look-up.
class Tdmlccla {
public:
    explicit Tdmlccla(TDbConnection* pConexao = nullptr);

    TDbDataSet qr_cfg; // NOME_CLASSIFICACAO
    TDbDataSet qr_cla; // the result: CODFIL, SEQUEN, DESCLA, CODEXT, SIGNAT
    TDbDataSet qr_uso; // the direct look-up

    // The active classifications whose description and external code contain the texts (upper-cased; a blank
    // description and an empty code take no part), by description.
    void MontaPesquisa(const std::string& pDescricao, const std::string& pCodExterno);
    // Opens qr_uso on the row of that branch and sequence (as given, untrimmed).
    void LocalizaChave(const std::string& pFilial, const std::string& pSequencia);

    std::vector<TDataSet*> DataSets() { return {&qr_cfg, &qr_cla, &qr_uso}; }
};

// The application's instance (registered on first use when the start-up has not).
Tdmlccla& dmlccla();
void RegistraModuloLccla();
