#pragma once

#include "platform/data/TDbDataSet.h"

#include <string>
#include <vector>

class TDbConnection;

// The data module of the tint formula search.
class TdmAchaTinta {
public:
    explicit TdmAchaTinta(TDbConnection* pConexao = nullptr);

    // The result: VIRTUAL ('T' ticked), QTDITE, PRECOV_TIN and the formula's columns with its derived values.
    TDbDataSet qr_Tinta;
    // The grade reference of the default tint product.
    TDbDataSet qr_Padrao;

    // The sort choices, in the dialog's order: the text shown and the columns.
    struct TOrdem {
        const char* Texto;
        const char* Colunas;
    };
    static const std::vector<TOrdem>& Ordens();

    // The conditions of a search: per column of KV_TIN the texts it starts with and contains (upper-cased; an
    // empty text takes no part), the tint system code (empty: any) and the sort choice.
    struct TFiltro {
        struct TTexto {
            std::string Coluna, Inicia, Contem;
        };
        std::vector<TTexto> Textos;
        std::string Sistema;
        int Ordem = 0;
    };

    // The available formulas (FLGEST 'A') that pass pFiltro, priced in the table FILPRE, CODPRE, every row
    // starting at pQuantidade.
    void MontaPesquisa(const TFiltro& pFiltro, double pQuantidade, const std::string& pFilPre,
                       const std::string& pCodPre);
    // Empty without a configured default tint product.
    std::string ReferenciaPadrao();

    std::vector<TDataSet*> DataSets() { return {&qr_Tinta, &qr_Padrao}; }
};

// The application's instance (registered on first use when the start-up has not).
TdmAchaTinta& dmAchaTinta();
void RegistraModuloAchaTinta();
