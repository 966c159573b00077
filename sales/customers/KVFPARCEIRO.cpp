#include "sales/customers/KVFPARCEIRO.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "sales/shell/KVFPRINC.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <QPointer>

namespace {

// Owned by the main window, which frees it with itself.
QPointer<TfrmParceiro>& Instancia() {
    static QPointer<TfrmParceiro> frm;
    return frm;
}

} // namespace

TfrmParceiro::TfrmParceiro(TDbConnection* pConexao, QWidget* pParent)
    : TRecordViewDialog(pParent), qrCliente(pConexao ? pConexao : &frmMenu()->DBGeral) {
    setObjectName("frmParceiro");
    setWindowTitle("Cadastro de Parceiros");
    setModal(false);
    Panel().SetReadOnly(true);
    auto* cabecalho = new QFormLayout();
    EditFilial = new QLineEdit(this);
    EditFilial->setObjectName("EditFilial");
    EditFilial->setMaxLength(3);
    EditCodigo = new QLineEdit(this);
    EditCodigo->setObjectName("EditCodigo");
    EditCodigo->setMaxLength(7);
    cabecalho->addRow("Filial", EditFilial);
    cabecalho->addRow(QString::fromUtf8("Código"), EditCodigo);
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, cabecalho);
    EditCodigoExit = [this] { LeCliente(); };
    connect(EditCodigo, &QLineEdit::editingFinished, this, [this] {
        if (EditCodigoExit)
            RunGuarded([this] { EditCodigoExit(); });
    });
    qrCliente.SQL().SetText("SELECT CLI.*, EN.FILEND, EN.NUMEND AS END_NUMEND, EN.ENDERE, EN.NUMERO, EN.COMPLE,"
                            " EN.BAIRRO, EN.CODCEP, EN.CODCID, EN.CODDDD, EN.NUMFON, EN.NUMFAX, EN.CONTAT"
                            " FROM KV_CLI CLI LEFT JOIN KV_END EN ON EN.FILCLI = CLI.FILCLI AND EN.CODCLI = CLI.CODCLI"
                            " WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI ORDER BY EN.FILEND, EN.NUMEND");
    SetDataSet(&qrCliente);
}

void TfrmParceiro::LeCliente() {
    qrCliente.Close();
    qrCliente.ParamByName("FILCLI").SetAsString(Trim(EditFilial->text().toStdString()));
    qrCliente.ParamByName("CODCLI").SetAsString(PadLeft(Trim(EditCodigo->text().toStdString()), 6));
    qrCliente.Open();
    Panel().Rebuild();
}

void TfrmParceiro::MostraCliente(const std::string& pFilial, const std::string& pCodigo) {
    EditFilial->setText(QString::fromStdString(pFilial));
    auto saida = std::move(EditCodigoExit);
    EditCodigoExit = nullptr;
    EditCodigo->setText(QString::fromStdString(pCodigo));
    EditCodigoExit = std::move(saida);
    LeCliente();
    show();
    raise();
}

TfrmParceiro& frmParceiro() {
    if (!Instancia()) {
        Instancia() = new TfrmParceiro(nullptr, frmMenu());
        Instancia()->setWindowFlag(Qt::Window);
    }
    return *Instancia();
}

TfrmParceiro* frmParceiroExistente() {
    return Instancia().data();
}
