// The OK button's save menu and the registration sheet printed after a save.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ModalDialog.h"
#include "sales/customers/KVDHIPAR.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFRBUSH.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/ui/FuncoesTela.h"

#include <QToolButton>

namespace {

// Hangs a menu on the OK button that offers a plain save or a save followed by printing, and
// prints the partner's registration sheet. Each choice moves the check mark, stores whether to
// print and with which template, changes the button's picture and then runs OKBtnClick.
// ImprimeFichaCadastral later reads the stored template, loads the partner's rows and shows them
// in the report window.
constexpr int FiguraSalva = 50;
constexpr int FiguraSalvaImprime = 33;
// The same entry feeds the menu's list and the search for the report path, so both must keep using
// this one constant. The part before the equals sign is the name of the menu item created below.
constexpr const char* kEntradaFicha = "MenuItemSalvaImprime=\\HiParCad";

// The OK button shows the picture of the chosen save.
void MostraFigura(QToolButton* pBotao, int pFigura) {
    pBotao->setProperty("ImageIndex", pFigura);
    CarregaGlifoBotao(pBotao, pFigura, 16);
}

} // namespace

void TfrmParceiro::MontaMenuSalva() {
    PopupMenuPrincipal = new TRBPopupMenu(this);
    PopupMenuPrincipal->setObjectName("PopupMenuPrincipal");
    PopupMenuPrincipal->SetRBIniVar("CadastroParceiros");
    PopupMenuPrincipal->RBList.Add(kEntradaFicha);
    CfgFicha = std::make_unique<TDbDataSet>(&dm.Conexao());
    CfgFicha->SQL().Add("SELECT RBPATH FROM KV_CFG");
    // The menu receives a bare pointer while the form owns the query through CfgFicha, so the
    // query must stay alive as long as the menu may use it.
    PopupMenuPrincipal->DataSet = CfgFicha.get();
    MenuItemSalva = &PopupMenuPrincipal->Items().Add("MenuItemSalva", "Salva");
    MenuItemSalva->RadioItem = true;
    MenuItemSalva->Checked = true;
    MenuItemSalva->OnClick = [this](TRBMenuItem&) { RunGuarded([this] { MenuItemSalvaClick(); }); };
    MenuItemSalvaImprime = &PopupMenuPrincipal->Items().Add("MenuItemSalvaImprime", "Salva e Imprime");
    MenuItemSalvaImprime->RadioItem = true;
    MenuPadrao = &MenuItemSalvaImprime->Add("MenuPadrao", "Padrão");
    MenuPadrao->OnClick = [this](TRBMenuItem&) { RunGuarded([this] { MenuPadraoClick(); }); };
    // a template listed under "Salva e Imprime" saves and prints with that file
    PopupMenuPrincipal->OnRBEventItem = [this](TRBMenuItem&) {
        // The path is read at the moment of the click, so it belongs to the template just picked.
        RunGuarded([this] { MenuPadraoClick(PopupMenuPrincipal->CaminhoEscolhido()); });
    };
    OKBtn->setMenu(PopupMenuPrincipal);
    OKBtn->setPopupMode(QToolButton::MenuButtonPopup);
    MostraFigura(OKBtn, FiguraSalva);
    // Refreshing comes last, once the entries, the query and the items are all in place.
    PopupMenuPrincipal->AtualizaMenu();
}

void TfrmParceiro::MenuItemSalvaClick() {
    MenuItemSalva->Checked = true;
    MenuItemSalvaImprime->Checked = false;
    PopupMenuPrincipal->AtualizaMenu();
    FImprimeAposGravar = false;
    // Clearing the template keeps one picked for an earlier print from carrying over. Both stored
    // values are set before OKBtnClick so that the save runs with the new choice.
    ModeloFicha.clear();
    MostraFigura(OKBtn, FiguraSalva);
    OKBtnClick();
}

// Serves both the "Padrão" item, which passes no template, and the listed templates, which pass
// their path.
void TfrmParceiro::MenuPadraoClick(const std::string& pModelo) {
    MenuItemSalva->Checked = false;
    MenuItemSalvaImprime->Checked = true;
    PopupMenuPrincipal->AtualizaMenu();
    FImprimeAposGravar = true;
    ModeloFicha = pModelo;
    MostraFigura(OKBtn, FiguraSalvaImprime);
    OKBtnClick();
}

void TfrmParceiro::MontaSQLFichaCadastral(TDbDataSet& pQuery) {
    TdmHistParc::MontaFichaCadastral(pQuery, Filial(), Codigo(), true);
}

void TfrmParceiro::MontaHistoricoCadastro(TDbDataSet& pQuery) {
    MontaSQLFichaCadastral(pQuery);
}

// The sheet of the partner on the screen, one record per row of the print query.
void TfrmParceiro::ImprimeFichaCadastral() {
    // Declared before the report form and the window, so it is destroyed after them and its open
    // rows outlast both.
    TdmHistParc historico(&dm.Conexao());
    // The query is closed before its SQL is rebuilt and opened again afterwards, so the rows
    // belong to the current Filial and Codigo.
    historico.DimHistorico.Close();
    MontaHistoricoCadastro(historico.DimHistorico);
    historico.DimHistorico.Open();
    const std::string modelo = ObtemCaminhoRelatorio(dm.Conexao(), kEntradaFicha, ModeloFicha);
    std::unique_ptr<TFormularioRelatorio> formulario = std::make_unique<TfrmReportBuilderShared>(historico);
    auto janela = std::make_unique<TFRMRELATORIOS>(this, TClasseFormularioRelatorio{}, formulario, "rpHisParCadastros",
                                                   "dsHisParCadastros", modelo, "", Filial(), Codigo(), "", "", "",
                                                   false, false, "");
    // The window is shown here unless creating it has already made it visible, which avoids
    // showing it twice.
    if (!janela->isVisible())
        ShowModalDialog(*janela);
}
