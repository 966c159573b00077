/*
 * Replaces a customer's open instalments by a new sale with new instalments under a chosen plan.
 * AbreCliente loads the sales, the marked ones (RENEG = 'T') select the instalments through
 * FiltraParcelasSelecionadas, and their sums feed PreparaPlanos, which proposes conditions for
 * each plan. CriaVendaRenegociada, MontaSituacaoApos and MarcaRenegociadas then prepare the result
 * in cached datasets, and AplicaRenegociacao writes it in one transaction. The sale must exist
 * before the instalments to be saved are built, since they copy its key, and before
 * MarcaRenegociadas, which throws without it.
 */
#include "sales/finance/KVDRenegocia.h"

#include "platform/db/TDbConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dialogs/ConexaoGeral.h"
#include "sales/foundation/AvancaSignat.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUNovoCodigo.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/base/KVUFuncoes.h"

#include <memory>

namespace {

// In standard SQL a null operand makes the whole concatenation null, hence a COALESCE around each
// part. CriaVendaRenegociada builds the same shape by hand for the new sale.
const std::string kDocume = "COALESCE(VEN.NUMECF, '') || ' / ' || COALESCE(VEN.CODSER, '') || ' - ' || "
                            "COALESCE(VEN.NUMNOT, '')";
// An instalment can be renegotiated while its FLGEST is 'A' and both SEQCHE and CARTAO are null.
// The text starts at FROM so that each query can extend the column list before it; qrVendas
// repeats the same three tests in its subquery.
constexpr const char* kParcelasAbertas = " FROM KV_VEN VEN INNER JOIN KV_REC REC ON REC.CODFIL = VEN.CODFIL AND "
                                         "REC.SEQUEN = VEN.SEQUEN WHERE VEN.FILCLI = :FILCLI AND VEN.CODCLI = :CODCLI"
                                         " AND REC.FLGEST = 'A' AND REC.SEQCHE IS NULL AND REC.CARTAO IS NULL";
constexpr const char* kOrdemParcelas =
    " ORDER BY VEN.CODFIL, REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR, REC.DATVEN";

// The columns shared by the instalment queries. JUROS carries the result of CALCRECATU for the
// current day; SomasRenegociacao adds it up as Atualizado and DistribuiValorBase uses it as the
// weight of each instalment.
std::string ColunasParcela() {
    return "SELECT REC.CODFIL, " + kDocume +
           " AS DOCUME, REC.NUMPAR, REC.DATVEN, REC.VLRPAR, CALCRECATU(REC.CODFIL, REC.SEQUEN, REC.NUMPAR, "
           "REC.SUBPAR, 0, TRUNC(AGORA())) AS JUROS, REC.SEQUEN, REC.SUBPAR, REC.FLGEST, OPERACAOCAIXA('REC', "
           "REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR) AS OPEREC";
}

double Arred(double v, int casas) {
    return ArredondaValor(v, casas);
}

// Columns of the renegotiated sale the insert writes.
constexpr const char* kColunasVenda[] = {
    "CODFIL", "SEQUEN", "CODSER", "NUMNOT", "FILCLI", "CODCLI", "DATHOR", "FLGEST", "VLRNOT", "VLRLIQ", "OUTTAX",
    "DESCON", "FILUSU", "CODUSU", "OBSERV", "SIGNAT", "TIPNOT", "CODCTR", "FILCTA", "SEQCTA", "TIPCTA", "FLGTIP",
    "FILPGT", "CODPGT", "FILVEN", "CODVEN", "FILPRE", "CODPRE", "NUMECF", "CODNAT", "FINANC", "TRIBUT", "COMSOB",
    "CODDEV", "CNT_RO", "AUTENT", "CONSFI", "EMIDES", "EXPORT", "IMPRIM", "AVISTA", "LANVEN", "UFLOJA", "TITAVU",
    "CODAVU", "DUMMY",  "FILCOB", "ENDCOB", "FILENT", "ENDENT", "FILFAT", "ENDFAT"};

// Builds "INSERT INTO KV_VEN (CODFIL, SEQUEN, ...) VALUES (:CODFIL, :SEQUEN, ...)" from one array,
// so columns and parameters cannot get out of step. A field set on qr_VenApos reaches the table
// only if it is listed there; DOCUME is left out because it is a computed alias and not a column
// of KV_VEN.
std::string InsercaoVenda() {
    std::string colunas, valores;
    for (const char* c : kColunasVenda) {
        colunas += (colunas.empty() ? "" : ", ") + std::string(c);
        valores += (valores.empty() ? ":" : ", :") + std::string(c);
    }
    return "INSERT INTO KV_VEN (" + colunas + ") VALUES (" + valores + ")";
}

// The renegotiated sale's nature: NATDEN is a number.
constexpr int NaturezaRenegociacao = 510200;

} // namespace

TdmRenegocia::TdmRenegocia(TDbConnection* pConexao) : conexao_(pConexao) {
    qrClientes.SQL().Add("SELECT DISTINCT NOMCLI, ULTNOM FROM KV_CLI WHERE FILCLI = :Filial AND CODCLI = :Codigo");
    // RENEG and PERCENTUAL are constants of the SELECT, not table columns: the mark and the share
    // exist only in the dataset. Cached updates let them be edited there, and AplicaRenegociacao
    // later reads the marks and updates the sales with a statement of its own.
    qrVendas.SQL().Add("SELECT CAST('F' AS CHAR(1)) AS RENEG, VEN.CODFIL, " + kDocume +
                       " AS DOCUME, VEN.CODCLI, VEN.FILCLI, VEN.SEQUEN, VEN.DATHOR, VEN.VLRLIQ, 0.00 AS PERCENTUAL,"
                       " VEN.FILCOB, VEN.ENDCOB, VEN.FILENT, VEN.ENDENT, VEN.FILFAT, VEN.ENDFAT FROM KV_VEN VEN"
                       " WHERE (VEN.CODFIL, VEN.SEQUEN) IN (SELECT REC.CODFIL, REC.SEQUEN FROM KV_REC REC WHERE"
                       " REC.FLGEST = 'A' AND REC.SEQCHE IS NULL AND REC.CARTAO IS NULL) AND VEN.FILCLI = :FILCLI"
                       " AND VEN.CODCLI = :CODCLI AND VEN.FLGEST = 'A' ORDER BY VEN.CODFIL, VEN.SEQUEN");
    qrVendas.SetCachedUpdates(true);
    qrVendas.SetUpdateObject(&UpdVendas);
    qrParcelas.SQL().Add(ColunasParcela() + kParcelasAbertas + kOrdemParcelas);
    // VLRPAR is selected twice on purpose: the first keeps the original value, while the copy
    // named VLRBASE is overwritten by DistribuiValorBase.
    qrRenegocia.SQL().Add(ColunasParcela() +
                          ", REC.PAGAME, REC.FILUSU, REC.CODUSU, REC.RENEGO, REC.FILREN, REC.SEQREN,"
                          " REC.VLRPAR AS VLRBASE" +
                          kParcelasAbertas + kOrdemParcelas);
    qrRenegocia.SetCachedUpdates(true);
    qrRenegocia.SetUpdateObject(&UpdRenegocia);
    // The LEFT JOIN keeps an item whose product is not found, with a null NOMPRO. COALESCE is
    // needed because a null SITMOV compared with 'C' would not be true, and the item would drop
    // out.
    qrItens.SQL().Add("SELECT VEN.CODFIL, " + kDocume +
                      " AS DOCUME, IVE.QTDMOV, IPR.NOMPRO, IVE.VLRMOV, VEN.SEQUEN FROM KV_IVE IVE INNER JOIN KV_VEN"
                      " VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN LEFT JOIN TV_IPR_FAST IPR ON"
                      " IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT AND IPR.CODCOR = IVE.CODCOR AND"
                      " IPR.CODTAM = IVE.CODTAM WHERE VEN.FILCLI = :FILCLI AND VEN.CODCLI = :CODCLI AND"
                      " VEN.FLGEST = 'A' AND COALESCE(IVE.SITMOV, ' ') <> 'C' ORDER BY VEN.CODFIL, VEN.SEQUEN");
    // The columns from DATPRI to VLRBASE are placeholders that give the dataset typed fields to
    // fill in memory, which PreparaPlanos does. Only plans with RENEGO = 'T' and a RENSOB are
    // offered.
    qrPlanos.SQL().Add(
        "SELECT PLA.FILPGT, PLA.CODPGT, PLA.APEPGT, PLA.DESPGT, PLA.RENSOB, PLA.DESJUR, PLA.JURREN, PLA.PRIIDE,"
        " PLA.PRIMIN, PLA.PRIMAX, PLA.ENTVLR, PLA.PARIDE, PLA.PARMIN, PLA.PARMAX, PLA.DE1IDE, PLA.DE1MIN,"
        " PLA.DE1MAX, PLA.JURTOT, PLA.PRAIDE, PLA.PRAMIN, PLA.PRAMAX, PLA.PERIOD, PLA.CODCOB, PLA.ATU_EM,"
        " PLA.PREINF, PLA.NIVUSU, PLA.FLGESP, PLA.FLGJUR, PLA.ABAMIN, PLA.ABAMAX, PLA.VLRMIN, PLA.VLRMAX,"
        " PLA.DATMIN, PLA.DATMAX, PLA.ATRMAX, PLA.MEDMAX, PLA.ACRDIA, PLA.CARMAX, PLA.PERCOM, PLA.PERENT,"
        " PLA.FORMUL, PLA.COMSOB, PLA.PZOMIN, PLA.PZOMAX, PLA.PZOIDE, PLA.NROMES, PLA.PARVEN, PLA.DESANT,"
        " PLA.DIAANT, PLA.CLASS1, PLA.CLASS2, PLA.CLASS3, PLA.CLASS4, PLA.SIGNAT, PLA.DATPRE, PLA.APLICA,"
        " PLA.FILPGT || PLA.CODPGT AS FILCODPLA, AGORA() AS DATPRI, AGORA() AS DATSEG, 0 AS QTDPAR,"
        " 0 AS OLD_QTDPAR, 0.0000 AS VLRPAR, 0.0000 AS OLD_VLRPAR, 0.0000 AS VLRENT, 0.0000 AS OLD_VLRENT,"
        " 0.0000 AS VLRTOT, 0.0000 AS VLRTOTJUROS, 0.0000 AS OLD_TAXDES, 0.0000 AS VLRDES, 0.0000 AS OLD_VLRDES,"
        " 0.0000 AS VLRBASE, PLA.DE1IDE AS TAXDES FROM KV_PLA PLA WHERE COALESCE(PLA.SIGNAT, 0) >= 0 AND"
        " PLA.APLICA IN (0, 2, 3) AND PLA.RENEGO = 'T' AND PLA.RENSOB IS NOT NULL ORDER BY PLA.APEPGT");
    qrPlanos.SetCachedUpdates(true);
    qrPlanos.SetUpdateObject(&UpdPlanos);
    // Takes the same shape as the existing instalments, so the new ones can be shown alike and
    // then inserted through UpdApos.
    qrApos.SQL().Add(ColunasParcela() +
                     ", REC.ATU_EM, REC.CODMOE, REC.SIGNAT, REC.VLRPGT, REC.NUMECF, REC.PORTAD, REC.RENORI,"
                     " REC.RENEGO" +
                     kParcelasAbertas + kOrdemParcelas);
    qrApos.SetCachedUpdates(true);
    qrApos.SetUpdateObject(&UpdApos);
    // The condition 1=0 returns the columns of KV_VEN without any row; CriaVendaRenegociada
    // inserts the single row in memory.
    qr_VenApos.SQL().Add("SELECT VEN.*, " + kDocume + " AS DOCUME FROM KV_VEN VEN WHERE 1=0");
    qr_VenApos.SetCachedUpdates(true);
    qr_VenApos.SetUpdateObject(&up_VenApos);
    qr_ProxVen.SQL().Add("SELECT * FROM KV_VEN WHERE CODFIL = :CODFIL AND NUMNOT = :NUMNOT AND CODSER = :CODSER");

    up_VenApos.InsertSQL().Add(InsercaoVenda());
    // Only an instalment still open is closed: one renegotiated or settled meanwhile by another workstation
    // affects no row, the update object raises "Falha na atualização" and the whole save rolls back.
    UpdRenegocia.ModifySQL().Add("UPDATE KV_REC SET PAGAME = :PAGAME, FILUSU = :FILUSU, CODUSU = :CODUSU, FLGEST = "
                                 ":FLGEST, FILREN = :FILREN, SEQREN = :SEQREN, RENEGO = :RENEGO WHERE CODFIL = "
                                 ":OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMPAR = :OLD_NUMPAR AND SUBPAR = "
                                 ":OLD_SUBPAR AND FLGEST = 'A'");
    // DOCUME, JUROS and OPEREC are left out, being computed by the SELECT and not stored in
    // KV_REC.
    UpdApos.InsertSQL().Add("INSERT INTO KV_REC (CODFIL, SEQUEN, DATVEN, NUMPAR, SUBPAR, CODMOE, SIGNAT, FLGEST, "
                            "NUMECF, PORTAD, RENORI, VLRPAR) VALUES (:CODFIL, :SEQUEN, :DATVEN, :NUMPAR, :SUBPAR, "
                            ":CODMOE, :SIGNAT, :FLGEST, :NUMECF, :PORTAD, :RENORI, :VLRPAR)");
}

TDbConnection& TdmRenegocia::Conexao() {
    TDbConnection& c = ConexaoGeral(conexao_);
    for (TDataSet* d : DataSets())
        static_cast<TDbDataSet*>(d)->SetConnection(&c);
    // The update objects run the cached changes with their own statements, so they need the same
    // connection as the datasets to take part in the transaction of AplicaRenegociacao.
    for (TKORVELUpdateSQL* u : {&UpdRenegocia, &UpdApos, &up_VenApos, &UpdVendas, &UpdPlanos})
        u->SetConnection(&c);
    return c;
}

// pQuery must name both FILCLI and CODCLI as parameters. Reopening reads the rows again from the
// database.
void TdmRenegocia::AbreParaCliente(TDbDataSet& pQuery, const std::string& pFilCli, const std::string& pCodCli) {
    pQuery.Close();
    pQuery.ParamByName("FILCLI").SetAsString(pFilCli);
    pQuery.ParamByName("CODCLI").SetAsString(pCodCli);
    pQuery.Open();
}

// The result tells whether the customer has open sales with instalments to renegotiate, not
// whether the customer exists. The key is stored before that is known, and the later steps take
// the customer from filCli_ and codCli_, so continue only after true.
bool TdmRenegocia::AbreCliente(const std::string& pFilCli, const std::string& pCodCli) {
    Conexao();
    filCli_ = pFilCli;
    codCli_ = pCodCli;
    qrClientes.Close();
    qrClientes.ParamByName("Filial").SetAsString(pFilCli);
    qrClientes.ParamByName("Codigo").SetAsString(pCodCli);
    qrClientes.Open();
    AbreParaCliente(qrVendas, pFilCli, pCodCli);
    if (qrVendas.IsEmpty()) {
        qrVendas.Close();
        return false;
    }
    DefineFormatoCampo(qrVendas.FieldByName("VLRLIQ"), 12, 2, false, 2);
    DefineFormatoCampo(qrVendas.FieldByName("PERCENTUAL"), 12, 2, false, 2);
    // The mark is the one column the user may change; CalculaPercentualVenda lifts the lock on
    // PERCENTUAL for its own writing.
    for (int i = 0; i < qrVendas.FieldCount(); ++i)
        qrVendas.Fields(i).SetReadOnly(UpperCase(qrVendas.Fields(i).FieldName()) != "RENEG");
    AbreParaCliente(qrParcelas, pFilCli, pCodCli);
    DefineFormatoCampo(qrParcelas.FieldByName("VLRPAR"), 12, 2, false, 2);
    DefineFormatoCampo(qrParcelas.FieldByName("JUROS"), 12, 2, false, 2);
    AbreParaCliente(qrItens, pFilCli, pCodCli);
    DefineFormatoCampo(qrItens.FieldByName("VLRMOV"), 12, 4, false, 4);
    // These four hold work prepared for the customer or the selection before, and must not survive
    // into this one.
    qrRenegocia.Close();
    qrPlanos.Close();
    qrApos.Close();
    qr_VenApos.Close();
    return true;
}

// Loads the customer's open instalments anew, dropping values distributed earlier, and narrows
// them to the marked sales with a dataset filter. SomasRenegociacao, DistribuiValorBase and
// MarcaRenegociadas walk the filtered rows, so this filter decides what is summed and closed.
bool TdmRenegocia::FiltraParcelasSelecionadas() {
    AbreParaCliente(qrRenegocia, filCli_, codCli_);
    for (const char* campo : {"VLRPAR", "JUROS", "VLRBASE"})
        DefineFormatoCampo(qrRenegocia.FieldByName(campo), 12, 2, false, 2);
    std::string filtro;
    qrVendas.DisableControls();
    const TBookmark marca = qrVendas.GetBookmark();
    for (qrVendas.First(); !qrVendas.Eof(); qrVendas.Next()) {
        if (qrVendas.FieldByName("RENEG").AsString() != "T")
            continue;
        // One term per marked sale, joined with or: (CODFIL = '01' and SEQUEN = '12') or (CODFIL =
        // '01' and SEQUEN = '15'). Quotes inside a value are doubled so that they do not end the
        // literal.
        filtro += (filtro.empty() ? "" : " or ") + std::string("(CODFIL = '") +
                  StringReplace(qrVendas.FieldByName("CODFIL").AsString(), "'", "''", rfReplaceAll) +
                  "' and SEQUEN = '" +
                  StringReplace(qrVendas.FieldByName("SEQUEN").AsString(), "'", "''", rfReplaceAll) + "')";
    }
    if (qrVendas.BookmarkValid(marca))
        qrVendas.GotoBookmark(marca);
    qrVendas.EnableControls();
    // With no sale marked there is no filter to set, and an unfiltered dataset would offer every
    // open instalment of the customer; it is closed instead.
    if (filtro.empty()) {
        qrRenegocia.Close();
        return false;
    }
    qrRenegocia.SetFilter(filtro);
    qrRenegocia.SetFiltered(true);
    qrRenegocia.First();
    return true;
}

// Gives each marked sale its share of the marked total and the others 0. It takes two passes,
// because the total must be known before the first share: marked sales of 300 and 100 give 75 and
// 25, and of 200 and 100 give 66.6667 and 33.3333.
void TdmRenegocia::CalculaPercentualVenda() {
    try {
        TField& percentual = qrVendas.FieldByName("PERCENTUAL");
        qrVendas.DisableControls();
        const TBookmark marca = qrVendas.GetBookmark();
        double soma = 0;
        for (qrVendas.First(); !qrVendas.Eof(); qrVendas.Next())
            if (qrVendas.FieldByName("RENEG").AsString() == "T")
                soma += qrVendas.FieldByName("VLRLIQ").AsFloat();
        // AbreCliente left this field read-only, so it is opened for the loop and locked again
        // after it.
        percentual.SetReadOnly(false);
        for (qrVendas.First(); !qrVendas.Eof(); qrVendas.Next()) {
            const bool marcada = qrVendas.FieldByName("RENEG").AsString() == "T";
            qrVendas.Edit();
            // The test on soma avoids a division by zero when the marked sales add up to nothing.
            percentual.SetAsFloat(marcada && soma > 0 ? Arred(qrVendas.FieldByName("VLRLIQ").AsFloat() * 100 / soma, 4)
                                                      : 0);
            qrVendas.Post();
        }
        percentual.SetReadOnly(true);
        if (qrVendas.BookmarkValid(marca))
            qrVendas.GotoBookmark(marca);
        qrVendas.EnableControls();
    } catch (const std::exception&) {
        // The failure ends here with a message and is not passed on, so the controls must be
        // enabled again on this path too.
        qrVendas.EnableControls();
        ExibeMensagem("Erro em TfrmRenegocia.CalculaPercentualVenda!", "Erro.", TTipoMensagem::Erro);
    }
}

// Adds up the rows the filter lets through and returns the cursor to where it was. A closed
// qrRenegocia gives sums of zero.
TSomasRenegociacao TdmRenegocia::SomasRenegociacao() {
    TSomasRenegociacao s;
    if (!qrRenegocia.Active())
        return s;
    const TBookmark marca = qrRenegocia.GetBookmark();
    for (qrRenegocia.First(); !qrRenegocia.Eof(); qrRenegocia.Next()) {
        s.Valor += qrRenegocia.FieldByName("VLRPAR").AsFloat();
        s.Atualizado += qrRenegocia.FieldByName("JUROS").AsFloat();
        s.Base += qrRenegocia.FieldByName("VLRBASE").AsFloat();
    }
    if (qrRenegocia.BookmarkValid(marca))
        qrRenegocia.GotoBookmark(marca);
    return s;
}

// Copies the plan under the cursor into a plain structure, so the calculation functions work
// without the dataset. It does not move the cursor; the caller positions it.
TPlanoRenegociacao TdmRenegocia::PlanoDaLinha(TDataSet& pPlanos) {
    TPlanoRenegociacao p;
    auto num = [&pPlanos](const char* c) { return pPlanos.FieldByName(c).AsFloat(); };
    auto inteiro = [&pPlanos](const char* c) { return pPlanos.FieldByName(c).AsInteger(); };
    p.RenSob = pPlanos.FieldByName("RENSOB").AsString();
    p.DesJur = num("DESJUR"), p.JurRen = num("JURREN");
    p.PriIde = num("PRIIDE"), p.PriMin = num("PRIMIN"), p.PriMax = num("PRIMAX");
    p.EntVlr = pPlanos.FieldByName("ENTVLR").AsString() == "T";
    p.ParIde = inteiro("PARIDE"), p.ParMin = inteiro("PARMIN"), p.ParMax = inteiro("PARMAX");
    p.De1Ide = num("DE1IDE"), p.De1Min = num("DE1MIN"), p.De1Max = num("DE1MAX");
    // JURTOT is numeric: non-zero is true.
    p.JurTot = num("JURTOT") != 0;
    p.PraIde = inteiro("PRAIDE"), p.PraMin = inteiro("PRAMIN"), p.PraMax = inteiro("PRAMAX");
    p.Period = inteiro("PERIOD");
    return p;
}

// Reads the conditions as the row holds them now, so changes made to the plan row after
// PreparaPlanos are taken into account.
TCondicoes TdmRenegocia::CondicoesDaLinha(TDataSet& pPlanos) {
    TCondicoes c;
    c.QtdPar = pPlanos.FieldByName("QTDPAR").AsInteger();
    c.VlrEnt = pPlanos.FieldByName("VLRENT").AsFloat();
    c.VlrPar = pPlanos.FieldByName("VLRPAR").AsFloat();
    c.VlrDes = pPlanos.FieldByName("VLRDES").AsFloat();
    c.DatPri = pPlanos.FieldByName("DATPRI").AsDateTime();
    return c;
}

// Fills each plan row with the conditions CondicoesPadrao proposes for the given sums. False means
// that there is no plan to offer, and the user has already been told.
bool TdmRenegocia::PreparaPlanos(const TSomasRenegociacao& pSomas, TDateTime pHoje) {
    // 1.
    qrPlanos.Close();
    // Reopening brings the placeholders back to their initial values, so nothing calculated for an
    // earlier selection remains.
    qrPlanos.Open();
    if (qrPlanos.IsEmpty()) {
        ExibeMensagem("Não existem planos configurados para renegociação.", "Aviso.", TTipoMensagem::Informacao);
        return false;
    }
    // 2.
    for (const char* campo : {"VLRENT", "VLRPAR", "TAXDES", "VLRDES"})
        DefineFormatoCampo(qrPlanos.FieldByName(campo), 12, 4, true, 4);
    // 3.
    for (qrPlanos.First(); !qrPlanos.Eof(); qrPlanos.Next()) {
        const TPlanoRenegociacao plano = PlanoDaLinha(qrPlanos);
        const double total = TotalPlano(plano, pSomas.Valor, pSomas.Atualizado);
        qrPlanos.Edit();
        // For RENSOB "O" the column keeps the 0 it got from the SELECT.
        if (plano.RenSob != "O")
            qrPlanos.FieldByName("VLRBASE").SetAsFloat(total);
        // A plan without standard conditions stays in the list, with its quantities and values at
        // 0.
        if (const std::optional<TCondicoes> c = CondicoesPadrao(plano, total, pHoje)) {
            qrPlanos.FieldByName("QTDPAR").SetAsInteger(c->QtdPar);
            qrPlanos.FieldByName("VLRENT").SetAsFloat(c->VlrEnt);
            qrPlanos.FieldByName("VLRPAR").SetAsFloat(c->VlrPar);
            qrPlanos.FieldByName("VLRDES").SetAsFloat(c->VlrDes);
            qrPlanos.FieldByName("DATPRI").SetAsDateTime(c->DatPri);
            // With no instalments there is no second due date to work out, so an empty TDateTime
            // is stored.
            qrPlanos.FieldByName("DATSEG").SetAsDateTime(c->QtdPar > 0 ? SegundoVencimento(plano, c->DatPri)
                                                                       : TDateTime());
        }
        // Must come after the values are set: the OLD_ columns keep the figures as proposed, apart
        // from the ones that may be edited later.
        for (const char* campo : {"VLRENT", "VLRPAR", "VLRDES", "QTDPAR"})
            qrPlanos.FieldByName(std::string("OLD_") + campo).SetValue(qrPlanos.FieldByName(campo).Value());
        qrPlanos.Post();
    }
    // 4.
    qrPlanos.First();
    return true;
}

// Splits the plan's base over the instalments in proportion to JUROS. With a base of 1000 and a
// sum of 400, an instalment of 100 weighs 25 percent and gets 250. pSomaAtualizada must be the sum
// over these same rows, or the parts will not add up to the base; nothing is rounded here.
void TdmRenegocia::DistribuiValorBase(double pBasePlano, double pSomaAtualizada) {
    if (!qrRenegocia.Active())
        return;
    for (qrRenegocia.First(); !qrRenegocia.Eof(); qrRenegocia.Next()) {
        qrRenegocia.Edit();
        // A sum of zero gives no proportion to apply, so the instalments get 0 and the division is
        // avoided.
        qrRenegocia.FieldByName("VLRBASE").SetAsFloat(
            pSomaAtualizada == 0
                ? 0
                : pBasePlano * (qrRenegocia.FieldByName("JUROS").AsFloat() * 100 / pSomaAtualizada) / 100);
        qrRenegocia.Post();
    }
    qrRenegocia.First();
}

// Builds the new instalments from the plan under the cursor of qrPlanos. It can run as a preview
// before the sale exists, but the rows to be saved must be built after CriaVendaRenegociada, which
// gives them their key.
void TdmRenegocia::MontaSituacaoApos(TDateTime pAgora) {
    qrApos.Close();
    // The query is opened here for its columns, not to load existing instalments; the rows are
    // appended below.
    qrApos.ParamByName("FILCLI").SetAsString("");
    qrApos.ParamByName("CODCLI").SetAsString("");
    qrApos.Open();
    DefineFormatoCampo(qrApos.FieldByName("VLRPAR"), 12, 2, false, 2);
    if (!qrPlanos.Active() || qrPlanos.IsEmpty())
        return;
    const TCondicoes c = CondicoesDaLinha(qrPlanos);
    const TDateTime datSeg =
        qrPlanos.FieldByName("DATSEG").IsNull() ? TDateTime() : qrPlanos.FieldByName("DATSEG").AsDateTime();
    const int portador = qrPlanos.FieldByName("CODCOB").AsInteger();
    // Without the sale, CODFIL, SEQUEN and DOCUME are left blank in the rows.
    const bool temVenda = qr_VenApos.Active() && !qr_VenApos.IsEmpty();
    // The rows are written through every column, including ones locked by the previous run at the
    // end of this method.
    for (int i = 0; i < qrApos.FieldCount(); ++i)
        qrApos.Fields(i).SetReadOnly(false);
    for (const TParcelaApos& p : MontaParcelasApos(c, datSeg, pAgora)) {
        qrApos.Append();
        qrApos.FieldByName("CODFIL").SetAsString(temVenda ? qr_VenApos.FieldByName("CODFIL").AsString() : "");
        qrApos.FieldByName("SEQUEN").SetAsString(temVenda ? qr_VenApos.FieldByName("SEQUEN").AsString() : "");
        qrApos.FieldByName("DOCUME").SetAsString(temVenda ? qr_VenApos.FieldByName("DOCUME").AsString() : "");
        // NumPar is text, and std::stoi throws if it does not begin with a number.
        qrApos.FieldByName("NUMPAR").SetAsInteger(std::stoi(p.NumPar));
        qrApos.FieldByName("SUBPAR").SetAsString(" 0");
        qrApos.FieldByName("CODMOE").SetAsInteger(0);
        qrApos.FieldByName("SIGNAT").SetAsInteger(0);
        qrApos.FieldByName("FLGEST").SetAsString("A");
        qrApos.FieldByName("NUMECF").SetAsString("000");
        qrApos.FieldByName("PORTAD").SetAsInteger(portador);
        qrApos.FieldByName("RENORI").SetAsInteger(0);
        // Only the day is kept, without the time.
        qrApos.FieldByName("DATVEN").SetAsDateTime(DateOf(p.DatVen));
        qrApos.FieldByName("VLRPAR").SetAsFloat(p.VlrPar);
        qrApos.Post();
    }
    // From here on the user may adjust just the value and the due date; MarcaRenegociadas later
    // totals the values as they then stand.
    for (int i = 0; i < qrApos.FieldCount(); ++i) {
        const std::string nome = UpperCase(qrApos.Fields(i).FieldName());
        qrApos.Fields(i).SetReadOnly(nome != "VLRPAR" && nome != "DATVEN");
    }
    qrApos.First();
}

// Prepares the new sale as one cached row; the row reaches KV_VEN only with AplicaRenegociacao.
// The code and the sequence value are fetched now, because the instalments and the links of the
// old ones need the key before anything is saved.
void TdmRenegocia::CriaVendaRenegociada(const TGravacaoRenegociacao& pGravacao, const std::string& pCodSer) {
    TDbConnection& conexao = Conexao();
    // 1.
    const double numero = GeraNovoCodigo(true, "VEN", "Vendas", "KV_VEN", false, 6, pCodSer, pGravacao.CodFil, "CODSER",
                                         "NUMNOT", "CODFIL", qr_ProxVen);
    // A result below 1 means that no number was obtained, and the method stops before touching
    // qr_VenApos.
    if (numero < 1)
        throw Exception("Não foi possível encontrar o próximo código para Vendas.");
    const std::string numNot = PadLeft(IntToStr(static_cast<int64_t>(numero)), 6);
    // The lookups share the one dataset qrGeral: each call closes the result before it, and cli,
    // nat and cta are references to that same object. Values must therefore be copied out before
    // the next call, as the Variants below do.
    auto consulta = [this](const std::string& pSql) -> TDbDataSet& {
        qrGeral.Close();
        qrGeral.SQL().Clear();
        qrGeral.SQL().Add(pSql);
        return qrGeral;
    };
    consulta(vendalo::SQLProximoValorSequencia("sqven")).Open();
    const std::string sequen = PadLeft(Trim(qrGeral.FieldByName("SEQUEN").AsString()), 10);
    TDbDataSet& cli = consulta("SELECT FLGTIP FROM KV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    cli.ParamByName("FILCLI").SetAsString(filCli_);
    cli.ParamByName("CODCLI").SetAsString(codCli_);
    cli.Open();
    const Variant flgTip = cli.IsEmpty() ? Variant() : cli.FieldByName("FLGTIP").Value();
    consulta("SELECT FILPRE, CODPRE FROM KV_CFG").Open();
    const Variant filPre = qrGeral.IsEmpty() ? Variant() : qrGeral.FieldByName("FILPRE").Value();
    const Variant codPre = qrGeral.IsEmpty() ? Variant() : qrGeral.FieldByName("CODPRE").Value();
    // A nature, account or configuration that is not found does not stop the sale; the fields
    // concerned are left null.
    TDbDataSet& nat = consulta("SELECT CODTAB, FINANC, TRIBUT FROM TD_NAT WHERE NATDEN = :NATDEN");
    nat.ParamByName("NATDEN").SetAsInteger(NaturezaRenegociacao);
    nat.Open();
    const bool temNat = !nat.IsEmpty();
    const Variant codNat = temNat ? nat.FieldByName("CODTAB").Value() : Variant();
    const Variant financ = temNat ? nat.FieldByName("FINANC").Value() : Variant();
    const Variant tribut = temNat ? nat.FieldByName("TRIBUT").Value() : Variant();
    TDbDataSet& cta = consulta("SELECT FILCTA, SEQCTA, TIPCTA FROM TD_CTA WHERE CFGCOL = :CFGCOL");
    cta.ParamByName("CFGCOL").SetAsString("DIVIDAS RENEGOCIADAS");
    cta.Open();
    const bool temCta = !cta.IsEmpty();
    const Variant filCta = temCta ? cta.FieldByName("FILCTA").Value() : Variant();
    const Variant seqCta = temCta ? cta.FieldByName("SEQCTA").Value() : Variant();
    const Variant tipCta = temCta ? cta.FieldByName("TIPCTA").Value() : Variant();
    qrGeral.Close();
    const TDateTime agora = ObtemDataHoraServidor(conexao);

    // 2.
    TDbDataSet& v = qr_VenApos;
    // Closing and reopening discards a sale prepared earlier, so the dataset holds at most the one
    // inserted below.
    v.Close();
    v.Open();
    for (int i = 0; i < v.FieldCount(); ++i)
        v.Fields(i).SetReadOnly(false);
    v.Insert();
    auto texto = [&v](const char* c, const std::string& t) { v.FieldByName(c).SetAsString(t); };
    auto valor = [&v](const char* c, const Variant& x) { v.FieldByName(c).SetValue(x); };
    auto numeroCampo = [&v](const char* c, double x) { v.FieldByName(c).SetAsFloat(x); };
    texto("CODFIL", pGravacao.CodFil);
    texto("SEQUEN", sequen);
    texto("CODSER", pCodSer);
    texto("NUMNOT", numNot);
    texto("FILCLI", filCli_);
    texto("CODCLI", codCli_);
    v.FieldByName("DATHOR").SetAsDateTime(agora);
    texto("FLGEST", "A");
    // The values start at zero because the total comes from the new instalments, which may not be
    // built yet; MarcaRenegociadas fills VLRNOT and VLRLIQ.
    for (const char* c : {"VLRNOT", "VLRLIQ", "OUTTAX", "DESCON", "COMSOB", "CODDEV", "CNT_RO"})
        numeroCampo(c, 0);
    texto("FILUSU", pGravacao.FilUsu);
    texto("CODUSU", pGravacao.CodUsu);
    texto("OBSERV", "");
    AvancaSignat(true, v.FieldByName("SIGNAT"));
    texto("TIPNOT", "F");
    valor("FILCTA", filCta);
    valor("SEQCTA", seqCta);
    valor("TIPCTA", tipCta);
    valor("FLGTIP", flgTip);
    if (qrPlanos.Active() && !qrPlanos.IsEmpty()) {
        texto("FILPGT", qrPlanos.FieldByName("FILPGT").AsString());
        texto("CODPGT", qrPlanos.FieldByName("CODPGT").AsString());
    }
    // The user who saves is also recorded in FILVEN and CODVEN.
    texto("FILVEN", pGravacao.FilUsu);
    texto("CODVEN", pGravacao.CodUsu);
    valor("FILPRE", filPre);
    valor("CODPRE", codPre);
    texto("NUMECF", "000");
    valor("CODNAT", codNat);
    valor("FINANC", financ);
    valor("TRIBUT", tribut);
    for (const char* c : {"AUTENT", "CONSFI", "EMIDES", "EXPORT", "IMPRIM", "AVISTA", "LANVEN"})
        texto(c, "F");
    texto("UFLOJA", "T");
    texto("TITAVU", "T");
    texto("CODAVU", PreencheEsquerda(pCodSer, U'0', 2) + PreencheEsquerda(numNot, U'0', 6));
    texto("DUMMY", "I");
    // These come from the row under the cursor of qrVendas, so the cursor's position at the call
    // decides which sale supplies them.
    if (qrVendas.Active() && !qrVendas.IsEmpty())
        for (const char* c : {"FILCOB", "ENDCOB", "FILENT", "ENDENT", "FILFAT", "ENDFAT"})
            valor(c, qrVendas.FieldByName(c).Value());
    // Follows the layout of kDocume, with the "000" stored in NUMECF above; for "1" and a number
    // ending in 123 it reads like "000 / 1 - ...123". MontaSituacaoApos copies it to the
    // instalments.
    texto("DOCUME", "000 / " + pCodSer + " - " + numNot);
    v.Post();
}

// Returns -1 when the sale has no RENEGO yet, so that the caller's + 1 starts the count at 0. The
// maximum is taken here and not in SQL, where text would be compared character by character.
int TdmRenegocia::MaiorRenego(const std::string& pCodFil, const std::string& pSequen) {
    // RENEGO is text: compared as numbers, "10" is above "9".
    qrGeral.Close();
    qrGeral.SQL().Clear();
    qrGeral.SQL().Add("SELECT RENEGO FROM KV_REC WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND RENEGO IS NOT NULL");
    qrGeral.ParamByName("CODFIL").SetAsString(pCodFil);
    qrGeral.ParamByName("SEQUEN").SetAsString(pSequen);
    qrGeral.Open();
    int maior = -1;
    // Text that is not a number counts as -1 and so cannot raise the result.
    for (qrGeral.First(); !qrGeral.Eof(); qrGeral.Next())
        maior = std::max(maior, StrToIntDef(Trim(qrGeral.Fields(0).AsString()), -1));
    qrGeral.Close();
    return maior;
}

// Closes the selected instalments in the cache, links them to the new sale and gives that sale its
// total. Run it after the new instalments are final, since the total is read from qrApos.
void TdmRenegocia::MarcaRenegociadas(const TGravacaoRenegociacao& pGravacao) {
    if (!qr_VenApos.Active() || qr_VenApos.IsEmpty())
        throw Exception("A venda renegociada não foi criada.");
    if (!qrRenegocia.Active() || qrRenegocia.IsEmpty())
        return;
    const std::string filRen = qr_VenApos.FieldByName("CODFIL").AsString();
    const std::string seqRen = qr_VenApos.FieldByName("SEQUEN").AsString();
    for (qrRenegocia.First(); !qrRenegocia.Eof(); qrRenegocia.Next()) {
        // The highest number is read from the database, where the changes of this loop are not yet
        // written. The instalments of one sale therefore share a number: if 0 and 1 are stored,
        // each of them gets 2.
        const int renego =
            MaiorRenego(qrRenegocia.FieldByName("CODFIL").AsString(), qrRenegocia.FieldByName("SEQUEN").AsString()) + 1;
        qrRenegocia.Edit();
        qrRenegocia.FieldByName("PAGAME").SetAsDateTime(DateOf(pGravacao.Pagamento));
        qrRenegocia.FieldByName("FILUSU").SetAsString(pGravacao.FilUsu);
        qrRenegocia.FieldByName("CODUSU").SetAsString(pGravacao.CodUsu);
        // This is the value that closes the instalment. The UPDATE still requires 'A' in the
        // table, so the change from open to closed happens once.
        qrRenegocia.FieldByName("FLGEST").SetAsString("C");
        // FILREN and SEQREN carry the key of the sale that replaces the instalment.
        qrRenegocia.FieldByName("FILREN").SetAsString(filRen);
        qrRenegocia.FieldByName("SEQREN").SetAsString(seqRen);
        qrRenegocia.FieldByName("RENEGO").SetAsString(IntToStr(renego));
        qrRenegocia.Post();
    }
    qrRenegocia.First();
    // Summed from the instalments instead of the plan, so that values edited after the calculation
    // are included and the sale matches its instalments.
    double total = 0;
    if (qrApos.Active())
        for (qrApos.First(); !qrApos.Eof(); qrApos.Next())
            total += qrApos.FieldByName("VLRPAR").AsFloat();
    qrApos.First();
    qr_VenApos.Edit();
    qr_VenApos.FieldByName("VLRNOT").SetAsFloat(total);
    qr_VenApos.FieldByName("DESCON").SetAsFloat(0);
    qr_VenApos.FieldByName("VLRLIQ").SetAsFloat(total);
    // A blank contract is stored as null, while text that is not a number becomes 0.
    if (Trim(pGravacao.CodCtr).empty())
        qr_VenApos.FieldByName("CODCTR").Clear();
    else
        qr_VenApos.FieldByName("CODCTR").SetAsInteger(StrToIntDef(Trim(pGravacao.CodCtr), 0));
    qr_VenApos.Post();
}

// Writes the prepared sale, the closed and the new instalments, the KV_REN record and the state of
// the old sales as one unit. The cursor of qrPlanos must still be on the chosen plan, since the
// record takes its figures from there.
void TdmRenegocia::AplicaRenegociacao(const TGravacaoRenegociacao& pGravacao) {
    TDbConnection& conexao = Conexao();
    // Inside a caller's transaction this method neither commits nor rolls back; it ends only a
    // transaction it started itself.
    const bool propria = !conexao.InTransaction();
    if (propria)
        conexao.StartTransaction();
    try {
        // The sale goes first, because the rows of the next two steps refer to its key. If an old
        // instalment is no longer open, the second step fails before the new ones are inserted.
        qr_VenApos.ApplyUpdates();
        qrRenegocia.ApplyUpdates();
        qrApos.ApplyUpdates();
        TDbQuery ren(&conexao);
        ren.SQL().Add("INSERT INTO KV_REN (CODFIL, FILCLI, CODCLI, FILUSU, CODUSU, FILPGT, CODPGT, VLRPRI, VLRPAR, "
                      "QTDPAR, DATPRI, DATSEQ, DATOPE) VALUES (:CODFIL, :FILCLI, :CODCLI, :FILUSU, :CODUSU, :FILPGT, "
                      ":CODPGT, :VLRPRI, :VLRPAR, :QTDPAR, :DATPRI, :DATSEQ, AGORA())");
        ren.ParamByName("CODFIL").SetAsString(pGravacao.CodFil);
        ren.ParamByName("FILCLI").SetAsString(filCli_);
        ren.ParamByName("CODCLI").SetAsString(codCli_);
        ren.ParamByName("FILUSU").SetAsString(pGravacao.FilUsu);
        ren.ParamByName("CODUSU").SetAsString(pGravacao.CodUsu);
        ren.ParamByName("FILPGT").SetAsString(qrPlanos.FieldByName("FILPGT").AsString());
        ren.ParamByName("CODPGT").SetAsString(qrPlanos.FieldByName("CODPGT").AsString());
        // The down payment VLRENT is stored as VLRPRI.
        ren.ParamByName("VLRPRI").SetAsFloat(qrPlanos.FieldByName("VLRENT").AsFloat());
        ren.ParamByName("VLRPAR").SetAsFloat(qrPlanos.FieldByName("VLRPAR").AsFloat());
        ren.ParamByName("QTDPAR").SetAsInteger(qrPlanos.FieldByName("QTDPAR").AsInteger());
        ren.ParamByName("DATPRI").SetAsDate(DateOf(qrPlanos.FieldByName("DATPRI").AsDateTime()));
        ren.ParamByName("DATSEQ").SetAsDate(DateOf(pGravacao.DatSeq));
        ren.ExecSQL();
        TDbQuery venda(&conexao);
        // COALESCE lets a sale never renegotiated count from 0 to 1. With FLGEST 'Y' the sale no
        // longer meets the FLGEST = 'A' test of qrVendas and is not offered again.
        venda.SQL().Add("UPDATE KV_VEN SET QTDREN = COALESCE(QTDREN, 0) + 1, FLGEST = 'Y' WHERE CODFIL = :CODFIL AND "
                        "SEQUEN = :SEQUEN");
        const TBookmark marca = qrVendas.GetBookmark();
        for (qrVendas.First(); !qrVendas.Eof(); qrVendas.Next()) {
            // Only the marked sales change state; the same prepared statement is rebound for each
            // of them.
            if (qrVendas.FieldByName("RENEG").AsString() != "T")
                continue;
            venda.ParamByName("CODFIL").SetAsString(qrVendas.FieldByName("CODFIL").AsString());
            venda.ParamByName("SEQUEN").SetAsString(qrVendas.FieldByName("SEQUEN").AsString());
            venda.ExecSQL();
        }
        if (qrVendas.BookmarkValid(marca))
            qrVendas.GotoBookmark(marca);
        if (propria)
            conexao.Commit();
    } catch (...) {
        // The exception goes on to the caller after the rollback, so whoever owns an outer
        // transaction can decide about it.
        if (propria && conexao.InTransaction())
            conexao.Rollback();
        throw;
    }
    // Reached only when the writes succeeded: the cached changes are dropped here and not earlier,
    // so that after a failure they are still pending.
    for (TDataSet* d :
         {static_cast<TDataSet*>(&qr_VenApos), static_cast<TDataSet*>(&qrRenegocia), static_cast<TDataSet*>(&qrApos)})
        d->CommitUpdates();
}

// The filter flag is cleared before closing, so that qrVendas does not open filtered the next
// time.
void TdmRenegocia::Fecha() {
    qrVendas.SetFiltered(false);
    for (TDataSet* d : DataSets())
        d->Close();
}

// Registers the module under the name that dmRenegocia() asks for; the two texts must stay equal.
void RegistraModuloRenegocia() {
    GaranteModulo<TModuloDados<TdmRenegocia>>("TdmRenegocia");
}

TdmRenegocia& dmRenegocia() {
    return ModuloDados<TdmRenegocia>("TdmRenegocia");
}
