// The prints of the customer history: the seven report layouts in the report window and the chart.
#include "sales/customers/Kvfhipar.h"

#include "platform/data/TField.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ModalDialog.h"
#include "sales/customers/KVFRBUSH.h"
#include "sales/customers/KVRHIPARFIN.h"
#include "sales/foundation/ImpressoraPadrao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/TControlesDesligados.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/RBPOPMEN.h"

#include <QTabWidget>

#include <memory>

namespace {

// The prints pick their entry by position, for example kEntradas[1] for sales, so reordering the
// list would send a layout to another menu's entry.
constexpr const char* kEntradas[] = {"MenuCompras=\\HiParCom", "MenuVendas=\\HiParVen", "MenuCadastros=\\HiParCad",
                                     "MenuDividas=\\HiParDiv", "MenuVendasItens=\\HiParVenIte"};
constexpr const char* kSemDocumento = "Parceiro não possui documento (CPF/CNPJ).";
constexpr const char* kNenhumRegistro = "Nenhum registro encontrado.";

} // namespace

// Returns a reference to the stored function, so a caller can replace the check for the rest of
// the run. The default asks ExisteImpressoraPadrao at each call.
std::function<bool()>& TfrmHistParc::ExisteImpressora() {
    static std::function<bool()> verifica = [] { return ExisteImpressoraPadrao(); };
    return verifica;
}

// Joins the menu items to the print methods. The fixed entries call them with an empty model name,
// while a template file arrives through OnRBEventItem and reaches the same methods with its path.
void TfrmHistParc::ConfiguraMenuImpressao() {
    // a failing print shows its error; the screen stays
    auto guarda = [this](void (TfrmHistParc::*pAcao)(const std::string&)) {
        // The member pointer is captured by value because the handler outlives this call, and with
        // it the local variable it came from.
        return [this, pAcao](TRBMenuItem&) { RunGuarded([this, pAcao] { (this->*pAcao)(""); }); };
    };
    ItemMenu("MenuCompras")->Add("MenuImpComprasPadrao", "Padrão").OnClick = guarda(&TfrmHistParc::btImpComClick);
    ItemMenu("MenuVendas")->Add("MenuImpVendasPadrao", "Padrão").OnClick = guarda(&TfrmHistParc::btImpVenClick);
    ItemMenu("MenuVendasItens")->Add("MenuImpVendasItensPadrao", "Padrão").OnClick =
        guarda(&TfrmHistParc::MenuImpVenItePadraoClick);
    ItemMenu("MenuCadastros")->Add("MenuImpCadastrosPadrao", "Padrão").OnClick = guarda(&TfrmHistParc::btImpCadClick);
    ItemMenu("MenuEventos")->OnClick = guarda(&TfrmHistParc::MenuEventosClick);
    // The chart takes no model name, so its method does not fit the pointer type of guarda and is
    // wrapped by hand.
    ItemMenu("MenuGrafico")->OnClick = [this](TRBMenuItem&) { RunGuarded([this] { MenuGraficoClick(); }); };
    ItemMenu("MenuResumo")->OnClick = guarda(&TfrmHistParc::MenuResumoClick);
    ItemMenu("MenuDividas")->Add("MenuImpDividas", "Padrão").OnClick = guarda(&TfrmHistParc::MenuImpDividasClick);
    RBPopupMenu->OnRBEventItem = [this](TRBMenuItem& pItem) {
        RunGuarded([this, &pItem] { RBPopupMenuRBEventItem(pItem); });
    };
}

// A template file of the menu runs the print of the item it is listed under, in this sequence of tests.
void TfrmHistParc::RBPopupMenuRBEventItem(TRBMenuItem& pItem) {
    const std::string arquivo = RBPopupMenu->CaminhoEscolhido();
    // Climbs from the item's parent to the root; the item itself is not tested. The nearest
    // ancestor with the name decides, and a disabled one answers false, so a template under a
    // disabled MenuVendas does not start the sales print.
    auto sob = [&pItem](const char* pNome) {
        for (TRBMenuItem* p = pItem.Parent(); p; p = p->Parent())
            if (p->Name == pNome)
                return p->Enabled;
        return false;
    };
    if (sob("MenuCompras"))
        btImpComClick(arquivo);
    else if (sob("MenuVendas"))
        btImpVenClick(arquivo);
    else if (sob("MenuVendasItens"))
        MenuImpVenItePadraoClick(arquivo);
    else if (sob("MenuCadastros"))
        btImpCadClick(arquivo);
    else if (sob("MenuEventos"))
        MenuEventosClick(arquivo);
    else if (sob("MenuGrafico"))
        MenuGraficoClick();
    else if (sob("MenuResumo"))
        MenuResumoClick(arquivo);
    else if (sob("MenuDividas"))
        MenuImpDividasClick(arquivo);
}

// Collects the checked states of the filter tree for the print queries. A group that is neither
// "Venda" nor "Compra" is passed over.
TdmHistParc::TEstadosImpressao TfrmHistParc::EstadosImpressao() const {
    TdmHistParc::TEstadosImpressao e;
    for (const TFiltroGrupo& g : FiltrosArvore()) {
        // Groups are numbered from 1 and the list from 0, so group 3 is read at position 2.
        const std::string grupo = GruposFiltro().at(g.Grupo - 1).Texto;
        const size_t estados = GruposFiltro().at(g.Grupo - 1).Estados.size();
        // Sales hand over their list even with every state checked. Purchases do so only when some
        // state is unchecked: with 3 of 4 checked e.Compra is filled, with 4 of 4 it keeps its
        // default.
        if (grupo == "Venda") {
            e.Venda = ListaEstados(g);
        } else if (grupo == "Compra" && g.Marcados.size() < estados) {
            // an unchecked root filters on its checked states; none checked filters nothing
            e.Compra = ListaEstados(g);
        }
    }
    return e;
}

// Opens the history for one kind of print, with the screen's current filter and states. The
// purchase print passes 0, the sales print 1 and the registration print 2; other layouts reuse one
// of these kinds.
void TfrmHistParc::MontaSQLImpressao(int pTipo) {
    dm.AbreImpressao(pTipo, Filtro(), EstadosImpressao());
}

// Opens what the layouts need besides the history. Call it after the history is opened, since the
// contacts are looked up by the branch and code of its current row. False means the user was
// already told why, and the caller just returns.
bool TfrmHistParc::PreparaImpressao(bool pContatos) {
    TDataSet& h = dm.DimHistorico;
    if (pContatos && h.Active() && !h.IsEmpty())
        dm.AbreContatos(h.FieldByName("FILCLI").AsString(), h.FieldByName("CODCLI").AsString());
    if (PageControl2->currentWidget() != tsResumo)
        AbreResumoFinanceiro(1);
    // A debt query that is already open is kept together with its total in FTotalDivida, and the
    // document is then not asked for.
    if (!dm.qr_Divida.Active()) {
        // A closed or empty partner, or a document of blanks only, counts as having no document.
        const std::string documento =
            dm.Parceiro.Active() && !dm.Parceiro.IsEmpty() ? Trim(dm.Parceiro.FieldByName("NUMDOC").AsString()) : "";
        if (documento.empty()) {
            ExibeMensagem(kSemDocumento, "Aviso", TTipoMensagem::Aviso);
            return false;
        }
        FTotalDivida = dm.AbreDivida();
    }
    return true;
}

void TfrmHistParc::MostraRelatorio(const std::string& pEntrada, const std::string& pModelo,
                                   const std::string& pRelatorio, const std::string& pDesigner) {
    // Lives until the method returns, so it covers the whole time the report window is open.
    TControlesDesligados divida(dm.qr_Divida);
    const std::string modelo = ObtemCaminhoRelatorio(dm.Conexao(), pEntrada, pModelo);
    std::unique_ptr<TFormularioRelatorio> formulario = std::make_unique<TfrmReportBuilderShared>(dm);
    auto janela =
        std::make_unique<TFRMRELATORIOS>(this, TClasseFormularioRelatorio{}, formulario, pRelatorio, pDesigner, modelo,
                                         "", FFilialParceiro, FCodigoParceiro, "", "", "", false, false, "");
    // Only a window that is not yet visible after its construction is run modally here.
    if (!janela->isVisible())
        ShowModalDialog(*janela);
}

// The steps run in a fixed order: activate the page, open the history, prepare the related data,
// show the report. A refused preparation ends the print before any window is made.
void TfrmHistParc::btImpVenClick(const std::string& pModelo) {
    AtivaPagina(1, true);
    MontaSQLImpressao(1);
    if (!PreparaImpressao(true))
        return;
    MostraRelatorio(kEntradas[1], pModelo, "rpHisParVenda", "dsHisParVenda");
}

void TfrmHistParc::btImpComClick(const std::string& pModelo) {
    AtivaPagina(1, true);
    AtivaPagina(3, true);
    MontaSQLImpressao(0);
    if (!PreparaImpressao(true))
        return;
    MostraRelatorio(kEntradas[0], pModelo, "rpHisParCompra", "dsHisParCompra");
}

// Narrows the sold items to those of the current history row, matched by branch and sequence. It
// runs once by hand and then at each scroll while the sales-with-items report is up.
void TfrmHistParc::ReportDimHistoricoAfterScroll() {
    TDataSet& h = dm.DimHistorico;
    TDataSet& i = dm.DimHistoricoItem;
    if (h.IsEmpty())
        return;
    const std::string filial = h.FieldByName("CODFIL").AsString(), sequencia = h.FieldByName("SEQUEN").AsString();
    // Both keys are captured as copies, so the filter keeps comparing with this row until the next
    // scroll installs a new one.
    i.OnFilterRecord = [filial, sequencia](TDataSet& d) {
        return d.FieldByName("CODFIL").AsString() == filial && d.FieldByName("SEQUEN").AsString() == sequencia;
    };
    // After the first row the filter is already on; switching it off and on again makes the items
    // be selected anew with the new keys.
    i.SetFiltered(false);
    i.SetFiltered(true);
}

void TfrmHistParc::MenuImpVenItePadraoClick(const std::string& pModelo) {
    AtivaPagina(1, true);
    // Read once and given to both queries, so that the sales and their items are chosen by the
    // same conditions.
    const TFiltroHistorico filtro = Filtro();
    const TdmHistParc::TEstadosImpressao estados = EstadosImpressao();
    dm.AbreImpressao(1, filtro, estados);
    dm.AbreItensVendidos(filtro, estados);
    if (!PreparaImpressao(true))
        return;
    TDataSet& h = dm.DimHistorico;
    TDataSet& i = dm.DimHistoricoItem;
    // Detaches what the report hung on the shared datasets. Left in place, the items would stay
    // limited to the last row's keys and later scrolls would keep filtering them.
    auto remove = [&h, &i] {
        h.AfterScroll = nullptr;
        i.SetFiltered(false);
        i.OnFilterRecord = nullptr;
    };
    h.AfterScroll = [this](TDataSet&) { ReportDimHistoricoAfterScroll(); };
    // Assigning the handler does not run it, so the row the history already stands on needs this
    // first call.
    ReportDimHistoricoAfterScroll();
    try {
        MostraRelatorio(kEntradas[1], pModelo, "rpHisParVendaItens", "dsHisParVendaItens");
    } catch (...) {
        // A failure must detach the handlers too, because the screen stays open on the same
        // datasets; the error then goes on to the menu's guard.
        remove();
        throw;
    }
    remove();
}

void TfrmHistParc::btImpCadClick(const std::string& pModelo) {
    AtivaPagina(1, true);
    AtivaPagina(3, true);
    MontaSQLImpressao(2);
    if (!PreparaImpressao(true))
        return;
    MostraRelatorio(kEntradas[2], pModelo, "rpHisParCadastros", "dsHisParCadastros");
}

void TfrmHistParc::MenuEventosClick(const std::string& pModelo) {
    // Events already loaded are reused. If they are still closed after the attempt, the print ends
    // without a message of its own.
    if (!dm.DimEventos.Active())
        AbreEventos();
    if (!dm.DimEventos.Active())
        return;
    MontaSQLImpressao(2);
    if (dm.DimHistorico.IsEmpty()) {
        ExibeMensagem(kNenhumRegistro, "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // Passing false leaves the contacts as they are for this layout.
    if (!PreparaImpressao(false))
        return;
    // Covers the events during the report; MostraRelatorio does the same for the debts.
    TControlesDesligados eventos(dm.DimEventos);
    MostraRelatorio(kEntradas[2], pModelo, "rpHistParEventos", "dsHistParEventos");
}

void TfrmHistParc::MenuResumoClick(const std::string& pModelo) {
    AtivaPagina(1, true);
    AtivaPagina(3, true);
    MontaSQLImpressao(1);
    if (dm.DimHistorico.IsEmpty()) {
        ExibeMensagem(kNenhumRegistro, "Aviso", TTipoMensagem::Aviso);
        return;
    }
    if (!PreparaImpressao(false))
        return;
    MostraRelatorio(kEntradas[2], pModelo, "rpResumoFinanceiro", "dsResumoFinanceiro");
}

void TfrmHistParc::MenuImpDividasClick(const std::string& pModelo) {
    AtivaPagina(4, true);
    MontaSQLImpressao(2);
    // The debts must be open by now, so a closed query ends with the message here and
    // PreparaImpressao never gets to open it.
    if (dm.DimHistorico.IsEmpty() || !dm.qr_Divida.Active() || dm.qr_Divida.IsEmpty()) {
        ExibeMensagem(kNenhumRegistro, "Aviso", TTipoMensagem::Aviso);
        return;
    }
    if (!PreparaImpressao(false))
        return;
    MostraRelatorio(kEntradas[2], pModelo, "rpDivida", "dsDivida");
}

// Without a partner code the chart's dataset is left as it was.
void TfrmHistParc::AbreGrafico() {
    if (FCodigoParceiro.empty())
        return;
    dm.AbreGrafico(Filtro());
}

void TfrmHistParc::MenuGraficoClick() {
    // The first pair of parentheses fetches the stored check and the second runs it.
    if (!ExisteImpressora()()) {
        ExibeMensagem("Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no "
                      "Windows.",
                      "Aviso", TTipoMensagem::Aviso);
        return;
    }
    PageControl2->setCurrentWidget(tsGrafico);
    AtivaPagina(2, true);
    if (!dm.DimGrafico.Active())
        AbreGrafico();
    // The typed pointer is kept for PreencheRotulos, while the unique_ptr on the next line owns
    // the form and frees it if the chart turns out empty.
    auto* grafico = new TfrmGraficoHiparFin(dm);
    std::unique_ptr<TFormularioRelatorio> formulario(grafico);
    MontaSQLImpressao(1);
    TDUMMY* dummy = DUMMY();
    // Stays empty when there is no DUMMY, its IDFCFG is closed or has no row, or the VERSAO field
    // is missing.
    std::string versao;
    if (dummy && dummy->IDFCFG.Active() && !dummy->IDFCFG.IsEmpty())
        if (TField* v = dummy->IDFCFG.FindField("VERSAO"))
            versao = v->AsString();
    grafico->PreencheRotulos(versao);
    // an empty chart prints nothing
    if (dm.DimGrafico.IsEmpty())
        return;
    // The chart names its report directly and passes no designer or model path, which is why it
    // does not go through MostraRelatorio.
    auto janela = std::make_unique<TFRMRELATORIOS>(this, TClasseFormularioRelatorio{}, formulario, "QuickRep1", "", "",
                                                   "", FFilialParceiro, FCodigoParceiro, "", "", "", false, false, "");
    if (!janela->isVisible())
        ShowModalDialog(*janela);
}
