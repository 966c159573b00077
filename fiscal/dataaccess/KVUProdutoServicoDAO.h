#pragma once

#include "platform/rtl/Currency.h"
#include "shared/dao/KVULojaneDAO.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

class TProdutoServico;
class TChaveProdutoGrade;
class TDbQuery;

// Products and services of the back office, and the ways an item is named: grade cell key, fiscal code, unique
// reference, EAN, basic reference, external code and the reference a cell had before a grade merge. Results
// belong to the caller; database errors reach the caller unchanged.
class TProdutoServicoDAO : public TLojaneDAO {
public:
    explicit TProdutoServicoDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}
    ~TProdutoServicoDAO() override;

    // The product of one grade cell, or none.
    std::unique_ptr<TProdutoServico> carregaProdutoServico(const std::string& pFilMat, const std::string& pCodMat,
                                                           int pCodCor, int pCodTam, bool pCarregaDadosUltimaCompra);
    // pChave is FILMAT (3) followed by SEQUEN (up to 10); an unknown key gives a product with empty fields.
    std::unique_ptr<TProdutoServico> CodigoProduto(const std::string& pChave);
    bool ExisteProdutoServico(const std::string& pFilMat, const std::string& pCodMat, int pCodCor, int pCodTam);

    std::unique_ptr<TChaveProdutoGrade> GetGradePeloCodFis(const std::string& pCodFis);
    std::unique_ptr<TChaveProdutoGrade> GetGradePeloRefPro(const std::string& pRefPro);
    // One cell: that cell; else the first of factor pFatCon, else the first of factor 1, else none.
    std::unique_ptr<TChaveProdutoGrade> GetGradePeloRefBas(const std::string& pRefBas, Currency pFatCon);
    std::unique_ptr<TChaveProdutoGrade> GetGradeProdutoAuxiliar();

    // These always give an object; an empty key (or Filmat) means not found.
    std::unique_ptr<TProdutoServico> GetProdutoByCodigoExterno(const std::string& pCodExt);
    // The unique reference, then the EAN table, then the basic reference (smallest colour, then size).
    std::unique_ptr<TProdutoServico> GetProdutoByReferenciaUnica(const std::string& pRefUni);
    std::unique_ptr<TProdutoServico> GetProdutoByRefeferenciaUnicaAntesUniaoGrade(const std::string& pRefUni);

    Currency GetValorProduto(const std::string& pCodFil, const std::string& pFilMat, const std::string& pCodMat,
                             int pCodCor, int pCodTam, TEnumTipoValorProduto pTipoValorProduto);
    bool IsProdutoKit(const TProdutoServico* pProduto);
    // True when the cell's size is a package of the sold size of its packaging group.
    bool ProdutoTemControleEmbalgem(const TProdutoServico* pProduto);

private:
    // Step pPasso (0 unique reference, 1 EAN, 2 basic reference) of GetProdutoByReferenciaUnica, built on first use.
    TDbQuery& PassoReferenciaUnica(int pPasso);

    std::unique_ptr<TDbQuery> FPassosReferenciaUnica[3];
};
