// The header discount and surcharge of the DAV screen: the four exits of its entry boxes as one algorithm over a
// table of what differs between them, the additional-services total the exits refresh, and the direct update
// of the header totals in KV_ORC.
#include "sales/dav/ChavePlano.h"
#include "sales/dav/KVFPEDIX.h"

#include "sales/dav/CamposLinha.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX_Log.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TSaidaCaixa.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/base/KVUFuncoes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>

#include <cmath>
#include <optional>

namespace {

using campos_linha::Numero;

using campos_linha::R2;
using campos_linha::R4;

void Define(TDataSet& d, const char* campo, double v) {
    EscreveCampo(d, campo, Variant(v));
}

bool Editando(TDataSet& d) {
    return d.Active() && IsEditing(d);
}

bool EmBranco(const QLineEdit* pCaixa) {
    return pCaixa && pCaixa->text().trimmed().isEmpty();
}

// A number as a box shows it: "." groups thousands, "," is the decimal comma; nothing when the box is empty.
std::optional<double> NumeroExibido(const QLineEdit* pCaixa) {
    if (!pCaixa)
        return std::nullopt;
    const std::string texto = StringReplace(Trim(pCaixa->text().toStdString()), ".", "", true);
    if (texto.empty())
        return std::nullopt;
    return StrToFloat(texto, FormatSettings);
}

const char* const kForaDosLimites =
    "O valor do desconto/acréscimo (incluindo itens) \r\nestá fora dos limites para este plano\r\nContinuar?";

} // namespace

// One line of the table of the four exits.
struct TfrmPedix::TSaidaDesconto {
    const char* Nome;
    // The field typed (F) and its two boxes.
    const char* Campo;
    QLineEdit* TfrmPedix::*Caixa;
    QLineEdit* TfrmPedix::*Caixa2;
    // A discount (sign -1, step 3, base without the promoted items) or a surcharge (sign +1).
    bool Desconto;
    // A value entry (VLRDES side) or a rate entry (TAXDES side).
    bool EntradaValor;
    bool MenorQueBase;
    const char* MensagemPromocao;
    // The promotion message as the warning "Informação" instead of the plain box.
    bool MensagemAviso;
    // Step 13.1 clears the other kind's rate; step 15 clears the rate when the value is 0.
    bool LimpaOutraTaxa;
    bool TestaValorAcrescimo;
    // In the order of the handlers: ed_DescontoExit, ed_DescontoPerExit, ed_AcrescimoExit, ed_AcrescimoPerExit.
    static const TSaidaDesconto Todas[4];
};

const TfrmPedix::TSaidaDesconto TfrmPedix::TSaidaDesconto::Todas[] = {
    {"ed_DescontoExit", "VLRDES_DESC", &TfrmPedix::ed_Desconto, &TfrmPedix::ed_Desconto2, true, true, true,
     "Produto em Promoção não aceita desconto. ", false, false, false},
    {"ed_DescontoPerExit", "TAXDES_DESC", &TfrmPedix::ed_DescontoPer, &TfrmPedix::ed_DescontoPer2, true, false, false,
     "Produto em Promoção não aceita desconto.", false, true, false},
    {"ed_AcrescimoExit", "VLRDES_ACRE", &TfrmPedix::ed_Acrescimo, &TfrmPedix::ed_Acrescimo2, false, true, false,
     "Produto em Promoção não aceita desconto.", true, false, false},
    {"ed_AcrescimoPerExit", "TAXDES_ACRE", &TfrmPedix::ed_AcrescimoPer, &TfrmPedix::ed_AcrescimoPer2, false, false,
     false, "Produto em Promoção não aceita desconto.", true, true, true},
};

void TfrmPedix::ed_DescontoExit() {
    SaidaDescontoAcrescimo(TSaidaDesconto::Todas[0]);
}

void TfrmPedix::ed_DescontoPerExit() {
    SaidaDescontoAcrescimo(TSaidaDesconto::Todas[1]);
}

void TfrmPedix::ed_AcrescimoExit() {
    SaidaDescontoAcrescimo(TSaidaDesconto::Todas[2]);
}

void TfrmPedix::ed_AcrescimoPerExit() {
    SaidaDescontoAcrescimo(TSaidaDesconto::Todas[3]);
}

// The fields one exit works on: the header, the sign, the field typed and its pair, the other kind's fields.
struct TfrmPedix::TEntradaDesconto {
    const TSaidaDesconto& k;
    TDataSet& h;
    double s;
    const char *F, *V, *R, *V2, *R2_, *OLD;
    // The other field of the pair, the same entry of the other kind, the signed header field of the entry and
    // the two fields of the other entry.
    const char *par, *outroTipo, *assinado;
    const char* outraEntrada[2];
    // The value typed (step 6) and its rate (step 11).
    double f = 0, p = 0;

    TEntradaDesconto(const TSaidaDesconto& pSaida, TDataSet& pCabecalho)
        : k(pSaida), h(pCabecalho), s(k.Desconto ? -1 : 1), F(k.Campo), V(k.Desconto ? "VLRDES_DESC" : "VLRDES_ACRE"),
          R(k.Desconto ? "TAXDES_DESC" : "TAXDES_ACRE"), V2(k.Desconto ? "VLRDES_ACRE" : "VLRDES_DESC"),
          R2_(k.Desconto ? "TAXDES_ACRE" : "TAXDES_DESC"), OLD(k.EntradaValor ? "OLD_VLRDES" : "OLD_TAXDES"),
          par(k.EntradaValor ? R : V), outroTipo(k.EntradaValor ? V2 : R2_),
          assinado(k.EntradaValor ? "VLRDES" : "TAXDES"), outraEntrada{k.EntradaValor ? "TAXDES_DESC" : "VLRDES_DESC",
                                                                       k.EntradaValor ? "TAXDES_ACRE" : "VLRDES_ACRE"} {
    }
    void zeraOutraEntrada() {
        for (const char* campo : outraEntrada)
            Define(h, campo, 0);
    }
    // The entry goes too, so the plan calculation that keeps typed values does not bring it back.
    void zeraEntrada() {
        Define(h, F, 0);
        Define(h, "VLRDES", 0);
        Define(h, "TAXDES", 0);
        zeraOutraEntrada();
    }
};

void TfrmPedix::SaidaDescontoAcrescimo(const TSaidaDesconto& k) {
    EscreveLogPedido(k.Nome, "1");
    TEntradaDesconto e(k, dmPedix().qr_Pedido);
    TDataSet& h = e.h;
    // 1. to 11.
    if (!ConfereEntradaDesconto(e))
        return;
    // 12.
    const bool aceito = DescontoDentroDosLimites(e);
    if (!aceito) {
        // 14. The signed field goes back in both cases: step 9 already wrote the refused entry into it.
        Define(h, e.F, R4(Numero(h, e.par)) == 0 ? 0 : e.s * Numero(h, e.OLD));
        Define(h, e.assinado, Numero(h, e.OLD));
    }
    // 13. the services, the plan and the installments of the accepted entry; 15. and 16. the fields of the
    // entry and the totals; 17. the plan again when the installments no longer make the total; 18. the taxes.
    bool planoCalculado = false, aposParcelas = false;
    const auto proprio = [&](TPassoCalculo pPasso) {
        switch (pPasso) {
        case TPassoCalculo::TotalServicos:
            if (k.EntradaValor)
                Define(h, e.R, e.p);
            else if (R4(Numero(h, e.R)) != 0 && k.LimpaOutraTaxa)
                Define(h, e.R2_, 0);
            return TotalizaServicosAdicionais();
        case TPassoCalculo::CalculeTotaisPlano:
            planoCalculado = PlanoDoDesconto(e);
            if (planoCalculado)
                PlanoDoDescontoAceito(e);
            else if (!aposParcelas)
                Define(h, e.F, e.s * Numero(h, e.OLD));
            return;
        case TPassoCalculo::AcertaCamposDesconto:
            AcertaCamposDesconto(e, aceito);
            AtualizaCamposOrc();
            aposParcelas = true;
            return;
        default:
            GeraParcelas(true, false, !aposParcelas, false);
        }
    };
    // 17. is decided on the totals of 16.
    const auto se = [&](TCondicaoPasso pSe) {
        switch (pSe) {
        case TCondicaoPasso::DescontoAceito:
            return aceito;
        case TCondicaoPasso::PlanoCalculado:
            return planoCalculado;
        default:
            return R4(Numero(h, "VLRTOT")) != R4(Numero(h, "VLRTOTPAR"));
        }
    };
    ExecutaCadeia(TGatilhoCalculo::DescontoCabecalho, k.Nome, proprio, se);
    EscreveLogPedido(k.Nome, "2");
}

bool TfrmPedix::ConfereEntradaDesconto(TEntradaDesconto& e) {
    const TSaidaDesconto& k = e.k;
    TDataSet& h = e.h;
    const char* F = e.F;
    // 2.
    if (!Editando(h))
        return false;
    // 3.
    if (k.Desconto) {
        const double itensFrete = Numero(h, "TOTITE") + Numero(h, "VLRFRE");
        if (R4(itensFrete) != 0 &&
            (R4(Numero(h, "TAXDES_DESC")) >= 100 || R4(Numero(h, "VLRDES_DESC")) >= R4(itensFrete))) {
            ExibeMensagem("Valor total menor, ou igual a zero.", "Erro", TTipoMensagem::Erro);
            Define(h, "TAXDES_DESC", 0);
            Define(h, "VLRDES_DESC", 0);
            return false;
        }
    }
    // 4.
    if (R4(Numero(h, F)) < 0) {
        Define(h, F, 0);
        Define(h, e.par, 0);
    }
    // 5.
    if (EmBranco(this->*k.Caixa) || EmBranco(this->*k.Caixa2))
        for (const char* campo : {e.V, e.R, "VLRDES", "TAXDES"})
            Define(h, campo, 0);
    // 6.
    if (R4(Numero(h, F)) == 0)
        Define(h, F, 0);
    const double f = e.f = Numero(h, F);
    // 7.
    if (R4(std::abs(Numero(h, e.OLD) - e.s * f)) <= 0.001) {
        EscreveLogPedido(k.Nome, "2");
        return false;
    }
    // 8.
    if (R4(f) == 0 && R4(Numero(h, e.outroTipo)) == 0) {
        Define(h, "VLRDES", 0);
        Define(h, "TAXDES", 0);
        e.zeraOutraEntrada();
    }
    // 9.
    if (R4(f) != 0)
        Define(h, e.assinado, e.s * f);
    // 10.
    if (R4(f) == 0 && R4(Numero(h, e.outroTipo)) > 0)
        return false;
    // 11.
    const double base =
        k.Desconto ? Numero(h, "TOTITE") - Numero(h, "TOTPRM") - EntradaIdeal() : Numero(h, "TOTITE") - EntradaIdeal();
    if (R4(f) != 0 && R4(base) != 0 && (!k.MenorQueBase || R4(f) < R4(base))) {
        e.p = k.EntradaValor ? f / base * 100 : f;
    } else {
        if (R4(f) != 0) {
            if (k.MensagemAviso)
                ExibeMensagem(k.MensagemPromocao, "Informação", TTipoMensagem::Aviso);
            else
                ShowMessageBox(
                    {k.MensagemPromocao, QCoreApplication::applicationName().toStdString(), miInformation, mbOK});
        }
        e.zeraEntrada();
    }
    return true;
}

bool TfrmPedix::DescontoDentroDosLimites(TEntradaDesconto& e) {
    if (R4(Numero(e.h, "TOTITE") + e.f) < 0)
        return false;
    return CheckDesconto(e.s * e.p) || ExibeMensagem(kForaDosLimites, "Confirmação", TTipoMensagem::SimNao) == idYes;
}

bool TfrmPedix::PlanoDoDesconto(TEntradaDesconto& e) {
    TDataSet& h = e.h;
    return CalculeTotaisPlano(h, e.k.Desconto, false, h.FieldByName("PLA_PRAIDE").AsInteger(),
                              h.FieldByName("QTDPAR").AsInteger() + 1, Numero(h, "PLA_PRIIDE"), e.p,
                              Logico(h.FieldByName("PLA_JURTOT")), Logico(h.FieldByName("PLA_ENTVLR")), "QTDPAR",
                              "SINAL", "DATPRI", "VLRPAR", e.V, "TAXDES", "VLRDES_DESC", "VLRDES_ACRE", "VLRSAD",
                              Precos.FRecalcula, e.k.Desconto, true, {});
}

void TfrmPedix::PlanoDoDescontoAceito(TEntradaDesconto& e) {
    TDataSet& h = e.h;
    Define(h, "OLD_SINAL", Numero(h, "SINAL"));
    Define(h, "OLD_VLRPAR", Numero(h, "VLRPAR"));
    if (R4(Numero(h, e.V)) != 0)
        Define(h, "VLRDES", e.s * Numero(h, e.V));
}

// 15. The signed header fields from the halves; the last accepted values when the entry was kept.
void TfrmPedix::AcertaCamposDesconto(TEntradaDesconto& e, bool pMantem) {
    TDataSet& h = e.h;
    const double s = e.s;
    const auto acertaTaxa = [&] {
        if (R4(Numero(h, e.R)) != 0) {
            Define(h, "TAXDES", s * Numero(h, e.R));
            Define(h, e.R2_, 0);
        }
    };
    const auto acertaValor = [&] {
        if (R4(Numero(h, e.V)) != 0) {
            Define(h, "VLRDES", s * Numero(h, e.V));
            Define(h, e.V2, 0);
        }
    };
    if (e.k.EntradaValor) {
        acertaValor();
        acertaTaxa();
    } else {
        acertaTaxa();
        acertaValor();
    }
    if (e.k.TestaValorAcrescimo && R4(Numero(h, e.V)) == 0)
        Define(h, e.R, 0);
    if (pMantem) {
        Define(h, "OLD_VLRDES", s * Numero(h, e.V));
        Define(h, "OLD_TAXDES", s * Numero(h, e.R));
    }
}

void TfrmPedix::UpdateFooterSrvAdicionais() {
    EscreveLogPedido("UpdateFooterSrvAdicionais", "1");
    TDataSet& h = dmPedix().qr_Pedido;
    const double vlrsad = h.Active() && !h.IsEmpty() ? Numero(h, "VLRSAD") : 0;
    gd_SrvAdicionais->SetFooterValue(vendalo::IdentificadorBanco("VALSAD"),
                                     FloatToStrF(vlrsad, TFloatFormat::ffNumber, 10, 2));
}

void TfrmPedix::AtualizaCamposOrc() {
    const TLogPedixLido log;
    EscreveLogPedido("AtualizaCamposOrc", "1");
    TDataSet& h = dmPedix().qr_Pedido;
    if (!h.Active())
        return;
    // As the screen shows them. The header's signed discount or surcharge: a surcharge in force is stored too.
    const double desconto = NumeroExibido(ed_Desconto).value_or(0);
    const double acrescimo = NumeroExibido(ed_Acrescimo).value_or(0);
    const double vlrdes = R4(desconto) != 0 ? -desconto : acrescimo;
    const std::optional<double> total = NumeroExibido(DBVLRTOTPAR);
    const bool comTotal = total && R4(*total) != 0;
    const double frete = NumeroExibido(ed_Frete).value_or(0);
    const int signat = h.FieldByName("SIGNAT").AsInteger();

    TDbConnection& db = dmGeral().Db;
    const bool propria = !db.InTransaction();
    if (propria)
        db.StartTransaction();
    bool gravou = false;
    try {
        TDbQuery q(&db);
        q.SQL().SetText(std::string("UPDATE KV_ORC SET VLRDES = :VLRDES") + (comTotal ? ", VLRTOT = :VLRTOT" : "") +
                        ", VLRFRE = :VLRFRE, EMIDES = :EMIDES, SIGNAT = :SIGNAT"
                        " WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
        q.ParamByName("VLRDES").SetAsFloat(R2(vlrdes));
        if (comTotal)
            q.ParamByName("VLRTOT").SetAsFloat(R2(*total));
        q.ParamByName("VLRFRE").SetAsFloat(R2(frete));
        q.ParamByName("EMIDES").SetAsString(Campo(h, "EMIDES") == "T" ? "T" : "F");
        q.ParamByName("SIGNAT").SetAsInteger(signat);
        q.ParamByName("CODFIL").SetAsString(Campo(h, "CODFIL"));
        q.ParamByName("TIPPED").SetAsString(Campo(h, "TIPPED"));
        q.ParamByName("NUMPED").SetAsString(Campo(h, "NUMPED"));
        q.ExecSQL();
        gravou = q.RowsAffected() > 0;
        if (propria)
            db.Commit();
    } catch (...) {
        if (propria && db.InTransaction())
            db.Rollback();
        throw;
    }
    // The database moved its version on; the copy follows only once the row was written.
    if (gravou) {
        if (!Editando(h))
            h.Edit();
        EscreveCampo(h, "SIGNAT", Variant(ProximoSignat(signat)));
    }
    EscreveLogPedido("AtualizaCamposOrc", "2");
}

void TfrmPedix::CriaDescontos() {
    TDataSet* cab = &dmPedix().qr_Pedido;
    const auto liga = [cab](QLineEdit* pCaixa, const char* pCampo) {
        static_cast<TDbEdit*>(pCaixa)->SetDataField(cab, pCampo);
    };
    const auto nova = [](QWidget* pPai, const char* pNome) {
        auto* e = new TDbEdit(pPai);
        e->setObjectName(pNome);
        return e;
    };
    // The rate box comes first in its group, before the amount box.
    const auto taxa = [&](QLineEdit* pValor, const char* pNome) {
        QWidget* grupo = pValor->parentWidget();
        auto* linha = static_cast<QBoxLayout*>(grupo->layout());
        QLineEdit* caixa = nova(grupo, pNome);
        linha->insertWidget(linha->indexOf(pValor), caixa);
        return caixa;
    };
    ed_DescontoPer = taxa(ed_Desconto, "ed_DescontoPer");
    ed_AcrescimoPer = taxa(ed_Acrescimo, "ed_AcrescimoPer");
    ed_DescontoPer2 = taxa(ed_Desconto2, "ed_DescontoPer2");
    ed_AcrescimoPer2 = taxa(ed_Acrescimo2, "ed_AcrescimoPer2");
    auto* parcelas = static_cast<QGridLayout*>(FichaParcelas->layout());
    DBVLRTOTPAR = nova(FichaParcelas, "DBVLRTOTPAR");
    DBVLRTOTPAR->setReadOnly(true);
    parcelas->addWidget(DBVLRTOTPAR, parcelas->rowCount(), 2);
    setTabOrder(ed_DescontoPer, ed_Desconto);
    setTabOrder(ed_AcrescimoPer, ed_Acrescimo);
    setTabOrder(ed_DescontoPer2, ed_Desconto2);
    setTabOrder(ed_AcrescimoPer2, ed_Acrescimo2);

    liga(ed_Desconto, "VLRDES_DESC");
    liga(ed_Desconto2, "VLRDES_DESC");
    liga(ed_DescontoPer, "TAXDES_DESC");
    liga(ed_DescontoPer2, "TAXDES_DESC");
    liga(ed_Acrescimo, "VLRDES_ACRE");
    liga(ed_Acrescimo2, "VLRDES_ACRE");
    liga(ed_AcrescimoPer, "TAXDES_ACRE");
    liga(ed_AcrescimoPer2, "TAXDES_ACRE");
    liga(ed_Frete, "VLRFRE");
    liga(DBVLRTOTPAR, "VLRTOTPAR");
    const std::pair<QLineEdit*, void (TfrmPedix::*)()> saidas[] = {
        {ed_Desconto, &TfrmPedix::ed_DescontoExit},         {ed_Desconto2, &TfrmPedix::ed_DescontoExit},
        {ed_DescontoPer, &TfrmPedix::ed_DescontoPerExit},   {ed_DescontoPer2, &TfrmPedix::ed_DescontoPerExit},
        {ed_Acrescimo, &TfrmPedix::ed_AcrescimoExit},       {ed_Acrescimo2, &TfrmPedix::ed_AcrescimoExit},
        {ed_AcrescimoPer, &TfrmPedix::ed_AcrescimoPerExit}, {ed_AcrescimoPer2, &TfrmPedix::ed_AcrescimoPerExit},
    };
    for (auto [caixa, saida] : saidas)
        new TSaidaCaixa(caixa, [this, saida] { (this->*saida)(); });
}
