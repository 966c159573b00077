#include "sales/products/KVFLCPRO.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/KVDDB.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmAchaPro::TfrmAchaPro(QWidget* pParent, TDbConnection* pConexao)
    : TDialogoPesquisa(pParent), qrDin_Produto(pConexao ? pConexao : &dmGeral().Db) {
    setObjectName("frmAchaPro");
    setWindowTitle(QStringLiteral("Pesquisa produtos"));
    qrDin_Produto.Name = "qrDin_Produto";
    auto* raiz = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("&Nome ou referência básica:"), this));
    edPesquisa = new QLineEdit(this);
    edPesquisa->setObjectName("edPesquisa");
    linha->addWidget(edPesquisa, 1);
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    btPesquisar->setToolTip(QStringLiteral("Localiza. Via Teclado F4."));
    btOk = new QPushButton(QStringLiteral("O&K"), this);
    btOk->setToolTip(QStringLiteral("Confirma. Via Teclado F12."));
    for (QPushButton* b : {btPesquisar, btOk}) {
        b->setAutoDefault(false);
        linha->addWidget(b);
    }
    raiz->addLayout(linha);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { Pesquisa(); });
    connect(btOk, &QPushButton::clicked, this, [this] { Confirma(); });

    gd_Produto = new TDbGrid(this);
    gd_Produto->setObjectName("gd_Produto");
    gd_Produto->SetDataSet(&qrDin_Produto);
    for (const char* c : {"FILMAT\t3\tFilial\tT", "CODMAT\t8\tCódigo\tT", "DESMAT\t40\tDescrição\tT",
                          "REFBAS\t15\tReferência básica\tT"})
        gd_Produto->Selected().Add(c);
    gd_Produto->SetReadOnly(true);
    gd_Produto->SetRowSelect(true);
    gd_Produto->SetEditing(false);
    gd_Produto->ApplySelected();
    raiz->addWidget(gd_Produto, 1);

    TSearchKeyActions teclas;
    teclas.Search = [this] { Pesquisa(); };
    teclas.Confirm = [this] { Confirma(); };
    teclas.Close = [this] { reject(); };
    teclas.ResultView = gd_Produto->View();
    InstalaTeclas(std::move(teclas));
    resize(640, 420);
}

TfrmAchaPro::~TfrmAchaPro() = default;

bool TfrmAchaPro::PesquisaProduto(std::string& pFilMat, std::string& pCodMat) {
    FILMAT.clear();
    CODMAT.clear();
    qrDin_Produto.Close();
    const bool escolhido = ShowModalDialog(*this) == QDialog::Accepted && !FILMAT.empty() && !CODMAT.empty();
    qrDin_Produto.Close();
    if (escolhido) {
        pFilMat = FILMAT;
        pCodMat = CODMAT;
    }
    return escolhido;
}

void TfrmAchaPro::Pesquisa() {
    qrDin_Produto.Close();
    qrDin_Produto.SQL().SetText("SELECT PRO.FILMAT, PRO.CODMAT, PRO.DESMAT, PRO.REFBAS\n"
                                "  FROM KV_PRO PRO\n"
                                " WHERE UPPER(PRO.DESMAT) LIKE :TEXTO OR UPPER(PRO.REFBAS) LIKE :TEXTO\n"
                                " ORDER BY PRO.DESMAT, PRO.FILMAT, PRO.CODMAT");
    qrDin_Produto.ParamByName("TEXTO").SetAsString("%" + AnsiUpperCase(Trim(edPesquisa->text().toStdString())) + "%");
    qrDin_Produto.Open();
    gd_Produto->View()->setFocus();
}

bool TfrmAchaPro::Confirma() {
    if (!qrDin_Produto.Active() || qrDin_Produto.IsEmpty())
        return false;
    FILMAT = qrDin_Produto.FieldByName("FILMAT").AsString();
    CODMAT = qrDin_Produto.FieldByName("CODMAT").AsString();
    accept();
    return true;
}
