// The start of a new DAV on the document: the new header with its items, plan and tables, then the header's
// defaults once the new header is in, its consumer customer, the configuration's vehicle, the seller and user, the
// approval and separation states.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TelaPedix.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/dialogs/LeCampoUsuario.h"
#include "sales/dialogs/TSequence.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <exception>
#include <string>

namespace {

using campos_linha::TextoOuNulo;

// A closed dataset, an empty one and a missing field all count as null, so callers can test a
// configuration row that may not be there without checking it first.
bool Nulo(TDataSet& d, const char* pCampo) {
    TField* f = d.Active() && !d.IsEmpty() ? d.FindField(pCampo) : nullptr;
    return !f || f->IsNull();
}

// A column the dataset does not carry is skipped silently, so this suits fields that not every
// header query brings.
void Limpa(TDataSet& d, const char* pCampo) {
    if (TField* f = d.FindField(pCampo))
        f->Clear();
}

// Constant values of a new header.
struct TValorNovo {
    const char* Campo;
    const char* Valor;
};
// Written as text straight after the Append. The bracket markers are stored exactly as spelled
// here, including the reversed pairs such as ]E[ against [E].
constexpr TValorNovo kValoresNovo[] = {
    {"NOVO_ORCAMENTO", "T"}, {"FLGEST", "A"},         {"EMIDES", "F"},         {"INSERINDO", "T"},
    {"SIGNAT", "2"},         {"TELEVE", "F"},         {"EXPIROU", "T"},        {"NATURE", "0"},
    {"ONEXPANDIDO", "]E["},  {"OFFEXPANDIDO", "[E]"}, {"ONCOMPRIMIDO", "]C["}, {"OFFCOMPRIMIDO", "[C]"},
    {"ONOITAVOS", "]8["},    {"ONSEXTOS", "]6["},
};
// Kept apart from the text values because these are written as floating-point numbers. They start
// at zero rather than null, so later reads find a number.
constexpr const char* kZerosNovo[] = {"TOTITE", "TOTITESUB",   "TOTSUB",      "TOTVLRIPIFRE", "TOTDESITE",  "TOTENTITE",
                                      "JURPAR", "VLRDES_ACRE", "VLRDES_DESC", "TAXDES_ACRE",  "TAXDES_DESC"};

// True when the statement answers a row; false on any error, the open transaction kept usable.
bool ExisteLinha(TDbConnection& db, const std::string& pSql) {
    // Read once, so that the savepoint, its release and the rollback all follow the same answer.
    // Outside a transaction none of the three is issued.
    const bool ponto = db.InTransaction();
    try {
        // Some databases, PostgreSQL among them, refuse every further statement in a transaction
        // after one fails. Rolling back to this point undoes only the look-up and keeps the
        // caller's pending work.
        if (ponto)
            db.Savepoint("existe_linha");
        bool tem = false;
        {
            // The inner block destroys the query before the savepoint is released, so no cursor of
            // this look-up is still open by then.
            TDbQuery q(&db);
            q.SQL().SetText(pSql);
            q.Open();
            tem = !q.IsEmpty();
        }
        if (ponto)
            db.ReleaseSavepoint("existe_linha");
        return tem;
    } catch (const std::exception&) {
        if (ponto)
            db.RollbackToSavepoint("existe_linha");
        return false;
    }
}

// The first row only, in the dialect of the database.
std::string UmaLinha() {
    // The condition filters nothing out; it gives the statement a WHERE before the limit text is
    // added. The leading space lets callers glue the result directly to a table name.
    return " WHERE 1 = 1" + vendalo::LimiteLinhasSQL(1, "T");
}

} // namespace

// Returns false only when the plan update reports failure. By then the header has been appended
// and the items opened, and nothing here undoes that; the price table steps and the closing log
// line are skipped.
bool TDocumentoPedix::IniciaNovoPedido(const std::string& FilPre, const std::string& CodPre) {
    TSessao& s = Sessao();
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    // 1.
    EscreveLogPedido("LePedido", "");
    EscreveLogPedido("LePedido", "****** Novo Pedido ******");
    dm.AbreQueryPedidoSimples();
    Tela().MostraNovoPedido();
    // 2.
    {
        // Lives until the end of this block, so all the header writes fall within its scope, while
        // the item query and the screen calls further down run after it is gone.
        TControlesDesligados desligados(cab);
        cab.Append();
        // The new header starts without a key. The same three fields are passed to the item query
        // in step 3, and IniciaDav later fills CODFIL and TIPPED but not NUMPED.
        for (const char* campo : {"CODFIL", "TIPPED", "NUMPED"})
            cab.FieldByName(campo).Clear();
        for (const TValorNovo& v : kValoresNovo)
            cab.FieldByName(v.Campo).SetAsString(v.Valor);
        // Must come after the Append and the clearing of NUMPED, because it derives NUMPED2 from
        // that number and writes into the current header row.
        VerificaEmitente();
        // Counts whole days from today: on the 10th, the checked menu option gives the 11th and
        // the unchecked one the 12th.
        cab.FieldByName("DATENT").SetAsDateTime(Date() + (Tela().MenuMarcado("mn24h") ? 1 : 2));
        TextoOuNulo(cab, "FILPRE", FilPre);
        TextoOuNulo(cab, "CODPRE", CodPre);
        // The plan is stored twice, joined here and split into FILPGT and CODPGT below. With
        // branch 01 and code 003 this field holds 01003, so a change to one form must reach the
        // other.
        TextoOuNulo(cab, "FILCODPLA", s.ConsumidorPlanoFilial + s.ConsumidorPlanoCodigo);
        TextoOuNulo(cab, "FILPGT", s.ConsumidorPlanoFilial);
        TextoOuNulo(cab, "CODPGT", s.ConsumidorPlanoCodigo);
        for (const char* campo : kZerosNovo)
            cab.FieldByName(campo).SetAsFloat(0);
        cab.FieldByName("APRCLI").SetAsString(ConfigLogico("Config", "ControlaAprovacaoCliente") ? "A" : "1");
        TextoOuNulo(cab, "ENVIAR_ENTREGA", EnviarEntrega);
        if (!ComandaNova.empty())
            cab.FieldByName("NUMBLO").SetAsString(ComandaNova);
        // Blank or non-numeric configuration text becomes 0, and converting back to text
        // normalises the rest: " 06 " is stored as "6".
        const int tipoEntrega = StrToIntDef(Trim(ConfigTexto("Config", "Transportadora")), 0);
        cab.FieldByName("TIPENT").SetAsString(IntToStr(tipoEntrega));
        TextoOuNulo(cab, "FILALC", FilialPedido);
        TextoOuNulo(cab, "PATPED", Campo(dm.qr_fil, "PATPED"));
        // Without SempreReserva the field is left alone here. With it, delivery type 6 gives F
        // only if the exception setting is also on; otherwise T. IniciaDav decides the field again
        // from the TIPENT then in the header, and writes F when SempreReserva is off.
        if (ConfigLogico("Config", "SempreReserva"))
            cab.FieldByName("ESTA_RESERVADO")
                .SetAsString(tipoEntrega == 6 && ConfigLogico("Config", "SempreReservaExcetoApenasOrcamento") ? "F"
                                                                                                              : "T");
        // The two parts are joined before trimming, so one filled part is enough to apply the
        // restricted customer.
        if (s.VLDCLIEXT && !Trim(ClienteRestricaoFilial + ClienteRestricaoCodigo).empty())
            AtualizaParceiro(ClienteRestricaoFilial, ClienteRestricaoCodigo);
        // Cleared last, so anything the calls above put there is dropped. A null CODVEI is also
        // what makes IniciaDav take the vehicle from the configuration.
        Limpa(cab, "CODVEI");
        Limpa(cab, "CODFRE");
    }
    // 3.
    dm.AbreQueryItens(Campo(cab, "CODFIL"), Campo(cab, "TIPPED"), Campo(cab, "NUMPED"), Campo(cab, "FILPRE"),
                      Campo(cab, "CODPRE"), FilialPedido, "IOR.NUMITE", true);
    Tela().MostraFarmacia(s.TIPFAR);
    if (UsaServicos)
        AbreServicos(cab);
    // 4.
    dm.qr_Plano.SetFilter(std::string(PlanosSemCategoria) + " AND APLICA <> 5");
    // The filter text is set before filtering is switched on, and First then lands on the first
    // plan that passes it.
    dm.qr_Plano.SetFiltered(true);
    dm.qr_Plano.First();
    // Starts as true because ExecutaParte may not call the lambda at all; a skipped step then
    // counts as success. The lambda writes this local by reference and the result is read right
    // after the call.
    bool planoAtualizado = true;
    ExecutaParte(TGatilhoCalculo::LePedido, TCondicaoPasso::LeituraNovo, "LePedido",
                 [&](TPassoCalculo) { planoAtualizado = AtualizaPlano(true); });
    if (!planoAtualizado)
        return false;
    // 5.
    dm.qr_TabPre.SetFilter(TabelasSemCategoria);
    dm.qr_TabPre.SetFiltered(true);
    dm.qr_TabPre.First();
    // The branch comes from the argument, but the code comes from Precos, not from CodPre.
    MostraTabela(FilPre, Precos.CodigoTabelaMostrada);
    TintasNaFila = false;
    numeroItem_->Zera();
    Tela().VerificaVendaConsumidor();
    DoAlteraTabela(false);
    EscreveLogPedido("LePedido", "****** FIM Novo Pedido ******");
    return true;
}

void TDocumentoPedix::VerificaEmitente() {
    EscreveLogPedido("VerificaEmitente", "1");
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDbDataSet& q = dm.qr_UsoGeral;
    // qr_UsoGeral is shared with TintasEnviadasFila. Any result a caller still has open in it is
    // lost here, so its values must be copied out before this call.
    q.Close();
    q.SQL().SetText("SELECT RAZSOC, CGCFIL FROM TD_FIL WHERE CODFIL = :CODFIL");
    q.ParamByName("CODFIL").SetAsString(FilialPedido);
    q.Open();
    EnsureEditing(cab);
    cab.FieldByName("RAZSOC").SetAsString(Campo(q, "RAZSOC"));
    cab.FieldByName("CGCFIL").SetAsString(Campo(q, "CGCFIL"));
    // Closed only after both fields have been copied, since a closed query has no row to read.
    q.Close();
    cab.FieldByName("NUMPED2").SetAsString("00" + Campo(cab, "NUMPED"));
    EscreveLogPedido("VerificaEmitente", "2");
}

void TDocumentoPedix::MostraTabela(const std::string& pFilial, const std::string& pCodigo) {
    Tela().ListaTabelasPreco();
    std::string descricao;
    Precos.TabelaPrecos(pFilial, pCodigo, descricao);
    Tela().MostraTabelaPreco(descricao);
}

void TDocumentoPedix::AbreServicos(TDataSet& pCabecalho) {
    TDbDataSet& q = Dados().qr_Servicos;
    // Parameters take effect on opening, so the query is closed first and reopened for the key of
    // the given header.
    q.Close();
    q.ParamByName("CODFIL").SetAsString(Campo(pCabecalho, "CODFIL"));
    q.ParamByName("TIPPED").SetAsString(Campo(pCabecalho, "TIPPED"));
    q.ParamByName("NUMPED").SetAsString(Campo(pCabecalho, "NUMPED"));
    q.Open();
    // The display formats are applied after each opening, when the fields can be looked up; a
    // missing column is skipped.
    if (TField* f = q.FindField("PERSER"))
        DefineFormatoCampo(*f, 12, 3, true, 0);
    if (TField* f = q.FindField("VLRCUS"))
        DefineFormatoCampo(*f, 12, 2, true, 0);
}

// Steps 5, 6, 7, 8 and 10 respect values already in the header, while type, validity date, user,
// seller, reservation and the approval and separation states are overwritten. Running it on a DAV
// already in progress would therefore reset those.
void TDocumentoPedix::IniciaDav() {
    EscreveLogPedido("IniciaDav", "1");
    TSessao& s = Sessao();
    TdmPedix& dm = Dados();
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
    // 1.
    if (!IsEditing(itens))
        itens.Insert();
    NumeroPendente = true;
    MarcaSugestao = false;
    // 2.
    EnsureEditing(cab);
    cab.FieldByName("DAV_GRAVAR").SetAsString("T");
    TextoOuNulo(cab, "CODFIL", s.FilialAtual);
    TextoOuNulo(cab, "TIPPED", TipoEscolhido);
    cab.FieldByName("ATU_EM").SetAsDateTime(Now());
    // The branch and code only make sense as a pair: branch 01 with an empty code clears both.
    if (Campo(cab, "FILPRE").empty() || Campo(cab, "CODPRE").empty()) {
        cab.FieldByName("FILPRE").Clear();
        cab.FieldByName("CODPRE").Clear();
    }
    // 3.
    if (NaoEnviaNfp)
        cab.FieldByName("DOCNFP").SetAsString("00000000000000");
    else if (EnviaNfp && !Trim(DocumentoNfp).empty())
        cab.FieldByName("DOCNFP").SetAsString(Trim(DocumentoNfp));
    // 4.
    cab.FieldByName("DATVAL").SetAsDateTime(Date() + s.ValidadeOrcamento);
    // 5.
    const std::string cliente = Campo(cab, "FILCLI") + Campo(cab, "CODCLI");
    // Also true when the header already holds the consumer customer, whose address fields are then
    // rewritten. Another customer keeps its own, and step 6 only fills its blank address numbers
    // with 1.
    if (Trim(cliente).empty() || cliente == s.ConsumidorFilial + s.ConsumidorCodigo) {
        TextoOuNulo(cab, "FILCLI", s.ConsumidorFilial);
        TextoOuNulo(cab, "CODCLI", s.ConsumidorCodigo);
        for (const char* campo : {"FILENT", "FILCOB", "FILFAT"})
            TextoOuNulo(cab, campo, s.ConsumidorFilial);
        for (const char* campo : {"NUMENT", "NUMCOB", "NUMFAT"})
            cab.FieldByName(campo).SetAsString("1");
        Tela().VerificaVendaConsumidor();
    }
    // 6.
    if (!Trim(Campo(cab, "FILCLI") + Campo(cab, "CODCLI")).empty())
        for (const char* campo : {"NUMCOB", "NUMENT", "NUMFAT"})
            if (Campo(cab, campo).empty())
                cab.FieldByName(campo).SetAsString("1");
    // 7.
    if (Nulo(cab, "CODFIN"))
        cab.FieldByName("CODFIN").SetAsInteger(0);
    // 8. The configuration's vehicle comes with its weight and freight policy (DVEI_ columns, or the
    // vehicle's own names).
    if (Nulo(cab, "CODVEI")) {
        TDataSet& cfg = dm.qr_CFG;
        // Tries the prefixed column first, then the plain name. A closed or empty configuration,
        // or one with neither column, yields null instead of an error.
        const auto veiculo = [&](const char* pCampo, const char* pAlternativo) {
            TField* f = cfg.Active() && !cfg.IsEmpty() ? cfg.FindField(pCampo) : nullptr;
            if (!f && cfg.Active() && !cfg.IsEmpty())
                f = cfg.FindField(pAlternativo);
            return f ? f->Value() : Variant::Null();
        };
        // A closed or empty configuration also takes this branch, so the else can read VEI_ORC
        // directly.
        if (Nulo(cfg, "VEI_ORC")) {
            cab.FieldByName("CODVEI").Clear();
            cab.FieldByName("PESMAX").Clear();
        } else {
            cab.FieldByName("CODVEI").SetValue(cfg.FieldByName("VEI_ORC").Value());
            cab.FieldByName("PESMAX").SetValue(veiculo("DVEI_PESMAX", "PESMAX"));
        }
        // Set in both cases, even when no vehicle was configured, and before the screen call that
        // deals with freight editing.
        cab.FieldByName("CODFRE").SetValue(veiculo("DVEI_CODFRE", "CODFRE"));
        Tela().HabilitaEdicaoFrete();
    }
    // 9.
    TextoOuNulo(cab, "FILUSU", s.UsuarioFilial);
    // The seller starts out as the logged-in user. The name look-ups below read these codes back
    // from the header, so they must stay after these four writes.
    TextoOuNulo(cab, "FILVEN", s.UsuarioFilial);
    TextoOuNulo(cab, "CODUSU", s.UsuarioCodigo);
    TextoOuNulo(cab, "CODVEN", s.UsuarioCodigo);
    TDbConnection* db = &dm.Conexao();
    TextoOuNulo(cab, "VEND_APEUSU", LeCampoUsuario(Campo(cab, "FILVEN"), Campo(cab, "CODVEN"), "APEUSU", db));
    TextoOuNulo(cab, "VEND_NOMUSU", LeCampoUsuario(Campo(cab, "FILVEN"), Campo(cab, "CODVEN"), "NOMUSU", db));
    TextoOuNulo(cab, "SUP_APEUSU", LeCampoUsuario(Campo(cab, "FILUSU"), Campo(cab, "CODUSU"), "APEUSU", db));
    TextoOuNulo(cab, "SUP_NOMUSU", LeCampoUsuario(Campo(cab, "FILUSU"), Campo(cab, "CODUSU"), "NOMUSU", db));
    // 10.
    if (TipoEscolhido == "P" && Campo(cab, "CHVAPR").empty())
        cab.FieldByName("CHVAPR").SetAsString("0");
    // 11.
    if (ConfigLogico("Config", "SempreReserva"))
        cab.FieldByName("ESTA_RESERVADO")
            .SetAsString(Campo(cab, "TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
                                 ConfigLogico("Config", "SempreReservaExcetoApenasOrcamento")
                             ? "F"
                             : "T");
    else
        cab.FieldByName("ESTA_RESERVADO").SetAsString("F");
    // 12.
    cab.FieldByName("APROVA").SetAsString("E");
    cab.FieldByName("SEPARA").SetAsString("F");
    EscreveLogPedido("IniciaDav", "2");
}

// The arguments come as branch, number, type, not in the branch, type, number order used for
// header keys elsewhere. All are strings, so a swapped pair compiles and simply finds nothing.
bool TDocumentoPedix::TintasEnviadasFila(const std::string& CodFil, const std::string& NumPed,
                                         const std::string& TipPed) {
    EscreveLogPedido("TintasEnviadasFila", "1");
    TDbDataSet& q = Dados().qr_UsoGeral;
    try {
        q.Close();
        q.SQL().SetText("SELECT 1 FROM KV_BSC WHERE FILPED = :FILPED AND NUMPED = :NUMPED AND TIPPED = :TIPPED"
                        " AND FLGORI = 'O' AND FLGEST = 'F'");
        q.ParamByName("FILPED").SetAsString(CodFil);
        q.ParamByName("NUMPED").SetAsString(NumPed);
        q.ParamByName("TIPPED").SetAsString(TipPed);
        q.Open();
        // The answer is taken before closing, because the result is gone afterwards.
        const bool enviadas = !q.IsEmpty();
        q.Close();
        return enviadas;
    } catch (const std::exception&) {
        // a failed look-up counts as no tint in the queue
        q.Close();
        return false;
    }
}

// One row in KV_TIN is enough, whatever its branch. A failed query, for instance on a database
// without that table, also answers false and cannot be told apart from an empty table.
bool TDocumentoPedix::ExisteSistemaTintometrico() {
    EscreveLogPedido("ExisteSistemaTintometrico", "1");
    return ExisteLinha(Dados().Conexao(), "SELECT CODFIL, SEQUEN FROM KV_TIN" + UmaLinha());
}

// Follows the same rule on KV_LIS: the content of the row is not examined, only its existence.
bool TDocumentoPedix::ExisteListaPresente() {
    EscreveLogPedido("ExisteListaPresente", "1");
    return ExisteLinha(Dados().Conexao(), "SELECT CODFIL, SEQUEN FROM KV_LIS" + UmaLinha());
}
