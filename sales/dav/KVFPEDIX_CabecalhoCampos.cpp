// Header fields of the DAV screen: the page change, the customer branch, the referrer, the carrier and its
// plate, the series, the document for the state invoice programme, volumes, the item delivery address, the save
// menu's tint entries, the issuing branch, the address check after a customer change and the row version.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/dav/CabecalhoPedix.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/dialogs/KVFLCVEI.h"
#include "sales/foundation/FuncoesDiversas.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/RBPOPMEN.h"
#include "shared/base/KVUFuncoes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

using namespace cabecalho;

// Runs after the tab has changed, so currentWidget is already the page being entered. Each page
// does its own work: the data page recalculates, refreshes item notes and checks the addresses,
// the instalments page only recalculates, and the other data page refreshes the referrer and
// carrier names.
void TfrmPedix::FicharioChange() {
    EscreveLogPedido("FicharioChange", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    // Clearing the focus sends a focus-out, which runs the exit routine bound to that field, if it
    // has one, before the steps below read the header.
    if (QWidget* ativo = Foco())
        ativo->clearFocus();
    QWidget* pagina = Fichario->currentWidget();
    // 1.
    if (pagina == FichaDados || pagina == FichaParcelas)
        ExecutaCadeia(TGatilhoCalculo::FicharioChange, "FicharioChange");
    // 2.
    if (pagina == FichaDados) {
        EscreveLogPedido("FicharioChange", "2");
        PreencheObservacoesItens();
        EscreveLogPedido("FicharioChange", "3");
        DoVerificaEndereco();
        if (CanFocus(cb_Plano))
            cb_Plano->setFocus();
    }
    // 3.
    if (pagina == FichaOutros && IsEditing(cab)) {
        // The names are refreshed only while the header is being edited, because the branches
        // below also write to it.
        EscreveLogPedido("FicharioChange", "4");
        const std::string filGui = Campo(cab, "FILGUI"), codGui = Campo(cab, "CODGUI");
        // Both halves of the key are needed. With FILGUI filled and CODGUI empty the else branch
        // clears the two fields and the name, so no half key stays in the header.
        if (!filGui.empty() && !codGui.empty()) {
            EscreveLogPedido("FicharioChange", "5");
            dm.qrIndica.Close();
            dm.qrIndica.ParamByName("FILCLI").SetAsString(filGui);
            dm.qrIndica.ParamByName("CODCLI").SetAsString(codGui);
            dm.qrIndica.Open();
            ed_NOMGUI->setText(QString::fromStdString(Campo(dm.qrIndica, "NOMCLI")));
            cab.FieldByName("FILGUI").SetAsString(filGui);
            cab.FieldByName("CODGUI").SetAsString(codGui);
        } else {
            EscreveLogPedido("FicharioChange", "6");
            ed_NOMGUI->clear();
            cab.FieldByName("FILGUI").Clear();
            cab.FieldByName("CODGUI").Clear();
        }
        const std::string filTra = Campo(cab, "FILTRA"), codTra = Campo(cab, "CODTRA");
        // Same rule for the carrier: a complete key is looked up for its name, an incomplete one
        // is cleared.
        if (!filTra.empty() && !codTra.empty()) {
            EscreveLogPedido("FicharioChange", "7");
            dm.qr_Transp.Close();
            dm.qr_Transp.ParamByName("FILCLI").SetAsString(filTra);
            dm.qr_Transp.ParamByName("CODCLI").SetAsString(codTra);
            dm.qr_Transp.Open();
            ed_NOMTRA->setText(QString::fromStdString(Campo(dm.qr_Transp, "NOMCLI")));
            dm.qr_Transp.Close();
        } else {
            EscreveLogPedido("FicharioChange", "8");
            ed_NOMTRA->clear();
            cab.FieldByName("FILTRA").Clear();
            cab.FieldByName("CODTRA").Clear();
        }
    }
    // 4.
    EscreveLogPedido("FicharioChange", "9");
}

// Keeps the customer key as it stands when the field is entered, branch and code joined, before
// the user can change it.
void TfrmPedix::cb_FilCliEnter() {
    EscreveLogPedido("cb_FilCliEnter ", "1");
    ChaveEntrada = cb_FilCli->Value() + cb_CodCli->text().toStdString();
}

// A customer code belongs to a branch, so picking a branch empties the code and both name fields.
// The combo's activated signal also fires when the same branch is picked again, and the clearing
// happens then too.
void TfrmPedix::cb_FilCliCloseUp() {
    EscreveLogPedido("cb_FilCliCloseUp", "1");
    TDataSet& cab = dmPedix().qr_Pedido;
    if (!TemLinha(cab))
        return;
    EnsureEditing(cab);
    for (const char* c : {"CODCLI", "NOMCLI", "ULTNOM"})
        cab.FieldByName(c).Clear();
    cb_CodCli->clear();
    EscreveLogPedido("cb_FilCliCloseUp", "2");
}

void TfrmPedix::cbTipOrcCloseUp() {}

void TfrmPedix::cdEquipamentoCustomDlg() {
    EscreveLogPedido("cdEquipamentoCustomDlg ", "1");
    if (!cdEquipamento->isReadOnly())
        InsereEquipamento("", false);
}

// The branch alone identifies nobody, so its exit is handed to the code's exit routine only when a
// code is present.
void TfrmPedix::DBFILGUIExit() {
    EscreveLogPedido("DBFILGUIExit", "1");
    if (!DBCODGUI->text().isEmpty())
        DBCODGUIExit();
}

// The joined pair is compared with the last one ConfirmaGui accepted, so leaving the field
// unchanged does not repeat the search. The comparison uses the text as typed; only the code
// handed on goes through PreencheEsquerda.
void TfrmPedix::DBCODGUIExit() {
    EscreveLogPedido("DBCODGUIExit", "1");
    const std::string filial = DBFILGUI->Value(), codigo = DBCODGUI->text().toStdString();
    if (filial + codigo == GuiConfirmado)
        return;
    ConfirmaGui(filial, PreencheEsquerda(codigo, U' ', 6));
    EscreveLogPedido("DBCODGUIExit", "2");
}

// Asks with an empty key, whatever is typed in the fields at that moment.
void TfrmPedix::DBCODGUICustomDlg() {
    EscreveLogPedido("DBCODGUICustomDlg", "1");
    ConfirmaGui("", "");
    EscreveLogPedido("DBCODGUICustomDlg", "2");
}

// Works only while the other data page is showing and the header has a row. The local copies go
// through PesquisaIndicador, and it is their values after the search, not the arguments, that
// reach the header and the controls.
void TfrmPedix::ConfirmaGui(const std::string& FilGui, const std::string& CodGui) {
    const std::string nome = "ConfirmaGui: " + FilGui + "|" + CodGui;
    EscreveLogPedido(nome, "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    if (Fichario->currentWidget() != FichaOutros || !TemLinha(cab))
        return;
    std::string filial = FilGui, codigo = CodGui;
    if (PesquisaIndicador(filial, codigo)) {
        dm.qrIndica.Close();
        dm.qrIndica.ParamByName("FILCLI").SetAsString(filial);
        dm.qrIndica.ParamByName("CODCLI").SetAsString(codigo);
        dm.qrIndica.Open();
        ed_NOMGUI->setText(QString::fromStdString(Campo(dm.qrIndica, "NOMCLI")));
        // Remembered in the same joined form that DBCODGUIExit builds, so the next exit with this
        // pair returns at once.
        GuiConfirmado = filial + codigo;
        EnsureEditing(cab);
        cab.FieldByName("FILGUI").SetAsString(filial);
        cab.FieldByName("CODGUI").SetAsString(codigo);
        DBFILGUI->SetValue(filial);
        DBCODGUI->setText(QString::fromStdString(codigo));
    } else {
        // Without a referrer the name, both header fields and the code are emptied, and the
        // consumer sale check runs; the accepted case does not call it.
        ed_NOMGUI->clear();
        EnsureEditing(cab);
        cab.FieldByName("FILGUI").Clear();
        cab.FieldByName("CODGUI").Clear();
        DBCODGUI->clear();
        VerificaVendaConsumidor();
    }
    EscreveLogPedido(nome, "2");
}

// Changing the carrier also puts the plate in question: an accepted carrier has the current plate
// checked against it, a refused one loses the plate along with its own key. Like ConfirmaGui, it
// does nothing off the other data page or without a header row.
void TfrmPedix::ConfirmaTra(const std::string& FilTra, const std::string& CodTra) {
    const std::string nome = "ConfirmaTra: " + FilTra + "|" + CodTra;
    EscreveLogPedido(nome, "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    if (Fichario->currentWidget() != FichaOutros || !TemLinha(cab))
        return;
    // Forgets the confirmed plate first, since it was accepted for the former carrier.
    PlacaConfirmada.clear();
    std::string filial = FilTra, codigo = CodTra;
    EnsureEditing(cab);
    if (PesquisaTransportadora(filial, codigo)) {
        dm.qr_Transp.Close();
        dm.qr_Transp.ParamByName("FILCLI").SetAsString(filial);
        dm.qr_Transp.ParamByName("CODCLI").SetAsString(codigo);
        dm.qr_Transp.Open();
        ed_NOMTRA->setText(QString::fromStdString(Campo(dm.qr_Transp, "NOMCLI")));
        dm.qr_Transp.Close();
        TraConfirmada = filial + codigo;
        cab.FieldByName("FILTRA").SetAsString(filial);
        cab.FieldByName("CODTRA").SetAsString(codigo);
        DBFILTRA->SetValue(filial);
        DBCODTRA->setText(QString::fromStdString(codigo));
        // Must come after FILTRA and CODTRA are written, because the plate check compares the
        // vehicle's owner with those header fields and not with the code passed in.
        ConfirmaPlacaTra(filial, codigo, DBPLACAT->text().toStdString());
    } else {
        ed_NOMTRA->clear();
        for (const char* c : {"FILTRA", "CODTRA", "PLACAT"})
            cab.FieldByName(c).Clear();
        DBCODTRA->clear();
        DBPLACAT->clear();
    }
    EscreveLogPedido(nome, "2");
}

// Checks a plate in stages: format, registration, state of the vehicle, then owner. FilTra only
// decides what happens when the owner is not the header's carrier: filled, the plate is refused;
// empty, the owner becomes the carrier. The second argument is not used.
void TfrmPedix::ConfirmaPlacaTra(const std::string& FilTra, const std::string&, const std::string& Placa) {
    EscreveLogPedido("ConfirmaPlacaTra", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    const std::string placa = Trim(Placa);
    const auto limpa = [&] {
        cab.FieldByName("PLACAT").Clear();
        DBPLACAT->clear();
    };
    // 1.
    if (placa.empty()) {
        PlacaConfirmada.clear();
        return;
    }
    if (!TemLinha(cab))
        return;
    // 2.
    EnsureEditing(cab);
    // The plate goes into the header before it is checked, so each refusal below has to call limpa
    // to take it out of both the field and the control.
    cab.FieldByName("PLACAT").SetAsString(placa);
    DBPLACAT->setText(QString::fromStdString(placa));
    // 3.
    if (!ValidaPlacaVeiculo(placa)) {
        ExibeMensagem("Formato de placa inválido", "Aviso", TTipoMensagem::Aviso);
        limpa();
        return;
    }
    // 4.
    TDbDataSet& veiculo = dm.qr_ValidaPlaca;
    // Closed before the parameter changes, so that Open runs the query for this plate.
    veiculo.Close();
    veiculo.ParamByName("PLACAS").SetAsString(placa);
    veiculo.Open();
    EscreveLogPedido("ConfirmaPlacaTra", "2");
    if (veiculo.IsEmpty()) {
        // 5.
        veiculo.Close();
        ExibeMensagem("Placa não cadastrada ou desativada.", "Erro", TTipoMensagem::Erro);
        limpa();
    } else if (Trim(Campo(veiculo, "SIGEST")).empty()) {
        // 6.
        veiculo.Close();
        ExibeMensagem(" Véiculo não possui Estado cadastrado!\r\n"
                      " Informe o Estado do Veículo no Korvel Lojane Backoffice \r\n"
                      " em \"Principal >> Parceiro >> Cadastro >>> Veículos\"",
                      "Aviso", TTipoMensagem::Aviso);
        limpa();
        return;
    } else {
        // 7.
        const std::string filDono = Campo(veiculo, "FILCLI"), codDono = Campo(veiculo, "CODCLI"),
                          nomeDono = Campo(veiculo, "NOME");
        // The owner's key and name were copied out above because the comparison and the message
        // need them after the query is closed.
        veiculo.Close();
        // Compared with the header's carrier as it stands now. For a header with no carrier and an
        // empty FilTra, the owner's key differs and is taken over in the else branch.
        if (filDono != Campo(cab, "FILTRA") || codDono != Campo(cab, "CODTRA")) {
            if (!Trim(FilTra).empty()) {
                ExibeMensagem("A placa não pertence a Transportadora deste orçamento e sim a Transportadora " +
                                  nomeDono,
                              "Aviso", TTipoMensagem::Aviso);
                limpa();
            } else {
                cab.FieldByName("FILTRA").SetAsString(filDono);
                cab.FieldByName("CODTRA").SetAsString(codDono);
                DBFILTRA->SetValue(filDono);
                DBCODTRA->setText(QString::fromStdString(codDono));
                // Runs the carrier code's exit routine, as if the owner's code had been typed.
                DBCODTRAExit();
            }
        }
    }
    // 8.
    PlacaConfirmada = Campo(cab, "PLACAT");
    EscreveLogPedido("ConfirmaPlacaTra", "3");
}

// A plate equal to the last confirmed one is not checked again, which spares the user the query
// and its messages on every pass through the field.
void TfrmPedix::DBPLACATExit() {
    EscreveLogPedido("DBPLACATExit", "1");
    const std::string placa = DBPLACAT->text().toStdString();
    if (placa != PlacaConfirmada)
        ConfirmaPlacaTra(DBFILTRA->Value(), DBCODTRA->text().toStdString(), placa);
    EscreveLogPedido("DBPLACATExit", "2");
}

// The dialog gets the carrier on screen, but the check gets an empty one, so a plate chosen here
// that belongs to somebody else brings its owner in as carrier. If no plate comes back, the
// control is emptied and the check stops at its first step.
void TfrmPedix::DBPLACATCustomDlg() {
    std::string placa;
    frmLocalizaVeiculo().LocalizaVeiculo(DBFILTRA->Value(), DBCODTRA->text().toStdString(),
                                         DBPLACAT->text().toStdString(), placa);
    DBPLACAT->setText(QString::fromStdString(placa));
    ConfirmaPlacaTra("", "", placa);
}

// Keeps MODNOT in step with the series. An empty series clears it, a series found in the list
// copies its model, and a series missing from the list leaves MODNOT untouched.
void TfrmPedix::CB_SERIEExit() {
    EscreveLogPedido("CB_SERIEExit", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& series = dm.qu_Serie;
    if (TemLinha(series) && TemLinha(cab)) {
        EnsureEditing(cab);
        const std::string serie = Campo(cab, "CODSER");
        if (serie.empty())
            cab.FieldByName("MODNOT").Clear();
        else if (series.Locate("CODSER", Variant(serie)))
            cab.FieldByName("MODNOT").SetAsString(series.FieldByName("MODNOT").AsString());
    }
    EscreveLogPedido("CB_SERIEExit", "2");
}

void TfrmPedix::rbEnviarClick() {
    EscreveLogPedido("rbEnviarClick", "1");
    lbNFP->setText("Número do Documento:");
    DBDOCNFP->setToolTip("Informe o Documento somente se o mesmo for diferente do cadastro");
    lbNFP->show();
    DBDOCNFP->show();
    EscreveLogPedido("rbEnviarClick", "2");
}

void TfrmPedix::rbNaoEnviarClick() {
    EscreveLogPedido("rbNaoEnviarClick", "1");
    lbNFP->hide();
    DBDOCNFP->hide();
    EscreveLogPedido("rbNaoEnviarClick", "2");
}

// Key is a reference, so overwriting it is how a character is refused. Digits and backspace pass
// unchanged; backspace must be let through or the user could not correct the text.
void TfrmPedix::DBDOCNFPKeyPress(char32_t& Key) {
    EscreveLogPedido("DBDOCNFPKeyPress: " + QString::fromUcs4(&Key, 1).toStdString(), "1");
    if (!(Key >= U'0' && Key <= U'9') && Key != U'\b')
        Key = 7;
}

// Gives the current item the address on which Enderecos stands, so that dataset must already be on
// the chosen row; the activated handler set up in CriaEnderecosCabecalho moves it there. Nothing
// is written for a printed or locked order, for an item whose FLGEST is "C", or when either list
// is empty or the combo shows no text.
void TfrmPedix::DBCHVENDCloseUp() {
    EscreveLogPedido("DBCHVENDCloseUp", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TDataSet& enderecos = dm.Enderecos;
    if (DavImpresso || !Editavel || !itens.Active() || itens.IsEmpty() || Campo(itens, "FLGEST") == "C" ||
        !enderecos.Active() || enderecos.IsEmpty() || Trim(DBCHVEND->currentText().toStdString()).empty())
        return;
    EnsureEditing(itens);
    itens.FieldByName("FILEND").SetAsString(enderecos.FieldByName("FILEND").AsString());
    itens.FieldByName("NUMEND").SetAsInteger(enderecos.FieldByName("NUMEND").AsInteger());
    EscreveLogPedido("DBCHVENDCloseUp", "2");
}

void TfrmPedix::DBNUMVOLKeyPress(char32_t& Key) {
    if (!(Key >= U'0' && Key <= U'9') && Key != U'\b')
        Key = 0;
}

// The flag and the two tinting entries are worked out each time the menu opens, so they follow the
// items the order has at that moment.
void TfrmPedix::PopupMenuPrincipalPopup() {
    TDataSet& cab = dmPedix().qr_Pedido;
    ImprimeTinta = PossuiItemTinta(Campo(cab, "CODFIL"), Campo(cab, "NUMPED"), Campo(cab, "TIPPED"), 0, true);
    for (const char* nome : {"MenuItemSalvaImprimeOrdemTingimento", "MenuItemImprimeOrdemTingimento"})
        if (auto it = itensSalvar_.find(nome); it != itensSalvar_.end())
            it->second->Visible = ImprimeTinta;
}

// Brings the address part of the screen into line with the header's customer, and only while the
// header is being edited. The joined branch and code are compared with the session's consumer key:
// another customer goes through DoMudouCliente, the consumer itself has the addresses disabled.
void TfrmPedix::DoVerificaEndereco() {
    EscreveLogPedido("DoVerificaEndereco", "1");
    const TSessao& s = Sessao();
    TDataSet& cab = dmPedix().qr_Pedido;
    if (!IsEditing(cab))
        return;
    EscreveLogPedido("DoVerificaEndereco", "2");
    if (Campo(cab, "FILCLI") + Campo(cab, "CODCLI") != s.ConsumidorFilial + s.ConsumidorCodigo) {
        EscreveLogPedido("DoVerificaEndereco", "4");
        DoMudouCliente();
        EscreveLogPedido("DoVerificaEndereco", "5");
    } else {
        EscreveLogPedido("DoVerificaEndereco", "2");
        DesabiliteEndereco();
        EscreveLogPedido("DoVerificaEndereco", "3");
    }
    // The three exit routines are called by hand, as nobody has left the combos, and after the
    // branch above so that they see its result.
    cb_EndDestinoExit();
    cb_EndCobrancaExit();
    cb_EndFaturaExit();
    // An existing order of type S has its data page disabled; the idle colours make the fields
    // look locked as well.
    if (!NovoPedido && cbTipOrc->Value() == "S") {
        FichaDados->setEnabled(false);
        HabilitaCor(true);
    }
    EscreveLogPedido("DoVerificaEndereco", "6");
    EscreveLogPedido("DoVerificaEndereco", "7");
}

// A filled CODFRE means the freight is not typed by hand: the field becomes read-only and the
// explanation button appears. The state is read only when this is called, so it has to run again
// after CODFRE changes.
void TfrmPedix::HabilitaEdicaoFrete() {
    const bool politica = !Campo(dmPedix().qr_Pedido, "CODFRE").empty();
    ed_Frete->setReadOnly(politica);
    SetControlColor(ed_Frete, politica ? clBtnFace : clWindow);
    bt_frete_explicacao->setVisible(politica);
}
