/*
 * Turns the criteria of the DAV search into one SQL statement with its parameters, and serves the
 * small look-ups that go with it. FiltrosEmVigor evaluates the rule table into a bitset, and
 * PossuiCondicao reads the same table to tell whether those bits make a search. MontaPesquisa
 * takes the criteria together with the bitset, so both must come from the same state of the
 * dialog. It leaves the result closed, and opening it is a separate step. Each look-up closes its
 * own dataset before opening it again, so a call replaces the rows of the previous one.
 */
#include "sales/followup/KVDLCORD.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"

namespace {

// Text of blanks alone counts as not filled, so it puts no filter in force.
bool Preenchido(const std::string& s) {
    return !Trim(s).empty();
}

// When each filter is in force, and whether it alone makes a search.
struct TRegraFiltro {
    TFiltroDav Filtro;
    // False for a filter that just narrows others: with fdProduto alone PossuiCondicao answers
    // false.
    bool Conta;
    // A plain function pointer, to which lambdas without captures convert; this lets the table be
    // constexpr.
    bool (*EmVigor)(const TCriteriosDav&);
};

// Some rules look beyond their own control. A filled Bloco puts fdPeriodo out of force, fdMotivo
// and fdSemOrcamento need chAprov, and fdTarefa needs Tipo "S". With both dates given and Bloco
// "12", fdBloco is in force and fdPeriodo is not, so the DAV is found whatever its date.
constexpr TRegraFiltro kRegras[] = {
    {fdSituacao, true, [](const TCriteriosDav& c) { return c.ckSituacao && !c.Situacao.empty(); }},
    {fdSituacaoItem, false, [](const TCriteriosDav& c) { return c.ckSituacaoItem && !c.SituacaoItem.empty(); }},
    {fdTipo, true, [](const TCriteriosDav& c) { return c.ckOperacao && !c.Tipo.empty(); }},
    {fdFilial, true, [](const TCriteriosDav& c) { return c.chFilial && !c.Filial.empty(); }},
    {fdVendedor, true, [](const TCriteriosDav& c) { return c.chVendedor && !c.Vendedor.empty(); }},
    {fdCliente, true, [](const TCriteriosDav& c) { return c.chCliente && Preenchido(c.FilCli); }},
    {fdProduto, false, [](const TCriteriosDav& c) { return c.chProduto && Preenchido(c.Referencia); }},
    {fdPeriodo, true,
     [](const TCriteriosDav& c) { return c.DataInicial.Val != 0 && c.DataFinal.Val != 0 && !Preenchido(c.Bloco); }},
    {fdBloco, true, [](const TCriteriosDav& c) { return Preenchido(c.Bloco); }},
    {fdReserva, true, [](const TCriteriosDav& c) { return Preenchido(c.Reserva); }},
    {fdPlacas, true, [](const TCriteriosDav& c) { return Preenchido(c.Placas); }},
    {fdKm, true, [](const TCriteriosDav& c) { return Preenchido(c.Km); }},
    {fdAprovacao, true, [](const TCriteriosDav& c) { return c.chAprov; }},
    {fdMotivo, false, [](const TCriteriosDav& c) { return c.chAprov && c.MotivoVisivel && !c.Motivo.empty(); }},
    {fdSemOrcamento, false, [](const TCriteriosDav& c) { return c.chAprov && !c.ckTipoEntrega; }},
    {fdTarefa, false,
     [](const TCriteriosDav& c) { return c.Tipo == "S" && c.chSituacao && !c.FlgSit.empty() && !c.TipFlgSit.empty(); }},
    {fdAprCli, true, [](const TCriteriosDav& c) { return c.chAprCli; }},
    {fdUnidade, false, [](const TCriteriosDav& c) { return c.ckCtr; }},
    {fdComandas, false, [](const TCriteriosDav& c) { return c.OcultarComandas; }},
};
// Stops the build when a filter is added to the enum without a rule. It compares counts only, so
// each filter must still have exactly one row.
static_assert(std::size(kRegras) == fdQuantidadeFiltros);

// Columns of the result, the customer and seller joins and the delivery-type text.
constexpr const char* kSelecao =
    R"(SELECT ORC.CODFIL, ORC.TIPPED, ORC.NUMPED, LPAD(ORC.NUMPED, 10, '0') AS LPNPED, ORC.PED_EM,
       ORC.DATENT, ORC.VLRTOT, ORC.PLACAS, ORC.QTD_KM, CLI.FILCLI || '/' || TRIM(CLI.CODCLI) AS CODCLI,
       CLI.NOMCLI || ' ' || COALESCE(CLI.ULTNOM, '') AS NOMCLI, DOM.DESDOM AS DESENT, ORC.FLGEST, USU.APEUSU,
       ORC.APRCLI, ORC.PREDAV,
       CASE ORC.PREDAV WHEN 'D' THEN 'DAV' WHEN 'P' THEN 'Pré-Venda' ELSE '' END AS DESPREDAV, ORC.NUMBLO,
       CASE ORC.TIPPED WHEN 'O' THEN 'DAV' WHEN 'S' THEN 'DAV-OS' WHEN 'P' THEN 'Pré-Venda' ELSE '' END AS DES_TIPPED,
       ORC.FLGBON
  FROM KV_ORC ORC
 INNER JOIN KV_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI
  LEFT JOIN KV_USU USU ON USU.FILUSU = ORC.FILVEN AND USU.CODUSU = ORC.CODVEN
  LEFT JOIN KV_DOM DOM ON DOM.CODARQ = 'ORC' AND DOM.CODCHR = ORC.TIPENT AND DOM.NOMCPO = 'TIPENT'
 WHERE 1 = 1)";

// The beginning of a correlated subquery on the items of the outer ORC row. Users of it append
// further IOR conditions and close the parenthesis themselves.
const std::string kItemDoPedido =
    "SELECT 1 FROM KV_IOR IOR WHERE IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = ORC.NUMPED";

// An item tied to a KV_TIN row shows that row's description, otherwise the product's name. The
// test on BSC.FLGEST stands in the join and not in WHERE, so that an item without such a tie still
// appears.
constexpr const char* kItens = R"(SELECT IPR.REFPRO,
       CASE WHEN TIN.CODFIL IS NOT NULL THEN TRIM(COALESCE(TIN.DESMAT, '') || ' ' || COALESCE(TIN.ESPMAT, ''))
            ELSE IPR.NOMPRO END AS NOMPRO,
       IOR.NUMITE, IOR.QTDITE, IOR.VLRITE, IOR.FLGEST
  FROM KV_IOR IOR
  LEFT JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT AND IPR.CODCOR = IOR.CODCOR
                      AND IPR.CODTAM = IOR.CODTAM
  LEFT JOIN KV_BSC BSC ON BSC.FILPED = IOR.CODFIL AND BSC.TIPPED = IOR.TIPPED AND BSC.NUMPED = IOR.NUMPED
                      AND BSC.ITEPED = IOR.NUMITE AND COALESCE(BSC.FLGEST, ' ') <> 'C'
  LEFT JOIN KV_TIN TIN ON TIN.CODFIL = BSC.FILTIN AND TIN.SEQUEN = BSC.SEQTIN
 WHERE IOR.CODFIL = :CODFIL AND IOR.NUMPED = :NUMPED AND IOR.TIPPED = :TIPPED
 ORDER BY IOR.NUMITE)";

} // namespace

// A date of 0 is an empty one, so a period with one end missing does not count as inverted, and
// neither do two equal dates.
bool TCriteriosDav::DatasInvertidas() const {
    return DataInicial.Val != 0 && DataFinal.Val != 0 && DataFinal.Val < DataInicial.Val;
}

TFiltrosDav FiltrosEmVigor(const TCriteriosDav& pCriterios) {
    TFiltrosDav f;
    for (const TRegraFiltro& r : kRegras)
        f[r.Filtro] = r.EmVigor(pCriterios);
    return f;
}

// Goes by the Conta flag of the table, so a new filter takes part in this answer through its row
// alone.
bool PossuiCondicao(const TFiltrosDav& pFiltros) {
    for (const TRegraFiltro& r : kRegras)
        if (r.Conta && pFiltros[r.Filtro])
            return true;
    return false;
}

// One connection serves all five queries: the given one, or that of dmGeral() when none is given.
// Texts that stay the same are set here once; qrDin_Pes gets its text in MontaPesquisa and
// qr_Aprova in AbreMotivos.
TdmAchaOrd::TdmAchaOrd(TDbConnection* pConexao)
    : qrDin_Pes(pConexao ? pConexao : &dmGeral().Db), qr_Item(pConexao ? pConexao : &dmGeral().Db),
      qr_Aprova(pConexao ? pConexao : &dmGeral().Db), qr_Cfg(pConexao ? pConexao : &dmGeral().Db),
      qr_Produto(pConexao ? pConexao : &dmGeral().Db) {
    qrDin_Pes.Name = "qrDin_Pes";
    qr_Item.Name = "qr_Item";
    qr_Aprova.Name = "qr_Aprova";
    qr_Cfg.Name = "qr_Cfg";
    qr_Produto.Name = "qr_Produto";
    qr_Item.SQL().SetText(kItens);
    qr_Cfg.SQL().SetText("SELECT USA_PLACA_ORCAMENTO FROM KV_CFG");
    qr_Produto.SQL().SetText(
        "SELECT IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV AS DIVISAO, IPR.ITESUB AS SUBDIVISAO,"
        " IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM FROM TV_IPR IPR"
        " WHERE IPR.REFPRO = :REFPRO");
}

// The bits of f decide which conditions enter the text, while the values come from c. Text comes
// first and parameters after, because the parameters belong to the text. A new condition needs
// both its line in the text and its SetParam.
void TdmAchaOrd::MontaPesquisa(const TCriteriosDav& c, const TFiltrosDav& f) {
    qrDin_Pes.Close();
    TSqlAdd sql(&qrDin_Pes.Query(), false);
    sql.ClearSQL();
    sql.Add(kSelecao);
    // the conditions in the order the back office has always sent them
    sql.Add(f[fdTipo] ? "   AND ORC.TIPPED = :TIPPED" : "   AND ORC.TIPPED IN ('O','S','P')");
    // Without the situation filter the search is still held to 'A' and 'C', so a DAV in another
    // state is found only by asking for that state.
    sql.Add(f[fdSituacao] ? "   AND ORC.FLGEST = :FLGEST" : "   AND ORC.FLGEST IN ('A','C')");
    sql.Add("   AND ORC.TIPENT <> '6'", f[fdSemOrcamento]);
    // ExcetoSituacao turns round the item's comparison, not the EXISTS. A DAV with one item 'A'
    // and one item 'C' is therefore found both for "A" and for "except A".
    sql.Add("   AND EXISTS (" + kItemDoPedido +
                (c.ExcetoSituacao ? " AND IOR.FLGEST <> :FLGEST_IOR)" : " AND IOR.FLGEST = :FLGEST_IOR)"),
            f[fdSituacaoItem]);
    sql.Add("   AND ORC.CODFIL = :CODFIL", f[fdFilial]);
    sql.Add("   AND ORC.PED_EM BETWEEN :DATINI AND :DATFIM", f[fdPeriodo]);
    sql.Add("   AND ORC.FILCLI = :FILCLI AND ORC.CODCLI = :CODCLI", f[fdCliente]);
    // Hiding comandas also leaves out DAVs with a block number, unless the user asked for a block;
    // the COMAND condition further down applies in both cases.
    if (f[fdBloco])
        sql.Add("   AND ORC.NUMBLO = :NUMBLO");
    else if (f[fdComandas])
        sql.Add("   AND ORC.NUMBLO IS NULL");
    sql.Add("   AND ORC.NUMRES = :NUMRES", f[fdReserva]);
    sql.Add("   AND ORC.FILVEN = :FILVEN AND ORC.CODVEN = :CODVEN", f[fdVendedor]);
    sql.Add("   AND ORC.PLACAS = :PLACAS", f[fdPlacas]);
    // Compared as text, so a typed 01500 does not find a reading of 1500.
    sql.Add("   AND TO_CHAR(ORC.QTD_KM) = :QTD_KM", f[fdKm]);
    sql.Add("   AND EXISTS (" + kItemDoPedido +
                " AND IOR.FILMAT = :FILMAT AND IOR.CODMAT = :CODMAT AND IOR.CODCOR = :CODCOR"
                " AND IOR.CODTAM = :CODTAM)",
            f[fdProduto]);
    sql.Add("   AND ORC.APROVA = :APROVA", f[fdAprovacao]);
    sql.Add("   AND ORC.APRCLI = :APRCLI", f[fdAprCli]);
    sql.Add("   AND ORC.CHVAPR = :CHVAPR", f[fdMotivo]);
    // TipFlgSit "1" finds DAVs without an item that has a task in situation FlgSit; another value
    // finds those with at least one. The two closing parentheses end the inner and the outer
    // EXISTS.
    if (f[fdTarefa])
        sql.Add(std::string(c.TipFlgSit == "1" ? "   AND NOT EXISTS (" : "   AND EXISTS (") + kItemDoPedido +
                " AND EXISTS (SELECT 1 FROM KV_WOR WOR WHERE WOR.FILPED = IOR.CODFIL AND WOR.TIPPED = IOR.TIPPED"
                " AND WOR.NUMPED = IOR.NUMPED AND WOR.ITEPED = IOR.NUMITE AND WOR.FLGSIT = :FLGSIT))");
    // USU comes from a LEFT JOIN, so this condition also drops DAVs whose seller is not found.
    sql.Add("   AND USU.CODCTR = :CODCTR", f[fdUnidade]);
    sql.Add("   AND ORC.COMAND = 'F'", f[fdComandas]);
    sql.Add(" ORDER BY ORC.NUMPED");

    sql.SetParam("TIPPED", c.Tipo);
    sql.SetParam("FLGEST", c.Situacao);
    sql.SetParam("FLGEST_IOR", c.SituacaoItem);
    sql.SetParam("CODFIL", c.Filial);
    if (f[fdPeriodo]) {
        // Set back to midnight, so that a time of day in the first date does not cut off earlier
        // DAVs of that day.
        sql.SetParam("DATINI", RecodeTime(c.DataInicial, 0, 0, 0, 0));
        // the system's end of day, so that a DAV of the last second is kept
        sql.SetParam("DATFIM", RecodeTime(c.DataFinal, 23, 59, 59, 999));
    }
    sql.SetParam("FILCLI", c.FilCli);
    sql.SetParam("CODCLI", c.CodCli);
    // Padded with zeros to eight characters: "123" is searched as "00000123".
    sql.SetParam("NUMBLO", PreencheEsquerda(Trim(c.Bloco), U'0', 8));
    sql.SetParam("NUMRES", Trim(c.Reserva));
    // Vendedor holds the branch in its first three characters and the user code after them:
    // "001A12" gives FILVEN "001" and CODVEN "A12".
    sql.SetParam("FILVEN", Copy(c.Vendedor, 1, 3));
    // the rest after the branch: sellers' codes here may be longer than three characters
    sql.SetParam("CODVEN", Copy(c.Vendedor, 4));
    sql.SetParam("PLACAS", Trim(c.Placas));
    sql.SetParam("QTD_KM", Trim(c.Km));
    sql.SetParam("FILMAT", c.FILMAT);
    sql.SetParam("CODMAT", c.CODMAT);
    sql.SetParam("CODCOR", c.CODCOR);
    sql.SetParam("CODTAM", c.CODTAM);
    sql.SetParam("APROVA", c.Aprova);
    sql.SetParam("APRCLI", c.AprCli);
    if (f[fdMotivo])
        sql.SetParam("CHVAPR", StrToIntDef(c.Motivo, 0));
    if (f[fdTarefa])
        sql.SetParam("FLGSIT", StrToIntDef(c.FlgSit, 0));
    if (f[fdUnidade])
        sql.SetParam("CODCTR", StrToIntDef(c.Ctr, 0), c.Ctr.empty());
}

void TdmAchaOrd::AbreItens(const std::string& pCodFil, const std::string& pNumPed, const std::string& pTipPed) {
    qr_Item.Close();
    qr_Item.ParamByName("CODFIL").SetAsString(pCodFil);
    qr_Item.ParamByName("NUMPED").SetAsString(pNumPed);
    qr_Item.ParamByName("TIPPED").SetAsString(pTipPed);
    qr_Item.Open();
}

void TdmAchaOrd::AbreMotivos(const std::string& pAprova) {
    qr_Aprova.Close();
    qr_Aprova.SQL().SetText(vendalo::IdentificadorBanco(
        "SELECT CODTAB, DESAPR, APROVA FROM TD_APR WHERE APROVA = :APROVA ORDER BY DESAPR"));
    qr_Aprova.ParamByName("APROVA").SetAsString(pAprova);
    qr_Aprova.Open();
}

// Without a row in KV_CFG the answer is an empty string, the same as for an empty setting.
std::string TdmAchaOrd::UsaPlacaOrcamento() {
    qr_Cfg.Close();
    qr_Cfg.Open();
    return qr_Cfg.IsEmpty() ? std::string() : qr_Cfg.Fields(0).AsString();
}

// On success qr_Produto stays open on the product, whose FILMAT, CODMAT, CODCOR and CODTAM are the
// four values the product filter compares.
bool TdmAchaOrd::AbreProduto(const std::string& pReferencia) {
    qr_Produto.Close();
    qr_Produto.ParamByName("REFPRO").SetAsString(pReferencia);
    qr_Produto.Open();
    return !qr_Produto.IsEmpty();
}

// The name must be the same text that dmAchaOrd looks up.
void RegistraModuloAchaOrd() {
    GaranteModulo<TModuloDados<TdmAchaOrd>>("TdmAchaOrd");
}

TdmAchaOrd& dmAchaOrd() {
    return ModuloDados<TdmAchaOrd>("TdmAchaOrd");
}
