/*
 * Finds the DAVs of the online shop and writes their shipping columns back. ValidaFiltros judges
 * the filters, MontaPesquisa builds the query and turns on cached updates, AbreSituacoes narrows
 * the situation list to what the current row may become, and Grava sends the edits to KV_ORC. One
 * DAV may fill several rows of the result, so Grava gathers the edits by DAV key and refuses
 * contradictory ones before it writes. AbreSituacoes and the filter handler of qr_DomFLGECO share
 * the list permitidas_.
 */
#include "sales/followup/KVDVENEC.h"

#include "platform/data/TField.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/enums/KVUEnumeradores.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

bool Preenchido(const std::string& s) {
    return !Trim(s).empty();
}

using TSit = TEnumSituacaoEcommerce;

// The cycle of the online-shop situations: the stored one and the targets it may take.
struct TTransicao {
    TSit De;
    // Holds the current situation too, so that the list can show it and the user can keep it.
    std::vector<TSit> Para;
};
// The rows form two closed groups: PagamentoEmAnalise, PendentePagamento and PagamentoAprovado,
// then PagamentoEfetivado and ProdutoEnviado. No target leads from one group to the other. Within
// the first, analysis and pending reach each other only by way of PagamentoAprovado.
const TTransicao kTransicoes[] = {
    {TSit::TEnumSituacaoEcommerce_PagamentoEmAnalise,
     {TSit::TEnumSituacaoEcommerce_PagamentoAprovado, TSit::TEnumSituacaoEcommerce_PagamentoEmAnalise}},
    {TSit::TEnumSituacaoEcommerce_PendentePagamento,
     {TSit::TEnumSituacaoEcommerce_PagamentoAprovado, TSit::TEnumSituacaoEcommerce_PendentePagamento}},
    {TSit::TEnumSituacaoEcommerce_PagamentoAprovado,
     {TSit::TEnumSituacaoEcommerce_PagamentoEmAnalise, TSit::TEnumSituacaoEcommerce_PendentePagamento,
      TSit::TEnumSituacaoEcommerce_PagamentoAprovado}},
    {TSit::TEnumSituacaoEcommerce_PagamentoEfetivado,
     {TSit::TEnumSituacaoEcommerce_ProdutoEnviado, TSit::TEnumSituacaoEcommerce_PagamentoEfetivado}},
    {TSit::TEnumSituacaoEcommerce_ProdutoEnviado,
     {TSit::TEnumSituacaoEcommerce_PagamentoEfetivado, TSit::TEnumSituacaoEcommerce_ProdutoEnviado}},
};

// Indexed by Ordenacao, so the sequence here must stay that of the choices on the screen.
constexpr const char* kOrdens[] = {"ORC.PED_EM DESC", "ORC.CODRAS", "DESECO", "ORC.DATENV DESC"};

// The columns the confirmation writes.
constexpr const char* kGravadas[] = {"DATENV", "PRZENT", "CODRAS", "FLGECO", "CODSVE", "ENVECO"};

// DISTINCT folds the repetition the item join causes, but a DAV still fills several rows when its
// receipts or invoices differ. OLDECO repeats FLGECO under a second name, so the stored situation
// can still be read after FLGECO was edited. Of NUMCAR just the last four characters are fetched.
constexpr const char* kSelecao = R"(SELECT DISTINCT CAST('F' AS CHAR(1)) AS VIRTUAL, ORC.CODFIL, ORC.TIPPED, ORC.NUMPED,
       CLI.NOMCLI, ORC.PED_EM, ORC.ENVECO, ORC.DATENV, ORC.PRZENT, ORC.CODRAS, ORC.CODSVE, ORC.FLGECO, ORC.FLGEST,
       PLA.DESPGT, USU.APEUSU, ORC.QTDPAR, ORC.VLRPAR, ORC.VLRTOT, ORC.VLRDES, ORC.DATENT, RDV.TIPRDV, RDV.NUMDOC,
       RDV.DATVEN, RDV.DATEMI, RDV.VLRDOC, RDV.QTDPAR AS QTDPAR_RDV, RDV.VLRJUR, RDV.DATPAG, RDV.NUMAUT, RDV.ID_TRN,
       RDV.NUMCPV, RDV.NUMTRN, CASE WHEN RDV.NUMCAR IS NULL THEN NULL ELSE RIGHT(TRIM(RDV.NUMCAR), 4) END AS NUMCAR,
       RDV.CODNAC, RDV.LOGREF, RDV.BANEMI, RDV.CIDTIT, RDV.ENDTIT, RDV.CEPTIT, RDV.ESTTIT, VEN.NUMECF, VEN.CODSER,
       VEN.NUMNOT, DPE.DESDOM AS DESPED, DEC.DESDOM AS DESECO, DES.DESDOM AS DESEST, ORC.FLGECO AS OLDECO,
       ORC.FLGEST AS OLDEST
  FROM KV_ORC ORC
  LEFT JOIN KV_RDV RDV ON RDV.CODFIL = ORC.CODFIL AND RDV.TIPPED = ORC.TIPPED AND RDV.NUMPED = ORC.NUMPED
 INNER JOIN KV_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = ORC.NUMPED
 INNER JOIN KV_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI
 INNER JOIN KV_PLA PLA ON PLA.FILPGT = ORC.FILPGT AND PLA.CODPGT = ORC.CODPGT
 INNER JOIN KV_DOM DPE ON DPE.CODARQ = 'ORC' AND DPE.NOMCPO = 'TIPPED' AND DPE.CODCHR = ORC.TIPPED
 INNER JOIN KV_DOM DEC ON DEC.CODARQ = 'ORC' AND DEC.NOMCPO = 'FLGECO' AND DEC.CODCHR = ORC.FLGECO
 INNER JOIN KV_DOM DES ON DES.CODARQ = 'ORC' AND DES.NOMCPO = 'FLGEST' AND DES.CODCHR = ORC.FLGEST
  LEFT JOIN KV_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE
  LEFT JOIN KV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
  LEFT JOIN KV_USU USU ON USU.FILUSU = VEN.FILUSU AND USU.CODUSU = VEN.CODUSU
 WHERE ORC.FLGECO IS NOT NULL)";

} // namespace

// The first failing check wins and names the control to focus. A ticked period with both dates
// empty gets the warning about its start, since the one about the end requires a start.
TValidacaoECommerce ValidaFiltros(const TFiltrosECommerce& f) {
    auto aviso = [](const char* pTexto, const char* pFoco) { return TValidacaoECommerce{pTexto, pFoco, false}; };
    if (f.Codigo && !Preenchido(f.NumPed))
        return aviso("Selecione o número da DAV para efetuar a pesquisa.",
                     Preenchido(f.CodFil) ? "cd_NUMPED" : "cb_CODFIL");
    if (f.PedidoEm && f.PedidoDe.Val != 0 && f.PedidoAte.Val == 0)
        return aviso("Selecione a data Até Pedido Em para efetuar a pesquisa.", "dt_atePEdidoEm");
    if (f.PedidoEm && f.PedidoDe.Val == 0)
        return aviso("Selecione a data De Pedido Em para efetuar a pesquisa.", "dt_dePedidoEm");
    if (f.Enviado && f.EnviadoDe.Val != 0 && f.EnviadoAte.Val == 0)
        return aviso("Selecione a data Até Enviado ao Cliente para efetuar a pesquisa.", "dt_ateEnviadoCliente");
    if (f.Enviado && f.EnviadoDe.Val == 0)
        return aviso("Selecione a data De Enviado ao Cliente para efetuar a pesquisa.", "dt_deEnviadoCliente");
    if (f.Situacao && !Preenchido(f.CodSituacao))
        return aviso("Selecione a Situação da DAV para efetuar a pesquisa.", "cb_FLGECO");
    if (f.TipoRecebimento && !Preenchido(f.CodTipoRecebimento))
        return aviso("Selecione o Tipo de Recebimento para efetuar a pesquisa.", "cb_TIPRDV");
    // Tested last and without a control to focus; Nenhuma tells this case from a filter that is
    // ticked but not filled.
    if (!f.Codigo && !f.PedidoEm && !f.Enviado && !f.Situacao && !f.TipoRecebimento)
        return {"Selecione pelo menos uma condição!", "", true};
    return {};
}

// Compares the text forms, because the argument is a stored code. A code without a row in the
// table yields itself alone, which leaves the user no change to choose.
std::vector<std::string> SituacoesPermitidas(const std::string& pSituacao) {
    for (const TTransicao& t : kTransicoes)
        if (TEnum::SituacaoEcommerceToStr(t.De) == pSituacao) {
            std::vector<std::string> alvos;
            for (TSit s : t.Para)
                alvos.push_back(TEnum::SituacaoEcommerceToStr(s));
            return alvos;
        }
    return {pSituacao};
}

TdmVenECo::TdmVenECo(TDbConnection* pConexao)
    : qr_Vendas(pConexao ? pConexao : &dmGeral().Db), qr_DomFLGECO(pConexao ? pConexao : &dmGeral().Db),
      qr_DomFLGEST(pConexao ? pConexao : &dmGeral().Db), up_Vendas(pConexao ? pConexao : &dmGeral().Db),
      conexao_(pConexao ? *pConexao : dmGeral().Db) {
    qr_Vendas.Name = "qr_Vendas";
    qr_DomFLGECO.Name = "qr_DomFLGECO";
    qr_DomFLGEST.Name = "qr_DomFLGEST";
    qr_DomFLGECO.SQL().SetText("SELECT CODCHR, DESDOM FROM KV_DOM WHERE CODARQ = 'ORC' AND NOMCPO = 'FLGECO' "
                               "ORDER BY CODTAB, CODCHR");
    // The look-up is read whole and narrowed here, row by row. The handler reads permitidas_
    // through this, so the list must be filled before the dataset is opened.
    qr_DomFLGECO.OnFilterRecord = [this](TDataSet& d) {
        const std::string codigo = d.FieldByName("CODCHR").AsString();
        return std::find(permitidas_.begin(), permitidas_.end(), codigo) != permitidas_.end();
    };
    qr_DomFLGEST.SQL().SetText("SELECT CODCHR, DESDOM FROM KV_DOM WHERE CODARQ = 'ORC' AND NOMCPO = 'FLGEST' "
                               "ORDER BY CODTAB, CODCHR");
    // SIGNAT is neither compared nor changed
    up_Vendas.ModifySQL().SetText("UPDATE KV_ORC SET DATENV = :DATENV, PRZENT = :PRZENT, CODRAS = :CODRAS, "
                                  "FLGECO = :FLGECO, CODSVE = :CODSVE, ENVECO = :ENVECO "
                                  "WHERE CODFIL = :OLD_CODFIL AND NUMPED = :OLD_NUMPED AND TIPPED = :OLD_TIPPED");
}

// A condition and its parameters hang on the same flag, since ParamByName can only find what the
// text contains; a new filter needs both blocks.
void TdmVenECo::MontaPesquisa(const TFiltrosECommerce& f) {
    qr_Vendas.Close();
    std::string sql = kSelecao;
    if (f.Codigo)
        sql += "\n   AND ORC.CODFIL = :CODFIL AND ORC.NUMPED = :NUMPED";
    if (f.PedidoEm)
        // the last day whole: a DATE of the back office keeps the time of day
        sql += "\n   AND ORC.PED_EM >= :PEDINI AND ORC.PED_EM < :PEDFIM";
    if (f.Enviado)
        sql += "\n   AND ORC.DATENV >= :ENVINI AND ORC.DATENV < :ENVFIM";
    if (f.Situacao)
        sql += "\n   AND ORC.FLGECO = :FLGECO";
    if (f.TipoRecebimento)
        sql += "\n   AND RDV.TIPRDV = :TIPRDV";
    // A number outside 0 to 3 falls back to the first order instead of reading past the array.
    sql += std::string("\n ORDER BY ") + kOrdens[f.Ordenacao >= 0 && f.Ordenacao < 4 ? f.Ordenacao : 0];
    qr_Vendas.SQL().SetText(sql);
    if (f.Codigo) {
        qr_Vendas.ParamByName("CODFIL").SetAsString(f.CodFil);
        qr_Vendas.ParamByName("NUMPED").SetAsString(f.NumPed);
    }
    if (f.PedidoEm) {
        qr_Vendas.ParamByName("PEDINI").SetAsDate(f.PedidoDe);
        // The bound is exclusive, at midnight after the last day: 45000.75 is cut to 45000 and
        // becomes 45001, so the whole of day 45000 is found.
        qr_Vendas.ParamByName("PEDFIM").SetAsDate(TDateTime(std::floor(f.PedidoAte.Val) + 1));
    }
    if (f.Enviado) {
        qr_Vendas.ParamByName("ENVINI").SetAsDate(f.EnviadoDe);
        qr_Vendas.ParamByName("ENVFIM").SetAsDate(TDateTime(std::floor(f.EnviadoAte.Val) + 1));
    }
    if (f.Situacao)
        qr_Vendas.ParamByName("FLGECO").SetAsString(f.CodSituacao);
    if (f.TipoRecebimento)
        qr_Vendas.ParamByName("TIPRDV").SetAsString(f.CodTipoRecebimento);
    // Edits are held in the result until Grava writes them.
    qr_Vendas.SetCachedUpdates(true);
}

void TdmVenECo::AbreSituacoes() {
    qr_DomFLGECO.Close();
    // Goes by OLDECO and not by the edited FLGECO, so the user cannot advance two steps before
    // saving. With PagamentoEmAnalise stored and PagamentoAprovado chosen, PendentePagamento is
    // still not offered. Without a current row the list is empty.
    permitidas_ = qr_Vendas.Active() && !qr_Vendas.IsEmpty()
                      ? SituacoesPermitidas(qr_Vendas.FieldByName("OLDECO").AsString())
                      : std::vector<std::string>();
    qr_DomFLGECO.SetFiltered(true);
    qr_DomFLGECO.Open();
    // This list does not depend on the row, so one opening is enough.
    if (!qr_DomFLGEST.Active())
        qr_DomFLGEST.Open();
}

bool TdmVenECo::Grava(std::string& pRecusa) {
    pRecusa.clear();
    TDataSet& q = qr_Vendas;
    if (!q.Active() || !q.UpdatesPending())
        return true;
    using TChave = std::tuple<std::string, std::string, std::string>;
    // The written values of the first edited row of each DAV; primeiro keeps that row's position,
    // and ordem lets the updates go out in the order of the result rather than of the map.
    std::map<TChave, std::vector<std::string>> valores;
    std::map<TChave, TBookmark> primeiro;
    std::vector<TChave> ordem;
    for (q.First(); !q.Eof(); q.Next()) {
        // Rows left alone are skipped, so an edit on one of a DAV's rows does not clash with its
        // untouched ones.
        if (q.UpdateStatus() != usModified)
            continue;
        const TChave chave{q.FieldByName("CODFIL").AsString(), q.FieldByName("TIPPED").AsString(),
                           q.FieldByName("NUMPED").AsString()};
        std::vector<std::string> linha;
        for (const char* c : kGravadas)
            linha.push_back(q.FieldByName(c).AsString());
        const auto achado = valores.find(chave);
        if (achado == valores.end()) {
            valores.emplace(chave, std::move(linha));
            primeiro.emplace(chave, q.GetBookmark());
            ordem.push_back(chave);
        } else if (achado->second != linha) {
            // Both rows stand for the same KV_ORC record, which can hold only one set of values.
            // The cursor stays on the second of them.
            pRecusa = "A DAV " + std::get<0>(chave) + "/" + std::get<2>(chave) +
                      " tem linhas com valores diferentes; iguale-as antes de confirmar.";
            return false;
        }
    }
    // A transaction already open is joined, and its end is left to whoever started it.
    const bool propria = !conexao_.InTransaction();
    if (propria)
        conexao_.StartTransaction();
    try {
        for (const TChave& c : ordem) {
            // Apply works on the current record, so the cursor must stand on the DAV's row first.
            q.GotoBookmark(primeiro[c]);
            up_Vendas.Apply(q, ukModify);
        }
        if (propria)
            conexao_.Commit();
    } catch (const std::exception& e) {
        // Rolled back before the handler is called, so that no transaction stays open while a
        // message is shown.
        if (propria && conexao_.InTransaction())
            conexao_.Rollback();
        // Without a handler there is nobody to show the error, so it goes on to the caller.
        if (!q.OnUpdateError)
            throw;
        q.OnUpdateError(q, e, ukModify);
        return false;
    }
    // Done after the commit only: a failed write keeps its changes pending and can be tried again.
    q.CommitUpdates();
    return true;
}

void RegistraModuloVenECo() {
    GaranteModulo<TModuloDados<TdmVenECo>>("TdmVenECo");
}

TdmVenECo& dmVenECo() {
    return ModuloDados<TdmVenECo>("TdmVenECo");
}
