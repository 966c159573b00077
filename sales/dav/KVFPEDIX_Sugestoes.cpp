// The typed entry of the reference field, the observation limits, the item look-ups and the observation tabs of the
// DAV screen.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dialogs/InterpretaCodigoDigitado.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/products/KVFLCPROFON.h"
#include "sales/shell/KVSpliter.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QStringList>

bool TfrmPedix::InterpretaCodigoDigitado(const std::string& pTexto, std::string& Quantidade, std::string& Valor,
                                         std::string& Desconto, std::string& Codigo) {
    return ::InterpretaCodigoDigitado(pTexto, Quantidade, Valor, Desconto, Codigo);
}

// The grid search takes only the code and the quantity; an entry that is not valid still hands over what was read.
void TfrmPedix::InterpretaCodigoDigitado(const std::string& pTexto, std::string& pCodigo, std::string& pQuantidade) {
    std::string valor, desconto;
    InterpretaCodigoDigitado(pTexto, pQuantidade, valor, desconto, pCodigo);
}

bool TfrmPedix::CheckTamanhoObs(QPlainTextEdit* pMemo) {
    EscreveLogPedido("CheckTamanhoObs", "1");
    const std::string tipo = pMemo == meObsOrc ? "orçamento" : "venda";
    // Blank lines are dropped; the others stay as typed.
    const QString texto = pMemo->toPlainText();
    QStringList linhas;
    for (const QString& linha : texto.split('\n'))
        if (!Trim(linha.toStdString()).empty())
            linhas.append(linha);
    const QString limpo = linhas.join('\n');
    if (limpo != texto)
        pMemo->setPlainText(limpo);

    TDataSet& cfg = dmPedix().qr_CFG;
    const int maxLinhas = cfg.Active() ? cfg.FieldByName("OBSLIN").AsInteger() : 0;
    const int maxColunas = cfg.Active() ? cfg.FieldByName("OBSCOL").AsInteger() : 0;
    if (maxLinhas <= 0 || maxColunas <= 0)
        return true;
    if (linhas.size() > maxLinhas) {
        ExibeMensagem("Máximo de Linhas (" + std::to_string(maxLinhas) + ") excedido para observação de " + tipo + ".",
                      "Aviso.", 2);
        return false;
    }
    for (const QString& linha : linhas)
        if (Length(linha.toStdString()) > maxColunas) {
            ExibeMensagem("Máximo de Colunas (" + std::to_string(maxColunas) + ") excedido para observação de " + tipo +
                              ".",
                          "Aviso.", 2);
            return false;
        }
    return true;
}

void TfrmPedix::lc_ambienteCloseUp() {
    EscreveLogPedido("lc_ambienteCloseUp", "1");
    TDbDataSet& q = dmPedix().qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT CODTAB FROM TD_AMB WHERE UPPER(DESAMB) = UPPER(:DESAMB)");
    q.ParamByName("DESAMB").SetAsString(lc_ambiente->currentText().toStdString());
    q.Open();
    // A description without its row leaves the item without environment.
    const int ambiente = q.IsEmpty() ? 0 : q.FieldByName("CODTAB").AsInteger();
    q.Close();
    TDataSet& itens = dmPedix().qr_Item;
    if (itens.State() != dsEdit && itens.State() != dsInsert)
        itens.Edit();
    itens.FieldByName("CODAMB").SetAsInteger(ambiente);
}

void TfrmPedix::tsObsVendaShow() {
    EscreveLogPedido("tsObsVendaShow", "1");
    if (meObs->isEnabled() && meObs->isVisible() && meObs->focusPolicy() != Qt::NoFocus)
        meObs->setFocus();
}

void TfrmPedix::atObsOrcShow() {
    EscreveLogPedido("atObsOrcShow", "1");
    if (meObsOrc->isEnabled() && meObsOrc->isVisible() && meObsOrc->focusPolicy() != Qt::NoFocus)
        meObsOrc->setFocus();
}

void TfrmPedix::dbDESFONCustomDlg() {
    EscreveLogPedido("dbDESFONCustomDlg", "1");
    TfrmAchaProFon& busca = frmAchaProFon();
    busca.spFiltro->Expande();
    std::string referencia;
    busca.PesquisaFonetica(referencia);
    if (referencia.empty())
        return;
    ConfirmaGra(referencia, 1);
    TDataSet& itens = dmPedix().qr_Item;
    TControlesDesligados desligados(itens);
    if (itens.State() != dsEdit && itens.State() != dsInsert)
        itens.Edit();
    itens.FieldByName("DESFON").SetAsString(itens.FieldByName("DESMAT").AsString());
}

void TfrmPedix::bt_InsSrvClick() {
    EscreveLogPedido("bt_InsSrvClick", "1");
    if (Trim(Campo(dmPedix().qr_Item, "REFPRO")).empty()) {
        ExibeMensagem("É necessário informar o produto antes dos serviços", "Aviso", 1);
        return;
    }
    // The service list dialog of the item.
    Pendente("TfrmServicos");
}

// Product suggestions: the dialog's view of this screen and the blinking of the suggestion button.
namespace {

class TTelaSugestaoPedix : public TTelaSugestaoProdutos {
public:
    explicit TTelaSugestaoPedix(TfrmPedix& pTela) : tela_(pTela) {}

    TDbConnection& Conexao() override { return dmPedix().Conexao(); }
    std::string NumeroPedido() override {
        return TfrmPedix::FormataNumPed(dmPedix().qr_Pedido.FieldByName("NUMPED").AsString());
    }
    TDataSet& Pedido() override { return dmPedix().qr_Pedido; }
    TDataSet& Itens() override { return dmPedix().qr_Item; }
    TDataSet& Configuracao() override { return dmPedix().qr_CFG; }
    TDbDataSet& Sugestoes() override { return dmPedix().qrPro; }
    TDbDataSet& SaldoSugestao() override { return dmPedix().qrSaldoSugestao; }
    TDbDataSet& UsoGeral() override { return dmPedix().qr_UsoGeral; }
    TDbDataSet& Promocao() override { return dmPedix().qr_Promocao; }
    bool EhProdutoPadraoTinta(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                              const std::string& CODTAM) override {
        return tela_.EhProdutoPadraoTinta(FILMAT, CODMAT, CODCOR, CODTAM);
    }
    double PrecoTinta(const std::string& FILTIN, const std::string& SEQTIN, const std::string& FILPRE,
                      const std::string& CODPRE) override {
        return tela_.ConsultaPrecoTinta(FILTIN, SEQTIN, FILPRE, CODPRE).PRECOV;
    }
    void CarregaQueryPromocao(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                              const std::string& CODTAM, const std::string& FILPRE, const std::string& CODPRE,
                              const std::string& FILPGT, const std::string& CODPGT, TDbDataSet& Query,
                              const std::string& CODFIL) override {
        tela_.CarregaQueryPromocao(FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, FILPGT, CODPGT, "", "", Query,
                                   CODFIL, 0);
    }
    double QuantidadeVendidaPromocao(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                                     const std::string& CODTAM, TDateTime Desde,
                                     const std::string& CODFIL) override {
        return tela_.QuantidadeVendidaPromocao(FILMAT, CODMAT, CODCOR, CODTAM, Desde, CODFIL, "", "", 0, "", "",
                                               false);
    }
    bool PromocaoDisponivel(double Cota, double Quantidade, double Vendida) override {
        return TfrmPedix::PromocaoDisponivel(Cota, Quantidade, Vendida);
    }
    void DefineInserindoSugestao(bool pInserindo) override { tela_.MarcaSugestao = pInserindo; }
    void IniciaItem() override { tela_.IniciaItem(); }
    void EntradaCodigo(QObject* pOrigem) override { tela_.ed_CodigoExit(pOrigem); }
    void PermiteInserirItens() override { tela_.gd_Item->AllowInsert = true; }
    int ResultadoBuscaReferencia() override { return tela_.ResultadoEntrada; }
    void AtualizaGridItens(const std::string& REFPRO, const std::string& FILMAT, const std::string& CODMAT,
                           int CODCOR, int CODTAM, const std::string& FILPRE, const std::string& CODPRE,
                           double QTDITE) override {
        tela_.AtualizaGridItens(REFPRO, FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, QTDITE, false, 0, 0, 0, "", "",
                                "", "", "", "", "", "");
    }

private:
    TfrmPedix& tela_;
};

} // namespace

TfrmSugPro& TfrmPedix::frmSugPro() {
    if (!frmSugPro_) {
        telaSugestao_ = std::make_unique<TTelaSugestaoPedix>(*this);
        frmSugPro_ = std::make_unique<TfrmSugPro>(*telaSugestao_);
    }
    return *frmSugPro_;
}

void TfrmPedix::PiscaBotaoSugestao(bool pPisca) {
    PiscaSugestao = pPisca;
    if (TmrPisca) {
        if (pPisca)
            TmrPisca->start();
        else
            TmrPisca->stop();
    }
    if (!pPisca)
        BtnSugPro->setChecked(false);
}
