// The DAV's installments on the screen: the second due date, the rebuild of the rows with the grid's event away
// and the footer after it, their editing in the grid within the plan's limits, and the footer and average term of
// the rows.
#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/DatasParcelas.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TSemEventoGrade.h"
#include "sales/foundation/FuncoesDiversas.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/base/KVUFuncoes.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>
#include <cstdlib>

namespace {

using campos_linha::Numero;
using parcelas_pedix::DiasDeHoje;
using parcelas_pedix::DiasEntre;
using parcelas_pedix::TemEntrada;

const char* const kAviso = "Aviso";

// The row's position comes back whatever happens.
class TPosicao {
public:
    // The bookmark is taken at construction, so the object has to be declared before anything
    // moves the cursor.
    explicit TPosicao(TDataSet& d) : d_(d), b_(d.GetBookmark()) {}
    ~TPosicao() {
        // If the row has gone by the end of the scope, the cursor stays where the scope left it.
        if (d_.BookmarkValid(b_))
            d_.GotoBookmark(b_);
    }
    // A copy would hold the same bookmark and move the cursor back a second time.
    TPosicao(const TPosicao&) = delete;
    TPosicao& operator=(const TPosicao&) = delete;

private:
    TDataSet& d_;
    TBookmark b_;
};

// The row of that installment number, made current; false when there is none.
bool LocalizaParcela(TDataSet& parcelas, const std::string& pNumero) {
    // The number is searched padded on the left to two characters, so "1" is looked up as " 1". A
    // closed dataset gives false without a search.
    return parcelas.Active() && parcelas.Locate("NUMPAR", Variant(PreencheEsquerda(pNumero, U' ', 2)));
}

// Without a plan the result is 0, and the callers test for more than 0, so no plan means no limit
// on moving the dates.
int DiaFlx(TfrmPedix& t) {
    TDataSet* plano = t.PlanoDoPedido();
    return plano ? plano->FieldByName("DIAFLX").AsInteger() : 0;
}

} // namespace

// Fills the second due date from pPrimeiro when it is null, or in any case with pForca. With
// pRedata it also rebuilds the dates of the rows and refreshes the OLD_ copies that the exit
// handlers compare with.
void TfrmPedix::DefaultDatseg(bool pForca, bool pRedata, TDateTime pPrimeiro) {
    EscreveLogPedido("DefaultDatseg", "1");
    TDataSet& h = dmPedix().qr_Pedido;
    const int qtdpar = h.Active() ? h.FieldByName("QTDPAR").AsInteger() : 0;
    // This comes before the editing test, so the field follows the installment count even when the
    // order is only being viewed.
    ed_SegPar->setEnabled(qtdpar > 0);
    if (!IsEditing(h))
        return;
    // With no installments there is no second date to keep, and the return also skips the rebuild
    // that pRedata asks for.
    if (qtdpar < 1) {
        h.FieldByName("DATSEG").Clear();
        return;
    }
    if (h.FieldByName("DATSEG").IsNull() || pForca)
        h.FieldByName("DATSEG").SetAsDateTime(DateOf(ProximoVencimento(pPrimeiro)));
    if (pRedata) {
        GeraParcelas(true, true, false, false);
        EnsureEditing(h);
        // The copies are taken after the rebuild. From then on, leaving a date field without
        // changing it finds both values equal and rebuilds nothing.
        h.FieldByName("OLD_DATPRI").SetValue(h.FieldByName("DATPRI").Value());
        h.FieldByName("OLD_DATSEG").SetValue(h.FieldByName("DATSEG").Value());
    }
}

void TfrmPedix::GeraParcelas(bool pExecuta, bool pSomenteDatas, bool pSomenteValores, bool pAtualizaPlano) {
    // The footer is written again after a rebuild, whatever happens in it.
    struct TRodape {
        // The pointer is decided before the rebuild starts. It is null when the rows are closed,
        // FTotaisPlanoOk is false or pExecuta is false, and the destructor then leaves the footer
        // alone.
        TfrmPedix* t;
        ~TRodape() {
            if (t)
                t->UpdateFooterParcelas();
        }
    } rodape{dmPedix().qr_Parcelas.Active() && FTotaisPlanoOk && pExecuta ? this : nullptr};
    TDocumentoPedix::GeraParcelas(pExecuta, pSomenteDatas, pSomenteValores, pAtualizaPlano);
}

void TfrmPedix::IncluiParcela(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed,
                              const std::string& pNumero, TDateTime pOriginal, TDateTime pVencimento, double pValor,
                              double pJuros) {
    // The base class writes the row's fields itself. With the grid's event away, those writes are
    // not handled as edits made by the user.
    TSemEventoGrade semEvento(*gd_Parcelas);
    TDocumentoPedix::IncluiParcela(CodFil, TipPed, NumPed, pNumero, pOriginal, pVencimento, pValor, pJuros);
}

bool TfrmPedix::RefazParcela(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed,
                             const std::string& pNumero, TDateTime pOriginal, TDateTime pVencimento, double pValor,
                             double pJuros) {
    TSemEventoGrade semEvento(*gd_Parcelas);
    return TDocumentoPedix::RefazParcela(CodFil, TipPed, NumPed, pNumero, pOriginal, pVencimento, pValor, pJuros);
}

void TfrmPedix::ed_VezesChange() {
    EscreveLogPedido("ed_VezesChange", "1");
    // Without pForca a second date already there survives a change in the count, unless the count
    // falls below one. The rows are not rebuilt here.
    DefaultDatseg(false, false, dmPedix().qr_Pedido.FieldByName("DATPRI").AsDateTime());
}

void TfrmPedix::ed_PriParChange() {
    EscreveLogPedido("ed_PriParChange", "1");
    TSemEventoGrade semEvento(*gd_Parcelas);
    // A new first date always recalculates the second one, even one typed by the user, and
    // rebuilds the rows from both.
    DefaultDatseg(true, true, dmPedix().qr_Pedido.FieldByName("DATPRI").AsDateTime());
}

void TfrmPedix::ed_PriParExit() {
    EscreveLogPedido("ed_PriParExit", "1");
    TdmPedix& dm = dmPedix();
    TDataSet &h = dm.qr_Pedido, &parcelas = dm.qr_Parcelas;
    if (!h.Active())
        return;
    Variant original;
    // Row 1 carries the first due date only when there is a down payment. Otherwise original stays
    // null and the limit below is not applied.
    if (TemEntrada(h) && parcelas.Active()) {
        TControlesDesligados desligados(parcelas);
        // Guards end in reverse order, so the cursor is back on its row before desligados ends.
        TPosicao posicao(parcelas);
        if (LocalizaParcela(parcelas, "1"))
            original = parcelas.FieldByName("DATORI").Value();
    }
    TField &datpri = h.FieldByName("DATPRI"), &antiga = h.FieldByName("OLD_DATPRI");
    // Comparing the null state as well tells an empty date from a filled one whose value reads the
    // same.
    if (datpri.AsDateTime() == antiga.AsDateTime() && datpri.IsNull() == antiga.IsNull())
        return;
    const int diaflx = DiaFlx(*this);
    EnsureEditing(h);
    // The limit counts in both directions from the row's original date. With diaflx 5 and an
    // original date on the 10th, the 5th to the 15th pass, while the 16th is 6 days away and is
    // refused.
    if (diaflx > 0 && !original.IsNull() && std::abs(DiasEntre(original.AsDateTime(), datpri.AsDateTime())) > diaflx) {
        ExibeMensagem("O vencimento da 1ª parcela ultrapassou o máximo de dias de antecipação/prorrogação definido "
                      "para o plano.",
                      kAviso, TTipoMensagem::Aviso);
        // What comes back is the last accepted date, not the row's original one. The rebuild below
        // still runs, so the rows follow the restored date.
        datpri.SetValue(antiga.Value());
    }
    GeraParcelas(true, true, false, false);
    EnsureEditing(h);
    antiga.SetValue(datpri.Value());
}

void TfrmPedix::ed_SegParExit() {
    EscreveLogPedido("ed_SegParExit", "1");
    TdmPedix& dm = dmPedix();
    TDataSet &h = dm.qr_Pedido, &parcelas = dm.qr_Parcelas;
    if (!h.Active())
        return;
    TField &datseg = h.FieldByName("DATSEG"), &antiga = h.FieldByName("OLD_DATSEG");
    const int diaflx = DiaFlx(*this);
    if (diaflx > 0 && parcelas.Active()) {
        Variant original;
        {
            TControlesDesligados desligados(parcelas);
            TPosicao posicao(parcelas);
            // The second due date belongs to row 2 when there is a down payment and to row 1 when
            // there is none.
            if (LocalizaParcela(parcelas, TemEntrada(h) ? "2" : "1"))
                original = parcelas.FieldByName("DATORI").Value();
        }
        if (!original.IsNull() && std::abs(DiasEntre(original.AsDateTime(), datseg.AsDateTime())) > diaflx) {
            ExibeMensagem("O vencimento da 2ª parcela ultrapassou o máximo de dias de antecipação/prorrogação "
                          "definido para o plano.",
                          kAviso, TTipoMensagem::Aviso);
            EnsureEditing(h);
            datseg.SetValue(antiga.Value());
        }
    }
    // This is compared after the possible restore above, so a refused date counts as unchanged and
    // does not rebuild the rows. A date the user cleared counts as changed, and DefaultDatseg
    // fills it again.
    const bool mudou = datseg.AsDateTime() != antiga.AsDateTime() || datseg.IsNull() != antiga.IsNull();
    DefaultDatseg(false, mudou, h.FieldByName("DATPRI").AsDateTime());
}

void TfrmPedix::AbreQueryParcelas() {
    TdmPedix& dm = dmPedix();
    TDataSet& h = dm.qr_Pedido;
    TDbDataSet& p = dm.qr_Parcelas;
    p.Close();
    p.ParamByName("CODFIL").SetAsString(Campo(h, "CODFIL"));
    p.ParamByName("TIPPED").SetAsString(Campo(h, "TIPPED"));
    p.ParamByName("NUMPED").SetAsString(Campo(h, "NUMPED"));
    p.Open();
    FormataCamposParcelas();
    const std::string vlrpar = vendalo::IdentificadorBanco("VLRPAR");
    // Of the grid's columns only VLRPAR is locked; the others are explicitly made writable. Both
    // names pass through IdentificadorBanco so that they are compared in the same form.
    for (const TColumnLine& coluna : gd_Parcelas->CurrentLines())
        if (TField* campo = p.FindField(coluna.FieldName))
            campo->SetReadOnly(vendalo::IdentificadorBanco(coluna.FieldName) == vlrpar);
}

// Carries an edit in a row to everything that depends on it. DATVEN and DIAS are worked out from
// each other, the order's first or second date follows its row, and interest, total and footer are
// redone last. Other columns skip the date step but still go through the rest.
void TfrmPedix::gd_ParcelasFieldChanged(TField& Field) {
    const std::string nome = UpperCase(Field.FieldName());
    EscreveLogPedido("gd_ParcelasFieldChanged: " + nome, "1");
    TdmPedix& dm = dmPedix();
    TDataSet &p = dm.qr_Parcelas, &h = dm.qr_Pedido;
    {
        TControlesDesligados desligados(p);
        const int diaflx = DiaFlx(*this);
        EnsureEditing(p);
        if (nome == "DATVEN") {
            if (diaflx > 0 && std::abs(DiasEntre(p.FieldByName("ORI_DATVEN").AsDateTime(),
                                                 p.FieldByName("DATVEN").AsDateTime())) > diaflx) {
                ExibeMensagem("O vencimento da parcela ultrapassou o máximo de dias de antecipação/prorrogação "
                              "definido para o plano.",
                              kAviso, TTipoMensagem::Aviso);
                p.FieldByName("DATVEN").SetValue(p.FieldByName("ORI_DATVEN").Value());
            }
            // DIAS counts from today, so it is derived again after the date has been accepted or
            // restored.
            p.FieldByName("DIAS").SetAsInteger(DiasDeHoje(p.FieldByName("DATVEN").AsDateTime()));
            CalculaJurosFlexiveis();
        } else if (nome == "DIAS") {
            if (diaflx > 0) {
                const int origem = p.FieldByName("ORI_DIAS").AsInteger();
                // Two tests, one for each direction, let the message say which limit was passed.
                // With origem 30 and diaflx 5, both 36 and 24 go back to 30. After the first reset
                // the difference is 0, so the second test cannot warn again.
                if (p.FieldByName("DIAS").AsInteger() - origem > diaflx) {
                    ExibeMensagem("O vencimento da parcela ultrapassou o máximo de dias de prorrogação definido para "
                                  "o plano.",
                                  kAviso, TTipoMensagem::Aviso);
                    p.FieldByName("DIAS").SetAsInteger(origem);
                }
                if (origem - p.FieldByName("DIAS").AsInteger() > diaflx) {
                    ExibeMensagem("O vencimento da parcela ultrapassou o máximo de dias de antecipação definido para "
                                  "o plano.",
                                  kAviso, TTipoMensagem::Aviso);
                    p.FieldByName("DIAS").SetAsInteger(origem);
                }
            }
            // The inverse of the DATVEN branch: 30 means thirty days after today, not after the
            // order's date.
            p.FieldByName("DATVEN").SetAsDateTime(TDateTime(Date().Val + p.FieldByName("DIAS").AsInteger()));
            CalculaJurosFlexiveis();
        }
        const std::string numero = Trim(p.FieldByName("NUMPAR").AsString());
        const bool entrada = TemEntrada(h);
        if (entrada && numero == "1") {
            // Blocked so that writing DATPRI does not set off ed_PriParChange, which would
            // recalculate the second date and rebuild the rows in the middle of this edit.
            const QSignalBlocker bloqueio(ed_PriPar);
            EnsureEditing(h);
            h.FieldByName("DATPRI").SetValue(p.FieldByName("DATVEN").Value());
            EscreveLogPedido("gd_ParcelasFieldChanged", "2");
        } else if (numero == (entrada ? "2" : "1")) {
            EnsureEditing(h);
            h.FieldByName("DATSEG").SetValue(p.FieldByName("DATVEN").Value());
            EscreveLogPedido("gd_ParcelasFieldChanged", "3");
        }
    }
    EscreveLogPedido("gd_ParcelasFieldChanged", "4");
    TSomaParcelas somas;
    SomaParcelas(somas);
    EnsureEditing(h);
    // The order's total includes this interest, so JURPAR has to be up to date before
    // TotalGeralPedido runs.
    h.FieldByName("JURPAR").SetAsFloat(somas.JurosParcelas);
    TotalGeralPedido();
    UpdateFooterParcelas();
}

void TfrmPedix::UpdateFooterParcelas() {
    EscreveLogPedido("UpdateFooterParcelas", "1");
    TSomaParcelas somas;
    SomaParcelas(somas);
    EscreveRodape(*gd_Parcelas, vendalo::IdentificadorBanco("VLRPAR"),
                  NumeroRodape(numeroRodapeParcelas_, somas.ValorParcelas));
}

double TfrmPedix::TotalPedidoSemJuros() {
    TDataSet& h = dmPedix().qr_Pedido;
    // VLRTOT already contains the installment interest: a total of 1050 with 50 in JURPAR gives
    // 1000.
    return Numero(h, "VLRTOT") - Numero(h, "JURPAR");
}
