// Freight of the DAV screen: the freight field's handling with the plan and the direct header update, the vehicle
// and carrier fields. The calculation and the spreading over the items are the document's (DocumentoPedix_Frete.cpp).
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/TSaidaCaixa.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/CabecalhoPedix.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "shared/base/KVUFuncoes.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace cabecalho;

namespace {

using campos_linha::Numero;

void Grava(TDataSet& d, const char* campo, double valor) {
    EscreveCampo(d, campo, Variant(valor));
}

void GravaTexto(TDataSet& d, const char* campo, const std::string& valor) {
    // An empty text is stored as NULL, not as an empty string.
    EscreveCampo(d, campo, valor.empty() ? Variant::Null() : Variant(valor));
}

// Reads a flag stored either as a number or as text: nonzero or "T" is on, while NULL and any
// other text are off.
bool Ligado(TField& f) {
    return !f.IsNull() && (f.IsNumeric() ? f.AsFloat() != 0 : f.AsString() == "T");
}

// 'T' in EMIDES while the DAV carries freight.
void GravaEmides(TDataSet& cab, bool comFrete) {
    GravaTexto(cab, "EMIDES", comFrete ? "T" : "F");
}

const char* const kSemPesoRegiao =
    "A política de frete \"Valor por Região\" usada por esse veículo só aceita itens com peso.\r\nCancele os itens sem "
    "peso e informe o peso do produto no Korvel Lojane Backoffice\r\nem \"Principal >> Produto >> Cadastro >>> Grade "
    ">>> Itens\".";

} // namespace

// Puts SincronizaDocumento in front of the document's own calculation, so calls made through the
// screen run both, in this order.
void TfrmPedix::CalculeFrete(bool pAplicaSaida, bool pPerguntaZerar) {
    SincronizaDocumento();
    TDocumentoPedix::CalculeFrete(pAplicaSaida, pPerguntaZerar);
}

// Without a Sender the freight of a consumer client is still zeroed, but the message about it is
// not shown.
void TfrmPedix::ed_FreteExit() {
    ed_FreteExit(nullptr);
}

// Compares VLRFRE with OLD_VLRFRE, the last freight taken over, and settles three flags: aceito
// (the new value passed the checks), replaneja (the plan must be redone) and rateia (the items
// must get the freight even if it equals the calculated one). The chain at the end runs its steps
// according to these flags. A header that is not being edited is left alone.
void TfrmPedix::ed_FreteExit(QObject* Sender) {
    EscreveLogPedido("ed_FreteExit", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    // 1.
    if (!cab.Active() || !IsEditing(cab))
        return;
    bool replaneja = false, rateia = false;
    // Differences up to 0.001 count as equal: 10.0005 against 10 is no change, 10.01 is one.
    const auto diferem = [&] {
        return std::fabs(ArredondaValor(Numero(cab, "OLD_VLRFRE") - Numero(cab, "VLRFRE"), 4)) > 0.001;
    };
    // 2.
    const bool apenasOrcamento = ConfigLogico("Config", "FreteApenasOrcamento");
    // A consumer client keeps a freight only when the document is quotation-only and the setting
    // allows it there; in the other cases it is zeroed.
    if (EhClienteConsumidor() && !(EhApenasOrcamento() && apenasOrcamento)) {
        if (Sender && ArredondaValor(Numero(cab, "VLRFRE"), 4) > 0)
            ExibeMensagem(apenasOrcamento ? "É permitido informar frete para cliente Venda ao Consumidor apenas para o "
                                            "tipo de entrega \"Apenas Orçamento\".\r\nO valor será zerado."
                                          : "Não é permitido informar frete para cliente Venda ao Consumidor.\r\nO "
                                            "valor será zerado.",
                          "Informação", TTipoMensagem::Informacao);
        Grava(cab, "VLRFRE", 0);
        Grava(cab, "VLRFRE_CALC", 0);
        GravaEmides(cab, false);
        // VLRFRE is already zero here, so this asks whether a freight had been taken over before.
        // With an old value of 50 both flags are set and OLD_VLRFRE becomes 0, which makes the
        // next comparison find no difference and skips the discount check.
        if (diferem()) {
            Grava(cab, "OLD_VLRFRE", 0);
            replaneja = rateia = true;
        }
    }
    // 3.
    bool aceito = false;
    double taxa = 0;
    if (diferem()) {
        const double totite = Numero(cab, "TOTITE"), priide = Numero(cab, "PLA_PRIIDE");
        // The ideal down payment is a percentage of the items' total, or zero when PLA_JURTOT is
        // on.
        const double entradaIdeal = Ligado(cab.FieldByName("PLA_JURTOT"))           ? 0
                                    : ArredondaValor(priide * totite / 100, 4) != 0 ? priide * totite / 100
                                                                                    : 0;
        const double divisor = totite - Numero(cab, "TOTPRM") - entradaIdeal;
        const double vlrdes = Numero(cab, "VLRDES");
        // The discount is measured against what remains after promotions and down payment. TOTITE
        // 1000, TOTPRM 100 and PLA_PRIIDE 20 leave 1000 - 100 - 200 = 700, so a VLRDES of 35 gives
        // a rate of 5. A zero divisor gives the rate 0.
        taxa = ArredondaValor(vlrdes, 4) != 0 && divisor != 0 ? vlrdes * 100 / divisor : 0;
        // A negative freight is refused without a question. The user is asked only when
        // CheckDesconto rejects the rate, and may then accept it all the same.
        aceito =
            ArredondaValor(Numero(cab, "VLRFRE"), 4) >= 0 &&
            (CheckDesconto(taxa) || ExibeMensagem("O valor do desconto/acréscimo (incluindo itens) \restá fora dos "
                                                  "limites para este plano, Continuar?",
                                                  "Confirmação", TTipoMensagem::SimNao) == idYes);
        if (aceito) {
            replaneja = true;
        } else {
            // A refusal puts back the last freight taken over and leaves replaneja unset, so the
            // plan is not redone.
            EnsureEditing(cab);
            Grava(cab, "VLRFRE", Numero(cab, "OLD_VLRFRE"));
        }
    }
    // The accepted freight: 3. the plan and the installments; 4. and 5. the freight spread over the items;
    // 6. the totals, the plan when the freight changed it, the taxes.
    const auto proprio = [&](TPassoCalculo pPasso) {
        // These are the steps the screen carries out itself; ExecutaCadeia calls back with the
        // step to run.
        switch (pPasso) {
        case TPassoCalculo::CalculeTotaisPlano:
            CalculeTotaisPlano(cab, false, false, cab.FieldByName("PLA_PRAIDE").AsInteger(),
                               cab.FieldByName("QTDPAR").AsInteger() + 1, Numero(cab, "PLA_PRIIDE"), taxa,
                               Ligado(cab.FieldByName("PLA_JURTOT")), Ligado(cab.FieldByName("PLA_ENTVLR")), "QTDPAR",
                               "SINAL", "DATPRI", "VLRPAR", "VLRDES", "TAXDES", "VLRDES_DESC", "VLRDES_ACRE", "VLRSAD",
                               Precos.FRecalcula, false, true, {});
            EnsureEditing(cab);
            // The recalculated values also become the old ones, as "SINAL" to "OLD_SINAL", so that
            // comparing the pairs shows no pending change.
            for (const char* c : {"SINAL", "VLRPAR", "VLRDES", "TAXDES"})
                EscreveCampo(cab, (std::string("OLD_") + c).c_str(), cab.FieldByName(c).Value());
            return;
        case TPassoCalculo::GeraParcelas: {
            EnsureEditing(cab);
            // Must come before OLD_VLRFRE is overwritten below: a freight going from 50 to 0 is
            // recognised only here, and the items must then lose their share.
            if (ArredondaValor(Numero(cab, "VLRFRE"), 4) == 0 && ArredondaValor(Numero(cab, "OLD_VLRFRE"), 4) > 0)
                rateia = true;
            Grava(cab, "OLD_VLRFRE", Numero(cab, "VLRFRE"));
            const bool comFrete = ArredondaValor(Numero(cab, "VLRFRE"), 4) > 0;
            // The flag limits the notice to one showing for as long as it stays set.
            if (comFrete && !AvisouFreteParcelamento) {
                ExibeMensagem("Frete incluído no parcelamento.", "Aviso", TTipoMensagem::Aviso);
                AvisouFreteParcelamento = true;
            }
            GravaEmides(cab, comFrete);
            GeraParcelas(true, false, false, false);
            return;
        }
        default: {
            AtualizaCamposOrc();
            // Both values are compared in whole cents, so smaller rounding remainders do not cause
            // a new spreading.
            const double frete = ArredondaValor(Numero(cab, "VLRFRE"), 2),
                         calculado = ArredondaValor(Numero(cab, "VLRFRE_CALC"), 2);
            // With replaneja set, a freight of 80 against a calculated 100 is spread, while 100
            // against 100 is not unless rateia asks for it. A calculated freight of zero leads to
            // spreading in either case.
            if ((replaneja && frete != calculado) || calculado == 0 || rateia)
                RateiaFreteItens(true);
        }
        }
    };
    // Steps marked FreteAceito need the accepted value; the other conditions follow replaneja. A
    // consumer's zeroed freight therefore skips the first kind and still runs the second.
    ExecutaCadeia(TGatilhoCalculo::ed_FreteExit, "ed_FreteExit", proprio,
                  [&](TCondicaoPasso pSe) { return pSe == TCondicaoPasso::FreteAceito ? aceito : replaneja; });
    EscreveLogPedido("ed_FreteExit", "2");
}

// Answers whether some item to be delivered lacks a weight. It walks the items dataset itself, so
// the current row is remembered and restored, and with EnviarEntrega off or no items the answer is
// false.
bool TfrmPedix::PossuiItensSemPeso() {
    TDataSet& itens = dmPedix().qr_Item;
    if (EnviarEntrega != "T" || !TemLinha(itens))
        return false;
    const TBookmark marca = itens.GetBookmark();
    bool semPeso = false;
    {
        // Keeps the bound controls still during the walk; the inner block makes it end only after
        // the row has been restored.
        TControlesDesligados desligados(itens);
        for (itens.First(); !itens.Eof() && !semPeso; itens.Next()) {
            const std::string tipent = Trim(Campo(itens, "TIPENT"));
            // An item counts when PESBRU is zero, FLGEST is not "C", TIPPRO is "0" and the
            // customer neither takes it along nor collects it at the depot.
            semPeso = Numero(itens, "PESBRU") == 0 && Campo(itens, "FLGEST") != "C" &&
                      tipent != CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva) &&
                      tipent != CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito) &&
                      Trim(Campo(itens, "TIPPRO")) == "0";
        }
        if (itens.BookmarkValid(marca))
            itens.GotoBookmark(marca);
    }
    return semPeso;
}

// Returns true when the vehicle must be refused, after telling the user why. It reads CODFRE from
// the header, so the caller has to write that field first.
bool TfrmPedix::RecusaRegiaoSemPeso() {
    TDbDataSet& politicas = dmPedix().qr_Dfre;
    politicas.Close();
    // A blank or non-numeric CODFRE is looked up as -1.
    politicas.ParamByName("CODTAB").SetAsInteger(StrToIntDef(Trim(Campo(dmPedix().qr_Pedido, "CODFRE")), -1));
    politicas.Open();
    const bool regiao = !politicas.IsEmpty() && Campo(politicas, "DFRE_TIPCOB") == "R";
    politicas.Close();
    // The items are walked only if the policy charges by region.
    if (!regiao || !PossuiItensSemPeso())
        return false;
    ExibeMensagem(kSemPesoRegiao, "Aviso", TTipoMensagem::Aviso);
    return true;
}

void TfrmPedix::bt_frete_explicacaoClick() {
    ExibeMensagem("Campo frete está definido somente leitura, pois há política de frete definida em \"Outros Dados\" "
                  "-> Veículos.\r\nPara digitar manualmente o valor do frete, clique em \"Frete Manual\" na aba "
                  "\"Outros Dados\".",
                  "Aviso", TTipoMensagem::Aviso);
}

// Ticking the box drops the freight policy and the weights but leaves CODVEI in the header, which
// lets unticking select the same vehicle again and load its policy anew.
void TfrmPedix::ck_FreteManualClick() {
    EscreveLogPedido("ck_FreteManualClick", "1");
    TDataSet& cab = dmPedix().qr_Pedido;
    if (ck_FreteManual->isChecked()) {
        if (TemLinha(cab)) {
            EnsureEditing(cab);
            for (const char* c : {"PESMAX", "QTDENT", "PESBRU_ENT", "CODFRE"})
                cab.FieldByName(c).Clear();
            DBCODFRE->setCurrentIndex(-1);
        }
    } else {
        // The vehicle combo stands for the header's vehicle.
        DBCODVEI->SetValue(Campo(cab, "CODVEI"));
        // Setting the value alone is not relied on to load the vehicle's data, so the handler is
        // called directly.
        DBCODVEICloseUp();
        ExecutaCadeia(TGatilhoCalculo::ck_FreteManualClick, "ck_FreteManualClick");
    }
    HabilitaEdicaoFrete();
    EscreveLogPedido("ck_FreteManualClick", "2");
}

// Takes over the chosen vehicle: its freight policy and maximum weight go to the header, the
// policy is checked against the items' weights, and the freight is calculated. Without a vehicle,
// or with one not found, the policy is cleared and no calculation follows.
void TfrmPedix::DBCODVEICloseUp() {
    EscreveLogPedido("DBCODVEICloseUp", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    if (!TemLinha(cab))
        return;
    // Clears the policy and the calculated freight, and with pVeiculo the vehicle too. VLRFRE is
    // not touched.
    const auto limpa = [&](bool pVeiculo) {
        EnsureEditing(cab);
        // Going through string_view compares the characters; two plain pointers would be compared
        // by address.
        for (const char* c : {"CODVEI", "CODFRE", "PESMAX"})
            if (pVeiculo || std::string_view(c) != "CODVEI")
                cab.FieldByName(c).Clear();
        DBCODFRE->setCurrentIndex(-1);
        Grava(cab, "VLRFRE_CALC", 0);
    };
    // 1.
    const std::string veiculo = DBCODVEI->Value();
    if (veiculo.empty()) {
        limpa(false);
        return;
    }
    // 2.
    TDbDataSet& q = dm.qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT CODFRE, PESMAX FROM TD_VEI WHERE CODTAB = :CODTAB");
    q.ParamByName("CODTAB").SetAsInteger(StrToIntDef(veiculo, 0));
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        limpa(false);
        return;
    }
    // 3.
    EnsureEditing(cab);
    // The header is filled before the check because RecusaRegiaoSemPeso reads CODFRE from it; a
    // refusal then clears all three fields again.
    EscreveCampo(cab, "CODVEI", Variant(StrToIntDef(veiculo, 0)));
    EscreveCampo(cab, "CODFRE", q.FieldByName("CODFRE").Value());
    EscreveCampo(cab, "PESMAX", Variant(q.FieldByName("PESMAX").AsFloat()));
    q.Close();
    DBCODFRE->SetValue(Campo(cab, "CODFRE"));
    if (RecusaRegiaoSemPeso()) {
        limpa(true);
        DBCODVEI->setCurrentIndex(-1);
        if (CanFocus(DBCODVEI))
            DBCODVEI->setFocus();
        return;
    }
    // Lowered before the calculation, so that a flag raised for the previous vehicle does not
    // carry over to this one.
    AvisouLimitePeso = false;
    CalculeFrete(true, true);
    EscreveLogPedido("DBCODVEICloseUp", "2");
}

// Acts only when the combo is left empty, and then removes the policy and maximum weight that came
// with a vehicle.
void TfrmPedix::DBCODVEIExit() {
    TDataSet& cab = dmPedix().qr_Pedido;
    if (!DBCODVEI->Value().empty() || !TemLinha(cab))
        return;
    EnsureEditing(cab);
    cab.FieldByName("CODFRE").Clear();
    cab.FieldByName("PESMAX").Clear();
}

void TfrmPedix::DBCODVEIKeyUp() {
    // A key released while the list is open must not open it again.
    if (!DBCODVEI->view()->isVisible())
        DBCODVEI->showPopup();
}

void TfrmPedix::DBFILTRAExit() {
    // A change of branch matters only once a carrier code is there to be confirmed with it.
    if (!Trim(DBCODTRA->text().toStdString()).empty())
        DBCODTRAExit();
}

void TfrmPedix::DBCODTRAExit() {
    const std::string filial = DBFILTRA->Value(), digitado = Trim(DBCODTRA->text().toStdString());
    // Codes are padded to six characters before comparing. An empty one stays empty, since padding
    // would make it look like a code.
    const std::string codigo = digitado.empty() ? digitado : PadLeft(digitado, 6);
    // Leaving the field unchanged does not confirm the carrier again, unless its name is missing
    // from the screen.
    if (filial + codigo == TraConfirmada && !ed_NOMTRA->text().isEmpty())
        return;
    ConfirmaTra(filial, codigo);
}

void TfrmPedix::DBCODTRACustomDlg() {
    ConfirmaTra("", "");
}

void TfrmPedix::CriaFreteEntrega() {
    // The field passes itself as Sender, so the warning for consumer clients appears when the user
    // leaves it.
    new TSaidaCaixa(ed_Frete, [this] { ed_FreteExit(ed_Frete); });
    DBCODVEI->OnCloseUp = [this](TMappedComboBox&, bool) { RunGuarded([this] { DBCODVEICloseUp(); }); };
    auto* veiculo = new TSaidaCaixa(DBCODVEI, [this] { DBCODVEIExit(); });
    veiculo->onKeyUp = [this] { DBCODVEIKeyUp(); };
    new TSaidaCaixa(DBFILTRA, [this] { DBFILTRAExit(); });
    new TSaidaCaixa(DBCODTRA, [this] { DBCODTRAExit(); });
    cb_Transpor->OnDropDown = [this](TMappedComboBox&) { RunGuarded([this] { cb_TransporDropDown(); }); };
    cb_Transpor->OnCloseUp = [this](TMappedComboBox&, bool) { RunGuarded([this] { cb_TransporCloseUp(); }); };
    connect(ck_Televendas, &QCheckBox::clicked, this, [this] { RunGuarded([this] { ck_TelevendasClick(); }); });
    connect(ed_Entrega, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { ed_EntregaChange(); }); });
}
