// The DAV document's item rows: the fixed fields of an item that takes its first quantity, the display positions
// of the items, the gift-list link of an item, a new row's first fields and a pre-sale's item replaced by a new one.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/dialogs/TSequence.h"
#include "sales/foundation/KVUTipoEntrega.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <exception>
#include <map>
#include <string>

using namespace campos_linha;

namespace {

// The values CriaNovoItem carries from the cancelled item into the new one.
constexpr const char* kMantidosNovoItem[] = {
    "NOMIMG",     "AUX_QTDITE", "FILMAT",   "CODMAT", "CODCOR",    "CODTAM",      "ESTOQUE",     "QTDEST",
    "RESERV",     "DESMAT",     "DESCRI",   "ESPMAT", "DESMAR",    "UNIMED",      "DECIMA",      "NOMDIV",
    "NOMITDIV",   "NOMSUB",     "NOMITSUB", "MONTAR", "PODEMT",    "REFBAS",      "PTOQTD",      "PERCOM",
    "CUSREP",     "DESMAX",     "DESIDE",   "PERLUC", "NUMEXT",    "BRINDE",      "LUCSUB",      "IUF_MVAVEN",
    "LOCALI",     "SUBTRI",     "DESECF",   "TIPPRO", "RESICM",    "IPI_RESIPI",  "VALCON",      "MINQTD",
    "CONTRA",     "CODMOE",     "CONTRO",   "CONAPL", "OBSERV",    "OBSERV_ITEM", "TIPENT",      "PERENT",
    "VALEST",     "PESLIQ",     "PESBRU",   "QTDMUL", "CONCLU",    "UNIEMB",      "UNIAPL",      "QTDEMB",
    "APLICACAO",  "EMBALAGEM",  "UNIVEND",  "PRECOV", "FLGSER",    "VLRDES_ACRE", "VLRDES_DESC", "CODMUL",
    "OLD_VLRITE", "QTDENT",     "VLRENT",   "VLRITE", "TAXDES",    "TOTDES",      "VLRCUS",      "PROMOC",
    "USALOT",     "DESFRE",     "SUBFRE",   "VLRFRE", "VLRFREORI", "SUBTSF",      "ICMTIP",      "BASICM",
    "VLRICM",     "BASIPI",     "VLRIPI",   "BASSUB", "VLRSUB",    "VLRIPIFRE",   "BASSTC",      "VLRSTC",
    "DESRAT",     "VLRSEG",     "TAXICM",   "TAXSUB", "REDICM",    "REDSUB",      "FILTIN",      "SEQTIN",
    "PEROPEFIX",  "PERMCP",     "VLRMCP",   "PERMCO", "VLRMCO"};

} // namespace

// Sets up the current row of qr_Item and leaves it in edit without posting it. CriaNovoItem calls
// it right after Inicializa, so what is already filled there (FILRES, FLGEST "A", NUMITE) is input
// here. A row whose FLGEST is "O" is left as it is, before edit mode is even asked for.
void TDocumentoPedix::IniciaItem() {
    EscreveLogPedido("IniciaItem", "1");
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    TDataSet& cabecalho = dm.qr_Pedido;
    // 1.
    if (Texto(itens, "FLGEST") == "O")
        return;
    // 2.
    TControlesDesligados congelado(itens);
    EnsureEditing(itens);
    // 3.
    Escreve(itens, "ITEM_INSERIR", "T");
    // "F" here makes the row one that Renumera may renumber, since it leaves rows with "T" at
    // their old number.
    Escreve(itens, "ITEM_EXCLUIR", "F");
    Escreve(itens, "NOVO_ITEM", "T");
    // 4.
    if (Trim(Texto(itens, "FILRES")).empty())
        Escreve(itens, "FILRES", Obtem_FilRes(Texto(cabecalho, "TIPENT")));
    // 5.
    for (const char* c : {"CODFIL", "TIPPED", "NUMPED"})
        Escreve(itens, c, Texto(cabecalho, c));
    // Filled before step 6 because the choice of the state there reads FLGENC.
    if (Trim(Texto(itens, "FLGENC")).empty())
        Escreve(itens, "FLGENC", "F");
    // 6.
    const std::string estado = Texto(itens, "FLGEST");
    // The first case that fits gives the state: header "X" gives "C"; a reserved header gives "R"
    // unless the row is a future delivery or a sale on order; a row already "R" stays so when
    // FLGENC is "T" or PROMOC is not "N", a blank PROMOC included. For example, a row in "R" with
    // FLGENC "F" and PROMOC "N" under a header that is neither "X" nor reserved falls back to "A".
    // Rows in "E" keep their state.
    if (estado != "E") {
        const std::string tipEnt = Texto(itens, "TIPENT");
        std::string novo = "A";
        if (Texto(cabecalho, "FLGEST") == "X")
            novo = "C";
        else if (Texto(cabecalho, "ESTA_RESERVADO") == "T" &&
                 tipEnt != CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) &&
                 tipEnt != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda))
            novo = "R";
        else if (estado == "R" && (Texto(itens, "FLGENC") == "T" || Texto(itens, "PROMOC") != "N"))
            novo = "R";
        Escreve(itens, "FLGEST", novo);
        Escreve(itens, "ATU_EM", Variant(Now()));
        if (itens.FieldByName("QTDENT").IsNull())
            Escreve(itens, "QTDENT", 0.0);
        TDataSet& tarefas = dm.qr_Tarefas;
        // Active is tested first, so a closed task set counts as having no task and is not
        // searched. When the item is found, the task cursor stays on its row.
        const bool temTarefa = tarefas.Active() && !tarefas.IsEmpty() &&
                               tarefas.Locate("ITEPED", Variant(itens.FieldByName("NUMITE").AsInteger()));
        const std::string instar = Texto(itens, "INSTAR");
        // With a task for the item, or with INSTAR other than "F" or "U", the present value of
        // INSTAR is kept.
        if (!temTarefa && Texto(itens, "FLGSER") == "E" && (instar == "F" || instar == "U"))
            Escreve(itens, "INSTAR", "T");
    }
    // 7.
    Escreve(itens, "PROSUG", MarcaSugestao ? "T" : "F");
    // Written again outside the branch because rows in state "E" skip step 6 and still need the
    // time and a QTDENT that is not null.
    Escreve(itens, "ATU_EM", Variant(Now()));
    if (itens.FieldByName("QTDENT").IsNull())
        Escreve(itens, "QTDENT", 0.0);
    // 8.
    if (Trim(Texto(itens, "ITEM_PRESENTE")).empty())
        VinculaItemListaPresente(false, "", "", "");
    // 9.
    Escreve(itens, "SIGNAT", Variant(0));
}

// Numbers ORDITE again in the present row order. It restarts ordemItem_, the counter that
// Inicializa also draws from, so after the walk the next new row continues behind the last number
// given out. If the counter gives 1, 2 and 3 and the second row is marked for deletion, the first
// and third rows get 1 and 3 and the second keeps its old number.
void TDocumentoPedix::Renumera() {
    EscreveLogPedido("Renumera", "1");
    TDataSet& itens = Dados().qr_Item;
    // 1.
    ordemItem_->Zera();
    // A pending edit is posted before the bookmark is taken, so the walk starts from a stored row
    // and the bookmark points to one.
    if (IsEditing(itens))
        itens.Post();
    const TBookmark atual = itens.GetBookmark();
    {
        // The inner block bounds the life of this object: the cursor is back on its bookmark
        // before the object is destroyed.
        TControlesDesligados congelado(itens);
        // 2. A row marked for deletion keeps its number but uses one up.
        for (itens.First(); !itens.Eof(); itens.Next()) {
            const int ordem = ordemItem_->Proximo();
            // Rows that already hold the right number are neither written nor posted, so running
            // this on items already in order changes nothing.
            if (itens.FieldByName("ORDITE").AsInteger() != ordem && Texto(itens, "ITEM_EXCLUIR") != "T") {
                Escreve(itens, "ORDITE", Variant(ordem));
                itens.Post();
            }
        }
        // 3.
        if (atual && itens.BookmarkValid(atual))
            itens.GotoBookmark(atual);
    }
    EscreveLogPedido("Renumera", "2");
}

// Writes the gift mark and the three key parts together, so that a link is replaced or removed as
// a whole. IniciaItem passes false and blanks when the mark is still blank. The row is not posted
// here.
void TDocumentoPedix::VinculaItemListaPresente(bool pPresente, const std::string& pFilIli, const std::string& pSeqIli,
                                               const std::string& pNumIli) {
    TDataSet& itens = Dados().qr_Item;
    // The items grid's field event is kept away meanwhile.
    Tela().EventoItens(false);
    // The destructor turns the grid event on again on each way out, also when one of the writes
    // below throws.
    struct TReliga {
        TTelaPedix& t;
        ~TReliga() { t.EventoItens(true); }
    } religa{Tela()};
    Escreve(itens, "ITEM_PRESENTE", pPresente ? "T" : "F");
    Escreve(itens, "FILILI", pFilIli);
    Escreve(itens, "SEQILI", pSeqIli);
    Escreve(itens, "NUMILI", pNumIli);
}

// Expects a row just appended, as in CriaNovoItem: on an existing row it would draw a new NUMITE
// and set the quantity back to 0. NUMPED is not filled here; IniciaItem copies it from the header.
// The row is left unposted.
void TDocumentoPedix::Inicializa() {
    EscreveLogPedido("Inicializa", "1");
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    TControlesDesligados congelada(itens);
    // 1.
    EnsureEditing(itens);
    // 2.
    itens.FieldByName("CODFIL").SetAsString(Campo(dm.qr_Pedido, "CODFIL"));
    itens.FieldByName("TIPPED").SetAsString(Campo(dm.qr_Pedido, "TIPPED"));
    // Comes from the delivery type chosen on the document. IniciaItem fills FILRES from the header
    // only when it is blank, so a value set here stays.
    itens.FieldByName("FILRES").SetAsString(Obtem_FilRes(TipoEntregaEscolhido));
    // 3.
    EscreveCampo(itens, "FLGEST", Variant(std::string("A")));
    itens.FieldByName("ATU_EM").SetAsDateTime(Now());
    // 4.
    itens.FieldByName("NUMITE").SetAsInteger(numeroItem_->Proximo());
    // The two numbers have separate counters. Renumera restarts only ordemItem_ and rewrites
    // ORDITE, while NUMITE stays as the key by which IniciaItem finds the item's task and
    // CriaNovoItem asks for its tint.
    EscreveCampo(itens, "ORDITE", Variant(ordemItem_->Proximo()));
    // 5.
    itens.FieldByName("INSTAR").SetAsString("T");
    itens.FieldByName("QTDITE").SetAsFloat(0);
    // Starting values only: in CriaNovoItem QTDITE is then set to the new quantity, and AUX_QTDITE
    // and OLD_VLRITE come back from the kept values.
    itens.FieldByName("AUX_QTDITE").SetAsFloat(1);
    itens.FieldByName("OLD_VLRITE").SetAsFloat(0);
    // 6.
    ImpostosSomenteLeitura(itens, true);
    // 7.
    if (Sessao().PAPHOTO) {
        itens.FieldByName("QTDORI").SetAsFloat(0);
        EscreveCampo(itens, "CONCLU", Variant(std::string("F")));
    }
    EscreveLogPedido("Inicializa", "2");
}

// Turns the current row into a cancelled one with its former values, then appends a row that takes
// over the new reference and quantity together with the kept fields. The cancelled row is posted
// before the new one is built. An std::exception from a step is shown to the user and ends the
// method without being passed on, so the caller does not learn of it.
void TDocumentoPedix::CriaNovoItem() {
    EscreveLogPedido("CriaNovoItem", "1");
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    TDataSet& cabecalho = dm.qr_Pedido;
    try {
        // 1.
        EnsureEditing(itens);
        TControlesDesligados congelado(itens);
        // 2.
        const std::string referencia = Texto(itens, "REFPRO");
        // Reference and quantity are read before step 3 overwrites them in the row. With QTDITE 5
        // and AUX_QTDITE 3, the cancelled row goes back to 3 and the new row gets 5.
        const double quantidade = Numero(itens, "QTDITE");
        // 3.
        Escreve(itens, "FLGEST", "C");
        Escreve(itens, "QTDITE", Numero(itens, "AUX_QTDITE"));
        Escreve(itens, "VLRITE", Numero(itens, "OLD_VLRITE"));
        // ChecaTinta in step 5 is given the row's NUMPED, so a blank one is filled from the header
        // first.
        if (Trim(Texto(itens, "NUMPED")).empty())
            Escreve(itens, "NUMPED", Texto(cabecalho, "NUMPED"));
        Escreve(itens, "REFPRO", itens.FieldByName("OLD_REFPRO").Value());
        Escreve(itens, "DESMAT", itens.FieldByName("OLD_DESMAT").Value());
        // 4.
        std::map<std::string, Variant> mantidos;
        // Taken after step 3, so DESMAT and VLRITE are kept with their restored values. FLGEST,
        // NUMITE, ORDITE and QTDITE are not in the list, which is why the new row does not inherit
        // the "C", the numbers or the old quantity. Keep this in mind when adding a name.
        for (const char* c : kMantidosNovoItem)
            mantidos[c] = itens.FieldByName(c).Value();
        // 5.
        TStringList itensTinta;
        // Has to run while the cancelled row is still current: after Append, NUMITE would be that
        // of the new row.
        const TRetChecaTinta tinta = ChecaTinta(Texto(itens, "CODFIL"), Texto(itens, "NUMPED"), Texto(itens, "TIPPED"),
                                                itens.FieldByName("NUMITE").AsInteger(), itensTinta);
        if (tinta.Encontrou)
            CancelaTinta(tinta.CODFIL, tinta.ID, tinta.FLGORI);
        // 6.
        itens.Post();
        itens.Append();
        // Inicializa comes first because IniciaItem reads the state and the NUMITE it sets, and
        // fills in what it leaves blank.
        Inicializa();
        IniciaItem();
        // 7.
        Escreve(itens, "REFPRO", referencia);
        // The new row starts with its own reference as the old one, so a later replacement of this
        // row finds in OLD_REFPRO what it has to put back in step 3.
        Escreve(itens, "OLD_REFPRO", referencia);
        Escreve(itens, "QTDITE", quantidade);
        Escreve(itens, "OLD_QTDITE", quantidade);
        DefineProdutoAtual(referencia);
        // Undoes the true that Inicializa passed, before the kept values, tax fields among them,
        // are written.
        ImpostosSomenteLeitura(itens, false);
        // Runs after both initialisers, so the kept values win over their defaults, for instance
        // in QTDENT, PROMOC and INSTAR's neighbour CONCLU. The map is walked in name order, not in
        // the order of the list, so no write may rely on the list's order.
        for (const auto& [campo, valor] : mantidos)
            Escreve(itens, campo.c_str(), valor);
        // The three names read here are in the kept list; operator[] on a name missing from it
        // would silently give an empty Variant.
        Escreve(itens, "OLD_DESMAT", mantidos["DESMAT"]);
        Escreve(itens, "MVAVEN", mantidos["IUF_MVAVEN"]);
        Escreve(itens, "PERIPI", mantidos["IPI_RESIPI"]);
        // 8.
        std::string filPre, codPre;
        TabelaUtilizada(filPre, codPre);
        TDbDataSet& detalhe = dm.qr_Detalhe;
        // Opened with the product fields just written back, and before the tax attributes, which
        // are taken from this query.
        AbreDetalheProduto(Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODCOR"),
                           Texto(itens, "CODTAM"), filPre, codPre, FilialPedido,
                           itens.FieldByName("CODMUL").AsInteger());
        AtualizaAtributosFiscaisItem(itens, detalhe);
        // 9. the price of the new item for its quantity; 10. its values and the totals, with its reference.
        bool repetido = false;
        // One callback serves the chain's steps: CalculeTotal goes to the totals and anything else
        // to the price, so a step added to the chain would also land in the price update. The
        // price uses the quantity read in step 2.
        ExecutaCadeia(TGatilhoCalculo::CriaNovoItem, "CriaNovoItem", [&](TPassoCalculo pPasso) {
            if (pPasso == TPassoCalculo::CalculeTotal)
                return CalculeTotal(referencia, repetido);
            AtualizaPreco(Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODCOR"),
                          Texto(itens, "CODTAM"), Texto(cabecalho, "FILPRE"), Texto(cabecalho, "CODPRE"),
                          Texto(cabecalho, "FILPGT"), Texto(cabecalho, "CODPGT"), Texto(cabecalho, "CODFIL"),
                          Numero(itens, "PRECOV"), Texto(itens, "PROMOC"), Texto(itens, "FILLOT"),
                          Texto(itens, "SEQLOT"), ArredondaValor(Numero(itens, "DESIDE"), 4),
                          ArredondaValor(Numero(cabecalho, "PLA_INDDES"), 4), false, Texto(itens, "FILTIN"),
                          Texto(itens, "SEQTIN"), false, quantidade);
        });
        // Published only once the chain has ended without an exception; otherwise the earlier
        // value stays.
        ReferenciaRepetida = repetido;
    } catch (const std::exception& e) {
        Tela().Informa(std::string("Erro ao inserir novo item.\r\n") + e.what(), "Erro.", TTipoMensagem::Erro);
        return;
    }
    EscreveLogPedido("CriaNovoItem", "2");
}

// Opens qr_Detalhe for one product and leaves it open on the result for the caller to read. The
// customer's state and the payment plan are not arguments but come from the header, so these
// header fields must be up to date before the call.
void TDocumentoPedix::AbreDetalheProduto(const std::string& FilMat, const std::string& CodMat,
                                         const std::string& CodCor, const std::string& CodTam,
                                         const std::string& FilPre, const std::string& CodPre,
                                         const std::string& Filial, int CodMul) {
    TdmPedix& dm = Dados();
    TDbDataSet& detalhe = dm.qr_Detalhe;
    TDataSet& cabecalho = dm.qr_Pedido;
    detalhe.Close();
    detalhe.ParamByName("FILMAT").SetAsString(FilMat);
    detalhe.ParamByName("CODMAT").SetAsString(CodMat);
    detalhe.ParamByName("CODCOR").SetAsString(CodCor);
    detalhe.ParamByName("CODTAM").SetAsString(CodTam);
    detalhe.ParamByName("FILPRE").SetAsString(FilPre);
    // Blanks are trimmed and text that is no number becomes -1: " 12 " gives 12 and an empty code
    // gives -1.
    detalhe.ParamByName("CODPRE").SetAsInteger(StrToIntDef(Trim(CodPre), -1));
    detalhe.ParamByName("DCODFIL").SetAsString(Filial);
    // The same branch fills both branch parameters of the query.
    detalhe.ParamByName("CODFIL").SetAsString(Filial);
    detalhe.ParamByName("CODMUL").SetAsInteger(CodMul);
    detalhe.ParamByName("UFCLIENTE").SetAsString(cabecalho.FieldByName("EENT_SIGEST").AsString());
    detalhe.ParamByName("FILPGT").SetAsString(cabecalho.FieldByName("FILPGT").AsString());
    detalhe.ParamByName("CODPGT").SetAsString(cabecalho.FieldByName("CODPGT").AsString());
    detalhe.Open();
}
