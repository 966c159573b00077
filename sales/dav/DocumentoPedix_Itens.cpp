// The DAV document's item rows: the fixed fields of an item that takes its first quantity, the display positions
// of the items and the gift-list link of an item.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/foundation/KVUTipoEntrega.h"

#include <string>

using namespace campos_linha;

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
    Escreve(itens, "ITEM_EXCLUIR", "F");
    Escreve(itens, "NOVO_ITEM", "T");
    // 4.
    if (Trim(Texto(itens, "FILRES")).empty())
        Escreve(itens, "FILRES", Obtem_FilRes(Texto(cabecalho, "TIPENT")));
    // 5.
    for (const char* c : {"CODFIL", "TIPPED", "NUMPED"})
        Escreve(itens, c, Texto(cabecalho, c));
    if (Trim(Texto(itens, "FLGENC")).empty())
        Escreve(itens, "FLGENC", "F");
    // 6.
    const std::string estado = Texto(itens, "FLGEST");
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
        const bool temTarefa = tarefas.Active() && !tarefas.IsEmpty() &&
                               tarefas.Locate("ITEPED", Variant(itens.FieldByName("NUMITE").AsInteger()));
        const std::string instar = Texto(itens, "INSTAR");
        if (!temTarefa && Texto(itens, "FLGSER") == "E" && (instar == "F" || instar == "U"))
            Escreve(itens, "INSTAR", "T");
    }
    // 7.
    Escreve(itens, "PROSUG", MarcaSugestao ? "T" : "F");
    Escreve(itens, "ATU_EM", Variant(Now()));
    if (itens.FieldByName("QTDENT").IsNull())
        Escreve(itens, "QTDENT", 0.0);
    // 8.
    if (Trim(Texto(itens, "ITEM_PRESENTE")).empty())
        VinculaItemListaPresente(false, "", "", "");
    // 9.
    Escreve(itens, "SIGNAT", Variant(0));
}

void TDocumentoPedix::Renumera() {
    EscreveLogPedido("Renumera", "1");
    TDataSet& itens = Dados().qr_Item;
    // 1.
    ordemItem_->Zera();
    if (IsEditing(itens))
        itens.Post();
    const TBookmark atual = itens.GetBookmark();
    {
        TControlesDesligados congelado(itens);
        // 2. A row marked for deletion keeps its number but uses one up.
        for (itens.First(); !itens.Eof(); itens.Next()) {
            const int ordem = ordemItem_->Proximo();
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

void TDocumentoPedix::VinculaItemListaPresente(bool pPresente, const std::string& pFilIli, const std::string& pSeqIli,
                                               const std::string& pNumIli) {
    TDataSet& itens = Dados().qr_Item;
    // The items grid's field event is kept away meanwhile.
    Tela().EventoItens(false);
    struct TReliga {
        TTelaPedix& t;
        ~TReliga() { t.EventoItens(true); }
    } religa{Tela()};
    Escreve(itens, "ITEM_PRESENTE", pPresente ? "T" : "F");
    Escreve(itens, "FILILI", pFilIli);
    Escreve(itens, "SEQILI", pSeqIli);
    Escreve(itens, "NUMILI", pNumIli);
}
