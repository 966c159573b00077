// Operations of the DAV screen that the areas completing them fill in.
#include "sales/dav/KVFPEDIX.h"

void TfrmPedix::btnBuscaClick() {
    Pendente("btnBuscaClick");
}

void TfrmPedix::btnCopiaClick() {
    Pendente("btnCopiaClick");
}

void TfrmPedix::dbCODCRMCustomDlg() {
    Pendente("dbCODCRMCustomDlg");
}

void TfrmPedix::dbNUMRCTCustomDlg() {
    Pendente("dbNUMRCTCustomDlg");
}

void TfrmPedix::gd_ItemColExit() {
    Pendente("gd_ItemColExit");
}

void TfrmPedix::CalculaDuracaoDoRemedio() {
    Pendente("CalculaDuracaoDoRemedio");
}

void TfrmPedix::cbTipPgtCloseUp() {
    Pendente("cbTipPgtCloseUp");
}

void TfrmPedix::cbTipPgtExit() {
    Pendente("cbTipPgtExit");
}

void TfrmPedix::cdEquipamentoExit() {
    Pendente("cdEquipamentoExit");
}

void TfrmPedix::edHorCobKeyPress(char32_t&) {
    Pendente("edHorCobKeyPress");
}

void TfrmPedix::btnInserirItemListaPresenteClick() {
    Pendente("btnInserirItemListaPresenteClick");
}

void TfrmPedix::bt_MarcarTodosClick() {
    Pendente("bt_MarcarTodosClick");
}

void TfrmPedix::bt_DesmarcarTodosClick() {
    Pendente("bt_DesmarcarTodosClick");
}

void TfrmPedix::bt_InverteSelecaoClick() {
    Pendente("bt_InverteSelecaoClick");
}

void TfrmPedix::bt_ReplicarClick() {
    Pendente("bt_ReplicarClick");
}

void TfrmPedix::AtualizaPreco() {
    Pendente("AtualizaPreco");
}

void TfrmPedix::InsereEquipamento(const std::string&, bool) {
    Pendente("InsereEquipamento");
}

void TfrmPedix::PreencheObservacoesItens() {
    Pendente("PreencheObservacoesItens");
}

void TfrmPedix::ReadOnlyTIPPGT(const std::string&, const std::string&) {
    Pendente("ReadOnlyTIPPGT");
}

