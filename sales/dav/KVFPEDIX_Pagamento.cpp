// The DAV screen's payment conditions: the exits of the entry, the number of installments and the installment
// value, the plan's limits on them, the screen's reaction to a change of plan, the plan's price rule on an
// item, the payment-type guard of the items page and the payment means a plan accepts.
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/TFiltroTela.h"

#include "sales/dav/CamposLinha.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/CalculoPlano.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TSaidaCaixa.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "shared/base/KVUFuncoes.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>

namespace {

using campos_linha::Numero;

using campos_linha::R2;
using campos_linha::R4;

void Define(TDataSet& d, const char* campo, double v) {
    d.FieldByName(campo).SetAsFloat(v);
}

bool Editando(TDataSet& d) {
    return d.Active() && IsEditing(d);
}

// A field changed when it differs from its last accepted value by more than a thousandth.
bool Mudou(TDataSet& h, const char* campo) {
    return R4(std::abs(Numero(h, (std::string("OLD_") + campo).c_str()) - Numero(h, campo))) > 0.001;
}

bool Confirma(const char* pMensagem) {
    return ExibeMensagem(pMensagem, "Confirmação", TTipoMensagem::SimNao) == idYes;
}

// Positive a surcharge, negative a discount, zero touches neither half.
void Divide(TDataSet& h, const char* campo) {
    const double v = Numero(h, campo);
    const std::string nome = campo;
    if (R4(v) > 0) {
        Define(h, (nome + "_ACRE").c_str(), v);
        Define(h, (nome + "_DESC").c_str(), 0);
    } else if (R4(v) < 0) {
        Define(h, (nome + "_DESC").c_str(), -v);
        Define(h, (nome + "_ACRE").c_str(), 0);
    }
}

void DivideDescontos(TDataSet& h) {
    Divide(h, "VLRDES");
    Divide(h, "TAXDES");
}

// The four values the exits accept together, or give back together.
constexpr const char* kAceitos[] = {"SINAL", "VLRPAR", "VLRDES", "TAXDES"};

void Aceita(TDataSet& h) {
    for (const char* campo : kAceitos)
        h.FieldByName(std::string("OLD_") + campo).SetValue(h.FieldByName(campo).Value());
}

void Devolve(TDataSet& h) {
    for (const char* campo : kAceitos)
        h.FieldByName(campo).SetValue(h.FieldByName(std::string("OLD_") + campo).Value());
}

// Rate of the header discount or surcharge over the items, services and promotions.
double TaxaDesconto(TDataSet& h) {
    const double vlrdes = Numero(h, "VLRDES");
    const double base = Numero(h, "TOTITE") - Numero(h, "TOTSUB") + Numero(h, "VLRSAD") - Numero(h, "TOTPRM");
    if (R4(vlrdes) == 0 || R4(base) == 0)
        return 0;
    return vlrdes * 100 / base;
}

const char* const kDescontoForaLimite =
    "O valor do desconto/acréscimo (incluindo itens) \r\nestá fora dos limites para este plano\r\nContinuar?";

// The installment of what is left after the entry: never so high that the entry would go below zero.
double ParcelaDoRestante(double pTotal, double pEntrada, int pParcelas) {
    if (pParcelas == 0 || R4(pTotal - pEntrada) == 0)
        return 0;
    return ParcelaSemEntradaNegativa(pTotal, pTotal - pEntrada, pParcelas);
}

// An event filter of its own handler: true swallows the event.
// The page a user action on the tab bar or the tab control would show; -1 for an event that changes none.
int PaginaPedida(QTabWidget& pFichario, QObject* pObjeto, QEvent* pEvento) {
    // Only user actions are looked at: other events also come while the screen is being destroyed.
    switch (pEvento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        break;
    default:
        return -1;
    }
    QTabBar& barra = *pFichario.tabBar();
    const int atual = barra.currentIndex(), total = barra.count();
    const auto valida = [&](int p) { return p >= 0 && p < total && p != atual ? p : -1; };
    switch (pEvento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(pEvento);
        return pObjeto == &barra && m->button() == Qt::LeftButton ? valida(barra.tabAt(m->position().toPoint())) : -1;
    }
    case QEvent::Shortcut: // a tab's mnemonic
        return pObjeto == &barra ? total : -1;
    case QEvent::Wheel:
        return pObjeto == &barra ? total : -1;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(pEvento);
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        if (pObjeto == &pFichario || pObjeto == &barra) {
            if (ctrl && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_PageUp ||
                         k->key() == Qt::Key_PageDown))
                return total > 1 ? total : -1;
        }
        if (pObjeto != &barra || ctrl)
            return -1;
        switch (k->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            return valida(atual - 1);
        case Qt::Key_Right:
        case Qt::Key_Down:
            return valida(atual + 1);
        case Qt::Key_Home:
            return valida(0);
        case Qt::Key_End:
            return valida(total - 1);
        default:
            return -1;
        }
    }
    default:
        return -1;
    }
}

} // namespace

void TfrmPedix::LigaPagamento() {
    TDataSet* cab = &dmPedix().qr_Pedido;
    const std::pair<QLineEdit*, std::pair<const char*, void (TfrmPedix::*)()>> caixas[] = {
        {ed_Entrada, {"SINAL", &TfrmPedix::ed_EntradaExit}}, {ed_Vezes, {"QTDPAR", &TfrmPedix::ed_VezesExit}},
        {ed_Saldo, {"VLRPAR", &TfrmPedix::ed_SaldoExit}},    {ed_PriPar, {"DATPRI", &TfrmPedix::ed_PriParExit}},
        {ed_SegPar, {"DATSEG", &TfrmPedix::ed_SegParExit}},
    };
    for (auto [caixa, ligacao] : caixas) {
        static_cast<TDbEdit*>(caixa)->SetDataField(cab, ligacao.first);
        new TSaidaCaixa(caixa, [this, saida = ligacao.second] { (this->*saida)(); });
    }
    // The boxes follow their fields: a number of installments written gives the second due date when it is
    // empty; a first due date written by the plan arithmetic (its values not yet complete) resets it and
    // re-dates the rows. A date typed is taken at the box's exit.
    connect(ed_Vezes, &QLineEdit::textChanged, this, [this] {
        if (!ed_Vezes->isModified())
            RunGuarded([this] { ed_VezesChange(); });
    });
    connect(ed_PriPar, &QLineEdit::textChanged, this, [this] {
        if (!ed_PriPar->isModified() && !FTotaisPlanoOk)
            RunGuarded([this] { ed_PriParChange(); });
    });
    // Before the tab changes: the change is refused (the event swallowed) when FicharioChanging clears its flag.
    auto* guarda = new TFiltroEventos(Fichario, [this, fichario = Fichario](QObject* pObjeto, QEvent* pEvento) {
        if (PaginaPedida(*fichario, pObjeto, pEvento) < 0)
            return false;
        bool permite = true;
        RunGuarded([&] { FicharioChanging(permite); });
        return !permite;
    });
    Fichario->installEventFilter(guarda);
    Fichario->tabBar()->installEventFilter(guarda);
    // A child of the main window's area is activated when it becomes the area's active window, whether or not
    // the main window itself holds the focus (no window manager may be there to give it); a window of its own
    // when it is activated.
    installEventFilter(new TFiltroEventos(this, [this](QObject* pObjeto, QEvent* pEvento) {
        if (pObjeto != this)
            return false;
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        QMdiArea* area = sub ? sub->mdiArea() : nullptr;
        if (pEvento->type() == QEvent::Show && area && !areaLigada_) {
            areaLigada_ = true;
            connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* pAtiva) {
                if (pAtiva && pAtiva->widget() == this)
                    RunGuarded([this] { FormActivate(); });
            });
            if (area->activeSubWindow() == sub)
                RunGuarded([this] { FormActivate(); });
        } else if (pEvento->type() == QEvent::WindowActivate && !area) {
            RunGuarded([this] { FormActivate(); });
        }
        return false;
    }));
}

void TfrmPedix::ed_EntradaExit() {
    EscreveLogPedido("ed_EntradaExit", "1");
    TDataSet& h = dmPedix().qr_Pedido;
    if (!Editando(h))
        return;
    // 1.
    if (!Mudou(h, "SINAL")) {
        EscreveLogPedido("ed_EntradaExit", "2");
        return;
    }
    const double T = TotalPedidoSemJuros();
    // 2. and 3.
    const double sinal = Numero(h, "SINAL");
    bool aceito = !(R4(sinal) > R4(T + 0.001) || R4(sinal) < 0);
    if (aceito && !CheckEntrada(sinal))
        aceito = Confirma("O valor da entrada está fora\rdos limites para este plano, Continuar?");
    // 4.
    if (!aceito) {
        h.FieldByName("SINAL").SetValue(h.FieldByName("OLD_SINAL").Value());
        return CamposPlanoAceitos(false, {});
    }
    // 5.
    const int qtdpar = h.FieldByName("QTDPAR").AsInteger();
    if (ConfigLogico("Config", "ConfManual")) {
        Define(h, "VLRDES",
               R4(qtdpar * Numero(h, "VLRPAR") + Numero(h, "SINAL") - Numero(h, "TOTITE") - Numero(h, "TOTSUB")));
    } else {
        const double parcela = ParcelaDoRestante(T, sinal, qtdpar);
        Define(h, "VLRPAR", parcela);
        Define(h, "SINAL", R2(T - qtdpar * parcela));
    }
    // 6. and 7.
    if (!CheckDesconto(R4(TaxaDesconto(h))) && !Confirma(kDescontoForaLimite))
        Devolve(h);
    else
        Aceita(h);
    // 8.
    CamposPlanoAceitos(true, [&] {
        DivideDescontos(h);
        GeraParcelas(true, false, true, false);
    });
}

void TfrmPedix::ed_VezesExit() {
    EscreveLogPedido("ed_VezesExit", "1");
    TDataSet& h = dmPedix().qr_Pedido;
    if (!Editando(h))
        return;
    TField& qtdpar = h.FieldByName("QTDPAR");
    if (qtdpar.IsNull())
        qtdpar.SetAsInteger(0);
    const bool mudou = Mudou(h, "QTDPAR");
    bool aceito = false;
    if (mudou) {
        const int n = qtdpar.AsInteger();
        aceito = n >= 0;
        if (aceito &&
            (n + 1 < h.FieldByName("PLA_PARMIN").AsInteger() || n + 1 > h.FieldByName("PLA_PARMAX").AsInteger()))
            aceito = Confirma("O número de parcelas está fora\rdos limites para este plano, Continuar?");
        if (aceito) {
            double parcela = Numero(h, "VLRPAR"), entrada = Numero(h, "SINAL");
            if (n == 0) {
                parcela = 0;
                entrada = Numero(h, "VLRTOT");
            } else if (ConfigLogico("Config", "ConfManual")) {
                Define(h, "VLRDES", R4(n * parcela + entrada - Numero(h, "TOTITE")));
                h.FieldByName("OLD_VLRDES").SetValue(h.FieldByName("VLRDES").Value());
                h.FieldByName("OLD_TAXDES").SetValue(h.FieldByName("TAXDES").Value());
            } else {
                const double T = TotalPedidoSemJuros();
                parcela = ParcelaDoRestante(T, entrada, n);
                entrada = R2(T - n * parcela);
            }
            for (const char* campo : {"VLRPAR", "OLD_VLRPAR"})
                Define(h, campo, parcela);
            for (const char* campo : {"SINAL", "OLD_SINAL"})
                Define(h, campo, entrada);
            h.FieldByName("OLD_QTDPAR").SetValue(qtdpar.Value());
        } else {
            qtdpar.SetValue(h.FieldByName("OLD_QTDPAR").Value());
        }
    }
    CamposPlanoAceitos(mudou, [&] {
        if (aceito)
            GeraParcelas(true, false, false, true);
        DivideDescontos(h);
    });
}

void TfrmPedix::ed_SaldoExit() {
    EscreveLogPedido("ed_SaldoExit", "1");
    TDataSet& h = dmPedix().qr_Pedido;
    if (!Editando(h))
        return;
    const bool mudou = Mudou(h, "VLRPAR");
    bool aceito = false;
    if (mudou) {
        aceito = true;
        const int qtdpar = h.FieldByName("QTDPAR").AsInteger();
        if (ConfigLogico("Config", "ConfManual")) {
            Define(h, "VLRDES", R4(qtdpar * Numero(h, "VLRPAR") + Numero(h, "SINAL") - Numero(h, "TOTITE")));
        } else {
            const double T = TotalPedidoSemJuros();
            const double e = R2(T - qtdpar * Numero(h, "VLRPAR"));
            if (qtdpar == 0 || R4(e) > R4(T + 0.001) || R4(e) < 0)
                aceito = false;
            else if (Numero(h, "PLA_PRIMIN") > 0 && !CheckEntrada(e))
                aceito = Confirma("Com esta Alteração, o valor da  entrada\rfica fora dos limites para este plano");
            if (aceito)
                Define(h, "SINAL", e);
            else
                h.FieldByName("VLRPAR").SetValue(h.FieldByName("OLD_VLRPAR").Value());
        }
        // The rate question has the last word, also after a refusal above.
        if (!CheckDesconto(R2(TaxaDesconto(h))))
            aceito = Confirma(kDescontoForaLimite);
        if (aceito)
            Aceita(h);
        else
            Devolve(h);
    }
    CamposPlanoAceitos(mudou, [&] {
        if (aceito)
            GeraParcelas(true, false, true, false);
        DivideDescontos(h);
    });
}

void TfrmPedix::CamposPlanoAceitos(bool pMudou, const std::function<void()>& pParcelas) {
    ExecutaCadeia(
        TGatilhoCalculo::CamposPlano, "CamposPlano", [&](TPassoCalculo) { pParcelas(); },
        [&](TCondicaoPasso) { return pMudou; });
}

void TfrmPedix::FicharioChanging(bool& AllowChange) {
    EscreveLogPedido("FicharioChanging", "1");
    TdmPedix& dm = dmPedix();
    if (!dm.qr_Pedido.Active())
        return;
    // 1.
    TDataSet& itens = dm.qr_Item;
    if (Fichario->currentWidget() == FichaItens && ConfigLogico("Config", "TipoPagamento") && itens.Active() &&
        !itens.IsEmpty()) {
        std::string texto;
        {
            TControlesDesligados desligados(itens);
            PercorreLinhas(itens, [&](int) {
                if (Trim(Campo(itens, "TIPPGT")).empty() && !Trim(Campo(itens, "FILEQP")).empty())
                    texto += std::string(texto.empty() ? "" : "\n\r") +
                             "O Tipo de Pagamento não foi informado para o Item nro: " + Campo(itens, "NUMITE");
            });
        }
        if (!texto.empty()) {
            ExibeMensagem(texto, "Erro", TTipoMensagem::Erro);
            AllowChange = false;
        }
    }
    // 2. The quantity label for a table that totals quantities.
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    TDataSet& tabelas = dm.qr_TabPre;
    const bool totaliza = tabelas.Active() && tabelas.FindField("TOTQTD") &&
                          tabelas.Locate("CODFIL;CODPRE", {Variant(filPre), Variant(StrToIntDef(Trim(codPre), -1))}) &&
                          Campo(tabelas, "TOTQTD") == "T";
    qtdItems->setVisible(totaliza);
    DBTOTQTDITE->setVisible(!totaliza);
}
