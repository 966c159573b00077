/*
 * Offers the additional services available for one product cell in a modal dialog and gives the
 * chosen ones back as semicolon-separated records. SugereServicos drives it: a count query decides
 * whether there is anything to offer, then the list query is opened, each row gets the item's
 * quantity, its limit and its total, and the dialog runs. While it is open, quantity edits go
 * through QTDSADChange, which keeps them within the limit and recomputes the total. OK collects
 * the ticked rows into Servicos, which SugereServicos moves out to its caller. The queries belong
 * to the data module behind dm_, not to the dialog.
 */
#include "sales/dialogs/KVFSUGSAD.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbGrid.h"
#include "sales/dialogs/KVDSUGSAD.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/TControlesDesligados.h"
#include "shared/base/KVUFuncoes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The opening width, and the floor that AjustaLargura keeps even where the screen is narrower.
constexpr int kLargura = 900;

// The columns the user never types into.
constexpr const char* kSomenteLeitura[] = {"DESSAD", "VALIDADE", "VALSAD", "DATINI", "DATFIM",
                                           "PERSAD", "VLRTOT",   "PERIOF", "FLGPES", "DOM_FLGPES"};

// The values of a chosen service's record, in their sequence.
constexpr const char* kCamposRegistro[] = {"QTDSAD", "VALSAD", "PERSAD",   "CODSAD",      "VALIDA", "TIPVAL",
                                           "DATINI", "DATFIM", "VALIDADE", "DESSAD",      "ACRMAX", "DESMIN",
                                           "PERIOF", "CODFIL", "SEQUEN",   "PERCOM_DSAD", "CODSEG"};

bool SomenteLeitura(const std::string& pCampo) {
    return std::any_of(std::begin(kSomenteLeitura), std::end(kSomenteLeitura),
                       [&](const char* c) { return vendalo::IdentificadorBanco(c) == pCampo; });
}

// The cell keys are texts in this schema ('UN', '00'): bound as texts.
void DefineCelula(TDbDataSet& q, const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                  const std::string& CODTAM) {
    q.ParamByName("FILMAT").SetAsString(FILMAT);
    q.ParamByName("CODMAT").SetAsString(CODMAT);
    q.ParamByName("CODCOR").SetAsString(CODCOR);
    q.ParamByName("CODTAM").SetAsString(CODTAM);
}

// Wide enough for every column of the grid, within the screen.
void AjustaLargura(QDialog& d, TDbGrid& g) {
    QTableView* v = g.View();
    const QMargins m = d.layout()->contentsMargins();
    // With margins of 9 + 9, a frame of 1, a row header of 20, columns of 1000 and a scroll bar of
    // 15 this gives 1055. A screen 1920 wide leaves it at 1055, one of 1024 cuts it to 1024, and
    // one of 800 still yields kLargura.
    const int colunas = m.left() + m.right() + 2 * v->frameWidth() + v->verticalHeader()->width() +
                        v->horizontalHeader()->length() + v->verticalScrollBar()->sizeHint().width();
    const QScreen* tela = d.screen();
    // Without a screen the limit is the wanted width itself, so nothing is cut.
    const int limite = tela ? tela->availableGeometry().width() : colunas;
    d.resize(std::max(kLargura, std::min(colunas, limite)), d.height());
}

} // namespace

TfrmSugestaoServicosAdicionais::TfrmSugestaoServicosAdicionais(QWidget* pParent)
    : QDialog(pParent), dm_(dmSugestaoServicosAdicionais()) {
    setObjectName("frmSugestaoServicosAdicionais");
    setWindowTitle(QString::fromUtf8("Sugestão de Serviços Adicionais "));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    gd_SugestaoSAV = new TDbGrid(this);
    gd_SugestaoSAV->setObjectName("gd_SugestaoSAV");
    gd_SugestaoSAV->SetDataSet(&dm_.qr_SugestaoSAV);
    // Tab-separated parts per column. VIRTUAL and QTDSAD are the two ending in F, and also the two
    // that kSomenteLeitura leaves out: keep both lists in step.
    for (const char* c :
         {"VIRTUAL\t6\tSelecionar\tF", "DESSAD\t30\tDescrição da~garantia\tT", "VALIDADE\t14\tValidade\tT",
          "DATINI\t10\tInício~da Validade\tT", "DATFIM\t10\tFim~da Validade\tT", "VALSAD\t12\tValor Unitário\tT",
          "PERSAD\t10\tPercentual~sobre Preço\tT", "QTDSAD\t10\tQuantidade\tF", "VLRTOT\t12\tValor Total\tT",
          "PERIOF\t10\tPercentual~de IOF\tT", "DOM_FLGPES\t12\tTipo de~Pessoa\tT"})
        gd_SugestaoSAV->Selected().Add(c);
    gd_SugestaoSAV->AllowInsert = false;
    gd_SugestaoSAV->AllowDelete = false;
    gd_SugestaoSAV->OnCalcCellColors = [](TDbGrid&, TField& f, TCellStyle& s, bool, TGridDrawState) {
        // The colour follows the flags that FormShow sets on the fields, so the editable columns
        // stand out.
        s.Brush = f.ReadOnly() ? clBtnFace : clWindow;
        s.FontColor = Qt::black;
    };
    // Only digits, backspace and tab are typed into the cells.
    gd_SugestaoSAV->SetKeyPressHandler([](QWidget*, char32_t& k) {
        // Separators and the minus sign are dropped too, so a typed quantity is a whole,
        // non-negative number.
        if (!((k >= U'0' && k <= U'9') || k == U'\b' || k == U'\t'))
            k = 0;
    });
    raiz->addWidget(gd_SugestaoSAV, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bt_OK = new QPushButton(QStringLiteral("O&K"), this);
    bt_OK->setObjectName("bt_OK");
    bt_OK->setToolTip(QStringLiteral("Confirma. Via teclado use F4"));
    bt_Cancela = new QPushButton(QStringLiteral("&Cancelar"), this);
    bt_Cancela->setObjectName("bt_Cancela");
    bt_Cancela->setToolTip(QStringLiteral("Cancela. Via teclado use Esc"));
    for (QPushButton* b : {bt_OK, bt_Cancela}) {
        // A focused button with autoDefault clicks itself on Enter. Without it the key reaches
        // keyPressEvent, which moves the focus on.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(bt_OK, &QPushButton::clicked, this, [this] { RunGuarded([this] { bt_OKClick(); }); });
    connect(bt_Cancela, &QPushButton::clicked, this, [this] { RunGuarded([this] { bt_CancelaClick(); }); });
    resize(kLargura, 320);
}

// A blank FILMAT or CODMAT answers false without touching the database; colour and size are not
// checked.
bool TfrmSugestaoServicosAdicionais::ExisteServicoSugerido(const std::string& FILMAT, const std::string& CODMAT,
                                                           const std::string& CODTAM, const std::string& CODCOR) {
    if (Trim(FILMAT).empty() || Trim(CODMAT).empty())
        return false;
    TDbDataSet& q = dm_.qrExisteSAD;
    q.Close();
    // Colour comes before size here, while the public methods take size first. All four are
    // strings, so a swap would compile unnoticed.
    DefineCelula(q, FILMAT, CODMAT, CODCOR, CODTAM);
    q.Open();
    const bool existe = q.FieldByName("QTD").AsInteger() > 0;
    q.Close();
    return existe;
}

// Null with Encontrou false means there was nothing to suggest. Null with Encontrou true means the
// dialog was cancelled, or confirmed with no usable row. Otherwise the caller owns a list with at
// least one record.
std::unique_ptr<std::vector<std::string>>
TfrmSugestaoServicosAdicionais::SugereServicos(const std::string& FILMAT, const std::string& CODMAT,
                                               const std::string& CODTAM, const std::string& CODCOR,
                                               const std::string& Quantidade, bool& Encontrou) {
    Encontrou = false;
    if (!ExisteServicoSugerido(FILMAT, CODMAT, CODTAM, CODCOR))
        return nullptr;
    TDbDataSet& q = dm_.qr_SugestaoSAV;
    q.Close();
    DefineCelula(q, FILMAT, CODMAT, CODCOR, CODTAM);
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        return nullptr;
    }
    Encontrou = true;
    {
        // The block ends this guard before the dialog is shown, when the grid must follow the
        // dataset again.
        TControlesDesligados sem(q);
        TField& qtd = q.FieldByName("QTDSAD");
        // The limit is not known yet: the typed-quantity handler waits for the rows to be filled.
        qtd.OnChange = nullptr;
        for (q.First(); !q.Eof(); q.Next()) {
            q.Edit();
            qtd.SetAsString(Quantidade);
            // The limit is cut, not rounded: a quantity of 2.9 gives 2, the same whole units that
            // CalculaTotal charges.
            q.FieldByName("QTDSADORI").SetAsInteger(static_cast<int>(qtd.AsFloat()));
            CalculaTotal(q);
            q.Post();
        }
        qtd.OnChange = [this](TField& f) { QTDSADChange(f); };
        q.First();
    }
    // An OK with nothing chosen leaves an empty vector behind, so each showing starts from null.
    Servicos.reset();
    std::unique_ptr<std::vector<std::string>> lista;
    try {
        if (ExibeDialogo(*this) == QDialog::Accepted)
            lista = std::move(Servicos);
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
    return lista;
}

// Qt also sends this event when a minimized window is restored, so FormShow must bear being
// repeated.
void TfrmSugestaoServicosAdicionais::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    RunGuarded([this] { FormShow(); });
}

void TfrmSugestaoServicosAdicionais::FormShow() {
    TDataSet& q = dm_.qr_SugestaoSAV;
    if (!q.Active())
        return;
    // Flags are set both ways on every field, and only after SugereServicos has filled the rows.
    for (int i = 0; i < q.FieldCount(); ++i)
        q.Fields(i).SetReadOnly(SomenteLeitura(q.Fields(i).FieldName()));
    DefineFormatoCampo(q.FieldByName("PERSAD"), 12, 2, false, 2);
    DefineFormatoCampo(q.FieldByName("VLRTOT"), 12, 2, false, 2);
    DefineFormatoCampo(q.FieldByName("PERCOM_DSAD"), 6, 4, false, 4);
    gd_SugestaoSAV->ApplySelected();
    AjustaLargura(*this, *gd_SugestaoSAV);
    if (!q.IsEmpty() && gd_SugestaoSAV->isEnabled() && gd_SugestaoSAV->isVisible()) {
        gd_SugestaoSAV->setFocus();
        gd_SugestaoSAV->SetSelectedField("QTDSAD");
    }
    // The cursor on the quantity does not scroll the tick column out of sight.
    gd_SugestaoSAV->View()->horizontalScrollBar()->setValue(0);
}

// The dataset must already be in edit mode. With PRECOV 250, PERSAD 10 and 3 units the total is
// 250 * 10 / 100 * 3 = 75; a VALSAD of 20 makes it 60 instead. With neither percentage nor unit
// value it is 0. The inputs are rounded to two places, the product is not.
void TfrmSugestaoServicosAdicionais::CalculaTotal(TDataSet& pDados) {
    const double P = ArredondaValor(pDados.FieldByName("PERSAD").AsFloat(), 2);
    const double V = ArredondaValor(pDados.FieldByName("VALSAD").AsFloat(), 2);
    const double R = ArredondaValor(pDados.FieldByName("PRECOV").AsFloat(), 2);
    const int Q = static_cast<int>(pDados.FieldByName("QTDSAD").AsFloat());
    double total = 0;
    if (R != 0 && P != 0)
        total = R * P / 100 * Q;
    // A unit value takes precedence over a percentage.
    if (V != 0)
        total = Q * V;
    TField& f = pDados.FieldByName("VLRTOT");
    // VLRTOT is read-only to the user once FormShow has run, so the flag is lifted for this write
    // and put back as found.
    const bool somenteLeitura = f.ReadOnly();
    f.SetReadOnly(false);
    f.SetAsFloat(total);
    f.SetReadOnly(somenteLeitura);
}

// With a limit of 3, typing 5 warns and writes 3. That write calls the handler again, 3 > 3 fails,
// and the inner call computes the total, so the outer one just returns.
void TfrmSugestaoServicosAdicionais::QTDSADChange(TField& pCampo) {
    TDataSet& q = pCampo.DataSet();
    const int limite = q.FieldByName("QTDSADORI").AsInteger();
    if (pCampo.AsFloat() > limite) {
        ExibeMensagem("A quantidade do serviço adicional não pode ser maior que a quantidade do item de orçamento.",
                      "Aviso", TTipoMensagem::Aviso);
        // Through this same handler again, which recomputes the total.
        pCampo.SetAsInteger(limite);
        return;
    }
    CalculaTotal(q);
}

// Values are told apart by position alone, so the order of kCamposRegistro is part of the format.
// The last value is followed by a semicolon too.
std::string TfrmSugestaoServicosAdicionais::RegistroServico(TDataSet& pDados) {
    std::string registro;
    for (const char* c : kCamposRegistro)
        registro += pDados.FieldByName(c).AsString() + ";";
    return registro;
}

void TfrmSugestaoServicosAdicionais::bt_OKClick() {
    // F4 arrives with the focus still in a cell; taking it away lets the cell editor hand over its
    // text before the post.
    if (QWidget* foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        foco->clearFocus();
    TDataSet& q = dm_.qr_SugestaoSAV;
    if (IsEditing(q))
        q.Post();
    Servicos = std::make_unique<std::vector<std::string>>();
    {
        TControlesDesligados sem(q);
        // A ticked row with quantity 0 is left out.
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("VIRTUAL").AsString() == "T" && q.FieldByName("QTDSAD").AsFloat() > 0)
                Servicos->push_back(RegistroServico(q));
        q.First();
    }
    done(Servicos->empty() ? QDialog::Rejected : QDialog::Accepted);
}

void TfrmSugestaoServicosAdicionais::bt_CancelaClick() {
    done(QDialog::Rejected);
}

void TfrmSugestaoServicosAdicionais::keyPressEvent(QKeyEvent* pEvento) {
    switch (pEvento->key()) {
    case Qt::Key_F4:
        if (bt_OK->isEnabled())
            RunGuarded([this] { bt_OKClick(); });
        return;
    case Qt::Key_Escape:
        // Escape closes the dialog even while the cancel button is disabled.
        if (bt_Cancela->isEnabled())
            RunGuarded([this] { bt_CancelaClick(); });
        else
            reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(pEvento);
    }
}

// The caller gets a reference, not ownership, and must not delete the dialog.
TfrmSugestaoServicosAdicionais& frmSugestaoServicosAdicionais() {
    return JanelaPesquisa<TfrmSugestaoServicosAdicionais>("TfrmSugestaoServicosAdicionais");
}
