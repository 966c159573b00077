#pragma once

#include "fiscal/documents/KVUChaveDocEmitido.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TStringList.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/dao/KVULojaneDAO.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

class TBonusDAO;
class TDbQuery;
class TDeclaracaoImportacaoDAO;
class TLojaneUtilDAO;
class TRecebimentoDAO;

// Reads issued documents (KV_VEN with its items KV_IVE) back into the domain model, always as electronic
// documents, and selects the documents the electronic-document services act on. What it returns belongs to the
// caller; nothing is written.
class TDocEmitidoDAO : public TLojaneDAO {
public:
    // The bonus DAO is made here; the import-declaration and instalment DAOs are set by the factory.
    explicit TDocEmitidoDAO(TConexaoLojaneBancoDAO* pDB);
    ~TDocEmitidoDAO() override;

    // Each refuses an unset value: "Propriedade <name> não configurada para o objeto da classe TDocEmitidoDAO.".
    TDeclaracaoImportacaoDAO* DeclaracaoImportacaoDAO() const;
    TRecebimentoDAO* RecebimentoDAO() const;
    TBonusDAO* BonusDAO() const;
    void SetDeclaracaoImportacaoDAO(std::unique_ptr<TDeclaracaoImportacaoDAO> Value);
    void SetRecebimentoDAO(std::unique_ptr<TRecebimentoDAO> Value);
    void SetBonusDAO(std::unique_ptr<TBonusDAO> Value);

    // One document by its key; null when no row matches.
    std::unique_ptr<TDocEmitido> CarregaDocumentoEmitido(const std::string& pCodfil, const std::string& pSequen,
                                                         bool pDocumentoResumido, bool pCarregaRecebimentos,
                                                         bool pCarregaItens, bool pCarregaBonus);
    // One document by its fiscal number; the restart counter counts only when pCntro is 0 or more.
    std::unique_ptr<TDocEmitido> CarregaDocumentoEmitido(const std::string& pCodfil, const std::string& pNumecf,
                                                         const std::string& pCodser, const std::string& pNumNot,
                                                         int pCntro, bool pDocumentoResumido, bool pCarregaRecebimentos,
                                                         bool pCarregaItens, bool pCarregaBonus);

    // Electronic documents of the listed branches changed in the window whose authority status is none, not sent
    // or cancelled; summaries without items.
    std::unique_ptr<TKorvelList<TDocEmitido>> CarregaDocumentosAtualizaStatus(const TStringList& pListaCnpj,
                                                                              TDateTime pDatIni, TDateTime pDatFim);
    // NFC-e and NF-e cancelled in the back office within the state's deadline, not yet at the authority.
    std::unique_ptr<TKorvelList<TChaveDocEmitido>> CarregaDocumentosCancelamento(const std::string& pCodFil);
    // Transfers between two branches in the days given whose ICMS credit was not taken; returns count negative.
    std::unique_ptr<TKorvelList<TChaveDocEmitidoCreditoICMS>> CarregaDocumentosCreditoICMS(const std::string& pFilOri,
                                                                                           const std::string& FilDes,
                                                                                           TDateTime pDataInicial,
                                                                                           TDateTime pDataFinal);
    // Cancelled documents never authorised, more than two days old; summaries with items and bonus.
    std::unique_ptr<TKorvelList<TDocEmitido>> CarregaDocumentosInutilizacao(const std::string& pCodfil,
                                                                            TEnumMensageriaDfe pMensageriaDfe);
    // Service documents to send as NFS-e, sent and awaiting the answer, cancelled and not yet cancelled.
    std::unique_ptr<TKorvelList<TChaveDocEmitido>> ListaDocsParaNFSe(const std::string& pCodfil, TDateTime pDataInicial,
                                                                     TDateTime pDataFinal);
    std::unique_ptr<TKorvelList<TChaveDocEmitido>> ListaDocsParaRetornoNFSe(const std::string& pCodfil);
    std::unique_ptr<TKorvelList<TChaveDocEmitido>> ListaDocsParaCancelamentoNFSe(const std::string& pCodfil);

private:
    TLojaneUtilDAO* Util() const;
    std::unique_ptr<TKorvelList<TDocEmitido>> ConsultaInterna(const std::string& pCodfil, const std::string& pSequen);
    std::unique_ptr<TKorvelList<TDocEmitidoItem>>
    ConsultaInternaItens(const std::string& pCodfil, const std::string& pSequen, TDocEmitido* pDocEmitido);
    // The NFS-e lists: the common statement with pCondicoes added.
    std::unique_ptr<TKorvelList<TChaveDocEmitido>> ListaDocsNFSe(const std::string& pCodfil,
                                                                 const std::string& pCondicoes, TDateTime pDataInicial,
                                                                 TDateTime pDataFinal);

    bool FDocumentoResumido = false;
    bool FCarregaRecebimentos = false;
    bool FCarregaItens = true;
    bool FCarregaBonus = true;
    std::unique_ptr<TDeclaracaoImportacaoDAO> FDeclaracaoImportacaoDAO;
    std::unique_ptr<TRecebimentoDAO> FRecebimentoDAO;
    std::unique_ptr<TBonusDAO> FBonusDAO;
};
