/*
 * Lets the user search standalone service sales and hands the chosen code back to the caller. The
 * base class runs the search on the query that Resultado returns, and the grid shows that same
 * query. SelecionaServicoAvulso opens the dialog modally; bt_OKClick stores the current row's code
 * in CodigoAvulsoSelecionado and accepts, which makes the call return true.
 */
#include "sales/dialogs/KVFConsultaServicosAdicionaisAvulsos.h"

#include "platform/data/TDbDataSet.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dialogs/KVDConsultaServicosAdicionais.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/RegistroFormularios.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QTableView>

TfrmConsultaServicosAdicionaisAvulsos::TfrmConsultaServicosAdicionaisAvulsos(TDbConnection* pConexao, QWidget* pParent)
    : TConsultaServicosAdicionaisBase(true, pConexao, pParent), bt_OK(new QPushButton("O&K F12", this)),
      dm_(dmConsultaServicosAdicionaisAvulsos()) {
    setObjectName("frmConsultaServicosAdicionaisAvulsos");
    setWindowTitle("Consulta de Serviços Adicionais Avulsos");
    bt_OK->setObjectName("bt_OK");
    // Auto-default off, so Enter in a criterion field does not press OK.
    bt_OK->setAutoDefault(false);
    if (auto* botoes = bt_Desfaz->parentWidget()->layout()->findChild<QHBoxLayout*>())
        botoes->addWidget(bt_OK);
    gd_Resultado->setObjectName("gd_ConsultaSERAVU");
    dm_.Liga(Conexao());
    for (const char* c : {"CODFIL\t5\tFilial", "CODAVU\t10\tCódigo Avulso", "DESSAD\t30\tTipo de Serviço",
                          "NOMCLI\t30\tCliente", "VALSAD\t12\tValor do Serviço", "DATINC\t18\tData de ~ Inclusão",
                          "NUMSEQ\t12\tNúmero Sequencial ~ do Contrato"})
        gd_Resultado->Selected().Add(c);
    // Must be the query Resultado returns, or the grid would not show what the search rebuilds.
    gd_Resultado->SetDataSet(&dm_.qrDin_ConsultaSERAVU);
    connect(bt_OK, &QPushButton::clicked, this, [this] { bt_OKClick(); });
    connect(gd_Resultado->View(), &QAbstractItemView::doubleClicked, this, [this] { bt_OKClick(); });
}

TDbDataSet& TfrmConsultaServicosAdicionaisAvulsos::Resultado() {
    return dm_.qrDin_ConsultaSERAVU;
}

// OK follows the base's result mode: enabled after a search that found rows, disabled again by
// undo.
void TfrmConsultaServicosAdicionaisAvulsos::ModoResultado(bool pResultado) {
    TConsultaServicosAdicionaisBase::ModoResultado(pResultado);
    bt_OK->setEnabled(pResultado);
}

bool TfrmConsultaServicosAdicionaisAvulsos::SelecionaServicoAvulso() {
    // Cleared first, so a cancelled dialog leaves an empty code and not the one of an earlier
    // call.
    CodigoAvulsoSelecionado.clear();
    return ShowModalDialog(*this) == QDialog::Accepted;
}

void TfrmConsultaServicosAdicionaisAvulsos::bt_OKClick() {
    TDataSet& r = dm_.qrDin_ConsultaSERAVU;
    // A double click gets here without passing through the button's enabled state, so the query is
    // checked again; the message leaves the dialog open.
    if (!r.Active() || r.IsEmpty()) {
        ExibeMensagem("Nenhum Serviço Avulso foi selecionado.", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    CodigoAvulsoSelecionado = r.FieldByName("CODAVU").AsString();
    accept();
}

TfrmConsultaServicosAdicionaisAvulsos& FrmConsultaServicosAdicionaisAvulsos() {
    return JanelaPesquisa<TfrmConsultaServicosAdicionaisAvulsos>("TfrmConsultaServicosAdicionaisAvulsos");
}
