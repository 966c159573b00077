#include "sales/products/KVFLCTIN.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/products/KVDLCTIN.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/FuncoesTela.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

bool Marcada(TDataSet& pDados) {
    return pDados.FieldByName("VIRTUAL").AsString() == "T";
}

void EncerraEdicao(TDataSet& pDados) {
    if (pDados.State() == dsEdit || pDados.State() == dsInsert)
        pDados.Post();
}

} // namespace

TfrmAchaTinta::TfrmAchaTinta(QWidget* pParent) : TDialogoPesquisa(pParent), dm_(dmAchaTinta()) {
    setObjectName("frmAchaTinta");
    setWindowTitle(QStringLiteral("Pesquisa Tintas"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* gbNome = new QGroupBox(QStringLiteral("&Nome do produto:"), this);
    auto* ln = new QGridLayout(gbNome);
    ed_DesMatInicia = new QLineEdit(gbNome);
    ed_DesMatInicia->setObjectName("ed_DesMatInicia");
    ed_DesMatContem = new QLineEdit(gbNome);
    ed_DesMatContem->setObjectName("ed_DesMatContem");
    for (QLineEdit* e : {ed_DesMatInicia, ed_DesMatContem}) {
        e->setMaxLength(30);
        // typed in upper case, as the comparison is
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const int cursor = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(cursor);
        });
    }
    ln->addWidget(new QLabel(QStringLiteral("Inicia com"), gbNome), 0, 0);
    ln->addWidget(ed_DesMatInicia, 0, 1);
    ln->addWidget(new QLabel(QStringLiteral("Contém"), gbNome), 1, 0);
    ln->addWidget(ed_DesMatContem, 1, 1);
    topo->addWidget(gbNome, 1);
    auto* botoes = new QVBoxLayout;
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    btPesquisar->setToolTip(QStringLiteral("Localiza produtos conforme os dados informados. Via teclado use F4."));
    btOK = new QPushButton(QStringLiteral("   O&K"), this);
    btOK->setToolTip(QStringLiteral("Escolhe o produto. Via teclado use F12"));
    for (QPushButton* b : {btPesquisar, btOK}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    topo->addLayout(botoes);
    raiz->addLayout(topo);
    // an error of the search or of OK (a tint system code out of range) is shown, the dialog stays
    connect(btPesquisar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(btOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btOKClick(); }); });

    gdTintas = new TDbGrid(this);
    gdTintas->setObjectName("gdTintas");
    gdTintas->SetDataSet(&dm_.qr_Tinta);
    for (const char* c : {"VIRTUAL\t10\tSelecionar\tF", "QTDITE\t10\tQuantidade\tF", "DESMAT\t30\tDescrição\tT",
                          "ESPMAT\t30\tEspecificação\tT", "PRECOV_TIN\t10\tPreço de Venda\tT"})
        gdTintas->Selected().Add(c);
    gdTintas->ApplySelected();
    gdTintas->OnCalcCellColors = [](TDbGrid&, TField& f, TCellStyle& s, bool, TGridDrawState) {
        s.Brush = UpperCase(f.FieldName()) == "QTDITE" && Marcada(f.DataSet()) ? clInfoBk : clBtnFace;
        s.FontColor = Qt::black;
    };
    connect(gdTintas->View(), &QTableView::clicked, this, [this](const QModelIndex&) {
        if (TField* f = gdTintas->SelectedField(); f && UpperCase(f->FieldName()) == "VIRTUAL")
            MarcaLinha();
    });
    connect(gdTintas->View(), &QTableView::doubleClicked, this, [this] {
        TDataSet& q = dm_.qr_Tinta;
        if (!q.Active() || q.IsEmpty())
            return;
        if (!Marcada(q))
            MarcaLinha();
        btOKClick();
    });
    raiz->addWidget(gdTintas, 1);

    TSearchKeyActions teclas;
    teclas.Search = [this] { btPesquisarClick(); };
    teclas.Confirm = [this] { btOKClick(); };
    teclas.CanConfirm = [this] { return btOK->isEnabled(); };
    teclas.Close = [this] { reject(); };
    teclas.OtherKey = [this](int pTecla, Qt::KeyboardModifiers pMod) {
        if ((pMod & ~Qt::KeypadModifier) != Qt::NoModifier || QApplication::focusWidget() != gdTintas->View())
            return false;
        if (pTecla == Qt::Key_Space) {
            MarcaLinha();
            return true;
        }
        if ((pTecla == Qt::Key_Return || pTecla == Qt::Key_Enter) && btOK->isEnabled()) {
            if (dm_.qr_Tinta.Active() && !dm_.qr_Tinta.IsEmpty() && !Marcada(dm_.qr_Tinta))
                MarcaLinha();
            btOKClick();
            return true;
        }
        return false;
    };
    InstalaTeclas(std::move(teclas));
    resize(820, 480);
}

TfrmAchaTinta::~TfrmAchaTinta() = default;

bool TfrmAchaTinta::SelecionaTintas(TStringList& pReferencias, TStringList& pLinhas, TEnumTintometrico& pSistema,
                                    const std::string& pQuantidade, const std::string& pFilPre,
                                    const std::string& pCodPre) {
    referencias_ = &pReferencias;
    linhas_ = &pLinhas;
    sistema_ = &pSistema;
    quantidade_ = pQuantidade;
    filPre_ = pFilPre;
    codPre_ = pCodPre;
    struct TFecha {
        TfrmAchaTinta& f;
        ~TFecha() {
            f.dm_.qr_Tinta.Close();
            f.referencias_ = f.linhas_ = nullptr;
            f.sistema_ = nullptr;
        }
    } fecha{*this};
    pReferencias.Clear();
    pLinhas.Clear();
    referenciaPadrao_ = dm_.ReferenciaPadrao();
    const bool ok = ShowModalDialog(*this) == QDialog::Accepted;
    if (!ok) {
        pReferencias.Clear();
        pLinhas.Clear();
    }
    return ok;
}

void TfrmAchaTinta::showEvent(QShowEvent* pEvento) {
    TDialogoPesquisa::showEvent(pEvento);
    if (!pEvento->spontaneous())
        ed_DesMatInicia->setFocus();
}

void TfrmAchaTinta::btPesquisarClick() {
    if (QWidget* w = focusWidget())
        w->clearFocus();
    TDataSet& q = dm_.qr_Tinta;
    q.Close();
    double quantidade = 0;
    if (!TryStrToFloat(Trim(quantidade_), quantidade))
        quantidade = 1;
    dm_.MontaPesquisa(Trim(ed_DesMatInicia->text().toStdString()), Trim(ed_DesMatContem->text().toStdString()),
                      quantidade, filPre_, codPre_);
    dm_.qr_Tinta.Open();
    for (int i = 0; i < q.FieldCount(); ++i) {
        TField& f = q.Fields(i);
        const std::string nome = UpperCase(f.FieldName());
        f.SetReadOnly(nome != "VIRTUAL" && nome != "QTDITE");
    }
    DefineFormatoCampo(q.FieldByName("QTDITE"), 12, 4, false, 0);
    DefineFormatoCampo(q.FieldByName("PRECOV_TIN"), 12, 2, false, 0);
    // a quantity of 0 is refused: the row keeps the one it had
    q.FieldByName("QTDITE").OnValidate = [](TField& f) {
        if (f.AsCurrency() == Currency())
            throw EAbort("");
    };
    gdTintas->ApplySelected();
    if (q.IsEmpty()) {
        q.Close();
        ExibeMensagem("Nenhuma tinta satisfaz a condição", "Erro", 0);
        ed_DesMatInicia->setFocus();
        return;
    }
    gdTintas->View()->setFocus();
}

void TfrmAchaTinta::MarcaLinha() {
    TDataSet& q = dm_.qr_Tinta;
    if (!q.Active() || q.IsEmpty())
        return;
    const bool marcada = Marcada(q);
    if (q.State() != dsEdit && q.State() != dsInsert)
        q.Edit();
    q.FieldByName("VIRTUAL").SetAsString(marcada ? "F" : "T");
    q.Post();
}

void TfrmAchaTinta::btOKClick() {
    if (QWidget* w = focusWidget())
        w->clearFocus();
    TDataSet& q = dm_.qr_Tinta;
    if (!q.Active() || q.IsEmpty()) {
        ExibeMensagem("Nenhuma tinta foi selecionada", "Erro", 0);
        return;
    }
    EncerraEdicao(q);
    if (!referencias_ || !linhas_ || !sistema_)
        return;
    referencias_->Clear();
    linhas_->Clear();
    // the lists hold formulas only after an OK that closes the dialog
    auto recusa = [this](const char* pMensagem) {
        referencias_->Clear();
        linhas_->Clear();
        ExibeMensagem(pMensagem, "Aviso", 1);
    };
    const int atual = q.RecNo();
    struct TVolta {
        TDataSet& q;
        int atual;
        ~TVolta() {
            if (q.Active() && !q.IsEmpty())
                q.SetRecNo(atual);
        }
    } volta{q, atual};
    bool primeira = true;
    TEnumTintometrico sistema = TEnumTintometrico::TEnumTintometrico_Nenhum;
    for (q.First(); !q.Eof(); q.Next()) {
        if (!Marcada(q))
            continue;
        const TEnumTintometrico daLinha = TEnum::TintometricoFromInt(q.FieldByName("SISTIN").AsInteger());
        if (primeira) {
            sistema = daLinha;
            primeira = false;
        }
        if (daLinha != sistema) {
            recusa("Não é permitido adicionar tintas de dois sistemas tintométricos diferentes no mesmo orçamento.");
            return;
        }
        if (q.FieldByName("PRECOV_TIN").AsFloat() <= 0) {
            recusa("Não é permitido adicionar tintas sem preço de venda definido.");
            return;
        }
        referencias_->Add(referenciaPadrao_);
        std::string linha;
        for (const char* c :
             {"CODFIL", "SEQUEN", "DESMAT", "ESPMAT", "QTDITE", "PRECOV_TIN", "PESBRU_TIN", "PESLIQ_TIN"})
            linha += (linha.empty() ? "" : ";") + q.FieldByName(c).AsString();
        linhas_->Add(linha);
    }
    *sistema_ = sistema;
    accept();
}

void RegistraJanelaAchaTinta() {
    if (!FormularioRegistrado("TfrmAchaTinta"))
        RegistraJanela<TfrmAchaTinta>("TfrmAchaTinta");
}

TfrmAchaTinta& frmAchaTinta() {
    RegistraJanelaAchaTinta();
    return static_cast<TJanelaAplicacao<TfrmAchaTinta>&>(CriaFormulario("TfrmAchaTinta")).Formulario();
}
