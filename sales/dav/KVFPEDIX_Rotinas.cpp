// Small routines of the DAV screen that the other areas call: the DAV's tint system, the row version of an
// item, the stored form of a DAV number, a product's base reference, the document-type combo, percentages, the
// own-ICMS base switch, the suggestion button's blinking, the technician of an item and the activation of the window.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/dao/KVUFabricaParamCfgSistema.h"

#include <QTimer>
#include <QToolButton>

#include <initializer_list>
#include <utility>

// Reads the stored row version afresh from the database; -1 means that the item has no row there.
int TfrmPedix::ObtemSignatItem(const std::string& CodFil, const std::string& NumPed, int NumIte,
                               const std::string& TipPed) {
    EscreveLogPedido("ObtemSignatItem", "1");
    TDbDataSet& q = dmPedix().qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT SIGNAT FROM KV_IOR"
                    " WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED AND NUMITE = :NUMITE");
    q.ParamByName("CODFIL").SetAsString(CodFil);
    q.ParamByName("TIPPED").SetAsString(TipPed);
    q.ParamByName("NUMPED").SetAsString(NumPed);
    q.ParamByName("NUMITE").SetAsInteger(NumIte);
    q.Open();
    // Read before the Close, because the query is shared and is handed back closed.
    const int signat = q.IsEmpty() ? -1 : q.FieldByName("SIGNAT").AsInteger();
    q.Close();
    return signat;
}

// Compares the version the caller holds with the stored one: 7 against 8 is a change. A deleted
// row reads as -1, so it counts as changed too, unless the caller also holds -1.
bool TfrmPedix::SignatItemAlterado(const std::string& CodFil, const std::string& NumPed, int Signat, int NumIte,
                                   const std::string& TipPed) {
    EscreveLogPedido("SignatItemAlterado", "1");
    return Signat != ObtemSignatItem(CodFil, NumPed, NumIte, TipPed);
}

void TfrmPedix::cbTecnicoChange() {
    EscreveLogPedido("cbTecnicoChange ", "1");
    TDataSet& itens = dmPedix().qr_Item;
    // The cell editor is read-only with its grid.
    if (!cbTecnico->isEnabled() || gd_Item->ReadOnly() || !itens.Active())
        return;
    EnsureEditing(itens);
    // A row marked "T" keeps its mark; any other value becomes "U" along with the technician.
    if (Campo(itens, "INSTAR") != "T")
        itens.FieldByName("INSTAR").SetAsString("U");
    itens.FieldByName("TECEQP").SetAsString(Trim(cbTecnico->currentText().toStdString()));
}

void TfrmPedix::FormActivate() {
    EscreveLogPedido("FormActivate ", "1");
    HabilitaOpcoesMenuSalvar(true);
    AplicaConfiguracao();
}

// The base reference comes back in REFBAS, which is emptied when nothing is found, so no earlier
// value survives. The join means that a product without a KV_GRA row is not found; several such
// rows repeat the same REFBAS, so the first is enough.
void TfrmPedix::ObterProdutoPelaChave(const std::string& FILMAT, const std::string& CODMAT, std::string& REFBAS) {
    EscreveLogPedido("ObterProdutoPelaChave", "1");
    TDbDataSet& q = dmPedix().qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT PRO.REFBAS FROM KV_PRO PRO"
                    " JOIN KV_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT"
                    " WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT");
    q.ParamByName("FILMAT").SetAsString(Trim(FILMAT));
    // The code is compared in its stored form, filled with blanks on the left to five characters:
    // "123" becomes two blanks and "123".
    q.ParamByName("CODMAT").SetAsString(PreencheEsquerda(Trim(CODMAT), U' ', 5));
    q.Open();
    REFBAS = q.IsEmpty() ? std::string() : q.FieldByName("REFBAS").AsString();
    q.Close();
}

void TfrmPedix::CarregaComboTipped() {
    EscreveLogPedido("CarregaComboTipped", "1");
    const std::string& disponiveis = Sessao().OperacoesDisponiveis;
    TStringList itens;
    // A type is offered only if its letter occurs in OperacoesDisponiveis; "OP" gives DAV and
    // Pré-Venda. Each entry carries the shown text, a tab and the stored letter.
    for (auto [letra, texto] :
         std::initializer_list<std::pair<char, const char*>>{{'O', "DAV"}, {'S', "DAV-OS"}, {'P', "Pré-Venda"}})
        if (disponiveis.find(letra) != std::string::npos)
            itens.Add(std::string(texto) + "\t" + letra);
    // Taken before SetItems, since replacing the list can lose the selection.
    const std::string antes = cbTipOrc->Value();
    cbTipOrc->SetItems(itens);
    // A single type leaves nothing to choose, so it is selected and the box locked.
    if (itens.Count() == 1) {
        cbTipOrc->setCurrentIndex(0);
        cbTipOrc->setEnabled(false);
    } else {
        cbTipOrc->SetValue(antes);
        cbTipOrc->setEnabled(true);
    }
    TDataSet& cabecalho = dmPedix().qr_Pedido;
    // Comes last so that the type of an open DAV wins over both the earlier selection and the
    // single choice.
    if (cabecalho.Active() && !Campo(cabecalho, "TIPPED").empty())
        cbTipOrc->SetValue(Campo(cabecalho, "TIPPED"));
    EscreveLogPedido("CarregaComboTipped", "2");
}

void TfrmPedix::LeParametroBaseIcmsProprio() {
    EscreveLogPedido("LeParametroBaseIcmsProprio", "1");
    TdmPedix& dm = dmPedix();
    // The parameter is kept per branch: the DAV's own branch counts, and the session's stands in
    // while the header has none. The switch holds its value until this method runs again, so a
    // change of branch needs another call.
    std::string filial = Campo(dm.qr_Pedido, "CODFIL");
    if (filial.empty())
        filial = Sessao().FilialAtual;
    MajorarBaseICMSProprioPart =
        TFabricaParamCfgSistema::GetParametroBoo(dm.Conexao(), "BASE_ICMSPROPRIO_MARJ", filial, "", "", "")->Valor;
}

void TfrmPedix::TmrPiscaTimer() {
    EscreveLogPedido("TmrPiscaTimer", "1");
    // Each tick flips the checked state, which makes the button blink. BtnSugProClick stops the
    // timer before it unchecks the button, so it does not stay pressed.
    BtnSugPro->setChecked(!BtnSugPro->isChecked());
}
