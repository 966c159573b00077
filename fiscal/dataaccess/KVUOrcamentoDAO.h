#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/dao/KVULojaneDAO.h"
#include "shared/domain/KVUOrcamento.h"
#include "shared/enums/KVUEnumeradores.h"

#include <memory>
#include <string>

class TColunasConsulta;
class TDbQuery;

// The item and change-log queries of one DAV list, opened again for each DAV, so that their fields and column
// look-ups are made once; freed with the list's call.
struct TConsultasReusadas;

// The DAVs of the back office: headers KV_ORC, items KV_IOR, payments KV_RDV and the item change log
// TL_IOR_PAF, read into new domain records that belong to the caller. Statements run in the transaction
// of the caller's connection; database and enumeration errors reach the caller unchanged.
class TOrcamentoDAO : public TLojaneDAO {
public:
    explicit TOrcamentoDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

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

protected:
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
};
