/*
 * Modal search for doctors: the user types how the name begins, what it contains or both, and
 * picks a row of the grid. PesquisaMedico shows the dialog and hands the current row to its
 * caller. Search, grid and choice all work on the one dataset qrDimPes, which stays open after a
 * search only if rows were found. When nobody matches, the dialog offers to register a doctor and
 * then searches for the new name.
 */
#include "sales/dav/kvflcdou.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dav/KVFCDDOU.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/KVSpliter.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/FuncoesTela.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

Tfrmlcdou::Tfrmlcdou(QWidget* pParent)
    : QDialog(pParent), edInicia(new QLineEdit(this)), edContem(new QLineEdit(this)),
      btPesquisar(new QToolButton(this)), btOK(new QToolButton(this)), gd(new TDbGrid(this)),
      Splitter(new TkvSplitter("Splitter", TAlinhamento::Base, this)) {
    setObjectName("frmlcdou");
    setWindowTitle("Pesquisa Médicos");
    edInicia->setObjectName("edInicia");
    edContem->setObjectName("edContem");
    btPesquisar->setObjectName("btPesquisar");
    btOK->setObjectName("btOK");
    gd->setObjectName("gd");
    btPesquisar->setText("&Pesquisar");
    btPesquisar->setToolTip("Localiza Médicos conforme os dados informados. Via teclado use F4.");
    btOK->setText("    O&K");
    btOK->setToolTip("Escolhe o Médico. Via teclado use F12.");
    for (QLineEdit* e : {edInicia, edContem}) {
        e->setMaxLength(30);
        e->installEventFilter(this);
        // textEdited fires for typing only, so the setText here does not call the handler again.
        // setText also moves the cursor to the end, hence the saved position: without it, a letter
        // typed mid-word would throw the cursor out of place.
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    }
    auto* grupo = new QGroupBox("Médico", this);
    auto* campos = new QHBoxLayout(grupo);
    campos->addWidget(new QLabel("Inicia com", grupo));
    campos->addWidget(edInicia);
    campos->addWidget(new QLabel("Contém", grupo));
    campos->addWidget(edContem);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btPesquisar);
    botoes->addStretch();
    botoes->addWidget(btOK);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(grupo);
    tudo->addWidget(Splitter);
    tudo->addWidget(gd, 1);
    tudo->addLayout(botoes);
    resize(560, 380);
    gd->SetReadOnly(true);
    gd->SetDataSet(&dm.qrDimPes);
    gd->Selected().Add("CODCRM\t10\tCódigo\tF");
    gd->Selected().Add("NOMDOU\t45\tMédico\tF");
    connect(btPesquisar, &QToolButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(btOK, &QToolButton::clicked, this, [this] { RunGuarded([this] { btOKClick(); }); });
    connect(gd->View(), &QTableView::doubleClicked, this, [this] { RunGuarded([this] { gdDblClick(); }); });
    FormCreate();
}

void Tfrmlcdou::FormCreate() {
    AplicaGlifosBotoes(this);
}

void Tfrmlcdou::PesquisaMedico(std::string& CRM, std::string& Nome, std::string& Fil, std::string& Seq) {
    ShowModalDialog(*this);
    TDataSet& r = dm.qrDimPes;
    // After a search that found nothing the dataset is closed, and the caller's four strings keep
    // their values.
    if (!r.Active())
        return;
    CRM = r.FieldByName("CODCRM").AsString();
    Nome = r.FieldByName("NOMDOU").AsString();
    Fil = r.FieldByName("CODFIL").AsString();
    Seq = r.FieldByName("SEQUEN").AsString();
}

void Tfrmlcdou::btPesquisarClick() {
    // 1.
    focusNextChild();
    TDbDataSet& q = dm.qrDimPes;
    // Closed before the checks, so a search that stops early leaves no old rows to choose from.
    q.Close();
    const std::string inicia = Trim(edInicia->text().toStdString());
    const std::string contem = Trim(edContem->text().toStdString());
    // 3.
    if (inicia.empty() && contem.empty()) {
        ExibeMensagem("Selecione pelo menos uma condição!", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // 2. the patterns go as parameters
    TfrmMenu* menu = frmMenu();
    if (!menu)
        throw Exception("A janela principal não está aberta");
    q.SetConnection(&menu->DBGeral);
    std::string sql = "SELECT NOMDOU, CAST(NUMCRM || '-' || SIGEST AS VARCHAR(30)) AS CODCRM, CODFIL, SEQUEN"
                      "  FROM KV_DOU WHERE ";
    if (!inicia.empty())
        sql += "UPPER(NOMDOU) LIKE :INICIA";
    // At least one of the two texts is filled by now, so WHERE has a condition; AND is added only
    // when both are.
    if (!contem.empty())
        sql += std::string(inicia.empty() ? "" : " AND ") + "UPPER(NOMDOU) LIKE :CONTEM";
    q.SQL().SetText(sql + " ORDER BY NOMDOU");
    // The trimmed text only decides whether a condition counts; the pattern keeps the blanks. ANA
    // followed by a blank gives 'ANA %', which finds ANA MARIA but not ANABELA.
    if (!inicia.empty())
        q.ParamByName("INICIA").SetAsString(edInicia->text().toStdString() + "%");
    if (!contem.empty())
        q.ParamByName("CONTEM").SetAsString("%" + edContem->text().toStdString() + "%");
    // 4.
    gd->setEnabled(false);
    // The grid is enabled again only when there are rows, so it stays off if Open throws.
    q.Open();
    if (!q.IsEmpty()) {
        gd->setEnabled(true);
        gd->ApplySelected();
        if (gd->isVisible())
            gd->setFocus();
        return;
    }
    // PesquisaMedico tests only Active, so an empty result must not stay open.
    q.Close();
    if (ExibeMensagem("Nenhum médico satisfaz a condição de pesquisa!\rDeseja incluir um novo registro?", "Aviso",
                      TTipoMensagem::SimNao) != idYes)
        return;
    std::string nome;
    {
        // The block destroys the form before the search goes on, so the name is copied out first.
        Tfrmcaddou cadastro(this);
        cadastro.NovoRegistro = true;
        ShowModalDialog(cadastro);
        nome = cadastro.NomeGravado;
    }
    if (nome.empty())
        return;
    // Text left here would add a second condition that the new name might not meet.
    edContem->clear();
    // edInicia cuts the name at its limit of 30 characters; the prefix pattern still matches a
    // longer one.
    edInicia->setText(QString::fromStdString(nome));
    btPesquisarClick();
}

void Tfrmlcdou::btOKClick() {
    TDataSet& r = dm.qrDimPes;
    // With nothing to choose, OK closes the dialog just as Escape does.
    if (!r.Active() || r.IsEmpty()) {
        reject();
        return;
    }
    gdDblClick();
}

void Tfrmlcdou::gdDblClick() {
    if (dm.qrDimPes.Active() && !dm.qrDimPes.IsEmpty())
        accept();
}

bool Tfrmlcdou::FormKeyDown(int Key) {
    if (Key == Qt::Key_F12 && btOK->isEnabled()) {
        btOKClick();
        return true;
    }
    // The focus may sit on a widget inside the grid, hence isAncestorOf. Enter chooses the row
    // there; elsewhere it moves on to the next field, as the next test does.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && btOK->isEnabled() && gd->isAncestorOf(focusWidget())) {
        btOKClick();
        return true;
    }
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !gd->isAncestorOf(focusWidget())) {
        focusNextChild();
        return true;
    }
    if (Key == Qt::Key_F4 && btPesquisar->isEnabled()) {
        btPesquisarClick();
        return true;
    }
    if (Key == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

void Tfrmlcdou::keyPressEvent(QKeyEvent* pEvento) {
    bool tomada = false;
    RunGuarded([&] { tomada = FormKeyDown(pEvento->key()); });
    // QDialog has its own handling of Enter and Escape, so a key already taken must not reach it.
    if (!tomada)
        QDialog::keyPressEvent(pEvento);
}

bool Tfrmlcdou::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pEvento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(pEvento)->key();
        if (tecla == Qt::Key_F4 || tecla == Qt::Key_F12) {
            // click() does nothing on a disabled button, so no check is needed. Returning true
            // keeps the key from the edit and from keyPressEvent.
            RunGuarded([this] { btPesquisar->click(); });
            return true;
        }
    }
    return QDialog::eventFilter(pObjeto, pEvento);
}

Tfrmlcdou& frmlcdou() {
    return JanelaPesquisa<Tfrmlcdou>("Tfrmlcdou");
}
