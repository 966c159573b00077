#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"

#include <bitset>
#include <string>
#include <vector>

class TDbConnection;

// The filters of the DAV search, in the order of the table that says when each is in force.
enum TFiltroDav {
    fdSituacao,
    fdSituacaoItem,
    fdTipo,
    fdFilial,
    fdVendedor,
    fdCliente,
    fdProduto,
    fdPeriodo,
    fdBloco,
    fdReserva,
    fdPlacas,
    fdKm,
    fdAprovacao,
    fdMotivo,
    fdSemOrcamento,
    fdTarefa,
    fdAprCli,
    fdUnidade,
    fdComandas,
    fdQuantidadeFiltros
};
using TFiltrosDav = std::bitset<fdQuantidadeFiltros>;

// What the dialog's filter controls hold when a search starts.
struct TCriteriosDav {
    bool ckSituacao = false;
    std::string Situacao; // KV_ORC.FLGEST
    bool ckSituacaoItem = false, ExcetoSituacao = false;
    std::string SituacaoItem; // KV_IOR.FLGEST
    bool ckOperacao = false;
    std::string Tipo; // the kind combo's value, also when its box is not ticked
    bool chFilial = false;
    std::string Filial;
    bool chVendedor = false;
    std::string Vendedor; // FILUSU + CODUSU
    bool chCliente = false;
    std::string FilCli, CodCli;
    bool chProduto = false;
    std::string Referencia, FILMAT, CODMAT, CODCOR, CODTAM;
    TDateTime DataInicial, DataFinal; // 0: empty
    std::string Bloco, Reserva, Placas, Km;
    bool chAprov = false, MotivoVisivel = false, ckTipoEntrega = false;
    std::string Aprova, Motivo;
    bool chSituacao = false;
    std::string FlgSit, TipFlgSit; // task situation; "0" has tasks, "1" has none
    bool chAprCli = false;
    std::string AprCli;
    bool ckCtr = false;
    std::string Ctr;
    bool OcultarComandas = false;

    // Both dates given and the end before the start.
    bool DatasInvertidas() const;
};

// The filters in force, by the table of their conditions.
TFiltrosDav FiltrosEmVigor(const TCriteriosDav& pCriterios);
// At least one of the filters that alone make a search is in force (product, item situation, task and business
// unit do not count).
bool PossuiCondicao(const TFiltrosDav& pFiltros);

// The data module of the DAV search: the result, the items of its current row, the approval reasons, the
// vehicle setting and the product look-up of the product filter.
class TdmAchaOrd {
public:
    explicit TdmAchaOrd(TDbConnection* pConexao = nullptr);

    TDbDataSet qrDin_Pes; // the result; stays open on the chosen row for the caller
    TDbDataSet qr_Item;
    TDbDataSet qr_Aprova; // CODTAB, DESAPR, APROVA of TD_APR by APROVA
    TDbDataSet qr_Cfg;    // USA_PLACA_ORCAMENTO
    TDbDataSet qr_Produto;

    // Replaces the text and parameters of qrDin_Pes with the search of the filters in force; nothing is sent.
    void MontaPesquisa(const TCriteriosDav& pCriterios, const TFiltrosDav& pFiltros);
    // The items of one DAV into qr_Item.
    void AbreItens(const std::string& pCodFil, const std::string& pNumPed, const std::string& pTipPed);
    // The reasons of an approval code; an empty code empties the parameter.
    void AbreMotivos(const std::string& pAprova);
    // KV_CFG.USA_PLACA_ORCAMENTO, read afresh (qr_Cfg stays open).
    std::string UsaPlacaOrcamento();
    // The product of a grade reference into qr_Produto; false without a row.
    bool AbreProduto(const std::string& pReferencia);

    std::vector<TDataSet*> DataSets() { return {&qrDin_Pes, &qr_Item, &qr_Aprova, &qr_Cfg, &qr_Produto}; }
};

// The application's instance (registered on first use when the start-up has not).
TdmAchaOrd& dmAchaOrd();
void RegistraModuloAchaOrd();
