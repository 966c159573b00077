/*
 * Finds a street by state, city, street and district, or by postal code, and writes the one chosen
 * into the controls of the calling form. Executa fills the pages from those controls and either
 * searches at once or shows the dialog, where the user runs Pesquisa. Both searches load the same
 * dataset, Endereco, whose current record is kept in step with the selected grid row.
 * EscreveResultado reads that record, so closing Endereco at the start of Executa is what
 * separates one call from the next. One shared dialog serves repeated calls.
 */
#include "sales/customers/KVFBuscaEndereco.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSetModel.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TDbEdit.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "shared/base/KVUFuncoes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <array>
#include <string_view>

namespace {

// The accented letters and their plain ones.
constexpr std::array<std::pair<std::string_view, char>, 46> kAcentos = {{
    {"á", 'a'}, {"à", 'a'}, {"ã", 'a'}, {"â", 'a'}, {"ä", 'a'}, {"Á", 'A'}, {"À", 'A'}, {"Ã", 'A'},
    {"Â", 'A'}, {"Ä", 'A'}, {"é", 'e'}, {"è", 'e'}, {"ê", 'e'}, {"ë", 'e'}, {"É", 'E'}, {"È", 'E'},
    {"Ê", 'E'}, {"Ë", 'E'}, {"í", 'i'}, {"ì", 'i'}, {"î", 'i'}, {"ï", 'i'}, {"Í", 'I'}, {"Ì", 'I'},
    {"Î", 'I'}, {"Ï", 'I'}, {"ó", 'o'}, {"ò", 'o'}, {"ô", 'o'}, {"õ", 'o'}, {"ö", 'o'}, {"Ó", 'O'},
    {"Ò", 'O'}, {"Ô", 'O'}, {"Õ", 'O'}, {"Ö", 'O'}, {"ú", 'u'}, {"ù", 'u'}, {"û", 'u'}, {"ü", 'u'},
    {"Ú", 'U'}, {"Ù", 'U'}, {"Û", 'U'}, {"Ü", 'U'}, {"ç", 'c'}, {"Ç", 'C'},
}};

constexpr const char* kPaginaEndereco = "Busca Cep por Endereço";
constexpr const char* kPaginaCep = "Busca Endereço por Cep";

// The shared start of both searches: each adds its own WHERE and ORDER BY. The inner joins leave
// out a street without a district and a district without a city.
const std::string kResultado = "SELECT LOG.TIPLOG, MUN.NOMCID, LOG.NOMLOG, BAI.NOMBAI, LOG.CODCEP, LOG.COMPLE"
                               "  FROM KV_BAI BAI INNER JOIN KV_LOG LOG ON LOG.CODBAI = BAI.CODBAI"
                               " INNER JOIN KV_MUN MUN ON MUN.CODIGO = BAI.CODMUN";

// Does nothing for a null control or one without a field. It does not open an edit itself, so the
// record must already be in edit mode, which EscreveResultado sees to.
void Escreve(TDbEdit* pControle, const std::string& pValor) {
    if (TField* f = pControle ? pControle->Field() : nullptr)
        f->SetAsString(pValor);
}

// A null control and one without a field both read as empty text, the same as an empty field.
std::string Atual(TDbEdit* pControle) {
    TField* f = pControle ? pControle->Field() : nullptr;
    return f ? f->AsString() : std::string();
}

// Holds the dialog in a QPointer, which turns null by itself when the dialog is destroyed
// elsewhere; frmBuscaEndereco then makes a new one instead of returning a dead object.
QPointer<TfrmBuscaEndereco>& Compartilhado() {
    static QPointer<TfrmBuscaEndereco> frm;
    return frm;
}

} // namespace

// Walks the text by bytes and tries the table at each position. An accented letter takes several
// bytes in UTF-8, so the index moves by the length of the matched entry: "São" copies S, turns the
// two bytes of "ã" into a, and copies o, giving "Sao".
std::string RemoveAcentosEndereco(const std::string& pTexto) {
    std::string r;
    r.reserve(pTexto.size());
    for (size_t i = 0; i < pTexto.size();) {
        bool trocou = false;
        for (const auto& [acento, letra] : kAcentos)
            if (pTexto.compare(i, acento.size(), acento) == 0) {
                r += letra;
                i += acento.size();
                trocou = true;
                break;
            }
        // A byte that starts no table entry is copied as it is, so other multi-byte characters
        // pass through whole, one byte per turn.
        if (!trocou)
            r += pTexto[i++];
    }
    return r;
}

// Estado settles which connection is used, and the other two datasets take it from there. This
// relies on Estado being declared before them, as members are built in declaration order. The
// states are read here too, so the connection must be usable when the dialog is made.
TfrmBuscaEndereco::TfrmBuscaEndereco(TDbConnection* pConexao, QWidget* pParent)
    : QDialog(pParent), Estado(pConexao ? pConexao : &dmGeral().Db), Cidade(Estado.Connection()),
      Endereco(Estado.Connection()) {
    setObjectName("frmBuscaEndereco");
    setWindowTitle(QString::fromUtf8("Busca Cep pelo Endereço"));
    Estado.Name = "Estado";
    Cidade.Name = "Cidade";
    Endereco.Name = "Endereco";
    Estado.SQL().SetText("SELECT ESTADO, NOMEST FROM TD_EST ORDER BY ESTADO");
    Cidade.SQL().SetText("SELECT SIGEST, NOMCID, CODIGO FROM KV_MUN WHERE SIGEST = :SIGEST ORDER BY SIGEST, NOMCID");

    Paginas = new QTabWidget(this);
    auto* porEndereco = new QWidget(Paginas);
    auto* f1 = new QFormLayout(porEndereco);
    cbEstado = new QComboBox(porEndereco);
    cbEstado->setObjectName("cbEstado");
    cbCidade = new QComboBox(porEndereco);
    cbCidade->setObjectName("cbCidade");
    edEndereco = new QLineEdit(porEndereco);
    edEndereco->setObjectName("edEndereco");
    edBairro = new QLineEdit(porEndereco);
    edBairro->setObjectName("edBairro");
    f1->addRow("UF", cbEstado);
    f1->addRow("Cidade", cbCidade);
    f1->addRow(QString::fromUtf8("Endereço"), edEndereco);
    f1->addRow("Bairro", edBairro);
    auto* porCep = new QWidget(Paginas);
    auto* f2 = new QFormLayout(porCep);
    edCodCep = new QLineEdit(porCep);
    edCodCep->setObjectName("edCodCep");
    // Five characters here and three in edCodLog match the lengths PesquisaCep demands and the way
    // EscreveResultado splits CODCEP.
    edCodCep->setMaxLength(5);
    edCodLog = new QLineEdit(porCep);
    edCodLog->setObjectName("edCodLog");
    edCodLog->setMaxLength(3);
    edEnderecoCep = new QLineEdit(porCep);
    edEnderecoCep->setObjectName("edEnderecoCep");
    f2->addRow("Cep", edCodCep);
    f2->addRow("Logradouro", edCodLog);
    f2->addRow(QString::fromUtf8("Endereço"), edEnderecoCep);
    Paginas->addTab(porEndereco, QString::fromUtf8(kPaginaEndereco));
    Paginas->addTab(porCep, QString::fromUtf8(kPaginaCep));
    for (QLineEdit* e : {edEndereco, edBairro})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText moves the cursor to the end, so its place is kept and put back; otherwise
            // typing in the middle of a word would jump. setText does not fire textEdited, so the
            // handler does not call itself.
            const int c = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(c);
        });

    Grade = new QTableView(this);
    Grade->setObjectName("Grade");
    Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    FModelo = new TDataSetModel(Endereco, this);
    FModelo->SetColumns({"TIPLOG", "CODCEP", "NOMCID", "NOMLOG", "NOMBAI"});
    Grade->setModel(FModelo);
    // Runs after every opening of Endereco, since each search closes the query and opens it with
    // new SQL. Titles and the read-only mark are thus set again on the fields of the new result.
    Endereco.AfterOpen = [](TDataSet& q) {
        const std::pair<const char*, const char*> titulos[] = {
            {"TIPLOG", "Tipo"}, {"CODCEP", "Cep"}, {"NOMCID", "Cidade"}, {"NOMLOG", "Endereço"}, {"NOMBAI", "Bairro"}};
        for (const auto& [campo, titulo] : titulos)
            if (TField* f = q.FindField(campo)) {
                f->SetDisplayLabel(titulo);
                f->SetReadOnly(true);
            }
    };
    mmComple = new QPlainTextEdit(this);
    mmComple->setObjectName("mmComple");
    mmComple->setReadOnly(true);
    mmComple->setMaximumHeight(60);

    btBusca = new QPushButton("&Busca", this);
    btBusca->setObjectName("btBusca");
    btOK = new QPushButton("O&K", this);
    btOK->setObjectName("btOK");
    btCancelar = new QPushButton("&Cancelar", this);
    btCancelar->setObjectName("btCancelar");
    auto* botoes = new QHBoxLayout();
    botoes->addWidget(btBusca);
    botoes->addStretch();
    botoes->addWidget(btOK);
    botoes->addWidget(btCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(Paginas);
    principal->addWidget(Grade, 1);
    principal->addWidget(mmComple);
    principal->addLayout(botoes);
    resize(640, 460);

    // The window title follows the page. The '&' is removed because a tab text may carry a
    // shortcut mark that a title would show literally.
    connect(Paginas, &QTabWidget::currentChanged, this,
            [this](int i) { setWindowTitle(Paginas->tabText(i).remove('&')); });
    // activated fires on a choice by the user, not on setCurrentIndex, so filling the list below
    // does not load cities.
    connect(cbEstado, qOverload<int>(&QComboBox::activated), this,
            [this](int) { RunGuarded([this] { CarregaCidades(); }); });
    connect(btBusca, &QPushButton::clicked, this, [this] { RunGuarded([this] { Pesquisa(); }); });
    // OK and Cancel move the focus on first, so that a pending edit is taken.
    connect(btOK, &QPushButton::clicked, this, [this] {
        focusNextChild();
        accept();
    });
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        focusNextChild();
        reject();
    });
    connect(Grade, &QTableView::doubleClicked, this, [this] { accept(); });
    // Must come after setModel, which gives the view a new selection model. Rows count from 0 and
    // record numbers from 1, so grid row 0 moves Endereco to record 1; accepting the dialog then
    // takes the selected street.
    connect(Grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        if (i.isValid() && Endereco.Active())
            Endereco.SetRecNo(i.row() + 1);
        MostraComplemento();
    });

    Estado.Open();
    cbEstado->clear();
    for (Estado.First(); !Estado.Eof(); Estado.Next())
        cbEstado->addItem(QString::fromStdString(Estado.FieldByName("ESTADO").AsString()),
                          QString::fromStdString(Estado.FieldByName("ESTADO").AsString()));
    // Adding the first item to an empty combo selects it. With -1 nothing is chosen, which is what
    // PesquisaEndereco tests to ask for the state.
    cbEstado->setCurrentIndex(-1);
}

TfrmBuscaEndereco::~TfrmBuscaEndereco() = default;

// Reloads the cities of the chosen state. Each item shows the name and carries CODIGO as its data,
// the value PesquisaEndereco compares with CODMUN.
void TfrmBuscaEndereco::CarregaCidades() {
    cbCidade->clear();
    Cidade.Close();
    Cidade.ParamByName("SIGEST").SetAsString(cbEstado->currentData().toString().toStdString());
    Cidade.Open();
    for (Cidade.First(); !Cidade.Eof(); Cidade.Next())
        cbCidade->addItem(QString::fromStdString(Cidade.FieldByName("NOMCID").AsString()),
                          QString::fromStdString(Cidade.FieldByName("CODIGO").AsString()));
    // Leaves the city unchosen after each change of state, so a search cannot run on a city the
    // user did not pick.
    cbCidade->setCurrentIndex(-1);
}

void TfrmBuscaEndereco::MostraComplemento() {
    mmComple->setPlainText(Endereco.Active() && !Endereco.IsEmpty()
                               ? QString::fromStdString(Endereco.FieldByName("COMPLE").AsString())
                               : QString());
}

// The result tells whether a search ran, not whether it found streets: an empty result still gives
// true. A refused entry returns before Endereco is closed, so the earlier result stays in the
// grid.
bool TfrmBuscaEndereco::Pesquisa() {
    const bool achou = Paginas->currentIndex() == 0 ? PesquisaEndereco() : PesquisaCep();
    if (Endereco.Active() && !Endereco.IsEmpty()) {
        Endereco.First();
        Grade->selectRow(0);
    }
    // Called outright because selecting the row may not change the current row, and because an
    // empty result must clear the text.
    MostraComplemento();
    return achou;
}

bool TfrmBuscaEndereco::PesquisaEndereco() {
    if (cbEstado->currentIndex() < 0) {
        ExibeMensagem("É necessário informar o Estado!", "Aviso", TTipoMensagem::Aviso);
        cbEstado->setFocus();
        return false;
    }
    if (cbCidade->currentIndex() < 0) {
        ExibeMensagem("É necessário informar a Cidade!", "Aviso", TTipoMensagem::Aviso);
        cbCidade->setFocus();
        return false;
    }
    // Accents are taken from the typed text alone, not from the columns: "JOÃO" is searched as
    // "%JOAO%".
    const std::string rua = RemoveAcentosEndereco(TrimmedTextOf(edEndereco));
    const std::string bairro = RemoveAcentosEndereco(TrimmedTextOf(edBairro));
    Endereco.Close();
    // A blank street or district adds no condition. Its parameter is then absent from the SQL,
    // which is why the values below are set under the same tests.
    std::string sql = kResultado + " WHERE TRIM(BAI.CODMUN) = :CODMUN";
    if (!rua.empty())
        sql += " AND (LOG.NOMLOG LIKE :ENDERECO OR LOG.COMPLE LIKE :ENDERECO)";
    if (!bairro.empty())
        sql += " AND BAI.NOMBAI LIKE :BAIRRO";
    Endereco.SQL().SetText(sql + " ORDER BY MUN.NOMCID, LOG.NOMLOG");
    Endereco.ParamByName("CODMUN").SetAsString(cbCidade->currentData().toString().toStdString());
    if (!rua.empty())
        Endereco.ParamByName("ENDERECO").SetAsString("%" + rua + "%");
    if (!bairro.empty())
        Endereco.ParamByName("BAIRRO").SetAsString("%" + bairro + "%");
    Endereco.Open();
    return true;
}

bool TfrmBuscaEndereco::PesquisaCep() {
    const std::string cep = TrimmedTextOf(edCodCep), logradouro = TrimmedTextOf(edCodLog);
    // Shows the message, puts the focus on the entry at fault and returns false, so each check can
    // return its result directly.
    const auto recusa = [](QLineEdit* e, const char* texto) {
        ExibeMensagem(texto, "Aviso", TTipoMensagem::Aviso);
        e->setFocus();
        return false;
    };
    if (cep.empty())
        return recusa(edCodCep, "É necessário informar o Cep!");
    if (Length(cep) != 5)
        return recusa(edCodCep, "Informe cinco dígitos para o Cep!");
    if (!logradouro.empty() && Length(logradouro) != 3)
        return recusa(edCodLog, "Informe três dígitos para o Logradouro!");
    Endereco.Close();
    // Five digits alone search by prefix: "01310" becomes "01310%" and can bring many streets.
    // With the suffix "100" the full code "01310100" is compared for equality.
    Endereco.SQL().SetText(kResultado +
                           (logradouro.empty() ? " WHERE LOG.CODCEP LIKE :CODCEP" : " WHERE LOG.CODCEP = :CODCEP") +
                           " ORDER BY MUN.NOMCID, LOG.NOMLOG");
    Endereco.ParamByName("CODCEP").SetAsString(logradouro.empty() ? cep + "%" : cep + logradouro);
    Endereco.Open();
    return true;
}

// The postal code, suffix, street and district controls are read without a null test and must
// exist. When fields are to be written, the complement control must exist as well, since it is
// refreshed at the end.
bool TfrmBuscaEndereco::Executa(TDbEdit* pCep, TDbEdit* pCodLog, TDbEdit* pEndereco, TDbEdit* pComplemento,
                                TDbEdit* pBairro, bool pAtualizaCampos, bool pMostraMensagem, bool pPermiteDialogo) {
    // Drops the result of an earlier call. Without it, a dialog accepted without a search would
    // pass the previous street on to the fields.
    Endereco.Close();
    MostraComplemento();
    bool pesquisou = false;
    const std::string cep = Trim(pCep->text().toStdString());
    if (!cep.empty()) {
        // 1.
        Paginas->setCurrentIndex(1);
        // Set by hand because currentChanged does not fire when the page is already the current
        // one.
        setWindowTitle(QString::fromUtf8(kPaginaCep));
        edCodCep->setText(QString::fromStdString(cep));
        edCodLog->setText(QString::fromStdString(Trim(pCodLog->text().toStdString())));
        edEnderecoCep->setText(QString::fromStdString(Trim(pEndereco->text().toStdString())));
        edBairro->setText(QString::fromStdString(Trim(pBairro->text().toStdString())));
        // A complete code is searched directly, without the dialog, even when the dialog is not
        // permitted. If PesquisaCep refuses the entry, Executa ends with true, as for no search.
        if (!TrimmedTextOf(edCodLog).empty())
            pesquisou = PesquisaCep();
        else if (pPermiteDialogo)
            pesquisou = ShowModalDialog(*this) == QDialog::Accepted;
    } else if (pPermiteDialogo) {
        // 2.
        Paginas->setCurrentIndex(0);
        setWindowTitle(QString::fromUtf8(kPaginaEndereco));
        edEndereco->setText(QString::fromStdString(Trim(pEndereco->text().toStdString())));
        pesquisou = ShowModalDialog(*this) == QDialog::Accepted;
    }
    // 3.
    if (!pesquisou)
        return true;
    // 4.
    if (!Endereco.Active() || Endereco.IsEmpty()) {
        // Also reached when the dialog was accepted with no search made, as Endereco is then still
        // closed.
        if (pMostraMensagem)
            ExibeMensagem("Endereço/Cep não encontrado!", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    // 5.
    if (pAtualizaCampos)
        EscreveResultado(pCep, pCodLog, pEndereco, pComplemento, pBairro);
    return true;
}

void TfrmBuscaEndereco::EscreveResultado(TDbEdit* pCep, TDbEdit* pCodLog, TDbEdit* pEndereco, TDbEdit* pComplemento,
                                         TDbEdit* pBairro) {
    // The record to change is found through the field of the postal code control; without that
    // field nothing is written at all.
    TField* campo = pCep->Field();
    if (!campo)
        return;
    TDataSet& registro = campo->DataSet();
    EnsureEditing(registro);
    const std::string codcep = Endereco.FieldByName("CODCEP").AsString();
    const std::string comple = Endereco.FieldByName("COMPLE").AsString();
    // Splits CODCEP: "01310100" gives "01310" here and "100" for the suffix. The first part is
    // padded with zeros on the left, so "1310" would become "01310".
    Escreve(pCep, PreencheEsquerda(Trim(Copy(codcep, 1, 5)), U'0', 5));
    Escreve(pCodLog, Copy(codcep, 6, 3));
    Escreve(pEndereco, Endereco.FieldByName("NOMLOG").AsString());
    // The street's complement follows the one typed, after a blank; an empty one takes the street's alone.
    const std::string atual = Atual(pComplemento);
    if (atual.empty())
        Escreve(pComplemento, comple);
    else if (comple.find(atual) == std::string::npos)
        Escreve(pComplemento, atual + " " + comple);
    Escreve(pBairro, Endereco.FieldByName("NOMBAI").AsString());
    // Makes the controls show the values just set through their fields.
    for (TDbEdit* e : {pCep, pCodLog, pEndereco, pComplemento, pBairro})
        e->Refresh();
}

// Replaces the usual dialog keys: Enter moves to the next control instead of pressing a default
// button, and accepts when the grid has the focus. F4 searches and F12 accepts.
void TfrmBuscaEndereco::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F4:
        if (btBusca->isEnabled())
            RunGuarded([this] { Pesquisa(); });
        return;
    case Qt::Key_F12:
        accept();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focusWidget() == Grade)
            accept();
        else
            focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// The dialog has no parent, so it lives until LiberaBuscaEndereco deletes it.
TfrmBuscaEndereco& frmBuscaEndereco() {
    if (!Compartilhado())
        Compartilhado() = new TfrmBuscaEndereco();
    return *Compartilhado();
}

// Harmless when no dialog was made, as deleting null does nothing. References obtained earlier
// from frmBuscaEndereco are invalid afterwards.
void LiberaBuscaEndereco() {
    delete Compartilhado().data();
    Compartilhado() = nullptr;
}
