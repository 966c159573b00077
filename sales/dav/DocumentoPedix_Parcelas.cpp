// The DAV document's installments: the rows rebuilt from the header's plan (due dates, values or all of them, in
// place when they can be), their fields and formats, and the flexible interest of a moved due date.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/DatasParcelas.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/foundation/FuncoesDiversas.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/base/KVUFuncoes.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

using campos_linha::Numero;
using parcelas_pedix::DiasDeHoje;
using parcelas_pedix::DiasEntre;
using parcelas_pedix::TemEntrada;

const char* const kAviso = "Aviso";

// Posts only when the row is being edited, so the caller need not know in which state
// CalculaJurosFlexiveis left it.
void GravaParcela(TDataSet& d) {
    if (IsEditing(d))
        d.Post();
}

// The due date after pData: pPeriodo days later, or the same day of the next month without a period.
TDateTime Seguinte(TDateTime pData, int pPeriodo) {
    // The two rules drift apart quickly: from 10 March a period of 30 gives 9 April, while no
    // period gives 10 April.
    if (pPeriodo != 0)
        return TDateTime(pData.Val + pPeriodo);
    return IncrementaMes(pData);
}

// Without a plan the period is 0, which Seguinte takes as monthly due dates.
int Periodo(TDataSet* pPlano) {
    return pPlano ? pPlano->FieldByName("PERIOD").AsInteger() : 0;
}

// DE1IDE of the plan as a whole number: above 0 the plan allows the anticipation abatement.
bool PlanoAbate(TDocumentoPedix& d) {
    TDataSet* plano = d.PlanoDoPedido();
    // The cast drops the fraction, so a DE1IDE of 0.9 counts as 0 and allows no abatement.
    return plano && static_cast<int>(Numero(*plano, "DE1IDE")) > 0;
}

} // namespace

// Reads the plan on each call; GeraParcelas reads the period once and calls Seguinte directly
// instead.
TDateTime TDocumentoPedix::ProximoVencimento(TDateTime pData) {
    EscreveLogPedido("ProximoVencimento", "1");
    return Seguinte(pData, Periodo(PlanoDoPedido()));
}

// While GeraParcelas runs, hojeParcelas_ points to its own copy of today's date, so a rebuild that
// crosses midnight still counts all its rows from the same day. Outside it the pointer is null and
// the current day is used.
int TDocumentoPedix::DiasParcela(TDateTime pVencimento) const {
    return hojeParcelas_ ? DiasEntre(*hojeParcelas_, pVencimento) : DiasDeHoje(pVencimento);
}

// Picks one of three ways: dates only, values only, or a full rebuild. Dates win when both flags
// are set, and with no rows either flag falls through to the full rebuild, since there is nothing
// to adjust.
void TDocumentoPedix::GeraParcelas(bool pExecuta, bool pSomenteDatas, bool pSomenteValores, bool pAtualizaPlano) {
    EscreveLogPedido("GeraParcelas", "1");
    TdmPedix& dm = Dados();
    TDataSet &parcelas = dm.qr_Parcelas, &h = dm.qr_Pedido;
    if (!parcelas.Active() || !FTotaisPlanoOk || !pExecuta)
        return;
    // The plan's period and today's date hold for every row.
    int periodo = Periodo(PlanoDoPedido());
    const TDateTime hoje = Date();
    // hojeParcelas_ points to a local variable, so this guard must clear it on each way out,
    // exceptions included. Being declared after hoje, it is destroyed before it.
    struct THoje {
        const TDateTime*& d;
        ~THoje() { d = nullptr; }
    } fixo{hojeParcelas_};
    hojeParcelas_ = &hoje;
    // VLRPAR may be read-only under the current plan; it is opened for the writes below and TFim
    // applies the plan's rule again at the end.
    LiberaValorParcela(false);
    // Set at the end of a rebuild in place that changed no value: kept with the rows' change count once controls are
    // back on.
    std::optional<TParcelasRefeitas> semMudanca;
    // The remembered rebuild is taken out of the member at once, so an exit that does not set
    // semMudanca leaves nothing remembered. The reset is needed because a moved-from optional
    // still holds a value.
    const std::optional<TParcelasRefeitas> anterior = std::move(parcelasRefeitas_);
    parcelasRefeitas_.reset();
    // Order matters here: the read-only state and the controls are restored first and the counters
    // read last, so that a change made by those two steps is already included and does not spoil
    // the next comparison. It refers to semMudanca, which must therefore be declared before it.
    struct TFim {
        TDocumentoPedix& t;
        TDataSet& p;
        std::optional<TParcelasRefeitas>& feitas;
        ~TFim() {
            t.LiberaValorParcela(true);
            p.EnableControls();
            if (feitas) {
                feitas->Parcelas = p.Liveness();
                feitas->Conta = p.ChangeCount();
                feitas->Versao = p.FieldsVersion();
                t.parcelasRefeitas_ = std::move(feitas);
            }
        }
    };
    parcelas.DisableControls();
    TFim fim{*this, parcelas, semMudanca};

    const bool entrada = TemEntrada(h);
    const TDateTime datpri = DateOf(h.FieldByName("DATPRI").AsDateTime());
    const TDateTime datseg = DateOf(h.FieldByName("DATSEG").AsDateTime());
    // The rows keep their number and values; only DATVEN and DIAS change. With a down payment,
    // DATPRI 1 March, DATSEG 10 March and no period, the rows get 1 March, 10 March, 10 April and
    // so on.
    if (pSomenteDatas && !parcelas.IsEmpty()) {
        parcelas.First();
        TDateTime data = datseg;
        if (entrada) {
            parcelas.Edit();
            parcelas.FieldByName("DATVEN").SetAsDateTime(datpri);
            parcelas.FieldByName("DIAS").SetAsInteger(DiasEntre(hoje, datpri));
            parcelas.Post();
            parcelas.Next();
        }
        for (; !parcelas.Eof(); parcelas.Next()) {
            parcelas.Edit();
            parcelas.FieldByName("DATVEN").SetAsDateTime(data);
            parcelas.FieldByName("DIAS").SetAsInteger(DiasEntre(hoje, data));
            parcelas.Post();
            data = DateOf(Seguinte(data, periodo));
        }
    } else if (pSomenteValores && !parcelas.IsEmpty()) {
        bool primeira = true;
        for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
            parcelas.Edit();
            parcelas.FieldByName("VLRPAR").SetAsFloat(primeira && entrada ? Numero(h, "SINAL") : Numero(h, "VLRPAR"));
            // Interest is zeroed together with the new value because CalculaJurosFlexiveis takes
            // VLRPAR minus JURPAR as its base; an old interest left here would be subtracted from
            // a value that does not contain it.
            parcelas.FieldByName("JURPAR").SetAsFloat(0);
            primeira = false;
            CalculaJurosFlexiveis();
            GravaParcela(parcelas);
        }
    } else {
        if (pAtualizaPlano) {
            // The flag is raised only around AtualizaPlano; the destructor lowers it even if that
            // call throws.
            struct TMantem {
                bool& f;
                ~TMantem() { f = false; }
            } mantem{FMantemQtdParcelas};
            FMantemQtdParcelas = true;
            AtualizaPlano(false);
            // The update may leave another plan in force, so the period read at the top is read
            // again. QTDPAR is read after it for the same reason.
            periodo = Periodo(PlanoDoPedido());
        }
        int numero = 0;
        const int qtdpar = h.FieldByName("QTDPAR").AsInteger();
        // Collects everything the rows are computed from. If these inputs match those of the
        // remembered rebuild and the dataset has not changed, the result would be the same and the
        // writing can be skipped.
        TParcelasRefeitas feitas;
        feitas.CodFil = h.FieldByName("CODFIL").AsString();
        feitas.TipPed = h.FieldByName("TIPPED").AsString();
        feitas.NumPed = h.FieldByName("NUMPED").AsString();
        feitas.DatPri = datpri;
        feitas.DatSeg = datseg;
        feitas.Hoje = hoje;
        // An amount that no row would use is stored as 0, so a change in it does not force a
        // rebuild.
        feitas.Sinal = entrada ? Numero(h, "SINAL") : 0;
        feitas.VlrPar = qtdpar > 0 ? Numero(h, "VLRPAR") : 0;
        feitas.QtdPar = qtdpar;
        feitas.Periodo = periodo;
        feitas.Entrada = entrada;
        // The rows the same rebuild left untouched, with nothing changed in them since, already hold these values.
        if (anterior && anterior->MesmaOrigem(feitas) && MesmoDataSet(anterior->Parcelas, parcelas.Liveness()) &&
            anterior->Conta == parcelas.ChangeCount() && anterior->Versao == parcelas.FieldsVersion() &&
            parcelas.State() == dsBrowse) {
            semMudanca = std::move(feitas); // formatted by that rebuild, the same fields since
        } else {
            // As many rows as before, not yet saved: written over where they stand instead of deleted and appended.
            const bool noLugar = ParcelasNoLugar((entrada ? 1 : 0) + std::max(qtdpar, 0));
            if (noLugar) {
                // ParcelasNoLugar leaves the cursor past the last row, while RefazParcela writes
                // the current row and steps to the next, so the pass must start from the first.
                parcelas.First();
                FormataCamposParcelas();
            } else {
                ApagaParcelas();
            }
            bool escreveu = false;
            const auto parcela = [&](TDateTime original, double valor) {
                // RefazParcela stands to the left of the || on purpose: with the operands swapped,
                // the first written row would short-circuit the call and the remaining rows would
                // be neither written nor stepped over.
                if (noLugar)
                    escreveu = RefazParcela(feitas.CodFil, feitas.TipPed, feitas.NumPed, IntToStr(++numero), original,
                                            original, valor, 0) ||
                               escreveu;
                else
                    IncluiParcela(feitas.CodFil, feitas.TipPed, feitas.NumPed, IntToStr(++numero), original, original,
                                  valor, 0);
            };
            // The down payment comes first and takes number 1. With QTDPAR 2, DATSEG 10 March and
            // period 30, rows 2 and 3 then fall due on 10 March and 9 April.
            if (entrada)
                parcela(datpri, feitas.Sinal);
            TDateTime data = datseg;
            for (int i = 0; i < qtdpar; ++i) {
                parcela(data, feitas.VlrPar);
                data = DateOf(Seguinte(data, periodo));
            }
            parcelas.First();
            TotalGeralPedido();
            // Only a pass that found each value already in place is remembered. After a rebuild
            // that writes, the next equal one compares field by field, and the one after that can
            // skip the rows.
            if (noLugar && !escreveu)
                semMudanca = std::move(feitas);
            return;
        }
    }
    parcelas.First();
    TotalGeralPedido();
}

// Compares only the inputs, and exactly, without rounding. The dataset's identity, change count
// and field version are checked by GeraParcelas.
bool TDocumentoPedix::TParcelasRefeitas::MesmaOrigem(const TParcelasRefeitas& o) const {
    return CodFil == o.CodFil && TipPed == o.TipPed && NumPed == o.NumPed && DatPri.Val == o.DatPri.Val &&
           DatSeg.Val == o.DatSeg.Val && Hoje.Val == o.Hoje.Val && Sinal == o.Sinal && VlrPar == o.VlrPar &&
           QtdPar == o.QtdPar && Periodo == o.Periodo && Entrada == o.Entrada;
}

namespace {

// The installment fields, in the order IncluiParcela writes them.
constexpr const char* kCamposParcela[] = {"DATORI",     "DATVEN",   "OLD_DATVEN", "ORI_DATVEN", "DIAS",
                                          "OLD_DIAS",   "ORI_DIAS", "VLRPAR",     "OLD_VLRPAR", "JURPAR",
                                          "OLD_JURPAR", "CODFIL",   "NUMPED",     "TIPPED",     "NUMPAR"};
// Field names and values are matched by position: a new field needs its value at the same index in
// ValoresParcela, and one placed before the texts also shifts kPrimeiroTextoParcela.
constexpr int kTotalCamposParcela = static_cast<int>(std::size(kCamposParcela));

// The values of an installment, by the fields of kCamposParcela.
std::array<Variant, kTotalCamposParcela> ValoresParcela(const std::string& CodFil, const std::string& TipPed,
                                                        const std::string& NumPed, const std::string& pNumero,
                                                        TDateTime pOriginal, TDateTime pVencimento, double pValor,
                                                        double pJuros, int pDias) {
    // The current, OLD_ and ORI_ copies start out equal, so a refused due date has something to
    // return to from the beginning.
    return {Variant(pOriginal),   Variant(pVencimento), Variant(pVencimento),
            Variant(pVencimento), Variant(pDias),       Variant(pDias),
            Variant(pDias),       Variant(pValor),      Variant(pValor),
            Variant(pJuros),      Variant(pJuros),      Variant(CodFil),
            Variant(NumPed),      Variant(TipPed),      Variant(PreencheEsquerda(pNumero, U' ', 2))};
}

// The texts among them, written as texts.
constexpr int kPrimeiroTextoParcela = 11;

void EscreveParcela(TField& f, int pIndice, const Variant& pValor) {
    if (pIndice >= kPrimeiroTextoParcela)
        f.SetAsString(pValor.AsString());
    else
        f.SetValue(pValor);
}

// The field holds the value as writing it would store it, of the same type (a zero of another sign is not the same),
// and writing it would run nothing.
bool Guarda(TField& f, int pIndice, const Variant& pValor) {
    // A field with a handler must really be written, or its handler would not run; a read-only one
    // also goes through the normal write.
    if ((pIndice >= kPrimeiroTextoParcela && f.DataType() != ftString) || f.ReadOnly() || f.OnValidate || f.OnChange)
        return false;
    // Compares with the converted value, since the field may store something other than what it is
    // given. An empty value on either side counts as different and leads to a write.
    const Variant novo = f.Convert(pValor);
    Variant lido;
    const Variant& atual = f.DataSet().FieldValueRef(f, lido);
    if (atual.IsClear() || novo.IsClear() || atual.VarType() != novo.VarType() || !(atual == novo))
        return false;
    return novo.VarType() != varDouble || std::signbit(atual.AsDouble()) == std::signbit(novo.AsDouble());
}

} // namespace

// Keeps the field pointers between calls and looks them up again when the dataset, its field
// version or the number of names changes. The names themselves are not compared, so each cache
// must serve a single list.
TField* const* TDocumentoPedix::Lembra(TCamposLembrados& pLembrados, TDataSet& pDados,
                                       std::span<const char* const> pNomes) {
    const std::weak_ptr<int> vivo = pDados.Liveness();
    // Neither pointer ordering before the other means both share the same owner. The expired test
    // rules out a dataset already destroyed, whose field pointers would dangle.
    const bool mesmo = !pLembrados.DataSet.expired() && !pLembrados.DataSet.owner_before(vivo) &&
                       !vivo.owner_before(pLembrados.DataSet);
    if (!mesmo || pLembrados.Versao != pDados.FieldsVersion() || pLembrados.Campos.size() != pNomes.size()) {
        // If a lookup throws, the list stays shorter than pNomes, and the size test makes the next
        // call start over.
        pLembrados.Campos.clear();
        for (const char* campo : pNomes)
            pLembrados.Campos.push_back(&pDados.FieldByName(campo));
        pLembrados.DataSet = vivo;
        pLembrados.Versao = pDados.FieldsVersion();
    }
    return pLembrados.Campos.data();
}

TField* const* TDocumentoPedix::CamposParcela() {
    return Lembra(camposParcela_, Dados().qr_Parcelas, kCamposParcela);
}

void TDocumentoPedix::IncluiParcela(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed,
                                    const std::string& pNumero, TDateTime pOriginal, TDateTime pVencimento,
                                    double pValor, double pJuros) {
    TDataSet& p = Dados().qr_Parcelas;
    TField* const* f = CamposParcela();
    const auto valores = ValoresParcela(CodFil, TipPed, NumPed, pNumero, pOriginal, pVencimento, pValor, pJuros,
                                        DiasParcela(pVencimento));
    p.Append();
    for (int i = 0; i < kTotalCamposParcela; ++i)
        EscreveParcela(*f[i], i, valores[static_cast<size_t>(i)]);
    p.Post();
}

// Counterpart of IncluiParcela for an existing row: writes only the fields that differ, moves on
// to the next row and tells whether anything was written.
bool TDocumentoPedix::RefazParcela(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed,
                                   const std::string& pNumero, TDateTime pOriginal, TDateTime pVencimento,
                                   double pValor, double pJuros) {
    TDataSet& p = Dados().qr_Parcelas;
    TField* const* f = CamposParcela();
    const auto valores = ValoresParcela(CodFil, TipPed, NumPed, pNumero, pOriginal, pVencimento, pValor, pJuros,
                                        DiasParcela(pVencimento));
    bool escreveu = false;
    for (int i = 0; i < kTotalCamposParcela; ++i) {
        if (Guarda(*f[i], i, valores[static_cast<size_t>(i)]))
            continue;
        // Editing starts at the first difference, so an equal row is never put into edit and its
        // change does not get counted.
        if (p.State() != dsEdit)
            p.Edit();
        EscreveParcela(*f[i], i, valores[static_cast<size_t>(i)]);
        escreveu = true;
    }
    p.Post();
    p.Next();
    return escreveu;
}

bool TDocumentoPedix::ParcelasNoLugar(int pLinhas) {
    TDataSet& p = Dados().qr_Parcelas;
    // A filter could hide rows from the check, and a pending edit would be disturbed by the walk.
    // Zero rows are left to ApagaParcelas.
    if (pLinhas <= 0 || p.RecordCount() != pLinhas || p.State() != dsBrowse || p.Filtered() ||
        p.FieldCount() != kTotalCamposParcela)
        return false;
    // All 15 names must be found here and the dataset has exactly 15 fields, so rewriting them
    // leaves no stale value in some other field.
    CamposParcela();
    for (p.First(); !p.Eof(); p.Next())
        if (p.UpdateStatus() != usInserted)
            return false;
    return true;
}

void TDocumentoPedix::ApagaParcelas() {
    TDataSet& p = Dados().qr_Parcelas;
    {
        TControlesDesligados desligados(p);
        p.First();
        // No Next is needed: each deletion brings another row under the cursor until none is left.
        while (!p.IsEmpty())
            p.Delete();
    }
    FormataCamposParcelas();
}

void TDocumentoPedix::FormataCamposParcelas() {
    TDataSet& p = Dados().qr_Parcelas;
    if (!p.Active())
        return;
    for (const char* campo : {"JURPAR", "VLRPAR"})
        if (TField* f = p.FindField(campo))
            DefineFormatoCampo(*f, 12, 2, true, 0);
}

// False always opens VLRPAR; true hands the decision to the plan, which locks the field when
// PLA_FLGESP is "F".
void TDocumentoPedix::LiberaValorParcela(bool pPorPlano) {
    TdmPedix& dm = Dados();
    if (TField* f = dm.qr_Parcelas.FindField("VLRPAR"))
        f->SetReadOnly(pPorPlano && Campo(dm.qr_Pedido, "PLA_FLGESP") == "F");
}

// Works on the current row: recomputes its value from the days between DATORI and DATVEN, then
// accepts or undoes the new date through ConfirmaVencimento. The row is left in edit, and posting
// it is up to the caller.
void TDocumentoPedix::CalculaJurosFlexiveis() {
    if (FJurosFlexRecusado)
        return;
    TdmPedix& dm = Dados();
    TDataSet &p = dm.qr_Parcelas, &h = dm.qr_Pedido;
    const double jurflx = Numero(h, "PLA_JURFLX");
    if (ArredondaValor(Numero(h, "TOTSUB"), 4) > 0 && ArredondaValor(jurflx, 4) > 0) {
        Tela().Informa("Não é possível calcular juros flexíveis em orçamentos que tenham substituição tributária. "
                       "Será mantido o valor original da parcela.",
                       kAviso, TTipoMensagem::Aviso);
        // Remembered so that a loop over many installments shows the message once and leaves the
        // other values alone.
        FJurosFlexRecusado = true;
        return;
    }
    // Takes out the interest already included, so that moving the date twice does not compound it:
    // 103 with 3 of interest goes back to 100.
    const double base = Numero(p, "VLRPAR") - Numero(p, "JURPAR");
    const TDateTime datven = p.FieldByName("DATVEN").AsDateTime(), datori = p.FieldByName("DATORI").AsDateTime();
    const bool antecipada = DateOf(datven) < DateOf(datori);
    const int dias = std::abs(DiasEntre(datori, datven));
    // Simple interest per day moved, negative when brought forward. With a rate of 0.1, 10 days
    // and a base of 100 it is 1.00, giving 101 when postponed and 99 when anticipated.
    const double juros = dias > 0 ? jurflx * dias / 100 * base * (antecipada ? -1 : 1) : 0;
    const double novo = base + juros;
    // A long anticipation can consume the whole value: at 0.1 per day, 1000 days take off 100%.
    // The date is then undone before any value is touched.
    if (ArredondaValor(novo, 4) <= 0) {
        Tela().Informa("Valor calculado da parcela deve ser maior que zero.\r\nCalculado: " +
                           FormatFloat(",0.00", novo) + "\r\nUtilize outra data!",
                       kAviso, TTipoMensagem::Aviso);
        ConfirmaVencimento(false);
        return;
    }
    EnsureEditing(p);
    // Saved before the new value is written, because the limit check below may have to put both
    // back.
    p.FieldByName("OLD_VLRPAR").SetValue(p.FieldByName("VLRPAR").Value());
    p.FieldByName("OLD_JURPAR").SetValue(p.FieldByName("JURPAR").Value());
    const bool abate = PlanoAbate(*this);
    // Without abatement an earlier date is accepted, but the installment keeps the value and
    // interest it had.
    if (antecipada && !abate) {
        ConfirmaVencimento(true);
        return;
    }
    TField& vlrpar = p.FieldByName("VLRPAR");
    const bool somenteLeitura = vlrpar.ReadOnly();
    vlrpar.SetReadOnly(false);
    vlrpar.SetAsFloat(novo);
    p.FieldByName("JURPAR").SetAsFloat(juros);
    vlrpar.SetReadOnly(somenteLeitura);

    double soma = 0;
    // The sum already includes the new value. The walk over the rows may end the edit, hence the
    // EnsureEditing after it.
    PercorreLinhas(p, [&](int) { soma += Numero(p, "VLRPAR"); });
    EnsureEditing(p);
    // With abatement, the installments together may not fall below the gross total. For a total of
    // 300, rows of 100, 100 and 99 are refused, while 105, 105 and 99 pass because the interest in
    // the others covers the discount.
    if (ArredondaValor(Numero(h, "VLRTOT_BRU"), 4) > ArredondaValor(soma, 4) && abate) {
        Tela().Informa("O limite de antecipação da parcela foi atingido.", kAviso, TTipoMensagem::Aviso);
        vlrpar.SetReadOnly(false);
        vlrpar.SetValue(p.FieldByName("OLD_VLRPAR").Value());
        p.FieldByName("JURPAR").SetValue(p.FieldByName("OLD_JURPAR").Value());
        vlrpar.SetReadOnly(somenteLeitura);
        ConfirmaVencimento(false);
    } else {
        ConfirmaVencimento(true);
    }
}

// Accepting makes the current date and days the new fallback; refusing brings back the last
// accepted ones. The ORI_ fields are not touched.
void TDocumentoPedix::ConfirmaVencimento(bool pAceita) {
    TDataSet& p = Dados().qr_Parcelas;
    EnsureEditing(p);
    if (pAceita) {
        p.FieldByName("OLD_DATVEN").SetValue(p.FieldByName("DATVEN").Value());
        p.FieldByName("OLD_DIAS").SetValue(p.FieldByName("DIAS").Value());
    } else {
        p.FieldByName("DATVEN").SetValue(p.FieldByName("OLD_DATVEN").Value());
        p.FieldByName("DIAS").SetValue(p.FieldByName("OLD_DIAS").Value());
    }
}
