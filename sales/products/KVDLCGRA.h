#pragma once

#include "platform/data/TDbDataSet.h"

#include <array>
#include <string>
#include <vector>

class TDbConnection;

// The criteria of a grade search in use, as the dialog resolved them: a flag is on only when its criterion
// restricts the result (its text not empty, its box ticked ...), the texts as typed.
struct TCriteriosGrade {
    bool Ativos = false, ReferenciaGrade = false, ReferenciaBasica = false, ReferenciaVenda = false,
         ReferenciaFornecedor = false;
    std::string Referencia, RefBas, RefEan, RefFor;
    std::string NomeInicia, NomeContem, EspInicia, EspContem, Divisao, Subdivisao, MarcaInicia, MarcaContem, Palavras;
    bool IgnoraGrafia = true;
    bool Produtor = false;
    std::string FilMar, CodMar;
    bool Fornecedor = false;
    std::string FilFor, CodFor;
    // The supplier box is ticked with a code: the supplier reference is of that supplier.
    bool FornecedorDaReferencia = false;
    std::string Depart;
    std::array<std::string, 4> Classes;
    bool Controlado = false;
    std::string CodLpc;
    bool ProprioTerceiro = false;
    std::string IIPTPR;
    bool Classificacao = false;
    std::string FilCla, SeqCla;
    bool Preco = false;
    double PrecoDe = 0, PrecoAte = 0;
    int Ordem = 0;
};

// What the caller and the configuration add to the criteria.
struct TContextoGrade {
    int Modo = 0;     // 0 plain, 7 with quantities, prices and balances
    std::string Tipo; // FLGSER asked by the caller
    bool ExcluiTipo1 = false, SomenteTipo1 = false;
    std::string NumLot;
    std::string CODFIL, FILDEP, FILPRE, FILPGT, CODPGT, QtdInicial = "1";
    int CODPRE = 0;
    std::string FilialLogin;
    bool PREZER = false;
    bool Oracle = false;
};

// The order list of the dialog: the text shown and its ORDER BY.
struct TOrdemGrade {
    const char* Texto;
    const char* OrderBy;
};
const std::vector<TOrdemGrade>& OrdensGrade();

// Composes the result statement of the mode into pQuery (closed) and binds every value; the text depends only on
// the criteria in use, the mode and the database kind.
void MontaPesquisaGrade(TDbDataSet& pQuery, const TCriteriosGrade& pCriterios, const TContextoGrade& pContexto);
// The deposit branch of a branch, the branch itself when it has none.
std::string ObtemFilialDeposito(TDbDataSet& pQuery, const std::string& pFilial);

// The data module of the grade search.
class TdmAchaGra {
public:
    explicit TdmAchaGra(TDbConnection* pConexao = nullptr);

    // Opens qrBuscas with the look-up of a typed reference; false (nothing run) for a blank one.
    bool LocalizaReferencia(const std::string& pReferencia, const std::string& pTipo, const std::string& pBonus,
                            bool pTentaTodos);
    // True when the trimmed reference is a KV_GRA.REFPRO on pConexao: the four keys then take the cell's values;
    // otherwise they are left as they are.
    static bool ObtemPKGrade(TDbConnection& pConexao, const std::string& pReferencia, std::string& FILMAT,
                             std::string& CODMAT, std::string& CODCOR, std::string& CODTAM);
    // Reopens CFG; false when a classification filter could not be prepared.
    void AbreCFG();

    TDbDataSet qrDin_Grade, qrBuscas, CFG, Marca, Fornecedor, qrVarPreco, qr_SaldoEstoque, qrUsoGeral, qrClasse,
        qrNomeClassificacao, qrLayout;

    std::vector<TDataSet*> DataSets() {
        return {&qrDin_Grade, &qrBuscas, &CFG, &Marca, &Fornecedor, &qrVarPreco, &qr_SaldoEstoque, &qrUsoGeral};
    }
};

TdmAchaGra& dmAchaGra();
void RegistraModuloAchaGra();
