// The DAV's installments: due dates, the builder of the rows, their editing in the grid within the plan's
// limits, the flexible interest of a moved due date, and the sums, footer and average term of the rows.
#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dav/CamposLinha.h"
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

const char* const kAviso = "Aviso";

void Grava(TDataSet& d) {
    if (IsEditing(d))
        d.Post();
}

// Whole days from one date to another.
int DiasEntre(TDateTime pDe, TDateTime pAte) {
    return static_cast<int>(std::lround(DateOf(pAte).Val - DateOf(pDe).Val));
}

// Days from today to a due date, negative for a past one.
int DiasDeHoje(TDateTime pData) {
    return DiasEntre(Date(), pData);
}

// The row's position comes back whatever happens.
class TPosicao {
public:
    explicit TPosicao(TDataSet& d) : d_(d), b_(d.GetBookmark()) {}
    ~TPosicao() {
        if (d_.BookmarkValid(b_))
            d_.GotoBookmark(b_);
    }
    TPosicao(const TPosicao&) = delete;
    TPosicao& operator=(const TPosicao&) = delete;

private:
    TDataSet& d_;
    TBookmark b_;
};

// The row of that installment number, made current; false when there is none.
bool LocalizaParcela(TDataSet& parcelas, const std::string& pNumero) {
    return parcelas.Active() && parcelas.Locate("NUMPAR", Variant(PreencheEsquerda(pNumero, U' ', 2)));
}

} // namespace

namespace {

int DiaFlx(TfrmPedix& t) {
    TDataSet* plano = t.PlanoDoPedido();
    return plano ? plano->FieldByName("DIAFLX").AsInteger() : 0;
}

// DE1IDE of the plan as a whole number: above 0 the plan allows the anticipation abatement.
bool PlanoAbate(TfrmPedix& t) {
    TDataSet* plano = t.PlanoDoPedido();
    return plano && static_cast<int>(Numero(*plano, "DE1IDE")) > 0;
}

// Without an entry the first row is the first installment, due on DATSEG.
bool TemEntrada(TDataSet& h) {
    return ArredondaValor(Numero(h, "SINAL"), 4) > 0;
}

} // namespace

namespace {

// The due date after pData: pPeriodo days later, or the same day of the next month without a period.
TDateTime Seguinte(TDateTime pData, int pPeriodo) {
    if (pPeriodo != 0)
        return TDateTime(pData.Val + pPeriodo);
    return IncrementaMes(pData);
}

int Periodo(TDataSet* pPlano) {
    return pPlano ? pPlano->FieldByName("PERIOD").AsInteger() : 0;
}

} // namespace

TDateTime TfrmPedix::ProximoVencimento(TDateTime pData) {
    EscreveLogPedido("ProximoVencimento", "1");
    return Seguinte(pData, Periodo(PlanoDoPedido()));
}

int TfrmPedix::DiasParcela(TDateTime pVencimento) const {
    return hojeParcelas_ ? DiasEntre(*hojeParcelas_, pVencimento) : DiasDeHoje(pVencimento);
}

void TfrmPedix::DefaultDatseg(bool pForca, bool pRedata, TDateTime pPrimeiro) {
    EscreveLogPedido("DefaultDatseg", "1");
    TDataSet& h = dmPedix().qr_Pedido;
    const int qtdpar = h.Active() ? h.FieldByName("QTDPAR").AsInteger() : 0;
    ed_SegPar->setEnabled(qtdpar > 0);
    if (!IsEditing(h))
        return;
    if (qtdpar < 1) {
        h.FieldByName("DATSEG").Clear();
        return;
    }
    if (h.FieldByName("DATSEG").IsNull() || pForca)
        h.FieldByName("DATSEG").SetAsDateTime(DateOf(ProximoVencimento(pPrimeiro)));
    if (pRedata) {
        GeraParcelas(true, true, false, false);
        EnsureEditing(h);
        h.FieldByName("OLD_DATPRI").SetValue(h.FieldByName("DATPRI").Value());
        h.FieldByName("OLD_DATSEG").SetValue(h.FieldByName("DATSEG").Value());
    }
}

void TfrmPedix::ed_VezesChange() {
    EscreveLogPedido("ed_VezesChange", "1");
    DefaultDatseg(false, false, dmPedix().qr_Pedido.FieldByName("DATPRI").AsDateTime());
}

void TfrmPedix::ed_PriParChange() {
    EscreveLogPedido("ed_PriParChange", "1");
    TSemEventoGrade semEvento(*gd_Parcelas);
    DefaultDatseg(true, true, dmPedix().qr_Pedido.FieldByName("DATPRI").AsDateTime());
}

void TfrmPedix::ed_PriParExit() {
    EscreveLogPedido("ed_PriParExit", "1");
    TdmPedix& dm = dmPedix();
    TDataSet &h = dm.qr_Pedido, &parcelas = dm.qr_Parcelas;
    if (!h.Active())
        return;
    Variant original;
    if (TemEntrada(h) && parcelas.Active()) {
        TControlesDesligados desligados(parcelas);
        TPosicao posicao(parcelas);
        if (LocalizaParcela(parcelas, "1"))
            original = parcelas.FieldByName("DATORI").Value();
    }
    TField &datpri = h.FieldByName("DATPRI"), &antiga = h.FieldByName("OLD_DATPRI");
    if (datpri.AsDateTime() == antiga.AsDateTime() && datpri.IsNull() == antiga.IsNull())
        return;
    const int diaflx = DiaFlx(*this);
    EnsureEditing(h);
    if (diaflx > 0 && !original.IsNull() && std::abs(DiasEntre(original.AsDateTime(), datpri.AsDateTime())) > diaflx) {
        ExibeMensagem("O vencimento da 1ª parcela ultrapassou o máximo de dias de antecipação/prorrogação definido "
                      "para o plano.",
                      kAviso, TTipoMensagem::Aviso);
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
    const bool mudou = datseg.AsDateTime() != antiga.AsDateTime() || datseg.IsNull() != antiga.IsNull();
    DefaultDatseg(false, mudou, h.FieldByName("DATPRI").AsDateTime());
}

void TfrmPedix::GeraParcelas(bool pExecuta, bool pSomenteDatas, bool pSomenteValores, bool pAtualizaPlano) {
    EscreveLogPedido("GeraParcelas", "1");
    TdmPedix& dm = dmPedix();
    TDataSet &parcelas = dm.qr_Parcelas, &h = dm.qr_Pedido;
    if (!parcelas.Active() || !FTotaisPlanoOk || !pExecuta)
        return;
    // The plan's period and today's date hold for every row.
    int periodo = Periodo(PlanoDoPedido());
    const TDateTime hoje = Date();
    struct THoje {
        const TDateTime*& d;
        ~THoje() { d = nullptr; }
    } fixo{hojeParcelas_};
    hojeParcelas_ = &hoje;
    LiberaValorParcela(false);
    // Set at the end of a rebuild in place that changed no value: kept with the rows' change count once controls are
    // back on.
    std::optional<TParcelasRefeitas> semMudanca;
    const std::optional<TParcelasRefeitas> anterior = std::move(parcelasRefeitas_);
    parcelasRefeitas_.reset();
    struct TFim {
        TfrmPedix& t;
        TDataSet& p;
        std::optional<TParcelasRefeitas>& feitas;
        ~TFim() {
            t.LiberaValorParcela(true);
            t.UpdateFooterParcelas();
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
            parcelas.FieldByName("JURPAR").SetAsFloat(0);
            primeira = false;
            CalculaJurosFlexiveis();
            Grava(parcelas);
        }
    } else {
        if (pAtualizaPlano) {
            struct TMantem {
                bool& f;
                ~TMantem() { f = false; }
            } mantem{FMantemQtdParcelas};
            FMantemQtdParcelas = true;
            AtualizaPlano(false);
            periodo = Periodo(PlanoDoPedido());
        }
        int numero = 0;
        const int qtdpar = h.FieldByName("QTDPAR").AsInteger();
        TParcelasRefeitas feitas;
        feitas.CodFil = h.FieldByName("CODFIL").AsString();
        feitas.TipPed = h.FieldByName("TIPPED").AsString();
        feitas.NumPed = h.FieldByName("NUMPED").AsString();
        feitas.DatPri = datpri;
        feitas.DatSeg = datseg;
        feitas.Hoje = hoje;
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
                parcelas.First();
                FormataCamposParcelas();
            } else {
                ApagaParcelas();
            }
            bool escreveu = false;
            const auto parcela = [&](TDateTime original, double valor) {
                if (noLugar)
                    escreveu = RefazParcela(feitas.CodFil, feitas.TipPed, feitas.NumPed, IntToStr(++numero), original,
                                            original, valor, 0) ||
                               escreveu;
                else
                    IncluiParcela(feitas.CodFil, feitas.TipPed, feitas.NumPed, IntToStr(++numero), original, original,
                                  valor, 0);
            };
            if (entrada)
                parcela(datpri, feitas.Sinal);
            TDateTime data = datseg;
            for (int i = 0; i < qtdpar; ++i) {
                parcela(data, feitas.VlrPar);
                data = DateOf(Seguinte(data, periodo));
            }
            parcelas.First();
            TotalGeralPedido();
            if (noLugar && !escreveu)
                semMudanca = std::move(feitas);
            return;
        }
    }
    parcelas.First();
    TotalGeralPedido();
}

bool TfrmPedix::TParcelasRefeitas::MesmaOrigem(const TParcelasRefeitas& o) const {
    return CodFil == o.CodFil && TipPed == o.TipPed && NumPed == o.NumPed && DatPri.Val == o.DatPri.Val &&
           DatSeg.Val == o.DatSeg.Val && Hoje.Val == o.Hoje.Val && Sinal == o.Sinal && VlrPar == o.VlrPar &&
           QtdPar == o.QtdPar && Periodo == o.Periodo && Entrada == o.Entrada;
}

namespace {

// The installment fields, in the order IncluiParcela writes them.
constexpr const char* kCamposParcela[] = {"DATORI",     "DATVEN",   "OLD_DATVEN", "ORI_DATVEN", "DIAS",
                                          "OLD_DIAS",   "ORI_DIAS", "VLRPAR",     "OLD_VLRPAR", "JURPAR",
                                          "OLD_JURPAR", "CODFIL",   "NUMPED",     "TIPPED",     "NUMPAR"};
constexpr int kTotalCamposParcela = static_cast<int>(std::size(kCamposParcela));

// The values of an installment, by the fields of kCamposParcela.
std::array<Variant, kTotalCamposParcela> ValoresParcela(const std::string& CodFil, const std::string& TipPed,
                                                        const std::string& NumPed, const std::string& pNumero,
                                                        TDateTime pOriginal, TDateTime pVencimento, double pValor,
                                                        double pJuros, int pDias) {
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
    if ((pIndice >= kPrimeiroTextoParcela && f.DataType() != ftString) || f.ReadOnly() || f.OnValidate || f.OnChange)
        return false;
    const Variant novo = f.Convert(pValor);
    Variant lido;
    const Variant& atual = f.DataSet().FieldValueRef(f, lido);
    if (atual.IsClear() || novo.IsClear() || atual.VarType() != novo.VarType() || !(atual == novo))
        return false;
    return novo.VarType() != varDouble || std::signbit(atual.AsDouble()) == std::signbit(novo.AsDouble());
}

} // namespace

TField* const* TfrmPedix::Lembra(TCamposLembrados& pLembrados, TDataSet& pDados, std::span<const char* const> pNomes) {
    const std::weak_ptr<int> vivo = pDados.Liveness();
    const bool mesmo = !pLembrados.DataSet.expired() && !pLembrados.DataSet.owner_before(vivo) &&
                       !vivo.owner_before(pLembrados.DataSet);
    if (!mesmo || pLembrados.Versao != pDados.FieldsVersion() || pLembrados.Campos.size() != pNomes.size()) {
        pLembrados.Campos.clear();
        for (const char* campo : pNomes)
            pLembrados.Campos.push_back(&pDados.FieldByName(campo));
        pLembrados.DataSet = vivo;
        pLembrados.Versao = pDados.FieldsVersion();
    }
    return pLembrados.Campos.data();
}

TField* const* TfrmPedix::CamposParcela() {
    return Lembra(camposParcela_, dmPedix().qr_Parcelas, kCamposParcela);
}

void TfrmPedix::IncluiParcela(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed,
                              const std::string& pNumero, TDateTime pOriginal, TDateTime pVencimento, double pValor,
                              double pJuros) {
    TSemEventoGrade semEvento(*gd_Parcelas);
    TDataSet& p = dmPedix().qr_Parcelas;
    TField* const* f = CamposParcela();
    const auto valores = ValoresParcela(CodFil, TipPed, NumPed, pNumero, pOriginal, pVencimento, pValor, pJuros,
                                        DiasParcela(pVencimento));
    p.Append();
    for (int i = 0; i < kTotalCamposParcela; ++i)
        EscreveParcela(*f[i], i, valores[static_cast<size_t>(i)]);
    p.Post();
}

bool TfrmPedix::RefazParcela(const std::string& CodFil, const std::string& TipPed, const std::string& NumPed,
                             const std::string& pNumero, TDateTime pOriginal, TDateTime pVencimento, double pValor,
                             double pJuros) {
    TSemEventoGrade semEvento(*gd_Parcelas);
    TDataSet& p = dmPedix().qr_Parcelas;
    TField* const* f = CamposParcela();
    const auto valores = ValoresParcela(CodFil, TipPed, NumPed, pNumero, pOriginal, pVencimento, pValor, pJuros,
                                        DiasParcela(pVencimento));
    bool escreveu = false;
    for (int i = 0; i < kTotalCamposParcela; ++i) {
        if (Guarda(*f[i], i, valores[static_cast<size_t>(i)]))
            continue;
        if (p.State() != dsEdit)
            p.Edit();
        EscreveParcela(*f[i], i, valores[static_cast<size_t>(i)]);
        escreveu = true;
    }
    p.Post();
    p.Next();
    return escreveu;
}

bool TfrmPedix::ParcelasNoLugar(int pLinhas) {
    TDataSet& p = dmPedix().qr_Parcelas;
    if (pLinhas <= 0 || p.RecordCount() != pLinhas || p.State() != dsBrowse || p.Filtered() ||
        p.FieldCount() != kTotalCamposParcela)
        return false;
    CamposParcela();
    for (p.First(); !p.Eof(); p.Next())
        if (p.UpdateStatus() != usInserted)
            return false;
    return true;
}

void TfrmPedix::ApagaParcelas() {
    TDataSet& p = dmPedix().qr_Parcelas;
    {
        TControlesDesligados desligados(p);
        p.First();
        while (!p.IsEmpty())
            p.Delete();
    }
    FormataCamposParcelas();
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
    for (const TColumnLine& coluna : gd_Parcelas->CurrentLines())
        if (TField* campo = p.FindField(coluna.FieldName))
            campo->SetReadOnly(vendalo::IdentificadorBanco(coluna.FieldName) == vlrpar);
}

void TfrmPedix::FormataCamposParcelas() {
    TDataSet& p = dmPedix().qr_Parcelas;
    if (!p.Active())
        return;
    for (const char* campo : {"JURPAR", "VLRPAR"})
        if (TField* f = p.FindField(campo))
            DefineFormatoCampo(*f, 12, 2, true, 0);
}

void TfrmPedix::LiberaValorParcela(bool pPorPlano) {
    TdmPedix& dm = dmPedix();
    if (TField* f = dm.qr_Parcelas.FindField("VLRPAR"))
        f->SetReadOnly(pPorPlano && Campo(dm.qr_Pedido, "PLA_FLGESP") == "F");
}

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
            p.FieldByName("DIAS").SetAsInteger(DiasDeHoje(p.FieldByName("DATVEN").AsDateTime()));
            CalculaJurosFlexiveis();
        } else if (nome == "DIAS") {
            if (diaflx > 0) {
                const int origem = p.FieldByName("ORI_DIAS").AsInteger();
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
            p.FieldByName("DATVEN").SetAsDateTime(TDateTime(Date().Val + p.FieldByName("DIAS").AsInteger()));
            CalculaJurosFlexiveis();
        }
        const std::string numero = Trim(p.FieldByName("NUMPAR").AsString());
        const bool entrada = TemEntrada(h);
        if (entrada && numero == "1") {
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
    h.FieldByName("JURPAR").SetAsFloat(somas.JurosParcelas);
    TotalGeralPedido();
    UpdateFooterParcelas();
}

void TfrmPedix::CalculaJurosFlexiveis() {
    if (FJurosFlexRecusado)
        return;
    TdmPedix& dm = dmPedix();
    TDataSet &p = dm.qr_Parcelas, &h = dm.qr_Pedido;
    const double jurflx = Numero(h, "PLA_JURFLX");
    if (ArredondaValor(Numero(h, "TOTSUB"), 4) > 0 && ArredondaValor(jurflx, 4) > 0) {
        ExibeMensagem("Não é possível calcular juros flexíveis em orçamentos que tenham substituição tributária. "
                      "Será mantido o valor original da parcela.",
                      kAviso, TTipoMensagem::Aviso);
        FJurosFlexRecusado = true;
        return;
    }
    const double base = Numero(p, "VLRPAR") - Numero(p, "JURPAR");
    const TDateTime datven = p.FieldByName("DATVEN").AsDateTime(), datori = p.FieldByName("DATORI").AsDateTime();
    const bool antecipada = DateOf(datven) < DateOf(datori);
    const int dias = std::abs(DiasEntre(datori, datven));
    const double juros = dias > 0 ? jurflx * dias / 100 * base * (antecipada ? -1 : 1) : 0;
    const double novo = base + juros;
    if (ArredondaValor(novo, 4) <= 0) {
        ExibeMensagem("Valor calculado da parcela deve ser maior que zero.\r\nCalculado: " +
                          FormatFloat(",0.00", novo) + "\r\nUtilize outra data!",
                      kAviso, TTipoMensagem::Aviso);
        ConfirmaVencimento(false);
        return;
    }
    EnsureEditing(p);
    p.FieldByName("OLD_VLRPAR").SetValue(p.FieldByName("VLRPAR").Value());
    p.FieldByName("OLD_JURPAR").SetValue(p.FieldByName("JURPAR").Value());
    const bool abate = PlanoAbate(*this);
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
    PercorreLinhas(p, [&](int) { soma += Numero(p, "VLRPAR"); });
    EnsureEditing(p);
    if (ArredondaValor(Numero(h, "VLRTOT_BRU"), 4) > ArredondaValor(soma, 4) && abate) {
        ExibeMensagem("O limite de antecipação da parcela foi atingido.", kAviso, TTipoMensagem::Aviso);
        vlrpar.SetReadOnly(false);
        vlrpar.SetValue(p.FieldByName("OLD_VLRPAR").Value());
        p.FieldByName("JURPAR").SetValue(p.FieldByName("OLD_JURPAR").Value());
        vlrpar.SetReadOnly(somenteLeitura);
        ConfirmaVencimento(false);
    } else {
        ConfirmaVencimento(true);
    }
}

void TfrmPedix::ConfirmaVencimento(bool pAceita) {
    TDataSet& p = dmPedix().qr_Parcelas;
    EnsureEditing(p);
    if (pAceita) {
        p.FieldByName("OLD_DATVEN").SetValue(p.FieldByName("DATVEN").Value());
        p.FieldByName("OLD_DIAS").SetValue(p.FieldByName("DIAS").Value());
    } else {
        p.FieldByName("DATVEN").SetValue(p.FieldByName("OLD_DATVEN").Value());
        p.FieldByName("DIAS").SetValue(p.FieldByName("OLD_DIAS").Value());
    }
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
    return Numero(h, "VLRTOT") - Numero(h, "JURPAR");
}
