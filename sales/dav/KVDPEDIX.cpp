/*
 * Keeps the datasets behind the DAV screen and the statements that read and save them. The
 * constructor gives the connection to the datasets, pairs the editable ones with their update
 * statements and sets the selection texts that do not vary; nothing is opened there. The header,
 * item and task selections get their texts in their own opening methods, and the item opening also
 * opens the detail rows. The header goes first, because items and details take a value from it for
 * their parameters. One shared instance, reached through dmPedix(), serves the user-interface
 * thread until RecriaDmPedix() drops it.
 */
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/ComandosTabela.h"
#include "sales/dav/LinhaItemPedido.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVDPEDIX_SQL.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVULayout.h"
#include "sales/shell/RegistroFormularios.h"
#include "shared/base/KVUFuncoes.h"

#include <QCoreApplication>
#include <QThread>

#include <cassert>
#include <charconv>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace {

using comandos_tabela::Alteracao;
using comandos_tabela::Exclusao;
using comandos_tabela::Insercao;
using comandos_tabela::TOrigem;

// The header's columns come in two macros so that the insert can place PREDAV between them, while
// the update joins them without it. Each macro expands to string literals parted by commas, for
// use inside a braced list. A column added to either reaches both the insert and the update.
#define KV_ORC_COLUNAS                                                                                                 \
    "CODFIL", "TIPPED", "NUMPED", "FILCLI", "CODCLI", "PED_EM", "DATENT", "FLGEST", "NUMECF", "CUPFIS", "ATU_EM",      \
        "DATVAL", "VLRTOT", "NUMBLO", "MARCAS", "VLRSEG", "VLRFRE", "PESBRU", "PESLIQ", "ESPECI", "NUMNOT", "NUMLOT",  \
        "LOJORI", "NUMORI", "CODPGT", "SINALP", "EMIDES", "FILPGT", "SINAL", "VLRPAR", "TIPENT", "QTDPAR", "VLRDES",   \
        "DATPRI", "DATSEG", "NATURE", "CODFIN", "FILPRE", "CODPRE", "LABORI", "NUMLOR", "FILVEN", "CODVEN", "FILUSU",  \
        "CODUSU", "OBSERV", "OBSORC", "NUMAUT", "NUMRES", "TIPOBS", "RESERV", "SIGNAT", "FILENT", "NUMENT", "NUMFAT",  \
        "NUMCOB", "FILFAT", "FILCOB", "NUMSER", "FILALC", "ABATIM", "CODEXT", "APROVA", "CHVAPR", "APRCLI", "CODVPE",  \
        "MSGVPE", "PLACAS", "QTD_KM", "SEPARA", "FILGUI", "CODGUI", "TELEVE", "CODSER", "DOCNFP"
// Second half of the header's columns, following PREDAV in the insert. It carries no comma at its
// start or end, so the place that uses it supplies them.
#define KV_ORC_COLUNAS_FIM                                                                                             \
    "NOMCLI", "DDDCLI", "TELCLI", "VLRADI", "VLRSAD", "CODVEI", "FILTRA", "CODTRA", "CODFRE", "PESBRU_ENT", "JURPAR",  \
        "NUMVOL", "DESVOL", "PLACAT", "PERMCPTOT", "VLRMCPTOT", "PERMCOTOT", "VLRMCOTOT", "PERLUCTOT", "VLRLUCTOT",    \
        "EMAILC"

// The task's key is CODFIL and SEQUEN; the database gives a new task its SEQUEN.
#define TAREFAS_COLUNAS                                                                                                \
    "FATURA", "CODREG", "FILPRJ", "FILREG", "VERSAO", "SEQPRJ", "DATREG", "PRIORI", "CONCLU", "MODULO", "TIPTAR",      \
        "COBRAR", "TARPRE", "DESTAR", "CODRES", "CODTST", "FILCLI", "FILRES", "FILTST", "CODCLI", "CLATAR", "TAREFA",  \
        "PRICLI", "FLGSIT", "FILPED", "TIPPED", "NUMPED", "ITEPED", "TIPCWS", "TARREA", "TSTPRE", "TSTREA"

// Used whole by both the insert and the update. The selection's DIAS, OLD_ and ORI_ columns are
// worked out when the rows are read and have no place here.
#define PARCELAS_COLUNAS "CODFIL", "TIPPED", "NUMPED", "NUMPAR", "DATORI", "DATVEN", "VLRPAR", "JURPAR"

// The amounts of a detail row that the insert and the update have in common. The columns that tell
// which item, kit and product the row belongs to are named only in the insert, so a later update
// leaves them as first written.
#define DETALHE_VALORES                                                                                                \
    "QTDITE", "VLRUNI", "VLRTOT", "VLRDES", "DESRAT", "ICMTIP", "CUSPRO", "REDICM", "BASICM", "TAXICM", "VLRICM",      \
        "REDSUB", "MVAVEN", "BASSUB", "TAXSUB", "VLRSUB", "BASIPI", "VLRIPI", "BASCOF", "VLRCOF", "BASPIS", "VLRPIS",  \
        "VLRIRR", "VLRSOC", "VLRCOM", "BASSTC", "VLRSTC", "VLROPE", "VLROPEFIX", "VLRLUC", "PERLUC", "CUSMAR",         \
        "VLRFRE", "VLRSEG", "VLRIPIFRE", "FILUSU", "CODUSU", "PEROPEFIX", "PERMCP", "VLRMCP", "PERMCO", "VLRMCO"

// RESERV and NOMCLI also stand in the column lists above. The same pairs go to the insert and to
// the update, so both statements treat these two columns alike.
constexpr TOrigem kOrigensPedido[] = {{"RESERV", "ESTA_RESERVADO"}, {"NOMCLI", "CLI_SEM_CADASTRO"}};

// Replaces all three texts of an update object at once. Items and services do not come through
// here: linha_item has a function of the same name that builds their texts.
void DefineSQL(TKORVELUpdateSQL& up, const std::string& insercao, const std::string& alteracao,
               const std::string& exclusao) {
    up.InsertSQL().SetText(insercao);
    up.ModifySQL().SetText(alteracao);
    up.DeleteSQL().SetText(exclusao);
}

// Reads a whole number from text and gives 0 for whatever is not exactly one. "12" between blanks
// gives 12 and "-3" gives -3; "12a" gives 0 because the reading stops before the end, and blank
// text, "+5" or a number too large for an int give 0 as well. A caller cannot tell a real 0 from
// unreadable text.
int ParaInteiro(const std::string& texto) {
    const std::string t = Trim(texto);
    int v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && p == t.data() + t.size() ? v : 0;
}

// One row of the mask tables below. The cap on decimals is not part of it: Formata takes that
// apart, since only the price fields need one.
struct TFormato {
    const char* campo;
    int digitos, decimais;
    bool negativo;
};

// Header fields: digits, decimals, negative mask.
constexpr TFormato kFormatosPedido[] = {
    {"TOTITE", 12, 2, false},     {"TOTSUB", 12, 2, false},     {"TOTVLRIPIFRE", 12, 2, false},
    {"TOTITESUB", 12, 2, false},  {"TOTDESITE", 12, 2, false},  {"TOTENTITE", 12, 2, false},
    {"VLRTOT", 12, 2, false},     {"SINAL", 12, 2, false},      {"VLRTOTPAR", 12, 2, false},
    {"VLRDES_DESC", 12, 2, true}, {"VLRDES_ACRE", 12, 2, true}, {"TAXDES_ACRE", 12, 2, true},
    {"TAXDES_DESC", 12, 2, true}, {"VLRFRE", 12, 2, true},      {"JURPAR", 12, 2, true},
    {"VLRTOT_BRU", 12, 2, true},  {"PESLIQ", 14, 4, true},      {"PESBRU", 14, 4, true},
    {"PESBRU_ENT", 14, 4, true},  {"PESMAX", 7, 0, true},       {"TOTQTDITE", 18, 4, true},
    {"NUMVOL", 9, 0, true},
};

// Item fields, all with the negative mask: digits and decimals (VLRITE and VLRENT take the price decimals).
constexpr TFormato kFormatosItem[] = {
    {"QTDITE", 12, 4, true},      {"TAXDES", 12, 4, true},      {"VLRDES_DESC", 12, 4, true},
    {"VLRDES_ACRE", 12, 4, true}, {"PRECOV", 12, 4, true},      {"PERMCP", 12, 4, true},
    {"TOTDES", 12, 2, true},      {"VLRPGT1", 12, 2, true},     {"VLRPGT2", 12, 2, true},
    {"DES_VLRPGT1", 12, 2, true}, {"DES_VLRPGT2", 12, 2, true}, {"ESTOQUE", 12, 2, true},
    {"QTDEST", 12, 2, true},      {"RESERV", 12, 2, true},      {"VLRCUS", 12, 2, true},
    {"VLRPGT", 12, 2, true},      {"VLRFRE", 12, 2, true},      {"BASICM", 12, 2, true},
    {"VLRICM", 12, 2, true},      {"BASIPI", 12, 2, true},      {"VLRIPI", 12, 2, true},
    {"BASSUB", 12, 2, true},      {"VLRSUB", 12, 2, true},      {"DESRAT", 12, 2, true},
    {"VLRIPIFRE", 12, 2, true},   {"VLRSEG", 12, 2, true},      {"VLRABA", 12, 2, true},
    {"ISEICM", 12, 2, true},      {"PESBRU", 14, 4, true},      {"BASSTC", 14, 4, true},
    {"VLRSTC", 14, 4, true},      {"MVAVEN", 14, 4, true},      {"VLRMCP", 14, 4, true},
    {"VLRMCO", 14, 4, true},      {"PERIPI", 5, 2, true},       {"IPI_RESIPI", 5, 2, true},
    {"DESFRE", 5, 2, true},       {"SUBFRE", 5, 2, true},       {"SUBTSF", 5, 2, true},
    {"PERFIX", 5, 2, true},       {"PERVAR", 5, 2, true},       {"TAXICM", 6, 4, true},
    {"TAXSUB", 6, 4, true},       {"REDICM", 7, 4, true},       {"REDSUB", 7, 4, true},
    {"PEROPEFIX", 7, 4, true},    {"PERMCO", 7, 4, true},
};

// Marked read-only after each opening of qr_Item; a name the open selection lacks is passed over.
// EscreveCampo can still write one of them, because it lifts the flag for the write and puts it
// back.
constexpr const char* kSomenteLeituraItem[] = {"ESTOQUE",     "QTDEST",      "RESERV",     "VLRPGT1",    "VLRPGT2",
                                               "DES_VLRPGT1", "DES_VLRPGT2", "LOT_CODFOR", "LOT_FILFOR", "LOT_NOMFOR",
                                               "LOT_ULTNOM",  "LOT_QTDEST",  "VLRABA",     "UNI_VLRABA", "LOT_PERABA",
                                               "PROSUG",      "REFBAS"};

// A field the open selection does not have is skipped, which lets one table serve selections with
// different columns, such as the full header and the simple one. A misspelt name in a table is
// therefore passed over without an error.
void Formata(TDataSet& ds, const TFormato& f, int maxDecimais = 0) {
    if (TField* campo = ds.FindField(f.campo))
        DefineFormatoCampo(*campo, f.digitos, f.decimais, f.negativo, maxDecimais);
}

} // namespace

// The update objects and qr_SaldoKit take the connection here in the initializers; the other
// datasets get it in the loop below. The pointer is also kept for applying field layouts after
// each opening, so the connection must outlive this object.
TdmPedix::TdmPedix(TDbConnection* pConexao)
    : upPedido(pConexao), upItem(pConexao), up_Servicos(pConexao), up_Tarefas(pConexao), upParcelas(pConexao),
      up_SrvAdicionais(pConexao), up_IORXDET(pConexao), upBSC(pConexao), upCSC(pConexao), upPro(pConexao),
      upSug(pConexao), up_Plano(pConexao), qr_SaldoKit(pConexao), conexao_(pConexao) {
    // DataSets() returns the general dataset type, and only database datasets have a connection to
    // set, hence the cast. A new query left out of that list gets no connection from this loop.
    for (TDataSet* d : DataSets())
        if (auto* q = dynamic_cast<TDbDataSet*>(d))
            q->SetConnection(pConexao);
    // The tax calculation tells item rows from detail rows by these names.
    qr_Item.Name = "qr_Item";
    qr_IORXDET.Name = "qr_IORXDET";

    // These calls only set texts and options. qr_Pedido, qr_Item and qr_Tarefas still have no
    // selection text afterwards, so they must be opened through their AbreQuery methods.
    LigaGravacoes();
    DefineSelecoesPedido();
    DefineSelecoesCliente();
    DefineSelecoesProdutos();
}

// The cached datasets with their update statements, and the statements prepared once per session.
void TdmPedix::LigaGravacoes() {
    // Each dataset is tied to the object that writes its changed rows. upSug and up_Plano are tied
    // too but receive no statement texts in this method; the PED_ columns of their selections are
    // constants or today's date, not columns of a table.
    const std::pair<TDbDataSet*, TKORVELUpdateSQL*> cacheados[] = {{&qr_Pedido, &upPedido},
                                                                   {&qr_Item, &upItem},
                                                                   {&qr_Servicos, &up_Servicos},
                                                                   {&qr_Tarefas, &up_Tarefas},
                                                                   {&qr_Parcelas, &upParcelas},
                                                                   {&qr_SrvAdicionais, &up_SrvAdicionais},
                                                                   {&qr_IORXDET, &up_IORXDET},
                                                                   {&qr_BSC, &upBSC},
                                                                   {&qr_CSC, &upCSC},
                                                                   {&qrPro, &upPro},
                                                                   {&qrSug, &upSug},
                                                                   {&qr_Plano, &up_Plano}};
    for (auto [ds, up] : cacheados) {
        ds->SetCachedUpdates(true);
        up->SetDataSet(ds);
    }
    // These take cached updates without being paired with an update object here, unlike the
    // datasets in the table above.
    for (TDbDataSet* ds : {&qr_UsoGeral, &qr_UsoGeral2, &qr_ind_cli})
        ds->SetCachedUpdates(true);

    const comandos_tabela::TOrigens origensPedido = {kOrigensPedido[0], kOrigensPedido[1]};
    // PREDAV is named only in the insert and DATAPR only in the update. A PREDAV changed on a
    // saved header is thus not written by this update, and a DATAPR filled before the first save
    // is not written by the insert.
    DefineSQL(upPedido, Insercao("KV_ORC", {KV_ORC_COLUNAS, "PREDAV", KV_ORC_COLUNAS_FIM}, origensPedido),
              Alteracao("KV_ORC", {KV_ORC_COLUNAS, KV_ORC_COLUNAS_FIM, "DATAPR"}, {"CODFIL", "TIPPED", "NUMPED"},
                        origensPedido),
              Exclusao("KV_ORC", {"CODFIL", "TIPPED", "NUMPED"}));
    // The column lists of items and services live in linha_item, with the second argument choosing
    // the variant. A new item column to be saved is added there, not in this method.
    linha_item::DefineSQL(upItem, linha_item::TGravacao::Pedido);
    linha_item::DefineSQL(up_Servicos, linha_item::TGravacao::Servico);
    // CODFIL is added to the insert alone, so changing a task never rewrites that half of its key.
    DefineSQL(up_Tarefas, Insercao("KV_WOR", {"CODFIL", TAREFAS_COLUNAS}),
              Alteracao("KV_WOR", {TAREFAS_COLUNAS}, {"CODFIL", "SEQUEN"}), Exclusao("KV_WOR", {"CODFIL", "SEQUEN"}));
    DefineSQL(upParcelas, Insercao("KV_POR", {PARCELAS_COLUNAS}),
              Alteracao("KV_POR", {PARCELAS_COLUNAS}, {"CODFIL", "TIPPED", "NUMPED", "NUMPAR"}),
              Exclusao("KV_POR", {"CODFIL", "TIPPED", "NUMPED", "NUMPAR"}));
    // The insert records the full row, while the update rewrites a short list. VALSADORI and
    // PERSADORI are only in the insert and so keep their first values when VALSAD changes later;
    // SOMTOT is the reverse, named only in the update.
    DefineSQL(up_SrvAdicionais,
              Insercao("KV_SAV",
                       {"CODFIL", "SEQUEN", "FILPED", "NUMPED", "TIPPED", "VALSAD", "TIPVAL", "VALIDA",    "FLGEST",
                        "DATINI", "DATFIM", "NUMSER", "OBSERV", "NUMITE", "NUMSEQ", "CODSAD", "VALSADORI", "PERSADORI",
                        "PERIOF", "VLRIOF", "FILSAD", "SEQSAD", "VLRCOM", "CDIMEI", "CODSEG"}),
              Alteracao("KV_SAV",
                        {"VALSAD", "NUMSER", "OBSERV", "FLGEST", "SOMTOT", "PERIOF", "VLRIOF", "FILSAD", "SEQSAD",
                         "VLRCOM", "CDIMEI", "CODSEG"},
                        {"CODFIL", "SEQUEN"}),
              Exclusao("KV_SAV", {"CODFIL", "SEQUEN"}));
    // DATINC and ATU_EM are written when the row is created and are not touched by the update,
    // which sets only the shared amounts.
    DefineSQL(up_IORXDET,
              Insercao("KV_IORXDET", {"CODFIL", "SEQUEN", "FILPED", "NUMPED", "TIPPED", "ITEPED", "FILTIN", "SEQTIN",
                                      "ITETIN", "FILKIT", "SEQKIT", "FILMAT", "CODMAT", "CODCOR", "CODTAM",
                                      DETALHE_VALORES, "DATINC", "ATU_EM"}),
              Alteracao("KV_IORXDET", {DETALHE_VALORES}, {"CODFIL", "SEQUEN"}),
              Exclusao("KV_IORXDET", {"CODFIL", "SEQUEN"}));
    // Once a row exists, only its FLGEST, VLRMOV and QTDMOV can change through this object;
    // product, order and formula columns stay as inserted.
    DefineSQL(upBSC, Insercao("KV_BSC", {"CODFIL",      "ID",     "FILUSU", "CODUSU",        "VLRMOV",        "QTDMOV",
                                         "FILMAT",      "CODMAT", "CODCOR", "CODTAM",        "PRECOV",        "FILPED",
                                         "TIPPED",      "NUMPED", "ITEPED", "DAT_ORCAMENTO", "COD_ORCAMENTO", "FLGEST",
                                         "TIP_FORMULA", "FLGORI", "FILTIN", "SEQTIN"}),
              Alteracao("KV_BSC", {"FLGEST", "VLRMOV", "QTDMOV"}, {"CODFIL", "ID"}), "");
    // NUMITE is part of the key beside CODFIL and ID, so an update reaches one line of an ID and
    // not all of them. MAXITE, which the selection adds as a constant, is not written.
    DefineSQL(upCSC,
              Insercao("KV_CSC", {"CODFIL", "ID", "NUMITE", "QTDITE", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "PRECOV",
                                  "FILPED", "TIPPED", "NUMPED", "ITEPED", "COD_COLOR"}),
              Alteracao("KV_CSC", {"PRECOV", "QTDITE"}, {"CODFIL", "ID", "NUMITE"}), "");
    // The four columns are the whole row and also its key, so the update sets the same columns it
    // searches by.
    DefineSQL(upPro, Insercao("TR_CXG", {"FILMAT", "CODMAT", "CODCOR", "CODTAM"}),
              Alteracao("TR_CXG", {"FILMAT", "CODMAT", "CODCOR", "CODTAM"}, {"FILMAT", "CODMAT", "CODCOR", "CODTAM"}),
              Exclusao("TR_CXG", {"FILMAT", "CODMAT", "CODCOR", "CODTAM"}));
    // the saving runs these after every item change: each is prepared once per session
    for (TKORVELUpdateSQL* up : {&upPedido, &upItem, &up_Servicos, &up_Tarefas, &upParcelas, &up_SrvAdicionais,
                                 &up_IORXDET, &upBSC, &upCSC, &upPro})
        for (TUpdateKind k : {ukModify, ukInsert, ukDelete})
            up->GetQuery(k).SetAutoPrepare(true);
    // The screen reopens these for every DAV and every change of price table or tax branch: their planning
    // outweighs reading the rows, so each text is planned once per session.
    for (TDbDataSet* ds :
         {&qr_Pedido, &qr_Item, &qr_IORXDET, &qr_Detalhe, &qr_Tarefas, &qr_DetalheCelulas, &qr_KITXGRA, &qr_Promocao})
        ds->SetAutoPrepare(true);
    // asked for every item under a promotion with a quota at each repricing: planned once per session
    qr_TotVndCpm.SetAutoPrepare(true);
    qr_SaldoKit.SetAutoPrepare(true);
}

// Selections opened as declared: the DAV's own rows, plans, settings, series and price tables.
void TdmPedix::DefineSelecoesPedido() {
    // TOTAL adds VLRCUS over all the items of the DAV that share the row's SERITE and is repeated
    // on each of them. Two rows of one SERITE costing 10 and 15 both show 25, so adding up TOTAL
    // over the rows would count the cost twice. The left joins keep an item whose product record
    // is not found.
    qr_Servicos.SQL().SetText(
        R"(SELECT IOR.CODFIL, IOR.TIPPED, IOR.NUMPED, IOR.NUMITE, IOR.FLGEST, IOR.PROMOC, IOR.FILMAT,
       IOR.FILRES, IOR.CODMAT, IOR.QTDENT, IOR.QTDITE, IOR.VLRCUS, IOR.VLRENT, IOR.VLRITE, IOR.VLRPGT, IOR.ORDITE,
       IOR.CODTAM, IOR.MONTAR, IOR.CODMUL, IOR.CODCOR, IOR.SERITE, IOR.ATU_EM, IPR.DESMAT, IPR.ESPMAT, PRO.PERSER,
       PRO.SUGSER,
       (SELECT SUM(S.VLRCUS) FROM KV_IOR S WHERE S.CODFIL = IOR.CODFIL AND S.TIPPED = IOR.TIPPED
           AND S.NUMPED = IOR.NUMPED AND S.SERITE = IOR.SERITE) AS TOTAL
  FROM KV_IOR IOR
  LEFT JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT AND IPR.CODCOR = IOR.CODCOR
                           AND IPR.CODTAM = IOR.CODTAM
  LEFT JOIN KV_PRO PRO ON PRO.FILMAT = IOR.FILMAT AND PRO.CODMAT = IOR.CODMAT
 WHERE IOR.NUMPED = :NUMPED AND IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.SERITE IS NOT NULL
 ORDER BY IOR.NUMITE)");
    // DIAS counts whole days from today to the due date, with times cut off: ten days ahead gives
    // 10, yesterday gives -1. The OLD_ columns repeat the values as read, so an edited row can be
    // compared with what was loaded, and the ORI_ columns do the same from DATORI. The inner join
    // returns instalments only for a header already present in KV_ORC.
    qr_Parcelas.SQL().SetText(R"(SELECT POR.CODFIL, POR.TIPPED, POR.NUMPED, POR.NUMPAR, POR.DATORI, POR.DATVEN,
       POR.VLRPAR, POR.JURPAR, CAST(CAST(TRUNC(POR.DATVEN) AS DATE) - CAST(TRUNC(AGORA()) AS DATE) AS INTEGER) AS DIAS,
       POR.DATVEN AS OLD_DATVEN,
       CAST(CAST(TRUNC(POR.DATVEN) AS DATE) - CAST(TRUNC(AGORA()) AS DATE) AS INTEGER) AS OLD_DIAS,
       POR.VLRPAR AS OLD_VLRPAR, POR.JURPAR AS OLD_JURPAR, POR.DATORI AS ORI_DATVEN,
       CAST(CAST(TRUNC(POR.DATORI) AS DATE) - CAST(TRUNC(AGORA()) AS DATE) AS INTEGER) AS ORI_DIAS
  FROM KV_POR POR
  JOIN KV_ORC ORC ON ORC.CODFIL = POR.CODFIL AND ORC.TIPPED = POR.TIPPED AND ORC.NUMPED = POR.NUMPED
 WHERE POR.CODFIL = :CODFIL AND POR.TIPPED = :TIPPED AND POR.NUMPED = :NUMPED
 ORDER BY POR.NUMPAR)");
    // A condition that is never met brings the columns but no rows, so the dataset opens empty and
    // ready to receive new ones. The next selection works the same way and adds MAXITE, a column
    // of its own that starts as the integer 0.
    qr_BSC.SQL().SetText("SELECT BSC.* FROM KV_BSC BSC WHERE 1=0");
    qr_CSC.SQL().SetText("SELECT CSC.*, CAST(0 AS INTEGER) AS MAXITE FROM KV_CSC CSC WHERE 1=0");
    qrPro.SQL().SetText(
        "SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM TR_CXG WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT");
    // Yields exactly one row of starting values. The casts fix each column's type and width, which
    // the bare constants would not: FILPGT takes 3 characters and CODPGT 6, matching the 9 of
    // FILCODPLA in the plan selection.
    qrSug.SQL().SetText("SELECT CAST('   ' AS VARCHAR(3)) AS FILPGT, CAST('   ' AS VARCHAR(6)) AS CODPGT,"
                        " CAST('' AS VARCHAR(20)) AS APEPGT, CAST('' AS VARCHAR(60)) AS DESPGT,"
                        " AGORA() AS PED_DATPRI, CAST(0 AS INTEGER) AS PED_QTDPAR, CAST(0 AS FLOAT) AS PED_VLRPAR,"
                        " CAST(0 AS FLOAT) AS PED_VLRENT FROM DUAL");
    // Offers the plans usable today. Both date limits count as inside the range and a null limit
    // leaves that side open, so a plan with DATMIN and DATMAX both today is listed today only.
    // Nulls differ by column: a null PROPOR passes as not 'T', but a null RENEGO, SIGNAT or APLICA
    // keeps the plan out.
    qr_Plano.SQL().SetText(R"(SELECT PLA.*, CAST(NVL(PLA.FILPGT, '') || NVL(PLA.CODPGT, '') AS VARCHAR(9)) AS FILCODPLA,
       CAST(CASE PLA.NIVUSU WHEN 0 THEN 'Administrador' WHEN 1 THEN 'Operador' WHEN 2 THEN 'Vendedor' END
            AS VARCHAR(20)) AS DES_NIVUSU,
       CAST(TRUNC(AGORA()) AS DATE) AS PED_DATPRI, CAST(0 AS INTEGER) AS PED_QTDPAR, CAST(0 AS FLOAT) AS PED_VLRPAR,
       CAST(0 AS FLOAT) AS PED_VLRENT
  FROM KV_PLA PLA
 WHERE PLA.SIGNAT >= 0 AND PLA.APLICA IN (0, 2, 5) AND NVL(PLA.PROPOR, 'F') <> 'T' AND PLA.RENEGO = 'F'
   AND (PLA.DATMAX IS NULL OR TRUNC(PLA.DATMAX) >= TRUNC(AGORA()))
   AND (PLA.DATMIN IS NULL OR TRUNC(PLA.DATMIN) <= TRUNC(AGORA()))
 ORDER BY PLA.APEPGT)");

    // CKPAPREDEC leaves here usable as it is: null, zero or a negative number becomes 4, while 3
    // stays 3. DefineFormatosItem takes the decimals of the item prices from it. The two left
    // joins add the observation size and the vehicle's freight and weight limit, and a setting
    // that points to nothing gives nulls instead of losing the settings row.
    qr_CFG.SQL().SetText(
        R"(SELECT CFG.NATVEN, CFG.FILCTA_TRN, CFG.SEQCTA_TRN, CFG.TIPCTA_TRN, CFG.VC_FILCLI, CFG.VC_CODCLI,
       CFG.TRANSPICM, CFG.RECPAR_DEVOLUCAO, CFG.CKPACONSFI, CFG.CLIREVSEMIE, CFG.PERIPIATA, CFG.PERIPITRA,
       CFG.PERPARICM, CFG.FPV_PRECO_SIMULADO, CFG.FILCMP, CFG.DEST_ST_INFFISCO, CFG.EXPIRAR_SENHA, CFG.RBPATH,
       CFG.PATH_ARQUIVOS, CFG.SINGULINT, CFG.PLURALINT, CFG.SINGULDEC, CFG.PLURALDEC, CFG.PERIR, CFG.CODSER,
       CFG.VEI_ORC, CFG.CARENCIAMEDICAMENTO, CFG.FILMAT_TIN, CFG.CODMAT_TIN, CFG.CODCOR_TIN, CFG.CODTAM_TIN,
       CFG.VLDESTEXT, CFG.RESTRICAO_VINCULO, CFG.IMPPREVENT, CFG.SEPARAR_ENTREGA, CFG.LIM_TIPTOL, CFG.LIM_PERTOL,
       CFG.LIM_VALTOL, CFG.CUSTO_LUCRO_MARKUP, CFG.BASE_MARKUP, CFG.ALTERA_PRECO_ORC_SEPARADO, CFG.ARREDONDAM,
       CAST(CASE WHEN NVL(CFG.CKPAPREDEC, 0) > 0 THEN CFG.CKPAPREDEC ELSE 4 END AS INTEGER) AS CKPAPREDEC,
       CFG.VALORTRANSFERENCIA, CFG.USA_PLACA_ORCAMENTO, CFG.VINCULO_PLACA_ORCAMENTO, CFG.ENVIAR_ENTREGA,
       CFG.IMPEDE_ORC_MAIOR_LIMITE, CFG.MAXDIAREC,
       TAMANHO_OBSERVACAO.OBSLIN, TAMANHO_OBSERVACAO.OBSCOL, VEI_ORC.CODFRE, VEI_ORC.PESMAX
  FROM KV_CFG CFG
  LEFT JOIN TD_SER TAMANHO_OBSERVACAO ON TAMANHO_OBSERVACAO.CODSER = CFG.TAMANHO_OBSERVACAO
  LEFT JOIN TD_VEI VEI_ORC ON VEI_ORC.CODTAB = CFG.VEI_ORC)");
    qr_fil.SQL().SetText("SELECT FIL.* FROM TD_FIL FIL WHERE FIL.CODFIL = :CODFIL");
    qu_Serie.SQL().SetText(
        R"(SELECT SER.CODSER, SER.MODNOT, CAST(SER.CODSER || ' - ' || SER.DESSER AS VARCHAR(70)) AS NOMSER,
       SER.SERDOC
  FROM TD_SER SER CROSS JOIN KV_CFG CFG
 WHERE SER.SERATI = 'T' AND SER.SERORD = 'T')");
    // A price table with no row in KV_TPRXFIL is offered everywhere; one that has rows there is
    // offered only where :CODFIL is among them. A table linked to 001 and 002 is listed for 001
    // but not for 003, and removing its last link opens it to every CODFIL.
    qr_TabPre.SQL().SetText(R"(SELECT TPR.*, CAST(TPR.CODFIL || TO_CHAR(TPR.CODPRE) AS VARCHAR(13)) AS FILCODPRE
  FROM KV_TPR TPR
 WHERE TPR.SIGNAT >= 0
   AND (NOT EXISTS (SELECT 1 FROM KV_TPRXFIL X WHERE X.FILPRE = TPR.CODFIL AND X.CODPRE = TPR.CODPRE)
        OR EXISTS (SELECT 1 FROM KV_TPRXFIL X WHERE X.FILPRE = TPR.CODFIL AND X.CODPRE = TPR.CODPRE
                      AND X.CODFIL = :CODFIL))
 ORDER BY TPR.DESPRE)");
}

// Stock places, the customer, addresses, contacts, vehicles, the log, sellers, fiscal documents, equipment.
void TdmPedix::DefineSelecoesCliente() {
    qr_Estoque.SQL().SetText("SELECT MUL.* FROM TD_MUL MUL WHERE MUL.MULATI = 'T' ORDER BY MUL.CODTAB");
    qr_amb.SQL().SetText("SELECT AMB.CODTAB, AMB.DESAMB FROM TD_AMB AMB WHERE AMB.AMBATI = 'T' ORDER BY AMB.DESAMB");
    qr_Esp.SQL().SetText("SELECT ESP.CODTAB, ESP.ESPECI FROM TD_ESP ESP");
    // NUMDOC falls back to the document of the customer linked by FILVIN and CODVIN when the
    // customer has none. FILIND and CODIND come out a second time as FILGUI and CODGUI. Both joins
    // are left joins, so a customer without either link is still found.
    qr_Cliente.SQL().SetText(R"(SELECT PAR.FILCLI, PAR.CODCLI, PAR.NOMCLI, PAR.ULTNOM, PAR.FLGTIP, PAR.SIMPLE,
       CAST(NVL(PAR.NUMDOC, VIN.NUMDOC) AS VARCHAR(18)) AS NUMDOC, PAR.SIGNAT, PAR.FILPGT, PAR.CODPGT,
       CAST(PAR.FILPGT || PAR.CODPGT AS VARCHAR(9)) AS PLANO, PAR.INSEST, PAR.FILIND, PAR.CODIND,
       PAR.FILIND AS FILGUI, PAR.CODIND AS CODGUI, IND.NOMCLI AS NOMGUI, PAR.CATEG1, PAR.CATEG2, PAR.CATEG3,
       PAR.OBSCLI, PAR.FILVEN, PAR.CODVEN, PAR.ISENTO, PAR.TIPDOC, PAR.SUFRAM, PAR.DETTIP, PAR.ENTISE
  FROM TV_PAR PAR
  LEFT JOIN TV_PAR VIN ON VIN.FILCLI = PAR.FILVIN AND VIN.CODCLI = PAR.CODVIN
  LEFT JOIN TV_IND IND ON IND.FILCLI = PAR.FILIND AND IND.CODCLI = PAR.CODIND
 WHERE PAR.FILCLI = :FILPAR AND PAR.CODCLI = :CODPAR)");
    qrIndica.SQL().SetText("SELECT NOMCLI, FLGTIP FROM TV_IND WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    qr_Transp.SQL().SetText("SELECT NOMCLI, FLGTIP FROM TV_TRA WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    // The six address selections come from one builder and differ only in its two flags. Several
    // share the same text but stay separate datasets, so each can be open for a different customer
    // and keep its own current row.
    qr_Endereco.SQL().SetText(pedix_sql::Enderecos(true, false));
    qr_EndFat.SQL().SetText(pedix_sql::Enderecos(true, false));
    qr_endcob.SQL().SetText(pedix_sql::Enderecos(true, true));
    qr_Endereco_sem_usa_nf.SQL().SetText(pedix_sql::Enderecos(false, false));
    qr_EndCob_sem_Usa_Nf.SQL().SetText(pedix_sql::Enderecos(false, false));
    qr_EndFat_sem_Usa_Nf.SQL().SetText(pedix_sql::Enderecos(false, false));
    Enderecos.SQL().SetText(R"(SELECT ENDE.FILEND, ENDE.NUMEND,
       CAST(ENDERECOCOMPLETO(ENDE.FILCLI, ENDE.CODCLI, ENDE.FILEND, ENDE.NUMEND) AS VARCHAR(255)) AS CHVEND
  FROM KV_END ENDE
 WHERE ENDE.FILCLI = :FILCLI AND ENDE.CODCLI = :CODCLI)");
    // Together with the next selection this splits a customer's KV_CON rows: those of type 'F' go
    // there and the rest come here. The left join and the NVL matter, since a contact with an
    // unknown or missing type would otherwise fail the comparison with null and show up in neither
    // list.
    qrContatos.SQL().SetText(R"(SELECT CON.* FROM KV_CON CON LEFT JOIN TD_CON DCON ON DCON.CODTAB = CON.CODREL
 WHERE CON.FILCLI = :FILCLI AND CON.CODCLI = :CODCLI AND NVL(DCON.TIPCON, ' ') <> 'F')");
    qrParentes.SQL().SetText(R"(SELECT CON.* FROM KV_CON CON JOIN TD_CON DCON ON DCON.CODTAB = CON.CODREL
 WHERE CON.FILCLI = :FILCLI AND CON.CODCLI = :CODCLI AND DCON.TIPCON = 'F')");
    // NOME puts NOMCLI before ULTNOM only when FLGTIP is 0; for other types it is ULTNOM alone.
    // With NOMCLI "A" and ULTNOM "B", type 0 gives "A B" and type 1 gives "B".
    qr_ValidaPlaca.SQL().SetText(R"(SELECT VEI.*,
       CAST(NVL(CASE WHEN CLI.FLGTIP = 0 THEN CLI.NOMCLI || ' ' END, '') || CLI.ULTNOM AS VARCHAR(254)) AS NOME
  FROM KV_VEI VEI LEFT JOIN KV_CLI CLI ON CLI.FILCLI = VEI.FILCLI AND CLI.CODCLI = VEI.CODCLI
 WHERE VEI.VEIATI = 'T' AND VEI.PLACAS = :PLACAS)");
    // The left joins keep a log entry even when its user or machine record cannot be found; those
    // columns are then null. The newest entry comes first.
    qr_Log.SQL().SetText(R"(SELECT LOG.*, USU.APEUSU, USU.NOMUSU, UID.NOMMAQ, UID.USEROS
  FROM TL_ORC LOG
  LEFT JOIN KV_USU USU ON USU.FILUSU = LOG.FILUSU AND USU.CODUSU = LOG.CODUSU
  LEFT JOIN KV_UID UID ON UID.CODUID = LOG.CODUID
 WHERE LOG.CODFIL = :CODFIL AND LOG.TIPPED = :TIPPED AND LOG.NUMPED = :NUMPED
 ORDER BY LOG.DATOPE DESC)");
    qr_MultVendedor.SQL().SetText(R"(SELECT VDD.*, USU.APEUSU FROM KV_VDD VDD
  JOIN KV_USU USU ON USU.FILUSU = VDD.FILUSU AND USU.CODUSU = VDD.CODUSU
 WHERE VDD.FILPED = :FILPED AND VDD.TIPPED = :TIPPED AND VDD.NUMPED = :NUMPED)");
    // Goes from the DAV's items to the sale items they became and from those to the sale
    // documents. DISTINCT is needed because several items usually end on one document: three items
    // sold on the same one give a single row.
    qr_DocFis.SQL().SetText(R"(SELECT DISTINCT VEN.NUMNOT, VEN.CODSER, VEN.NUMECF
  FROM KV_IOR IOR
  JOIN KV_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE
  JOIN KV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED)");
    qr_rct.SQL().SetText(R"(SELECT LPC.TIPRCE
  FROM KV_PRO PRO
  JOIN TD_LPC LPC ON LPC.CODTAB = PRO.CODLPC
 WHERE PRO.FILMAT = :FILMAT AND PRO.CODMAT = :CODMAT)");
    // CODEQP joins the two halves of the key for display, so CODFIL 001 with SEQUEN 42 reads
    // "001/42", and SEQUEN stands alone when CODFIL is null.
    qrEquip.SQL().SetText(R"(SELECT EQP.*, EQP.NUMSER AS SEREQP, TEQ.DESTIP, USU.APEUSU AS TECEQP, USU.APEUSU,
       RETORNAFLAG('A') AS FLGABE,
       CAST(CASE WHEN EQP.CODFIL IS NOT NULL THEN EQP.CODFIL || '/' || TRIM(EQP.SEQUEN) ELSE TRIM(EQP.SEQUEN) END
            AS VARCHAR(20)) AS CODEQP
  FROM KV_EQP EQP
  LEFT JOIN KV_TEQ TEQ ON TEQ.CODFIL = EQP.FILTEQ AND TEQ.SEQUEN = EQP.SEQTEQ
  LEFT JOIN KV_USU USU ON USU.FILUSU = EQP.FILTEC AND USU.CODUSU = EQP.CODTEC
 WHERE EQP.CODFIL = :CODFIL AND EQP.SEQUEN = :SEQUEN)");
}

// Detail rows, kits and tints, the product search, taxes, the sequence number, treatments, freight, pictures.
void TdmPedix::DefineSelecoesProdutos() {
    qr_Detalhe.SQL().SetText(pedix_sql::Detalhe());
    qr_DetalheCelulas.SQL().SetText(pedix_sql::DetalheCelulas());
    qr_IORXDET.SQL().SetText(pedix_sql::DetalheItem());
    // QTDTOT is the component's quantity in one kit times the kits sold: 2 per kit with :QTDVEN at
    // 3 gives 6. The kit is found by its full cell, so each colour and size has its own
    // composition.
    qr_KITXGRA.SQL().SetText(
        R"(SELECT KIT.*, IPR.DESMAT, IPR.REFPRO, CAST(KIT.QTDITE * :QTDVEN AS NUMERIC(15,4)) AS QTDTOT
  FROM KV_KIT KIT
  JOIN TV_IPR_FAST IPR ON IPR.FILMAT = KIT.FILITE AND IPR.CODMAT = KIT.CODITE AND IPR.CODCOR = KIT.CORITE
                      AND IPR.CODTAM = KIT.TAMITE
 WHERE KIT.FILMAT = :FILMAT AND KIT.CODMAT = :CODMAT AND KIT.CODCOR = :CODCOR AND KIT.CODTAM = :CODTAM
 ORDER BY IPR.DESMAT)");
    qr_ITIXGRAXSC.SQL().SetText(R"(SELECT ITI.*, GSC.FILMAT, GSC.CODMAT, GSC.CODCOR, GSC.CODTAM
  FROM KV_ITI ITI
  JOIN KV_GRAXSC GSC ON GSC.CODFIL = ITI.FILCXS AND GSC.ID = ITI.ID_CXS
 WHERE ITI.CODFIL = :CODFIL AND ITI.SEQUEN = :SEQUEN AND ITI.FLGATI = 'T'
 ORDER BY ITI.NUMITE)");
    // One row per product: its lowest price in the table, with the promotions valid today for the plan or for any
    // plan, and "Ver Grade" in place of the price for a product of several cells.
    qr_PesquisaDes.SQL().SetText(R"(SELECT PRO.FILMAT, PRO.CODMAT, PRO.REFBAS, PRO.DESMAT,
       CAST(MIN(CELULA.PRECO) AS NUMERIC(15,4)) AS PRECOV,
       CAST(CASE WHEN MAX(CELULA.PROMOC) = 'T' THEN 'T' ELSE 'F' END AS CHAR(1)) AS PROMOCAO,
       CAST(CASE WHEN COUNT(*) > 1 THEN 'Ver Grade'
                 ELSE REPLACE(TO_CHAR(MIN(CELULA.PRECO), 'FM999999990.00'), '.', ',') END AS VARCHAR(20)) AS PRECO,
       CAST(PRO.DESMAT || NVL(' - ' || CASE WHEN COUNT(*) > 1 THEN 'Ver Grade'
                                            ELSE REPLACE(TO_CHAR(MIN(CELULA.PRECO), 'FM999999990.00'), '.', ',') END,
                              '') AS VARCHAR(100)) AS DESCREVE
  FROM KV_PRO PRO
  JOIN (SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,
               ROUND(LEAST(PRE.PRECOV, NVL(MIN(CPM.PRECPM), PRE.PRECOV))
                     * (1 + NVL(TO_NUMBER(MAX(IPI.RESIPI)), 0) / 100), 4) AS PRECO,
               CASE WHEN COUNT(CPM.SEQUEN) > 0 THEN 'T' ELSE 'F' END AS PROMOC
          FROM KV_GRA GRA
          JOIN KV_PRO P ON P.FILMAT = GRA.FILMAT AND P.CODMAT = GRA.CODMAT
          LEFT JOIN TD_IPI IPI ON IPI.CODTAB = P.CODIPI
          LEFT JOIN KV_PRE PRE ON PRE.FILPRE = :FILPRE AND PRE.CODPRE = :CODPRE AND PRE.FILMAT = GRA.FILMAT
                              AND PRE.CODMAT = GRA.CODMAT AND PRE.CODCOR = GRA.CODCOR AND PRE.CODTAM = GRA.CODTAM
          LEFT JOIN KV_CPM CPM ON CPM.FILMAT = GRA.FILMAT AND CPM.CODMAT = GRA.CODMAT AND CPM.CODCOR = GRA.CODCOR
                              AND CPM.CODTAM = GRA.CODTAM
                              AND TRUNC(AGORA()) BETWEEN TRUNC(CPM.DATINI) AND CPM.DATFIM
                              AND (CPM.FILPGT IS NULL OR (CPM.FILPGT = :FILPGT AND CPM.CODPGT = :CODPGT))
                              AND (CPM.FILPRO IS NULL OR CPM.FILPRO = :FILPRO)
         GROUP BY GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, PRE.PRECOV) CELULA
    ON CELULA.FILMAT = PRO.FILMAT AND CELULA.CODMAT = PRO.CODMAT
 WHERE NVL(PRO.SIGNAT, 0) >= 0
 GROUP BY PRO.FILMAT, PRO.CODMAT, PRO.REFBAS, PRO.DESMAT)");
    qr_RXF.SQL().SetText("SELECT RXF.* FROM KV_RXF RXF WHERE RXF.CODFIL = :CODFIL AND RXF.CODRGC = :CODRGC");
    // The row is chosen by the state and the tax regime of the branch in :CODFIL. A null REGESP on
    // the branch counts as 0, so it matches the rows kept for regime 0.
    qr_IUF.SQL().SetText(R"(SELECT IUF.RESICM, IUF.SUBTRI
  FROM KV_IUF IUF JOIN TD_FIL FIL ON FIL.UFLOJA = IUF.ESTADO AND NVL(FIL.REGESP, 0) = IUF.REGESP
 WHERE FIL.CODFIL = :CODFIL AND IUF.FILMAT = :FILMAT AND IUF.CODMAT = :CODMAT)");
    // Only reads the last number of the counter; nothing here advances it or holds the row.
    qrNSU.SQL().SetText("SELECT ULTCOD FROM KV_COD WHERE FILCOD = :pCODFIL AND CODTAB = 'NSU'");
    // Treatments still running: per product cell, the days left of the customer's purchases with a duration, less
    // the grace days.
    qrDuracao.SQL().SetText(R"(SELECT CAST('Este cliente possui o produto "' || IPR.DESMAT
            || CASE WHEN LENGTH(TRIM(IPR.ESPMAT)) > 0 THEN ' - ' || TRIM(IPR.ESPMAT) ELSE '' END
            || CASE WHEN LENGTH(LTRIM(IPR.CODCOR, '0')) > 0 AND LENGTH(TRIM(IPR.NOMITDIV)) > 0
                    THEN ' - ' || TRIM(IPR.NOMITDIV) ELSE '' END
            || CASE WHEN LENGTH(LTRIM(IPR.CODTAM, '0')) > 0 AND LENGTH(TRIM(IPR.NOMITSUB)) > 0
                    THEN ' - ' || TRIM(IPR.NOMITSUB) ELSE '' END
            || '" para mais ' || TO_CHAR(DUR.DIAS) || ' dias.' AS VARCHAR(500)) AS MENSAGEM,
       DUR.FILMAT, DUR.CODMAT, DUR.CODCOR, DUR.CODTAM
  FROM (SELECT IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM,
               SUM(CAST(TRUNC(ORC.PED_EM) AS DATE) - CAST(TRUNC(AGORA()) AS DATE) + IOR.DIADUR)
               - NVL(MAX(CFG.CARENCIAMEDICAMENTO), 0) AS DIAS
          FROM KV_ORC ORC
          JOIN KV_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = ORC.NUMPED
          LEFT JOIN KV_CFG CFG ON 1 = 1
         WHERE ORC.FILCLI = :FILIALCLI AND ORC.CODCLI = :CODIGOCLI AND IOR.DIADUR > 0
           AND CAST(TRUNC(ORC.PED_EM) AS DATE) - CAST(TRUNC(AGORA()) AS DATE) + IOR.DIADUR > 0
         GROUP BY IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM) DUR
  JOIN TV_IPR_FAST IPR ON IPR.FILMAT = DUR.FILMAT AND IPR.CODMAT = DUR.CODMAT AND IPR.CODCOR = DUR.CODCOR
                      AND IPR.CODTAM = DUR.CODTAM
 WHERE DUR.DIAS > 0
   AND 1 = 0)");
    qr_Dfre.SQL().SetText(
        R"(SELECT FRE.*, FRE.TIPCOB AS DFRE_TIPCOB, FRE.VALPES AS DFRE_VALPES, FRE.VALENT AS DFRE_VALENT,
       FRE.VALQTD AS DFRE_VALQTD, FRE.PERVEN AS DFRE_PERVEN, FRE.PERDES AS DFRE_PERDES, FRE.MINDES AS DFRE_MINDES,
       FRE.FREMIN AS DFRE_FREMIN
  FROM TD_FRE FRE WHERE FRE.CODTAB = :CODTAB)");
    // BETWEEN includes both ends of a weight range. If one range ends at 10 and the next starts at
    // 10, a weight of 10 returns two rows, so the ranges must not share a limit where one price is
    // expected. Rows without a positive VLRFRE are left out, as if no price existed.
    qr_FRP.SQL().SetText(R"(SELECT FRP.CODREG, FRP.CODFRE, FRP.CODPES, FRP.VLRFRE, FRE.DESFRE, REG.REGIAO, PES.DESPES,
       PES.PESINI, PES.PESFIM
  FROM KV_FRP FRP
  JOIN TD_FRE FRE ON FRE.CODTAB = FRP.CODFRE
  JOIN TD_REG REG ON REG.CODTAB = FRP.CODREG
  JOIN TD_PES PES ON PES.CODTAB = FRP.CODPES
 WHERE FRP.CODREG = :REGIAO AND FRP.CODFRE = :CODFRE AND CAST(:PESO AS NUMERIC) BETWEEN PES.PESINI AND PES.PESFIM
   AND FRP.VLRFRE > 0)");
    qrImagem.SQL().SetText("SELECT NOMIMG FROM KV_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT");
}

// Lends the one shared balance query on the connection asked for. The result refers to the member
// itself, so a later call with another connection also moves the query for whoever still holds the
// earlier reference.
TDbQuery& TdmPedix::SaldoKit(TDbConnection& pConexao) {
    // The connection is set only when it differs, so repeated calls on the same one leave the
    // prepared query undisturbed.
    if (qr_SaldoKit.Connection() != &pConexao)
        qr_SaldoKit.SetConnection(&pConexao);
    return qr_SaldoKit;
}

// The constructor connects the datasets from this list and the registered module hands it out, so
// a new dataset belongs here. qr_SaldoKit is left out on purpose of neither use: its connection
// comes from the constructor's initializers and from SaldoKit(). The pointers are to members and
// end with this object.
std::vector<TDataSet*> TdmPedix::DataSets() {
    return {&qr_Pedido,
            &qr_Item,
            &qr_Servicos,
            &qr_Tarefas,
            &qr_Parcelas,
            &qr_SrvAdicionais,
            &qr_IORXDET,
            &qr_BSC,
            &qr_CSC,
            &qrPro,
            &qrSug,
            &qr_Plano,
            &qr_UsoGeral,
            &qr_UsoGeral2,
            &qr_ind_cli,
            &qrGeral,
            &qr_SomaPmc,
            &qrSaldoSugestao,
            &qr_rct,
            &qr_CFG,
            &qr_fil,
            &qu_Serie,
            &qr_TabPre,
            &qr_Estoque,
            &qr_amb,
            &qr_Esp,
            &qr_Cliente,
            &qrIndica,
            &qr_Transp,
            &qr_Endereco,
            &qr_EndFat,
            &qr_endcob,
            &qr_Endereco_sem_usa_nf,
            &qr_EndCob_sem_Usa_Nf,
            &qr_EndFat_sem_Usa_Nf,
            &Enderecos,
            &qrContatos,
            &qrParentes,
            &qr_ValidaPlaca,
            &qr_Log,
            &qr_MultVendedor,
            &qr_DocFis,
            &qrEquip,
            &qr_Detalhe,
            &qr_PrecoVenda,
            &qr_Promocao,
            &qr_PesquisaDes,
            &qr_KITXGRA,
            &qr_ITIXGRAXSC,
            &qr_TotVndCpm,
            &qr_RXF,
            &qr_IUF,
            &qrNSU,
            &qrDuracao,
            &qr_Dfre,
            &qr_FRP,
            &qrImagem,
            &qr_DetalheCelulas};
}

// Does nothing until a handler is set. The opening methods report step "1" on entry and "2" at the
// end, so a "1" without its "2" marks an opening that threw. The detail opening reports its pair
// between the two steps of the items.
void TdmPedix::Log(const std::string& pMetodo, const std::string& pPasso) {
    if (OnLogPedido)
        OnLogPedido(pMetodo, pPasso);
}

// Opens one header by its full key. It should come before the items, whose UFCLIENTE parameter is
// read from this row. The formats are set after Open, when the fields of the new text can be
// looked up by name.
void TdmPedix::AbreQueryPedido(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed) {
    Log("AbreQueryPedido", "1");
    qr_Pedido.Close();
    qr_Pedido.SQL().SetText(pedix_sql::Pedido());
    qr_Pedido.ParamByName("CODFIL").SetAsString(CodFil);
    qr_Pedido.ParamByName("TIPPED").SetAsString(TipPed);
    qr_Pedido.ParamByName("NUMPED").SetAsString(NumPed);
    qr_Pedido.Open();
    DefineFormatosPedido();
    Log("AbreQueryPedido", "2");
}

// Uses the same dataset as AbreQueryPedido with a text that takes no parameters, so it replaces
// whatever header was open.
void TdmPedix::AbreQueryPedidoSimples() {
    Log("AbreQueryPedidoSimples", "1");
    qr_Pedido.Close();
    qr_Pedido.SQL().SetText(pedix_sql::PedidoSimples());
    qr_Pedido.Open();
    DefineFormatosPedido();
    Log("AbreQueryPedidoSimples", "2");
}

void TdmPedix::AbreQueryTarefas(const std::string& FilPed, const std::string& TipPed, const std::string& NumPed) {
    Log("AbreQueryTarefas", "1");
    qr_Tarefas.Close();
    // A number made only of blanks counts as none. The empty selection gets no parameters, so the
    // key is passed only in the other branch.
    if (Trim(NumPed).empty()) {
        qr_Tarefas.SQL().SetText(pedix_sql::TarefasVazia());
    } else {
        qr_Tarefas.SQL().SetText(pedix_sql::Tarefas());
        qr_Tarefas.ParamByName("FILPED").SetAsString(FilPed);
        qr_Tarefas.ParamByName("TIPPED").SetAsString(TipPed);
        qr_Tarefas.ParamByName("NUMPED").SetAsString(NumPed);
    }
    qr_Tarefas.Open();
    Log("AbreQueryTarefas", "2");
}

// Opens the items of a DAV and then their detail rows. Ordem goes into the text as given, so it
// must be a valid column list for ORDER BY and cannot be empty. With Vazio the condition is
// appended straight after the text from Itens(), which must therefore end where a WHERE can
// follow. The header should already be open.
void TdmPedix::AbreQueryItens(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed,
                              const std::string& FilPre, const std::string& CodPre, const std::string& DCodFil,
                              const std::string& Ordem, bool Vazio) {
    Log("AbreQueryItens", "1");
    const std::string codPre = Trim(CodPre).empty() ? "0" : CodPre;
    // The special text applies only when CodFil is blank and the database is PostgreSQL. On
    // another database a blank CodFil still takes the ordinary text with its full set of
    // parameters.
    const bool semFilial = Trim(CodFil).empty() && vendalo::GetTipoBancoSQL() == vendalo::tbPostgreSQL;
    std::string sql = pedix_sql::Itens(semFilial);
    if (Vazio)
        sql += " WHERE 1 = 0 ";
    sql += "\n ORDER BY " + Ordem;

    qr_Item.Close();
    qr_Item.SQL().SetText(sql);
    // The parameters must match the text chosen by the same flag: the ordinary one takes the whole
    // key and DCODFIL, the other only the three set below. UFCLIENTE belongs to both and is set
    // after the branches.
    if (!semFilial) {
        qr_Item.ParamByName("CODFIL").SetAsString(CodFil);
        qr_Item.ParamByName("TIPPED").SetAsString(TipPed);
        qr_Item.ParamByName("NUMPED").SetAsString(NumPed);
        qr_Item.ParamByName("FILPRE").SetAsString(FilPre);
        qr_Item.ParamByName("CODPRE").SetAsInteger(ParaInteiro(codPre));
        qr_Item.ParamByName("DCODFIL").SetAsString(DCodFil);
    } else {
        // the stock and expense look-ups of the cell still name them
        qr_Item.ParamByName("CODFIL").SetAsString(CodFil);
        qr_Item.ParamByName("FILPRE").SetAsString(FilPre);
        qr_Item.ParamByName("CODPRE").SetAsInteger(ParaInteiro(codPre));
    }
    // Without an open header, or with one whose selection lacks EENT_SIGEST, the items open with
    // an empty state. AbreQueryDetalheItem applies the same rule, so both selections see the same
    // state for one header.
    const std::string uf = qr_Pedido.Active() && qr_Pedido.FindField("EENT_SIGEST")
                               ? qr_Pedido.FieldByName("EENT_SIGEST").AsString()
                               : std::string();
    qr_Item.ParamByName("UFCLIENTE").SetAsString(uf);
    // the caller may have switched the controls off: open with them on, then leave them as found
    int desligados = 0;
    // Switching controls off is counted, so one EnableControls may not be enough. After three
    // calls to DisableControls the loop runs three times, and the same three are put back below.
    while (qr_Item.ControlsDisabled()) {
        qr_Item.EnableControls();
        ++desligados;
    }
    try {
        qr_Item.Open();
    } catch (...) {
        // A failed opening must give the count back too, or the caller's own EnableControls would
        // no longer match its DisableControls.
        for (int i = 0; i < desligados; ++i)
            qr_Item.DisableControls();
        throw;
    }
    for (int i = 0; i < desligados; ++i)
        qr_Item.DisableControls();

    DefineFormatosItem();
    for (const char* c : kSomenteLeituraItem)
        if (TField* f = qr_Item.FindField(c))
            f->SetReadOnly(true);
    // Whatever the opening or the layout left it at, USALOT ends up writable.
    if (TField* f = qr_Item.FindField("USALOT"))
        f->SetReadOnly(false);

    // The order of the arguments differs from this method's own: the price table comes third, as a
    // number, and NumPed comes last. Most are strings, so swapping two of them would still
    // compile. The details are opened for Vazio as well, by the key received.
    AbreQueryDetalheItem(CodFil, TipPed, ParaInteiro(codPre), FilPre, DCodFil, NumPed);
    Log("AbreQueryItens", "2");
}

// The text was set once in the constructor, so only the parameters change and the prepared
// statement can be used again. It can be called without reopening the items, but it takes the
// state from the header that is open at that moment.
void TdmPedix::AbreQueryDetalheItem(const std::string& CodFil, const std::string& TipPed, int CodPre,
                                    const std::string& FilPre, const std::string& DCodFil, const std::string& NumPed) {
    Log("AbreQueryDetalheItem", "1");
    qr_IORXDET.Close();
    qr_IORXDET.ParamByName("CODFIL").SetAsString(CodFil);
    qr_IORXDET.ParamByName("TIPPED").SetAsString(TipPed);
    qr_IORXDET.ParamByName("NUMPED").SetAsString(NumPed);
    qr_IORXDET.ParamByName("FILPRE").SetAsString(FilPre);
    qr_IORXDET.ParamByName("CODPRE").SetAsInteger(CodPre);
    qr_IORXDET.ParamByName("DCODFIL").SetAsString(DCodFil);
    qr_IORXDET.ParamByName("UFCLIENTE")
        .SetAsString(qr_Pedido.Active() && qr_Pedido.FindField("EENT_SIGEST")
                         ? qr_Pedido.FieldByName("EENT_SIGEST").AsString()
                         : std::string());
    qr_IORXDET.Open();
    Log("AbreQueryDetalheItem", "2");
}

// Works for a query whose text names FILCLI and CODCLI. Closing first makes the new customer's
// rows load even when the query was already open.
void TdmPedix::AbreEndereco(TDbDataSet& pQuery, const std::string& FilCli, const std::string& CodCli) {
    pQuery.Close();
    pQuery.ParamByName("FILCLI").SetAsString(FilCli);
    pQuery.ParamByName("CODCLI").SetAsString(CodCli);
    pQuery.Open();
}

void TdmPedix::AbreQueryEndereco(const std::string& FilCli, const std::string& CodCli) {
    AbreEndereco(qr_Endereco, FilCli, CodCli);
}

void TdmPedix::AbreQueryEndCob(const std::string& FilCli, const std::string& CodCli) {
    AbreEndereco(qr_endcob, FilCli, CodCli);
}

void TdmPedix::AbreQueryEndFat(const std::string& FilCli, const std::string& CodCli) {
    AbreEndereco(qr_EndFat, FilCli, CodCli);
}

// The layout stored for "ORC" is applied first and the fixed table last, so the table decides the
// mask of each field it lists.
void TdmPedix::DefineFormatosPedido() {
    TControlesDesligados desligados(qr_Pedido);
    AplicaLayoutCamposUni(*conexao_, qr_Pedido, "ORC", "NOMCPO");
    for (const TFormato& f : kFormatosPedido)
        Formata(qr_Pedido, f);
}

// Sets the item masks after each opening: the stored layout first, then the fixed table, then the
// two price fields, whose decimals come from the settings.
void TdmPedix::DefineFormatosItem() {
    // Tells the screen to suspend its item grid events now and to resume them when the method
    // ends, even through an exception. It is declared before the controls guard and so ends after
    // it: the controls guard is released while the events are still suspended. The handler called
    // on the way out must not throw, because a destructor that throws ends the program.
    struct TEventos {
        explicit TEventos(TdmPedix& dm) : dm_(dm) {
            if (dm_.OnEventosGradeItem)
                dm_.OnEventosGradeItem(false);
        }
        ~TEventos() {
            if (dm_.OnEventosGradeItem)
                dm_.OnEventosGradeItem(true);
        }
        TdmPedix& dm_;
    } eventos(*this);
    TControlesDesligados desligados(qr_Item);
    // The settings are opened on first need and stay open, so a change in them is not seen here
    // until qr_CFG is closed and opened again.
    if (!qr_CFG.Active())
        qr_CFG.Open();
    // The selection already turns a missing or zero value into 4; this 4 covers a settings table
    // with no row at all.
    const int decimaisPreco = qr_CFG.IsEmpty() ? 4 : qr_CFG.FieldByName("CKPAPREDEC").AsInteger();
    AplicaLayoutCamposUni(*conexao_, qr_Item, "IOR", "NOMCPO");
    for (const TFormato& f : kFormatosItem)
        Formata(qr_Item, f);
    // With CKPAPREDEC at 3 these two fields are given 3 decimals, with 4 passed as the cap; the
    // fields of the fixed table pass 0.
    for (const char* c : {"VLRITE", "VLRENT"})
        Formata(qr_Item, {c, 12, decimaisPreco, true}, 4);
    if (TField* f = qr_Item.FindField("QTDORI");
        f && qr_CFG.FindField("PAPHOTO") && qr_CFG.FieldByName("PAPHOTO").AsString() == "T")
        DefineFormatoCampo(*f, 12, 4, true, 0);
}

// Adds up the gross weight of the items to be delivered and writes it to the header's PESBRU_ENT.
// Items the customer takes along, items collected at the depot and those with FLGEST "C" are
// skipped. Quantity 3 at 1.2345 and quantity 2 at 0.5 give 3.7035 + 1 = 4.7035; with nothing to
// count, 0 is written. The header must be open and is left in edit, so posting it is up to the
// caller.
void TdmPedix::CalculaPesoEntrega() {
    double peso = 0;
    {
        TControlesDesligados desligados(qr_Item);
        const int posicao = qr_Item.RecNo();
        // Takes the cursor back to the row the user was on, also when a field access throws. Being
        // declared after the controls guard, it runs before that guard is released, so the screen
        // does not show the rows walked through. A position of 0 means there was no row to return
        // to.
        struct TVolta {
            TDataSet& ds;
            int posicao;
            ~TVolta() {
                if (posicao > 0 && ds.Active() && !ds.IsEmpty())
                    ds.SetRecNo(posicao);
            }
        } volta{qr_Item, posicao};
        if (qr_Item.Active())
            for (qr_Item.First(); !qr_Item.Eof(); qr_Item.Next()) {
                const std::string tipent = qr_Item.FieldByName("TIPENT").AsString();
                if (tipent == CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva) ||
                    tipent == CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito) ||
                    qr_Item.FieldByName("FLGEST").AsString() == "C")
                    continue;
                // Each line is rounded to 4 decimals before it is added, so the total equals the
                // sum of the rounded line weights.
                peso += ArredondaValor(
                    qr_Item.FieldByName("QTDITE").AsFloat() * qr_Item.FieldByName("PESBRU").AsFloat(), 4);
            }
    }
    EnsureEditing(qr_Pedido);
    // Rounded again because adding doubles leaves tiny remainders: 0.1 + 0.2 is stored as slightly
    // more than 0.3.
    qr_Pedido.FieldByName("PESBRU_ENT").SetAsFloat(ArredondaValor(peso, 4));
}

namespace {

// Holds the shared instance in a static created on first call. It returns the pointer itself by
// reference so that dmPedix() can fill it and RecriaDmPedix() can empty it.
std::unique_ptr<TdmPedix>& InstanciaPedix() {
    static std::unique_ptr<TdmPedix> dm;
    return dm;
}

} // namespace

// Builds the instance on the first call, on the general module's connection, and returns that same
// one afterwards. There is no lock, so calls must come from the user-interface thread; the
// assertion checks this only in builds that keep assertions, and only once a Qt application object
// exists.
TdmPedix& dmPedix() {
    // The screen's datasets belong to the user-interface thread.
    assert(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    std::unique_ptr<TdmPedix>& dm = InstanciaPedix();
    if (!dm)
        dm = std::make_unique<TdmPedix>(&dmGeral().Db);
    return *dm;
}

// Despite its name it only destroys the instance; the next dmPedix() builds a new one. References
// from dmPedix() and pointers from DataSets() obtained earlier are invalid from here on, and
// OnLogPedido and OnEventosGradeItem must be set again on the new instance.
void RecriaDmPedix() {
    assert(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    InstanciaPedix().reset();
}

namespace {

// A thin entry for the module registry. It does not own the shared instance, so destroying the
// module leaves the datasets alive.
class TModuloPedix final : public TModuloAplicacao {
public:
    // Asking for the instance here makes sure it exists as soon as the module is created.
    TModuloPedix() { dmPedix(); }
    // Asks for the instance at each call instead of keeping a reference, so it still answers
    // correctly after RecriaDmPedix().
    std::vector<TDataSet*> DataSets() override { return dmPedix().DataSets(); }
};

} // namespace

// Registers only a way to create the module; the datasets are not built until something asks for
// "TdmPedix" or calls dmPedix().
void RegistraModulosDav() {
    RegistraFormulario("TdmPedix", [] { return std::make_unique<TModuloPedix>(); });
}
