// The cell editors of the current-account grids (limits, bearers per branch, billing dates) and the centring of
// the financial page.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/CenterInParent.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WidgetEventAction.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/KVDDOMIN.h"

#include <QEvent>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// A look-up combo that runs a routine before its list opens, then reloads its items.
class TComboLista : public TLookupComboBox {
public:
    using TLookupComboBox::TLookupComboBox;
    // Left empty, the list still reloads on opening; a combo without preparatory work needs no
    // routine.
    std::function<void()> AntesDeAbrir;
    void showPopup() override {
        if (AntesDeAbrir)
            RunGuarded(AntesDeAbrir);
        // The reload comes after the routine, which may have rebuilt the rows, and before the base
        // class opens the popup; in another order the user would see the previous items.
        Refresh();
        TLookupComboBox::showPopup();
    }
};

// pColunas holds one column per line, its parts parted by tabs: field, width, title and a final
// flag. An empty pChave suits a list without a single key field; its close-up handler then finds
// the row by position through PosicionaLista. The combo belongs to pPai and starts hidden until a
// grid cell uses it.
TComboLista* Lista(QWidget* pPai, const char* pNome, TDataSet* pDados, const char* pChave,
                   const std::string& pColunas) {
    auto* c = new TComboLista(pPai);
    c->setObjectName(pNome);
    c->SetLookupTable(pDados);
    c->SetKeyField(pChave);
    c->Selected().SetText(pColunas);
    c->hide();
    return c;
}

// Both limits are inclusive, and the spin box itself keeps the value between them.
QSpinBox* Giro(QWidget* pPai, const char* pNome, int pMinimo, int pMaximo) {
    auto* s = new QSpinBox(pPai);
    s->setObjectName(pNome);
    s->setRange(pMinimo, pMaximo);
    s->hide();
    return s;
}

TMappedComboBox* Mapa(QWidget* pPai, const char* pNome) {
    auto* c = new TMappedComboBox(pPai);
    c->setObjectName(pNome);
    c->hide();
    return c;
}

// The row of pLista the combo's current item stands for; false without one.
bool PosicionaLista(TLookupComboBox& pCombo, TDataSet& pLista) {
    const int i = pCombo.currentIndex();
    // Items and records must stand in the same order, one to one. The record count is tested as
    // well because the dataset may hold fewer rows than when the combo was filled.
    if (i < 0 || !pLista.Active() || i >= pLista.RecordCount())
        return false;
    // Items count from 0 and records from 1, so item 2 is record 3.
    pLista.SetRecNo(i + 1);
    return true;
}

} // namespace

// Creates the editors beside their grids, under the same parent, and ties them to cells by field
// name. The three grids must already exist, since their parents are read here. The branch and
// bearer combos stay empty until CarregaEditoresContaCorrente runs.
void TfrmParceiro::MontaEditoresContaCorrente() {
    QWidget* pai = gdlimccc->parentWidget();
    // limits
    lcTipo = Lista(pai, "lcTipo", &dm.qrdccc, "CODTAB", "DESCCC\t30\tTipo\tF");
    lcplanopadrao = Lista(pai, "lcplanopadrao", &dm.Planos, "CHAVE",
                          std::string("APEPGT\t14\tApelido\tF\nDESPGT\t30\t") + "Descrição" + "\tF");
    lcplanopadrao->SetShowColumns(true);
    auto* enderecos = Lista(pai, "lcendereco", &dm.EnderecoLim, "", "DESEND\t30\tEndereço\tF");
    // CarregaEnderecosLimite rebuilds the rows from the partner's addresses at each opening, so an
    // address added or given another kind since then is offered correctly.
    enderecos->AntesDeAbrir = [this] { CarregaEnderecosLimite(); };
    lcendereco = enderecos;
    luPortador = Lista(pai, "luPortador", &dm.qrCOB, "", "DESCOB\t30\tPortador\tF");
    spCarenc = Giro(pai, "spCarenc", 0, 999);
    spDiafix = Giro(pai, "spDiafix", 1, 31);
    ed_limccc = new QLineEdit(pai);
    ed_limccc->setObjectName("ed_limccc");
    ed_limccc->setMaxLength(9);
    ed_limccc->hide();
    gdlimccc->AttachCellControl("DESCCC", lcTipo);
    gdlimccc->AttachCellControl("APEPGT", lcplanopadrao);
    gdlimccc->AttachCellControl("DESEND", lcendereco);
    gdlimccc->AttachCellControl("DESCOB", luPortador);
    gdlimccc->AttachCellControl("CARENC", spCarenc);
    gdlimccc->AttachCellControl("DIAFIX", spDiafix);
    gdlimccc->AttachCellControl("LIMCCC", ed_limccc);

    // the kind of a stored limit stays: a refused choice puts the combo back, so that the cell writes nothing
    lcTipo->OnCloseUp = [this](TLookupComboBox& c, bool) {
        const Variant chave = c.KeyValue();
        if (chave.IsClear() || !dm.qrlim.Active())
            return;
        // Read before lcTipoCloseUp runs, as that call may change the field and the old key would
        // be lost.
        const Variant antes = dm.qrlim.FieldByName("TIPCCC").Value();
        RunGuarded([this, &c, chave, antes] {
            lcTipoCloseUp(chave.AsString());
            // The field itself tells whether the choice was taken. With 1 stored and 3 chosen, a
            // field still holding 1 means refusal, and the combo returns to 1. Both sides are
            // trimmed so that padding does not count as a difference.
            if (Trim(dm.qrlim.FieldByName("TIPCCC").AsString()) != Trim(chave.AsString()))
                c.SetKeyValue(antes);
        });
    };
    lcplanopadrao->OnCloseUp = [this](TLookupComboBox& c, bool) {
        const Variant chave = c.KeyValue();
        // Locate also moves Planos to the chosen plan, which matters because lcplanopadraoCloseUp
        // receives the dataset and not the key.
        if (chave.IsClear() || !dm.Planos.Active() || !dm.Planos.Locate("CHAVE", chave))
            return;
        RunGuarded([this] {
            EnsureEditing(dm.qrlim);
            lcplanopadraoCloseUp(dm.Planos);
        });
    };
    lcendereco->OnCloseUp = [this](TLookupComboBox& c, bool) {
        // This list has no key field, so the chosen row is found by its position before the
        // handler reads it.
        if (!PosicionaLista(c, dm.EnderecoLim))
            return;
        RunGuarded([this] {
            EnsureEditing(dm.qrlim);
            lcenderecoCloseUp(dm.EnderecoLim);
        });
    };
    // the cell's text then reaches DESCOB, whose change copies the bearer of the current qrCOB row
    luPortador->OnCloseUp = [this](TLookupComboBox& c, bool) { PosicionaLista(c, dm.qrCOB); };

    // bearers per branch
    QWidget* paiPortador = grPortadorFil->parentWidget();
    DBLIMCODFIL = Mapa(paiPortador, "DBLIMCODFIL");
    luPORTAD = Mapa(paiPortador, "luPORTAD");
    // the domains are read when the page is first shown
    grPortadorFil->AttachCellControl("CODFIL", DBLIMCODFIL);
    grPortadorFil->AttachCellControl("CODCOB", luPORTAD);

    // billing dates
    QWidget* paiDatas = gddatas->parentWidget();
    lctipodatas = Lista(paiDatas, "lctipodatas", &dm.qrdccc, "CODTAB", "DESCCC\t30\tTipo\tF");
    DBDIAMES = Giro(paiDatas, "DBDIAMES", 1, 31);
    cbdiasemana = Mapa(paiDatas, "cbdiasemana");
    TStringList dias;
    // Each line is a shown text, a tab and the stored value: Sunday is stored as 1 and Saturday as
    // 7.
    dias.SetText("Domingo\t1\nSegunda\t2\nTerça\t3\nQuarta\t4\nQuinta\t5\nSexta\t6\nSábado\t7");
    cbdiasemana->SetItems(dias);
    gddatas->AttachCellControl("DESCCC", lctipodatas);
    gddatas->AttachCellControl("DIAMES", DBDIAMES);
    gddatas->AttachCellControl("DIASEM", cbdiasemana);
    lctipodatas->OnCloseUp = [this](TLookupComboBox& c, bool) {
        const Variant chave = c.KeyValue();
        if (chave.IsClear() || !dm.qrdxc.Active())
            return;
        RunGuarded([this, chave] {
            EnsureEditing(dm.qrdxc);
            lctipodatasExit(chave.AsString());
        });
    };

    // the panel may sit in an inner tab of the page: it is centred in whatever holds it
    QWidget* dono =
        PnlFinanceiro && PnlFinanceiro->parentWidget() ? PnlFinanceiro->parentWidget() : Paginas[pgFinanceiro];
    // Both events are needed: a resize moves the centre, and a page shown for the first time may
    // not have had its final size before.
    new TWidgetEventAction(dono, {QEvent::Resize, QEvent::Show}, [this] { Ficha3Resize(); });
}

// May be called at each showing of the page: a combo that already has items is left alone, one
// still empty is tried again, and the pointer tests allow a call before the editors exist.
void TfrmParceiro::CarregaEditoresContaCorrente() {
    if (DBLIMCODFIL && DBLIMCODFIL->count() == 0)
        dmDominio().CarregaComboPadrao(*DBLIMCODFIL, 31);
    if (luPORTAD && luPORTAD->count() == 0)
        dmDominio().CarregaComboPadrao(*luPORTAD, 62);
    // These two share dm.qrdccc; while it is closed they stay empty and the next call tries again.
    for (TLookupComboBox* c : {lcTipo, lctipodatas})
        if (c && c->count() == 0 && dm.qrdccc.Active())
            c->Refresh();
}

void TfrmParceiro::Ficha3Resize() {
    // The parent is asked for at each call, not remembered, so the panel may be moved to another
    // holder.
    QWidget* ficha = PnlFinanceiro ? PnlFinanceiro->parentWidget() : nullptr;
    if (!ficha)
        return;
    CenterInParent(PnlFinanceiro, true);
}
