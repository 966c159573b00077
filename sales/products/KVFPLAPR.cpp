/*
 * Shows what one product costs under each payment plan that fits the customer's categories.
 * apresentaProduto does the work in a fixed order: open the product, overwrite its texts when it
 * is a tint formula, open the plans, calculate their values, filter them and fill the header
 * fields. The product and plan rows live in the shared dmPlanoseProduto() module, which the
 * calculation also works on. The caller shows the window only after apresentaProduto has returned
 * true.
 */
#include "sales/products/KVFPLAPR.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/products/KVDPLAPR.h"
#include "sales/products/ServicosProdutos.h"
#include "sales/shell/Sessao.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Asks the registered IValoresPedix service for a formula's texts and price. One presentation of a
// tint calls it twice: apresentaProduto takes DESMAT and ESPMAT, CalculeTotal takes PRECOV.
TPrecoTintaPedix PrecoTinta(const std::string& FILTIN, const std::string& SEQTIN, const std::string& FILPRE,
                            const std::string& CODPRE) {
    return Servico<IValoresPedix>().ConsultaPrecoTinta(FILTIN, SEQTIN, FILPRE, CODPRE);
}

} // namespace

TfrmPlanoseProdutos::TfrmPlanoseProdutos(QWidget* pParent) : QWidget(pParent, Qt::Window), dm(dmPlanoseProduto()) {
    setObjectName("frmPlanoseProdutos");
    setWindowTitle(QStringLiteral("Valores do Produto por Plano de Pagamentos"));
    // Closing just hides the window, so the same instance can be filled and shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* raiz = new QVBoxLayout(this);
    auto* painel = new QGroupBox(QStringLiteral("Dados do Produto"), this);
    painel->setFixedHeight(145);
    auto* campos = new QFormLayout(painel);
    // Despite their DB names these edits are not bound to a dataset: MostraProduto and
    // apresentaProduto copy text into them, so a later change of the product row does not show
    // until that copy is made again.
    auto edit = [this](const char* pNome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(pNome);
        e->setReadOnly(true);
        return e;
    };
    DBREFPRO = edit("DBREFPRO");
    DBDescricao = edit("DBDescricao");
    DBEspecificacao = edit("DBEspecificacao");
    DBITEMDIV = edit("DBITEMDIV");
    DBITEMSUB = edit("DBITEMSUB");
    DBVlrItem = edit("DBVlrItem");
    lblnomdiv = new QLabel(this);
    lblnomdiv->setObjectName("lblnomdiv");
    lblnomsub = new QLabel(this);
    lblnomsub->setObjectName("lblnomsub");
    auto* linha1 = new QHBoxLayout;
    linha1->addWidget(DBREFPRO);
    linha1->addWidget(new QLabel(QStringLiteral("Valor à Vista:"), this));
    linha1->addWidget(DBVlrItem);
    campos->addRow(QStringLiteral("Referência:"), linha1);
    campos->addRow(QStringLiteral("Descrição:"), DBDescricao);
    campos->addRow(QStringLiteral("Especificação:"), DBEspecificacao);
    auto* linha2 = new QHBoxLayout;
    linha2->addWidget(lblnomdiv);
    linha2->addWidget(DBITEMDIV);
    linha2->addWidget(lblnomsub);
    linha2->addWidget(DBITEMSUB);
    campos->addRow(linha2);
    raiz->addWidget(painel);

    GridPlanos = new TDbGrid(this);
    GridPlanos->setObjectName("GridPlanos");
    GridPlanos->SetDataSet(&dm.qr_Plano);
    for (const char* c : {"APEPGT\t10\tApelido\tT", "DESPGT\t35\tDescrição\tT", "PED_DATPRI\t18\tData 1ª Parcela\tT",
                          "PED_QTDPAR\t10\tQtde Parcelas\tT", "PED_VLRPAR\t10\tValor Parcela\tT",
                          "PED_VLRENT\t10\tValor Entrada\tT", "PED_VLRTOT\t10\tValor Total\tT"})
        GridPlanos->Selected().Add(c);
    GridPlanos->SetReadOnly(true);
    GridPlanos->SetRowSelect(true);
    GridPlanos->SetEditing(false);
    raiz->addWidget(GridPlanos, 1);
    // Handles Escape while the grid has the focus; keyPressEvent covers the rest of the window.
    // Zeroing the key, passed by reference, marks it as used.
    GridPlanos->OnKeyDown = [this](TDbGrid&, int& pTecla, Qt::KeyboardModifiers) {
        if (pTecla == Qt::Key_Escape) {
            pTecla = 0;
            close();
        }
    };
    resize(649, 437);
}

TfrmPlanoseProdutos::~TfrmPlanoseProdutos() = default;

bool TfrmPlanoseProdutos::apresentaProduto(const std::string& REFPRO, const std::string& FILPRE,
                                           const std::string& CODPRE, bool pAtualiza, const std::string& CATEG1,
                                           const std::string& CATEG2, const std::string& CATEG3, bool pTinta,
                                           const std::string& FILTIN, const std::string& SEQTIN) {
    TDataSet& produto = dm.qr_Produtos;
    dm.AbreProduto(REFPRO);
    if (pTinta) {
        const TPrecoTintaPedix tinta = PrecoTinta(FILTIN, SEQTIN, FILPRE, CODPRE);
        // The formula's texts replace those of the product in the opened row. If the reference
        // found no product, a row is inserted to carry them, so a tint passes the empty check
        // below in that case too.
        if (produto.IsEmpty())
            produto.Insert();
        else
            produto.Edit();
        produto.FieldByName("DESMAT").SetAsString(tinta.DESMAT);
        produto.FieldByName("ESPMAT").SetAsString(tinta.ESPMAT);
        produto.Post();
    }
    // Leaves before the plans are opened, so the plan grid and the labels keep what they had; the
    // caller must not show the form on false.
    if (produto.IsEmpty())
        return false;
    // Copy counts from 1, so this keeps the first 10 characters and adds a colon: "Departamento"
    // becomes "Departamen:".
    lblnomdiv->setText(QString::fromStdString(Copy(produto.FieldByName("NOMDIV").AsString(), 1, 10) + ":"));
    lblnomsub->setText(QString::fromStdString(Copy(produto.FieldByName("NOMSUB").AsString(), 1, 10) + ":"));
    dm.AbrePlanos(FILPRE, CODPRE, Sessao().FilialAtual);
    // Needs the plans opened just above, as it fills values into their rows. The formats, the cash
    // price and the filter below follow it for the same reason: they work on the calculated
    // result.
    CalculeTotal(REFPRO, pAtualiza, pTinta, FILTIN, SEQTIN, FILPRE, CODPRE);
    for (const char* c : {"PED_VLRPAR", "PED_VLRENT", "PED_VLRTOT"})
        DefineFormatoCampo(dm.qr_Plano.FieldByName(c), 12, 4, false, 0);
    DBVlrItem->setText(QString::fromStdString(Format("R$ %2f", ValoresPlanosProduto().ValorAVista)));
    // Filtered after the calculation, so the values are worked out on the whole set AbrePlanos
    // opened and the categories decide just what is visible. First then puts the cursor on a row
    // that passed the filter.
    dm.qr_Plano.SetFilter(MontaFiltroCategorias(CATEG1, CATEG2, CATEG3));
    dm.qr_Plano.SetFiltered(true);
    dm.qr_Plano.First();
    // Runs after the tint texts were posted, so the header shows the formula's description instead
    // of the product's.
    MostraProduto();
    GridPlanos->ApplySelected();
    return true;
}

void TfrmPlanoseProdutos::CalculeTotal(const std::string&, bool pAtualiza, bool pTinta, const std::string& FILTIN,
                                       const std::string& SEQTIN, const std::string& FILPRE,
                                       const std::string& CODPRE) {
    // Stays 0 for an ordinary product; pTinta tells CalculaPlanos whether the base price counts.
    // For a formula it is the PRECOV that the service returns for the given price table.
    double base = 0;
    if (pTinta) {
        precoTinta_ = PrecoTinta(FILTIN, SEQTIN, FILPRE, CODPRE).PRECOV;
        base = precoTinta_;
    }
    IValoresPedix& pedix = Servico<IValoresPedix>();
    dm.CalculaPlanos(pAtualiza, pTinta, base, pedix.TituloPlano1(), pedix.TituloPlano2());
}

void TfrmPlanoseProdutos::MostraProduto() {
    TDataSet& p = dm.qr_Produtos;
    const std::pair<QLineEdit*, const char*> campos[] = {{DBREFPRO, "REFPRO"},
                                                         {DBDescricao, "DESMAT"},
                                                         {DBEspecificacao, "ESPMAT"},
                                                         {DBITEMDIV, "ITEDIV"},
                                                         {DBITEMSUB, "ITESUB"}};
    for (auto [edit, campo] : campos)
        edit->setText(QString::fromStdString(p.FieldByName(campo).AsString()));
}

void TfrmPlanoseProdutos::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    // The focus goes to the table view inside the TDbGrid, so the arrow keys move through the
    // plans as soon as the window opens.
    GridPlanos->View()->setFocus();
}

void TfrmPlanoseProdutos::keyPressEvent(QKeyEvent* pEvento) {
    if (pEvento->key() == Qt::Key_Escape) {
        pEvento->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(pEvento);
}
