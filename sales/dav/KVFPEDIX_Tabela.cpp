// The price table in use, the items grid footers, the panel position's menu items, the stock location of an
// item, the change-log filter, the product observation window and the comanda search.
#include "sales/dav/KVFPEDIX.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <bit>
#include <cstdint>

namespace {

// Numbers of the footers: thousands separators, two decimals.
std::string Numero(double pValor) {
    return FloatToStrF(pValor, ffNumber, 10, 2);
}

} // namespace

// Formatting is skipped while the value keeps the bit pattern stored in pLembrado. Comparing bits
// rather than doubles lets a NaN match itself, while 0.0 and -0.0 count as different. The returned
// reference points into pLembrado, so its text changes when the same slot is given another value.
const std::string& TfrmPedix::NumeroRodape(TNumeroRodape& pLembrado, double pValor) {
    const auto bits = std::bit_cast<std::uint64_t>(pValor);
    if (!pLembrado.Lido || pLembrado.Bits != bits) {
        pLembrado.Texto = Numero(pValor);
        pLembrado.Bits = bits;
        pLembrado.Lido = true;
    }
    return pLembrado.Texto;
}

void TfrmPedix::EscreveRodape(TDbGrid& pGrade, const std::string& pColuna, const std::string& pTexto) {
    if (pGrade.FooterValue(pColuna) != pTexto)
        pGrade.SetFooterValue(pColuna, pTexto);
}

void TfrmPedix::UpdateFooterItem() {
    EscreveLogPedido("UpdateFooterItem", "1");
    const std::string qtdite = vendalo::IdentificadorBanco("QTDITE"), vlrpgt = vendalo::IdentificadorBanco("VLRPGT"),
                      vlrcus = vendalo::IdentificadorBanco("VLRCUS");
    const auto rodape = [&](const std::string& coluna, const std::string& texto) {
        EscreveRodape(*gd_Item, coluna, texto);
    };
    // Slot 0 holds the header total, 1 TotalSemDesconto and 2 the quantity. Two values sharing a
    // slot would be formatted again at each switch between them.
    const auto numero = [&](int pQual, double pValor) -> const std::string& {
        return NumeroRodape(numerosRodapeItem_[static_cast<size_t>(pQual)], pValor);
    };
    // The setting as the session holds it now, without building its key again on every call.
    static const std::string chave = NomeConfig("Config", "PosicaoPainel"),
                             padrao = PadraoConfig("Config", "PosicaoPainel");
    const auto& config = Sessao().Config;
    const auto lida = config.find(chave);
    const std::string& posicao = lida != config.end() ? lida->second : padrao;
    // Blank or N puts the header's VLRTOT under VLRCUS; any other setting puts TotalSemDesconto
    // under VLRPGT. The opposite column is blanked each time, or a changed setting would leave the
    // old total standing beside the new one.
    if (posicao.empty() || posicao == "N") {
        TDataSet& cabecalho = dmPedix().qr_Pedido;
        const double total = cabecalho.Active() && !cabecalho.IsEmpty() ? cabecalho.FieldByName("VLRTOT").AsFloat() : 0;
        rodape(vlrcus, numero(0, total));
        rodape(vlrpgt, "");
    } else {
        rodape(vlrpgt, numero(1, TotalSemDesconto));
        rodape(vlrcus, "");
    }
    rodape(qtdite, numero(2, TotalQuantidade));
    EscreveLogPedido("UpdateFooterItem", "2");
}

// Turns the description shown in lc_Estoque into its CODTAB and puts that in the item's CODMUL.
// The value stays pending in the row, as nothing is posted here. A close-up without a change
// leaves both the shared query and the item alone.
void TfrmPedix::lc_EstoqueCloseUp(bool pModificado) {
    EscreveLogPedido("lc_EstoqueCloseUp", "1");
    if (!pModificado)
        return;
    TdmPedix& dm = dmPedix();
    TDbDataSet& q = dm.qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT CODTAB FROM TD_MUL WHERE UPPER(TRIM(DESMUL)) = :DESMUL");
    // Both sides are trimmed and upper-cased, so outer blanks and case do not matter.
    q.ParamByName("DESMUL").SetAsString(UpperCase(Trim(lc_Estoque->currentText().toStdString())));
    q.Open();
    // A description with no match gives 0, which still overwrites the item's earlier CODMUL.
    const int codigo = q.IsEmpty() ? 0 : q.FieldByName("CODTAB").AsInteger();
    q.Close();
    TDataSet& item = dm.qr_Item;
    if (item.State() == dsBrowse)
        item.Edit();
    item.FieldByName("CODMUL").SetAsInteger(codigo);
    EscreveLogPedido("lc_EstoqueCloseUp", "2");
}

void TfrmPedix::ch_AltSitClick() {
    EscreveLogPedido("ch_AltSitClick", "1");
    dmPedix().qr_Log.SetFiltered(ch_AltSit->isChecked());
    EscreveLogPedido("ch_AltSitClick", "2");
}

std::string TfrmPedix::ObservacaoProduto(const std::string& pRefPro) {
    TfrmMenu* menu = frmMenu();
    if (!menu)
        throw Exception("A janela principal não está aberta");
    TDbQuery q(&menu->DBGeral);
    // Each CASE has no ELSE and gives NULL for a missing note, so a heading comes only with its
    // text. The inner join drops a reference whose product row is absent.
    q.SQL().SetText(R"(SELECT CASE WHEN GRA.OBSERV IS NOT NULL THEN 'Observação da Grade: ' END AS PREGRA,
       GRA.OBSERV AS OBSGRA,
       CASE WHEN PRO.OBSERV IS NOT NULL THEN 'Observação do Produto: ' END AS PREPRO,
       PRO.OBSERV
  FROM KV_GRA GRA
  JOIN KV_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT
 WHERE GRA.REFPRO = :REFPRO)");
    q.ParamByName("REFPRO").SetAsString(pRefPro);
    q.Open();
    std::string texto;
    if (!q.IsEmpty())
        texto = q.FieldByName("PREGRA").AsString() + q.FieldByName("OBSGRA").AsString();
    // The break is added even when no row came back, so the result is never an empty string.
    texto += "\n\r";
    if (!q.IsEmpty())
        texto += q.FieldByName("PREPRO").AsString() + q.FieldByName("OBSERV").AsString();
    return texto;
}

void TfrmPedix::btnObservacaoClick() {
    EscreveLogPedido("btnObservacaoClick", "1");
    const std::string texto = ObservacaoProduto(Campo(dmPedix().qr_Item, "REFPRO"));
    QDialog janela(window());
    janela.setObjectName("frmObservacaoProduto");
    janela.setWindowTitle(QString::fromUtf8("Observação do Produto"));
    janela.resize(468, 268);
    auto* caixa = new QVBoxLayout(&janela);
    auto* grupo = new QGroupBox(QString::fromUtf8("Observação"), &janela);
    auto* dentro = new QVBoxLayout(grupo);
    auto* editor = new QTextEdit(grupo);
    editor->setObjectName("re_Observacao");
    editor->setReadOnly(true);
    editor->setPlainText(QString::fromStdString(texto));
    dentro->addWidget(editor);
    caixa->addWidget(grupo, 1);
    auto* fechar = new QPushButton(QString::fromUtf8("&Fechar"), &janela);
    fechar->setDefault(true);
    QObject::connect(fechar, &QPushButton::clicked, &janela, &QDialog::accept);
    caixa->addWidget(fechar, 0, Qt::AlignRight);
    // Centres the dialog on the screen's window: with the window's centre at (600, 400), a 468 by
    // 268 dialog has its own centre at (233, 133) and moves to (367, 267).
    if (QWidget* principal = window())
        janela.move(principal->geometry().center() - janela.rect().center());
    // When ObservacaoMostrada is set, it gets the dialog in place of the modal loop. The dialog
    // lives on the stack, so the callback must not keep the reference after returning.
    if (ObservacaoMostrada)
        ObservacaoMostrada(janela);
    else
        janela.exec();
    EscreveLogPedido("btnObservacaoClick", "2");
}

// NumPed comes back as the first NUMPED in order among the matching rows with FLGEST A, or empty
// when there is none; the value it held before is lost.
void TfrmPedix::ExisteComanda(const std::string& CodFil, const std::string& TipPed, const std::string& NumBlo,
                              std::string& NumPed) {
    EscreveLogPedido("ExisteComanda", "1");
    TDbDataSet& q = dmPedix().qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT NUMPED FROM KV_ORC WHERE NUMBLO = :NUMBLO AND CODFIL = :CODFIL AND TIPPED = :TIPPED"
                    " AND FLGEST = :FLGEST ORDER BY NUMPED");
    q.ParamByName("NUMBLO").SetAsString(NumBlo);
    q.ParamByName("CODFIL").SetAsString(CodFil);
    q.ParamByName("TIPPED").SetAsString(TipPed);
    q.ParamByName("FLGEST").SetAsString("A");
    q.Open();
    NumPed = q.IsEmpty() ? std::string() : q.FieldByName("NUMPED").AsString();
    q.Close();
    EscreveLogPedido("ExisteComanda", "2");
}
