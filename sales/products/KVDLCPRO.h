#pragma once

#include "platform/data/TDbDataSet.h"

#include <array>
#include <string>
#include <vector>

class TDbConnection;

// The data module of the product search: the result, the classification names, the producer's and the
// supplier's names, the stock-balance panel of the dialog and the DAV screen's own balance panel (a query without
// a statement of its own that the DAV screen sets and opens).
class TdmAchaPro {
public:
    explicit TdmAchaPro(TDbConnection* pConexao = nullptr);

    TDbDataSet qrDin_Produto, CFG, Marca, Fornecedor, qr_SaldoEstoque, qr_SaldoPedix, qrUsoGeral;

    std::vector<TDataSet*> DataSets() {
        return {&qrDin_Produto, &CFG, &Marca, &Fornecedor, &qr_SaldoEstoque, &qr_SaldoPedix};
    }
};

// The application's instance (registered on first use when the start-up has not).
TdmAchaPro& dmAchaPro();
void RegistraModuloAchaPro();

// The criteria of a product search in use, as the dialog resolved them (step 7): a flag is on only when its
// criterion restricts the result; the texts trimmed as the search uses them.
struct TCriteriosProduto {
    bool ReferenciaBasica = false;
    std::string RefBas;
    std::string NomeInicia, NomeContem, EspInicia, EspContem, MarcaInicia, MarcaContem;
    bool Produtor = false;
    std::string FilMar, CodMar;
    bool Classificacao = false;
    std::string FilCla, SeqCla;
    std::string Depart;
    std::array<std::string, 4> Classes;
    bool Controlado = false;
    std::string CodLpc;
    std::string Palavras, Divisao, Subdivisao;
    bool IgnoraGrafia = true;
    bool Fornecedor = false;
    std::string FilFor, CodFor;
    bool ReferenciaGrade = false, ReferenciaVenda = false;
    std::string Referencia, RefEan;
    // "Situação": 0 every product, 1 active ones, 2 deactivated ones
    int Situacao = 0;
    bool EstoquePositivo = false;
};

// What the caller and the session add to the criteria.
struct TContextoProduto {
    bool ExcluiTipo1 = false, SomenteTipo1 = false;
    std::string FilialLogin;
    bool Oracle = false;
};

// Composes the result statement into pQuery (closed) and binds every value; the text depends only on the criteria
// in use and the database kind.
void MontaPesquisaProduto(TDbDataSet& pQuery, const TCriteriosProduto& pCriterios, const TContextoProduto& pContexto);
