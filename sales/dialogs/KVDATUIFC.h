#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TImpostos;
class TImpostosItemDocumento;

// Full key of a KV_IFC row.
struct TChaveIFC {
    std::string FilMat, CodMat;
    int CodCor = 0, CodTam = 0;
    std::string FilFor, CodFor, UF_Ori, FilCmp;
};

// Simulated price of a cell and supplier (KV_PXF, kind 'F').
struct TPrecoSimulado {
    double PreSim = 0, DacSim = 0, FreSim = 0;
};

// The current row of qr_IFC as the tax calculation reads it.
struct TLinhaIFC {
    TChaveIFC Chave;
    std::string FlgSub, IcmTip, FlgRedIcmPST;
    double PerIPI = 0, PerICMIntOrig = 0, PerICMIntDest = 0, PerICMForDest = 0, RedICM = 0, PerMVA = 0;
    int OriPro = 0;
    std::string CliNomCli, CliUltNom, ProDesMat;
    bool ProSignatNegativo = false;
    std::string DFilRegTri, DFilIEFil, DFilUFLoja, DFilDesIPI, DFilRegTriLuc, ChaveFil;
    // The cell's simulated price from this supplier, when there is one.
    bool TemPreco = false;
    TPrecoSimulado Preco;
};

// Update of the computed columns of one KV_IFC row, in the column order of the statement.
struct TAtualizacaoIFC {
    TChaveIFC Chave;
    double Valores[14] = {};
};

// True when the text begins with "T" or "Y" in either case.
bool LeBooleano(const std::string& pTexto);

// The engine's input for one row: the supplier sells to the purchasing branch at the simulated price.
std::unique_ptr<TImpostos> MontaDocumentoFornecedor(const TLinhaIFC& pLinha, const TPrecoSimulado& pPreco);
// Adds the row's item to the document; the caller runs CalculaImpostos.
TImpostosItemDocumento* AdicionaItemFornecedor(TImpostos& pImpostos, const TLinhaIFC& pLinha,
                                               const TPrecoSimulado& pPreco);

// Data side of the purchase simulation update: works the change queue TM_IFC off into KV_IFC on one
// connection. The caller owns the transaction.
class TdmAtualizaIFC {
public:
    explicit TdmAtualizaIFC(TDbConnection* pDb);
    ~TdmAtualizaIFC();
    TdmAtualizaIFC(const TdmAtualizaIFC&) = delete;
    TdmAtualizaIFC& operator=(const TdmAtualizaIFC&) = delete;

    // Called for the warning of an inconsistent tax document (default: the message box).
    std::function<void(const std::string&)> OnAviso;

    int QuantidadePendente();
    // Takes every pending change for this session.
    void MarcaPendencias();
    // The distinct (ORIGEM, REGIST) pairs taken by this session.
    std::vector<std::pair<std::string, std::string>> AbrePendencias();
    void ApagaProcessadas();
    void LimpaListas();

    void ProcessaRegistro(const std::string& pOrigem, const std::string& pRegist);
    void ProcessaListas();

    // Queued work of the run, in the order it will be executed.
    bool ExclusaoPendente() const { return FExcluiTudo; }
    const std::vector<TChaveIFC>& Inclusoes() const { return FInclusoes; }
    const std::vector<std::string>& ChavesIncluidas() const { return FChavesIncluidas; }
    const std::vector<TAtualizacaoIFC>& Atualizacoes() const { return FAtualizacoes; }

private:
    enum class TModoRecalculo { Recalcula, MoveFilial };
    void RecalculaImpostosFornecedor(TModoRecalculo pModo, const std::string& pFilCmp);
    void IncluiImpostosFornecedor(const std::string& pFilMat, const std::string& pCodMat, const std::string& pFilFor,
                                  const std::string& pCodFor, const std::string& pUF, const std::string& pFilCmp,
                                  const std::pair<int, int>* pCelula);
    void RecalculaLinha(const TLinhaIFC& pLinha);
    void CalculaIncluidas();
    void CalculaImpostosFornecedor(const TLinhaIFC& pLinha, const TPrecoSimulado& pPreco);
    void MontaAtualizacaoIFC(const TImpostos& pImpostos, const std::string& pChaveItem, const TChaveIFC& pChave);
    std::string FilialCompraConfigurada();

    TDbConnection* FDb;
    TDbQuery qr_IFC, qr_Aux, cm_Inclusao, cm_Atualizacao;
    bool FExcluiTudo = false;
    std::vector<TChaveIFC> FInclusoes;
    std::vector<std::string> FChavesIncluidas;
    std::vector<TAtualizacaoIFC> FAtualizacoes;
};

// Key of a KV_IFC row in the "IFC" layout of TM_IFC.
std::string ChaveIFC(const TChaveIFC& pChave);
