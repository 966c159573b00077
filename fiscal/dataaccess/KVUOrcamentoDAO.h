#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVULojaneDAO.h"
#include "shared/domain/KVUOrcamento.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

class TCancelamento;
class TColunasConsulta;
class TDbQuery;
class TDocEmitidoItem;

// The item and change-log queries of one DAV list, opened again for each DAV, so that their fields and column
// look-ups are made once; freed with the list's call.
struct TConsultasReusadas;

// The item statements and the linked item's read, kept by the DAO for the items it saves and links.
namespace orcamentodao {
struct TGravacaoItem;
class TConsultaReusada;
} // namespace orcamentodao

// The DAVs of the back office: headers KV_ORC, items KV_IOR, payments KV_RDV and the item change log
// TL_IOR_PAF, read into new domain records that belong to the caller. Statements run in the transaction
// of the caller's connection; database and enumeration errors reach the caller unchanged.
class TOrcamentoDAO : public TLojaneDAO {
public:
    explicit TOrcamentoDAO(TConexaoLojaneBancoDAO* pDB);
    ~TOrcamentoDAO() override;

    // The DAV with its items and payments, or none; pNumPed is bound as given (the stored 8 digits).
    std::unique_ptr<TOrcamento> LerOrcamento(const std::string& pCodFil, TEnumTipoPedido pTipPed,
                                             const std::string& pNumPed);

    // Quotes and DAV-OS stamped between the start of pDatIni's day and the end of pDatFim's (pre-sales
    // never), each with its first item, branch, printer and customer and its RegistroValido; a blank
    // branch lists every branch. None when no DAV matches; a row that fails frees what was built.
    std::unique_ptr<TKorvelList<TOrcamento>> LoadListOrcamento(const std::string& pFilial, TDateTime pDatIni,
                                                               TDateTime pDatFim, TEnumTipoPedido pTipoPedido,
                                                               bool pCarregaItens, bool pCarregaAlteracoes);

    // True, and pOrcamento's number replaced, when a DAV of its branch points to its checkout transaction.
    bool CarregaNumeroPedidoPeloIdNoServidor(TOrcamento& pOrcamento);
    // True, and pOrcamento's number replaced, when a DAV of its branch and type has its external-request number.
    bool CarregaOrcamentoPeloNumPedReNoServidor(TOrcamento& pOrcamento);
    // The summary of one item, kept with a header of its own that holds only the key; none without a row.
    std::unique_ptr<TOrcamentoItem> carregaItemOrcamentoResumido(const std::string& pFilial, TEnumTipoPedido pTipped,
                                                                 const std::string& pNumeroPedido, int pNumeroItem);

    // Header and payment writes. The header gets a new number from KV_COD when it has none or the branch's
    // USA_PEDIX_DESK_WEB is on; its SIGNAT is written as the caller set it (the row-version trigger checks it).
    void InserirOrcamento(TOrcamento& pOrcamento);
    // A missing row is no error.
    void AtualizarOrcamento(TOrcamento& pOrcamento);
    void InserirOrcamentoPagamento(TOrcamentoPagamento& pPagamento);
    // The next DAV number of the branch and type, 8 digits; a type other than DAV, DAV-OS or pre-sale raises.
    std::string ProximoNumeroPedido(const std::string& pFilial, TEnumTipoPedido pTipoPedido);

    // Item writes; these raise. An insert draws the item's external-request counter when it has none.
    void InserirOrcamentoItem(TOrcamentoItem& pOrcamentoItem);
    void AtualizarOrcamentoItem(TOrcamentoItem& pOrcamentoItem);
    void ExcluirOrcamentoItem(TOrcamentoItem& pOrcamentoItem);
    // MAX(NUMITE) + 1 of the DAV, taken without a lock; 1 without items.
    int GeraNovoNumite(TOrcamento& pOrcamento);
    // By the item's operation: an insert numbers the item after the DAV's last; never raises.
    void GravaItemOrcamento(TOrcamentoItem& pItem, TRetorno& pRetorno);
    // ORDITE 1, 2, 3 ... in NUMITE order; a missing DAV has nothing to renumber.
    void ReordenaItensDoOrcamento(const std::string& pCodFil, TEnumTipoPedido pTipPed, const std::string& pNumPed);
    // The stored row of the old item copied under the new item's number, quantities and values.
    TRetorno InsereItemOrcamento(TOrcamentoItem& pItemOrcamentoOld, TOrcamentoItem& pItemOrcamento);
    TRetorno UpdateItemOrcamento(TOrcamentoItem& pItemOrcamento);
    // The next external-request counter of the branch, 9 digits.
    std::string ProximoContadorRequisicaoExterna(const std::string& pFilial);

    // Cancellation, sale link and goods separation.
    void CancelarOrcamento(TOrcamento& pOrcamento);
    // pTransacao is not read.
    TRetorno CancelarOrcamentoPeloIdNoServidor(const TCancelamento& pCancelamento, const TKorvelObject* pTransacao);
    // Marks the linked DAV item sold, splits off the unsold rest of a partial sale and marks the header "Y".
    TRetorno PersisteVinculoDAV(TDocEmitidoItem& item);
    bool IsOrcamentoTotalmenteSeparado(const std::string& pFilial, TEnumTipoPedido pTipped,
                                       const std::string& pNumeroPedido);
    // The header of the DAV that the checkout transaction took, without items; none when there is none.
    std::unique_ptr<TOrcamento> CarregaOrcamentoPeloIdTransacao(const std::string& pFilial,
                                                                const std::string& pNumeroECF, int pInstalacao,
                                                                int64_t pIdTransacao);

protected:
    void PreparaInsercaoOrcamento(TOrcamento& pOrcamento);
    void PreparaAtualizacaoOrcamento(TOrcamento& pOrcamento);
    void PreparaInsercaoItem(TOrcamentoItem& pOrcamentoItem);
    void PreparaAtualizacaoItem(TOrcamentoItem& pOrcamentoItem);
    void AtualizaOrdemItem(TOrcamentoItem& pOrcamentoItem);
    // The linked item by its own row, its product, unit and tax rows left-joined; none without the item row.
    std::unique_ptr<TOrcamentoItem> CarregaItemVinculado(const std::string& pFilial, TEnumTipoPedido pTipoPedido,
                                                         const std::string& pNumeroPedido, int pNumeroItem);

    // The fixed header select list, alias ORC, NUMDAV last.
    static std::string CamposOrcamentoSQL();
    // The fixed item and change-log select lists, aliases IOR and LIOR.
    static std::string CamposItemSQL();
    static std::string CamposAlteracaoSQL();
    // The statement texts of the fiscal files, with their named parameters.
    static std::string SqlLoadListOrcamento(bool pUmTipo, bool pUmaFilial);
    static std::string SqlCarregaItensOrcamento(bool pComAssinaturas, bool pUmItem);
    static std::string SqlCarregaAlteracoesOrcamento();

    // The header of the current row; the fiscal-report columns, when the query carries them, add the printer,
    // first-item sale, customer and validity, and the two flags the signed items and change log.
    std::unique_ptr<TOrcamento> MontaOrcamento(const TColunasConsulta& pQuery, bool pCarregaItens,
                                               bool pCarregaAlteracoes, TConsultasReusadas* pReuso = nullptr);
    std::unique_ptr<TOrcamento> MontaOrcamento(TDbQuery* pQuery, bool pCarregaItens, bool pCarregaAlteracoes);
    // The columns of the signed list: printer, first item's sale, customer, validity, items and change log.
    void MontaOrcamentoFiscal(TOrcamento& pOrcamento, const TColunasConsulta& pQuery, bool pCarregaItens,
                              bool pCarregaAlteracoes, TConsultasReusadas* pReuso);
    // Every item (pNumeroItem 0) or the one item, by ascending NUMITE.
    void LeItensOrcamento(TOrcamento& pOrcamento, int pNumeroItem);
    void LePagamentosOrcamento(TOrcamento& pOrcamento);

    // Items with their product, unit and tax rows, by ascending NUMITE_PAF, checked against their row
    // signatures when pComAssinaturas; pOrcamento none gives each item a header of its own. None without rows.
    std::unique_ptr<TKorvelList<TOrcamentoItem>>
    CarregaItensOrcamento(const std::string& pFilial, TEnumTipoPedido pTipoPedido, bool pComAssinaturas,
                          TOrcamento* pOrcamento, int pNumeroItem, const std::string& pNumeroPedido,
                          TConsultasReusadas* pReuso = nullptr);
    // The item change log of the DAV, checked, by ascending NUMITE; none without rows.
    std::unique_ptr<TKorvelList<TOrcamentoAlteracao>>
    CarregaAlteracoesOrcamento(const std::string& pFilial, TEnumTipoPedido pTipoPedido, TOrcamento& pOrcamento,
                               const std::string& pNumeroPedido, TConsultasReusadas* pReuso = nullptr);
    std::unique_ptr<TOrcamentoItem> MontaOrcamentoItem(const TColunasConsulta& pQuery, TOrcamento* pOrcamento);
    std::unique_ptr<TOrcamentoAlteracao> MontaOrcamentoAlteracao(const TColunasConsulta& pQuery,
                                                                 TOrcamento& pOrcamento);

    // The first header of the branch pointing to the transaction (pTrnId bound as given, zero as zero).
    std::unique_ptr<TOrcamento> CarregaOrcamentoPeloIdNoServidor(const std::string& pFilial,
                                                                 const std::string& pNumeroECF, int64_t pTrnId);

private:
    // The item insert and update, written for every item saved: kept with their parameters bound by place.
    std::unique_ptr<orcamentodao::TGravacaoItem> FInsercaoItem, FAtualizacaoItem;
    // The read back of a linked item, done for every item sold from a DAV.
    std::unique_ptr<orcamentodao::TConsultaReusada> FItemVinculado;
};
