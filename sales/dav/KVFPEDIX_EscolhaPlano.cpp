// The DAV screen's choice of payment plan: the plan drop-down, the copy of the chosen plan into the header with
// its expiry question, and the window of the current item's values under every plan.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TLookupComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PlanosProduto.h"
#include "sales/foundation/Aguarda.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "shared/base/KVUFuncoes.h"

#include <QTimer>
#include <QToolButton>

namespace {

// Plan columns and the header fields AtualizaPlano copies them into, in its sequence.
constexpr std::pair<const char*, const char*> kCopiaPlano[] = {
    {"FILPGT", "FILPGT"},     {"CODPGT", "CODPGT"},     {"CATEG1", "PLACT1"},     {"CATEG2", "PLACT2"},
    {"CATEG3", "PLACT3"},     {"DESPGT", "PLA_DESPGT"}, {"PRAIDE", "PLA_PRAIDE"}, {"PARIDE", "PLA_PARIDE"},
    {"PRIIDE", "PLA_PRIIDE"}, {"DE1IDE", "PLA_DE1IDE"}, {"JURTOT", "PLA_JURTOT"}, {"PREINF", "PLA_PREINF"},
    {"FLGESP", "PLA_FLGESP"}, {"ENTVLR", "PLA_ENTVLR"}, {"PRIMIN", "PLA_PRIMIN"}, {"PRIMAX", "PLA_PRIMAX"},
    {"PARMIN", "PLA_PARMIN"}, {"PARMAX", "PLA_PARMAX"}, {"DE1MIN", "PLA_DE1MIN"}, {"DE1MAX", "PLA_DE1MAX"},
    {"VLRMIN", "PLA_VLRMIN"}, {"VLRMAX", "PLA_VLRMAX"}, {"DATMIN", "PLA_DATMIN"}, {"DATMAX", "PLA_DATMAX"},
    {"PRAMIN", "PLA_PRAMIN"}, {"PRAMAX", "PLA_PRAMAX"}, {"PZOMAX", "PLA_PZOMAX"}, {"PZOMIN", "PLA_PZOMIN"},
    {"JURFLX", "PLA_JURFLX"}, {"INDDES", "PLA_INDDES"},
};

double R4(TDataSet& d, const char* campo) {
    return ArredondaValor(d.FieldByName(campo).AsFloat(), 4);
}

// An empty limit is the zero date; the limits count by whole days.
TDateTime Limite(TDataSet& plano, const char* campo) {
    TField& f = plano.FieldByName(campo);
    return f.IsNull() ? TDateTime(0) : DateOf(f.AsDateTime());
}

} // namespace

void TfrmPedix::CriaPlano() {
    cb_Plano->Selected().SetText("APEPGT\t10\tApelido\tF\r\nDESPGT\t35\tDescrição\tF\r\nPED_DATPRI\t18\tData 1ª "
                                 "parcela\tF\r\nPED_QTDPAR\t10\tTotal Parcelas\tF\r\nPED_VLRPAR\t10\tValor "
                                 "Parcela\tF\r\nPED_VLRENT\t10\tValor Entrada\tF");
    cb_Plano->SetShowColumns(true);
    cb_Plano->SetKeyField("FILCODPLA");
    cb_Plano->SetAutoDropDown(true);
    cb_Plano->SetLookupTable(&dmPedix().qr_Plano);
    cb_Plano->OnCloseUp = [this](TLookupComboBox& combo, bool modificado) {
        RunGuarded([&] {
            TDataSet& h = dmPedix().qr_Pedido;
            if (modificado && h.Active() && !h.IsEmpty()) {
                EnsureEditing(h);
                h.FieldByName("FILCODPLA").SetValue(combo.KeyValue());
            }
            cb_PlanoCloseUp(modificado);
        });
    };
    cb_Plano->OnKeyDown = [this](TLookupComboBox&, int& tecla, Qt::KeyboardModifiers shift) {
        RunGuarded([&] { cb_PlanoKeyDown(tecla, shift); });
    };
    TmrPisca = new QTimer(this);
    TmrPisca->setObjectName("TmrPisca");
    TmrPisca->setInterval(1000);
    connect(TmrPisca, &QTimer::timeout, this, [this] { RunGuarded([this] { TmrPiscaTimer(); }); });
    BtnSugPro->setCheckable(true);
    LigaPagamento();
}

void TfrmPedix::MostraPlano(const std::string& pPlano) {
    TDataSet& planos = dmPedix().qr_Plano;
    if (planos.Active() && cb_Plano->count() != planos.RecordCount())
        cb_Plano->Refresh();
    cb_Plano->SetKeyValue(Variant(pPlano));
}

bool TfrmPedix::AtualizaPlano(bool SemRecalculo) {
    EscreveLogPedido("AtualizaPlano", "1");
    FJurosFlexRecusado = false;
    if (ConfigTexto("Config", "Modulo") != "O")
        return true;
    TDataSet& h = dmPedix().qr_Pedido;
    if (!h.Active() || h.IsEmpty())
        return true;
    const std::string plano = Campo(h, "FILCODPLA");
    EscreveLogPedido("AtualizaPlano: " + plano, "2");
    TDataSet* linha = PlanoDoPedido();
    // 4. Nothing changed since the last refresh.
    const double calculado = R4(h, "PLA_TOTITE_CALC");
    if (calculado != 0 && Campo(h, "PLA_CODIGO_CALC") == plano && calculado == R4(h, "TOTITE") &&
        Campo(h, "NUMLOT").empty() && Campo(h, "NUMBLO").empty() && !FMantemQtdParcelas)
        return true;
    if (!linha) {
        if (plano.empty())
            return true;
        throw Exception("Plano de pagamento " + plano + " não encontrado.");
    }
    // 5. Expiry of a plan other than the last refreshed one.
    if (Campo(h, "PLA_CODIGO_CALC") != plano) {
        const TDateTime hoje = Date();
        const bool vigente = Limite(*linha, "DATMIN") <= hoje && hoje <= Limite(*linha, "DATMAX");
        if (!vigente &&
            ExibeMensagem("Este plano expirou, Continuar?", "Confirmação", TTipoMensagem::SimNao) != idYes) {
            EnsureEditing(h);
            h.FieldByName("FILCODPLA").SetValue(h.FieldByName("OLD_FILCODPLA").Value());
            MostraPlano(Campo(h, "FILCODPLA"));
            return false;
        }
    }
    // 6.
    EnsureEditing(h);
    for (auto [coluna, campo] : kCopiaPlano)
        h.FieldByName(campo).SetValue(linha->FieldByName(coluna).Value());
    // 7.
    if (!SemRecalculo) {
        AtualizaTodosPrecos("VLRITE", true, true);
        DoMudouPlano();
    }
    // 8. A DAV without item value is refreshed in full every time.
    EnsureEditing(h);
    if (R4(h, "TOTITE") != 0) {
        h.FieldByName("PLA_CODIGO_CALC").SetAsString(plano);
        h.FieldByName("PLA_TOTITE_CALC").SetValue(h.FieldByName("TOTITE").Value());
    }
    // 9.
    h.FieldByName("OLD_FILCODPLA").SetAsString(plano);
    MostraPlano(plano);
    return true;
}

void TfrmPedix::cb_PlanoCloseUp(bool Modified) {
    EscreveLogPedido("cb_PlanoCloseUp", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& h = dm.qr_Pedido;
    TDbDataSet& cliente = dm.qr_Cliente;
    cliente.Close();
    cliente.ParamByName("FILPAR").SetAsString(Campo(h, "FILCLI"));
    cliente.ParamByName("CODPAR").SetAsString(Campo(h, "CODCLI"));
    cliente.Open();
    if (!Modified)
        return;
    EnsureEditing(h);
    h.FieldByName("EXPIROU").SetAsString("T");
    AtualizaPlano(false);
    CalculaImpostos(h, dm.qr_Item, dm.qr_Plano, true);
}

void TfrmPedix::cb_PlanoKeyDown(int& Key, Qt::KeyboardModifiers) {
    EscreveLogPedido("cb_PlanoKeyDown: " + IntToStr(Key), "1");
    // The combo resolves the typed text against the plan list by itself once the wait is over.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == 13)
        Aguarda(10);
}

void TfrmPedix::btPlanoClick() {
    EscreveLogPedido("btPlanoClick", "1");
    TdmPedix& dm = dmPedix();
    TDataSet &item = dm.qr_Item, &h = dm.qr_Pedido;
    if (!item.Active() || item.IsEmpty())
        return;
    std::string filPre = ConfigTexto("Preco", "FilialPreco"), codPre = ConfigTexto("Preco", "CodigoPreco");
    const bool tinta = EhProdutoPadraoTinta(Campo(item, "FILMAT"), Campo(item, "CODMAT"), Campo(item, "CODCOR"),
                                            Campo(item, "CODTAM"));
    TDadosTinta dados;
    if (tinta)
        dados = ConsultaPrecoTinta(Campo(item, "FILTIN"), Campo(item, "SEQTIN"), filPre, codPre);
    IPlanosProduto& planos = Servico<IPlanosProduto>();
    std::unique_ptr<IJanelaPlanosProduto> janela = planos.CriaJanela();
    if (janela->apresentaProduto(Campo(item, "REFPRO"), filPre, codPre, true, Campo(h, "CATEG1"), Campo(h, "CATEG2"),
                                 Campo(h, "CATEG3"), tinta, dados.CODFIL, dados.SEQUEN))
        planos.MostraJanela(std::move(janela));
}
