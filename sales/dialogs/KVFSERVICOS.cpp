/*
 * Shows the service products of the catalogue as a check list and hands the ticked ones to a
 * callback. The constructor opens qr_Serv and fills the list once, and the query stays open
 * because btOkClick goes back to it to turn each ticked description into a product key.
 * ServicosMarcados, set by the caller before showing, gives the initial ticks and is used up by
 * the first show. Both ways of closing pass through done, which closes the query, so an instance
 * serves one showing.
 */
#include "sales/dialogs/KVFSERVICOS.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "sales/shell/KVFPRINC.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmServicos::TfrmServicos(std::function<void(TStringList&)> pAdicionaServicos, QWidget* pParent)
    : QDialog(pParent), adicionaServicos_(std::move(pAdicionaServicos)) {
    setObjectName("frmServicos");
    setWindowTitle(QStringLiteral("Serviços"));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    auto* barra = new QToolBar(this);
    auto botao = [&](const char* pNome, const char* pTexto, const char* pDica, void (TfrmServicos::*pAcao)()) {
        auto* b = new QToolButton(barra);
        b->setObjectName(pNome);
        b->setText(QString::fromUtf8(pTexto));
        b->setToolTip(QString::fromUtf8(pDica));
        barra->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, pAcao] { (this->*pAcao)(); });
        return b;
    };
    bt_InvSelecao =
        botao("bt_InvSelecao", "Inverte", "Inverte a seleção dos serviços", &TfrmServicos::bt_InvSelecaoClick);
    bt_MarcaTodos = botao("bt_MarcaTodos", "Todos", "Marca todos os serviços", &TfrmServicos::bt_MarcaTodosClick);
    bt_DesmarcaTodos =
        botao("bt_DesmarcaTodos", "Nenhum", "Desmarca todos os serviços", &TfrmServicos::bt_DesmarcaTodosClick);
    raiz->addWidget(barra);
    cl_Servicos = new QListWidget(this);
    cl_Servicos->setObjectName("cl_Servicos");
    raiz->addWidget(cl_Servicos, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btOk = new QPushButton(QStringLiteral("O&K"), this);
    btOk->setObjectName("btOk");
    btOk->setToolTip(QStringLiteral("Insere servicos marcados no ítem"));
    btOk->setAutoDefault(false);
    botoes->addWidget(btOk);
    raiz->addLayout(botoes);
    connect(btOk, &QPushButton::clicked, this, [this] { RunGuarded([this] { btOkClick(); }); });

    qr_Serv.Name = "qr_Serv";
    TfrmMenu* menu = frmMenu();
    // The query needs the main window's DBGeral. Without that window the constructor throws here,
    // before FormCreate tries to open anything.
    if (!menu)
        throw Exception("Banco de dados Geral não disponível.");
    qr_Serv.SetConnection(&menu->DBGeral);
    qr_Serv.SQL().SetText(R"(SELECT CAST(INITCAP(DESMAT) AS VARCHAR(60)) AS SERVICO, PERSER, DESMAT, FILMAT, CODMAT
  FROM KV_PRO
 WHERE SUGSER = 'T'
 ORDER BY FILMAT, CODMAT)");
    resize(360, 300);
    FormCreate();
}

void TfrmServicos::FormCreate() {
    qr_Serv.Open();
    for (qr_Serv.First(); !qr_Serv.Eof(); qr_Serv.Next()) {
        // The row keeps only the description, no key. That is why btOkClick has to look the
        // product up again by SERVICO.
        auto* item =
            new QListWidgetItem(QString::fromStdString(qr_Serv.FieldByName("SERVICO").AsString()), cl_Servicos);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TfrmServicos::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    RunGuarded([this] { FormShow(); });
}

void TfrmServicos::FormShow() {
    if (ServicosMarcados) {
        // The list shows the description with capital initials, while the caller gives it as
        // stored, so the text is raised to capitals before the comparison: "Montagem Externa" is
        // looked up as "MONTAGEM EXTERNA".
        for (int i = 0; i < cl_Servicos->count(); ++i)
            if (ServicosMarcados->IndexOf(UpperCase(cl_Servicos->item(i)->text().toStdString())) >= 0)
                cl_Servicos->item(i)->setCheckState(Qt::Checked);
        // Dropping the list keeps a later show event from ticking again what the user has
        // unticked.
        ServicosMarcados.reset();
    }
}

void TfrmServicos::bt_InvSelecaoClick() {
    for (int i = 0; i < cl_Servicos->count(); ++i) {
        QListWidgetItem* item = cl_Servicos->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void TfrmServicos::bt_MarcaTodosClick() {
    for (int i = 0; i < cl_Servicos->count(); ++i)
        cl_Servicos->item(i)->setCheckState(Qt::Checked);
}

void TfrmServicos::bt_DesmarcaTodosClick() {
    for (int i = 0; i < cl_Servicos->count(); ++i)
        cl_Servicos->item(i)->setCheckState(Qt::Unchecked);
}

void TfrmServicos::btOkClick() {
    TStringList servicos;
    for (int i = 0; i < cl_Servicos->count(); ++i) {
        if (cl_Servicos->item(i)->checkState() != Qt::Checked)
            continue;
        // A product no longer found in the query is left out.
        if (qr_Serv.Locate("SERVICO", Variant(cl_Servicos->item(i)->text().toStdString()), {loCaseInsensitive}))
            servicos.Add(qr_Serv.FieldByName("FILMAT").AsString() + qr_Serv.FieldByName("CODMAT").AsString());
    }
    // The callback runs before accept, so an exception in it skips the closing. It is called with
    // an empty list too, when nothing is ticked.
    adicionaServicos_(servicos);
    accept();
}

void TfrmServicos::FormClose() {
    qr_Serv.Close();
}

// QDialog's accept and reject both end here. The query may be closed only now, after btOkClick has
// finished its look-ups.
void TfrmServicos::done(int pResultado) {
    FormClose();
    QDialog::done(pResultado);
}
