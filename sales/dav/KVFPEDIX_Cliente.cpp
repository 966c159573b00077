// Customer of the DAV: the entry key, the consumer-sale customer, the sales restriction, the debt and
// exempt-entity label and the simplified sales history.
#include "sales/dav/KVFPEDIX.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/foundation/KVUMensagem.h"

#include <QLabel>
#include <QLineEdit>

namespace {

constexpr const char* kLegendaDivida = "Registro no \"SPC\"";
constexpr const char* kLegendaEntidade = "Entidade com Isenção de ICMS";

void CorRotulo(QLabel* pRotulo, const QColor& pCor) {
    QPalette p = pRotulo->palette();
    p.setColor(QPalette::WindowText, pCor);
    pRotulo->setPalette(p);
}

} // namespace

void TfrmPedix::cb_CodCliEnter() {
    EscreveLogPedido("cb_CodCliEnter", "1");
    ChaveEntrada = cb_FilCli->Value() + cb_CodCli->text().toStdString();
}

bool TfrmPedix::EhClienteConsumidor() {
    EscreveLogPedido("EhClienteConsumidor", "1");
    TdmPedix& dm = dmPedix();
    return Campo(dm.qr_Pedido, "FILCLI") == Campo(dm.qr_CFG, "VC_FILCLI") &&
           Campo(dm.qr_Pedido, "CODCLI") == Campo(dm.qr_CFG, "VC_CODCLI");
}

bool TfrmPedix::RestricaoCliente(const std::string& FilCli, const std::string& CodCli) {
    EscreveLogPedido("RestricaoCliente", "1");
    const TSessao& s = Sessao();
    if (CodCli == s.ConsumidorCodigo && FilCli == s.ConsumidorFilial)
        return false;
    return Campo(dmPedix().qr_CFG, "RESTRICAO_VINCULO") == "T";
}

void TfrmPedix::VerificaDivida(const std::string& FilCli, const std::string& CodCli) {
    EscreveLogPedido("VerificaDivida", "1");
    if (Trim(FilCli).empty() || Trim(CodCli).empty())
        return;
    TDbDataSet& q = dmPedix().qr_UsoGeral;
    q.Close();
    q.SQL().SetText(R"(SELECT COUNT(*) AS CONTAR FROM KV_DEV DEV
 WHERE DEV.REGEXC IS NULL AND DEV.FILCLI = :FILCLI AND DEV.CODCLI = :CODCLI)");
    q.ParamByName("FILCLI").SetAsString(FilCli);
    q.ParamByName("CODCLI").SetAsString(CodCli);
    q.Open();
    const bool devedor = q.FieldByName("CONTAR").AsInteger() > 0;
    q.Close();
    lb_spc->setVisible(devedor);
    EscreveLogPedido("VerificaDivida", "2");
}

void TfrmPedix::ChecaEntidade() {
    EscreveLogPedido("ChecaEntidade", "1");
    TdmPedix& dm = dmPedix();
    if (!dm.qr_Cliente.Active())
        return;
    const bool isenta = Campo(dm.qr_Cliente, "FLGTIP") == "2" && Campo(dm.qr_Cliente, "DETTIP") == "E" &&
                        Campo(dm.qr_Cliente, "ENTISE") == "T" &&
                        Campo(dm.qr_Endereco, "SIGEST") == Campo(dm.qr_fil, "UFLOJA");
    EntidadeIsenta = isenta;
    lb_spc->setText(QString::fromUtf8(isenta ? kLegendaEntidade : kLegendaDivida));
    CorRotulo(lb_spc, isenta ? QColor(Qt::blue) : QColor(Qt::red));
    lb_spc->setVisible(isenta);
}

void TfrmPedix::btnBuscaHistoricoVendaSimplificadoClick() {
    const TSessao& s = Sessao();
    if (!s.Permitido(371)) {
        ExibeMensagem("Usuário não tem permissão para acessar a tela de Histórico de vendas simplificado!", "Aviso", 1);
        return;
    }
    EscreveLogPedido("btnBuscaHistoricoVendaSimplificadoClick", "1");
    if (Trim(cb_FilCli->currentText().toStdString()).empty())
        MostraHistorico(s.FilialAtual, "", "");
    else
        MostraHistorico(s.FilialAtual, cb_FilCli->Value(), cb_CodCli->text().toStdString());
    EscreveLogPedido("btnBuscaHistoricoVendaSimplificadoClick", "2");
}
