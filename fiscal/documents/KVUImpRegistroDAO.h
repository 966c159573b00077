#pragma once

#include "fiscal/documents/KVUImpRegistro.h"
#include "platform/db/TDbQuery.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TConexaoLojaneBancoDAO;

// The statements the four import-table DAOs share. Table and column names are the DAOs' own constants.

// The pending rows (STATUS 0) of the table: its columns, DATCRI cut to whole seconds, STATUS, MOTREJ, DATIMP,
// in the order given; opened.
std::unique_ptr<TDbQuery> AbreImportacoesPendentes(TConexaoLojaneBancoDAO* pDB, const std::string& pTabela,
                                                   const std::string& pColunas, const std::string& pOrdem);
// DATCRI, STATUS (through the enumeration's integer conversion), MOTREJ and DATIMP of the current row.
void LeImportacao(TImpRegistro& pRegistro, TDbQuery& pQuery);
// The outcome of one row still pending, told by its key columns (an empty one matching NULL) and its creation time
// to the second.
void GravaImportacao(TConexaoLojaneBancoDAO* pDB, const std::string& pTabela,
                     const std::vector<std::pair<std::string, std::string>>& pChave, const TImpRegistro& pRegistro);
// Rows imported successfully more than pDiaLimite days ago; rows in error stay.
void ExcluiImportados(TConexaoLojaneBancoDAO* pDB, const std::string& pTabela, int pDiaLimite);

// The pending rows of a DAO as records, read by pLe.
template <class T, class F>
std::vector<std::unique_ptr<T>> ConsultaImportacoesPendentes(TConexaoLojaneBancoDAO* pDB, const std::string& pTabela,
                                                             const std::string& pColunas, const std::string& pOrdem,
                                                             F&& pLe) {
    auto q = AbreImportacoesPendentes(pDB, pTabela, pColunas, pOrdem);
    std::vector<std::unique_ptr<T>> lista;
    while (!q->Eof()) {
        auto r = std::make_unique<T>();
        pLe(*r, *q);
        LeImportacao(*r, *q);
        lista.push_back(std::move(r));
        q->Next();
    }
    return lista;
}
