/*
 * Searches for paints, lets the user mark several with a quantity each, and hands them back as two
 * parallel string lists plus their common tint system. SelecionaTintas keeps pointers to the
 * caller's variables while the modal dialog runs; btPesquisarClick turns the filter boxes into the
 * query, and btOKClick checks the marked rows and fills the lists. The open query is the shared
 * state: marks live in its VIRTUAL field and quantities in QTDITE, so a new search discards both.
 * The lists keep their contents only after an OK that closes the dialog.
 */
#include "sales/products/KVFLCTIN.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVDLCTIN.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/FuncoesTela.h"
#include "sales/ui/ServicosPesquisa.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Reads the current row only; any value other than "T", an empty one included, counts as not
// marked.
bool Marcada(TDataSet& pDados) {
    return pDados.FieldByName("VIRTUAL").AsString() == "T";
}

// Writes a pending edit into the row, so that a value just typed counts before the rows are
// walked.
void EncerraEdicao(TDataSet& pDados) {
    if (IsEditing(pDados))
        pDados.Post();
}

} // namespace

TfrmAchaTinta::TfrmAchaTinta(QWidget* pParent) : TDialogoPesquisa(pParent), dm_(dmAchaTinta()) {
    setObjectName("frmAchaTinta");
    setWindowTitle(QStringLiteral("Pesquisa Tintas"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    pcFiltros = new QTabWidget(this);
    pcFiltros->setObjectName("pcFiltros");
    auto* tsGeral = new QWidget(pcFiltros);
    tsGeral->setObjectName("tsGeral");
    auto* geral = new QGridLayout(tsGeral);
    cb_Ordenar = new QComboBox(tsGeral);
    cb_Ordenar->setObjectName("cb_Ordenar");
    // The order of the items matters: btPesquisarClick passes the index of the chosen one as the
    // sort order, so it must match Ordens().
    for (const TdmAchaTinta::TOrdem& o : TdmAchaTinta::Ordens())
        cb_Ordenar->addItem(QString::fromUtf8(o.Texto));
    auto* ordem = new QHBoxLayout;
    ordem->addWidget(new QLabel(QStringLiteral("Ordenar por:"), tsGeral));
    ordem->addWidget(cb_Ordenar);
    ordem->addStretch();
    geral->addLayout(ordem, 0, 0, 1, 4);
    // the eight text groups, four to a row
    auto grupo = [&](int pPosicao, const char* pTitulo, const char* pColuna, const char* pNome, QLineEdit*& pInicia,
                     QLineEdit*& pContem) {
        auto* gb = new QGroupBox(QString::fromUtf8(pTitulo), tsGeral);
        auto* lg = new QGridLayout(gb);
        pInicia = new QLineEdit(gb);
        pInicia->setObjectName(QString("ed_%1Inicia").arg(pNome));
        pContem = new QLineEdit(gb);
        pContem->setObjectName(QString("ed_%1Contem").arg(pNome));
        for (QLineEdit* e : {pInicia, pContem}) {
            e->setMaxLength(30);
            // typed in upper case, as the comparison is
            connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
                // setText puts the cursor at the end, which would disturb typing in the middle of
                // a word, so its place is kept and restored. setText does not emit textEdited, so
                // the slot does not call itself.
                const int cursor = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(cursor);
            });
        }
        lg->addWidget(new QLabel(QStringLiteral("Inicia com"), gb), 0, 0);
        lg->addWidget(pInicia, 0, 1);
        lg->addWidget(new QLabel(QStringLiteral("Contém"), gb), 1, 0);
        lg->addWidget(pContem, 1, 1);
        // Row 0 holds the sort order, so the groups start at row 1. Position 5 goes to row 1 + 5 /
        // 4 = 2, column 5 % 4 = 1.
        geral->addWidget(gb, 1 + pPosicao / 4, pPosicao % 4);
        // The search walks this list, so a group made through this helper takes part in the filter
        // with no further code. Both edits must already exist here, since their pointers are
        // copied.
        grupos_.push_back({pColuna, pInicia, pContem});
    };
    grupo(0, "&Descrição do produto da tinta:", "DESCRI", "Descri", ed_DescriInicia, ed_DescriContem);
    grupo(1, "&Descrição do grupo:", "DESGRU", "DesGru", ed_DesGruInicia, ed_DesGruContem);
    grupo(2, "&Nome da cor:", "NOMCOR", "NomCor", ed_NomCorInicia, ed_NomCorContem);
    grupo(3, "&Descrição da cor:", "DESCOR", "DesCor", ed_DesCorInicia, ed_DesCorContem);
    grupo(4, "&Descrição da base:", "DESBAS", "DesBas", ed_DesBasInicia, ed_DesBasContem);
    grupo(5, "&Descrição da embalagem:", "DESEMB", "DesEmb", ed_DesEmbInicia, ed_DesEmbContem);
    grupo(6, "&Nome do produto:", "DESMAT", "DesMat", ed_DesMatInicia, ed_DesMatContem);
    grupo(7, "&Especificação:", "ESPMAT", "EspMat", ed_EspMatInicia, ed_EspMatContem);
    pcFiltros->addTab(tsGeral, QStringLiteral("&Geral"));

    auto* tsOutros = new QWidget(pcFiltros);
    tsOutros->setObjectName("tsOutros");
    auto* outros = new QGridLayout(tsOutros);
    ck_SistemaTintometrico = new QCheckBox(QStringLiteral("&Sistema Tintométrico:"), tsOutros);
    ck_SistemaTintometrico->setObjectName("ck_SistemaTintometrico");
    cb_SistemaTintometrico = new TMappedComboBox(tsOutros);
    cb_SistemaTintometrico->setObjectName("cb_SistemaTintometrico");
    // Set by hand to match the unticked box, because toggled is emitted only on a change and not
    // for the starting state.
    cb_SistemaTintometrico->setEnabled(false);
    cb_SistemaTintometrico->setStyleSheet(QStringLiteral("background-color: #f0f0f0;"));
    // Ticking opens the combo and moves the focus to it; unticking also drops the choice, so no
    // hidden value remains.
    connect(ck_SistemaTintometrico, &QCheckBox::toggled, this, [this](bool pLigado) {
        cb_SistemaTintometrico->setEnabled(pLigado);
        cb_SistemaTintometrico->setStyleSheet(pLigado ? QStringLiteral("background-color: #ffffe1;")
                                                      : QStringLiteral("background-color: #f0f0f0;"));
        if (pLigado)
            cb_SistemaTintometrico->setFocus();
        else
            cb_SistemaTintometrico->setCurrentIndex(-1);
    });
    outros->addWidget(ck_SistemaTintometrico, 0, 0);
    outros->addWidget(cb_SistemaTintometrico, 0, 1);
    outros->setRowStretch(1, 1);
    outros->setColumnStretch(2, 1);
    pcFiltros->addTab(tsOutros, QStringLiteral("&Outros Filtros"));
    topo->addWidget(pcFiltros, 1);

    auto* botoes = new QVBoxLayout;
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    btPesquisar->setObjectName("btPesquisar");
    btPesquisar->setToolTip(QStringLiteral("Localiza produtos conforme os dados informados. Via teclado use F4."));
    btOK = new QPushButton(QStringLiteral("   O&K"), this);
    btOK->setObjectName("btOK");
    btOK->setToolTip(QStringLiteral("Escolhe o produto. Via teclado use F12"));
    for (QPushButton* b : {btPesquisar, btOK}) {
        // Push buttons in a QDialog are auto-default, so Enter in a filter box would press one of
        // them; the keys are handled by the actions installed below.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    topo->addLayout(botoes);
    raiz->addLayout(topo);
    // an error of the search or of OK (a tint system code out of range) is shown, the dialog stays
    connect(btPesquisar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(btOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btOKClick(); }); });

    auto* resultado = new QHBoxLayout;
    auto* barra = new QToolBar(this);
    barra->setObjectName("tbTintas");
    barra->setOrientation(Qt::Vertical);
    auto marcacao = [&](const char* pNome, const char* pTexto, const char* pDica, void (TfrmAchaTinta::*pAcao)()) {
        auto* b = new QToolButton(barra);
        b->setObjectName(pNome);
        b->setText(QString::fromUtf8(pTexto));
        b->setToolTip(QString::fromUtf8(pDica));
        barra->addWidget(b);
        // pAcao is captured by value because it is a parameter of the helper and is gone by the
        // time the button is clicked.
        connect(b, &QToolButton::clicked, this, [this, pAcao] { (this->*pAcao)(); });
        return b;
    };
    bt_InvSelecao =
        marcacao("bt_InvSelecao", "Inverte", "Inverte a seleção das compras na grade.", &TfrmAchaTinta::InverteSelecao);
    bt_MarcaTodos = marcacao("bt_MarcaTodos", "Todas", "Marca todas as compras  na grade.", &TfrmAchaTinta::MarcaTodas);
    bt_DesmarcaTodos = marcacao("bt_DesmarcaTodos", "Nenhuma", "Desmarca todas as compras selecionadas na grade.",
                                &TfrmAchaTinta::DesmarcaTodas);
    resultado->addWidget(barra);

    gdTintas = new TDbGrid(this);
    gdTintas->setObjectName("gdTintas");
    gdTintas->SetDataSet(&dm_.qr_Tinta);
    // Each entry holds field, width, title and a read-only flag, separated by tabs. Only the mark
    // and the quantity carry F, the same two fields btPesquisarClick leaves writable.
    for (const char* c : {"VIRTUAL\t10\tSelecionar\tF", "QTDITE\t10\tQuantidade\tF", "DESMAT\t30\tDescrição\tT",
                          "ESPMAT\t30\tEspecificação\tT", "PRECOV_TIN\t10\tPreço de Venda\tT", "DESCRI\t40\tProduto\tT",
                          "DESGRU\t25\tGrupo\tT", "NOMCOR\t50\tNome da Cor\tT", "DESCOR\t45\tDescrição da Cor\tT",
                          "DESBAS\t8\tBase\tT", "DESEMB\t12\tEmbalagem\tT", "DESC_SISTIN\t12\tSistema~Tintométrico\tT"})
        gdTintas->Selected().Add(c);
    gdTintas->SetMinTitleLines(2);
    gdTintas->ApplySelected();
    gdTintas->OnCalcCellColors = [](TDbGrid&, TField& f, TCellStyle& s, bool, TGridDrawState) {
        // Highlights the quantity only on marked rows, the ones whose quantity is taken on OK.
        s.Brush = UpperCase(f.FieldName()) == "QTDITE" && Marcada(f.DataSet()) ? clInfoBk : clBtnFace;
        s.FontColor = Qt::black;
    };
    connect(gdTintas->View(), &QTableView::clicked, this, [this](const QModelIndex&) {
        if (TField* f = gdTintas->SelectedField(); f && UpperCase(f->FieldName()) == "VIRTUAL")
            MarcaLinha();
    });
    // MarcaLinha toggles, so it is called only for an unmarked row; otherwise the double click
    // would remove the mark. OK then takes each marked row, not just this one.
    connect(gdTintas->View(), &QTableView::doubleClicked, this, [this] {
        TDataSet& q = dm_.qr_Tinta;
        if (!q.Active() || q.IsEmpty())
            return;
        if (!Marcada(q))
            MarcaLinha();
        btOKClick();
    });
    resultado->addWidget(gdTintas, 1);
    raiz->addLayout(resultado, 1);

    TSearchKeyActions teclas;
    teclas.Search = [this] { btPesquisarClick(); };
    teclas.Confirm = [this] { btOKClick(); };
    teclas.CanConfirm = [this] { return btOK->isEnabled(); };
    teclas.Close = [this] { reject(); };
    teclas.OtherKey = [this](int pTecla, Qt::KeyboardModifiers pMod) {
        // Keypad Enter carries the keypad modifier, so that one is ignored in the test. Away from
        // the grid the key is left alone, which lets a space be typed in the filter boxes.
        if ((pMod & ~Qt::KeypadModifier) != Qt::NoModifier || QApplication::focusWidget() != gdTintas->View())
            return false;
        if (pTecla == Qt::Key_Space) {
            MarcaLinha();
            return true;
        }
        // Like the double click, Enter adds the current row to the selection if it is not marked
        // yet and then confirms.
        if ((pTecla == Qt::Key_Return || pTecla == Qt::Key_Enter) && btOK->isEnabled()) {
            if (dm_.qr_Tinta.Active() && !dm_.qr_Tinta.IsEmpty() && !Marcada(dm_.qr_Tinta))
                MarcaLinha();
            btOKClick();
            return true;
        }
        return false;
    };
    InstalaTeclas(std::move(teclas));
    resize(1100, 600);
}

TfrmAchaTinta::~TfrmAchaTinta() = default;

bool TfrmAchaTinta::SelecionaTintas(TStringList& pReferencias, TStringList& pLinhas, TEnumTintometrico& pSistema,
                                    const std::string& pQuantidade, const std::string& pFilPre,
                                    const std::string& pCodPre) {
    // Only addresses are kept, so the caller's lists and system variable must live until this call
    // returns. btOKClick writes through them while the dialog is open.
    referencias_ = &pReferencias;
    linhas_ = &pLinhas;
    sistema_ = &pSistema;
    quantidade_ = pQuantidade;
    filPre_ = pFilPre;
    codPre_ = pCodPre;
    // The destructor runs on return and on an exception alike. With the pointers null again, a
    // later btOKClick outside this call returns without writing anything.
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
    // Read once per call; btOKClick adds this same reference for each paint it accepts.
    referenciaPadrao_ = dm_.ReferenciaPadrao();
    const bool ok = ShowModalDialog(*this) == QDialog::Accepted;
    // After a cancel the caller gets empty lists, and pSistema keeps the value it came with,
    // because only a successful OK writes it.
    if (!ok) {
        pReferencias.Clear();
        pLinhas.Clear();
    }
    return ok;
}

void TfrmAchaTinta::showEvent(QShowEvent* pEvento) {
    TDialogoPesquisa::showEvent(pEvento);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Going on then would reset the tab and the focus in the middle of the user's work.
    if (pEvento->spontaneous())
        return;
    TStringList sistemas;
    dmDominio().CarregaCombo(sistemas, 153, "CODARQ = 'TIN' AND NOMCPO = 'SISTIN'");
    // SetItems replaces the list, so the earlier choice is saved first and set again if the box is
    // still ticked.
    const std::string escolhido = cb_SistemaTintometrico->Value();
    cb_SistemaTintometrico->SetItems(sistemas);
    if (ck_SistemaTintometrico->isChecked())
        cb_SistemaTintometrico->SetValue(escolhido);
    else
        cb_SistemaTintometrico->setCurrentIndex(-1);
    pcFiltros->setCurrentIndex(0);
    TGridIniAttributes& a = gdTintas->IniAttributes();
    a.Enabled = true;
    a.FileName = ObtemArquivoIni();
    // The section joins both object names and the user's alias, "_frmAchaTintagdTintas" followed
    // by the alias, so users sharing one file keep separate grid layouts.
    a.SectionName = "_" + objectName().toStdString() + gdTintas->objectName().toStdString() +
                    Servico<IServicosPesquisa>().ApelidoUsuario();
    gdTintas->LoadFromIniFile();
    ed_DescriInicia->setFocus();
}

// QDialog sends accept and reject through done, so the layout is saved either way. The query is
// still open here, as SelecionaTintas closes it only after the dialog returns; with no search open
// nothing is saved.
void TfrmAchaTinta::done(int pResultado) {
    if (gdTintas->IniAttributes().Enabled && dm_.qr_Tinta.Active())
        gdTintas->SaveToIniFile();
    TDialogoPesquisa::done(pResultado);
}

void TfrmAchaTinta::btPesquisarClick() {
    // 1.
    if (QWidget* w = focusWidget())
        w->clearFocus();
    TDataSet& q = dm_.qr_Tinta;
    // Closed before the checks, so a search that is refused or given up leaves an empty grid and
    // not the old rows with their marks.
    q.Close();
    // 2.
    if (ck_SistemaTintometrico->isChecked() && cb_SistemaTintometrico->Value().empty()) {
        // A ticked box without a choice is an error, not a missing filter. The second tab is
        // brought up first because the combo must be visible to take the focus.
        ExibeMensagem("Informe o Sistema Tintométrico.", "Aviso", TTipoMensagem::Aviso);
        pcFiltros->setCurrentIndex(1);
        cb_SistemaTintometrico->setFocus();
        return;
    }
    // 3.
    TdmAchaTinta::TFiltro filtro;
    filtro.Sistema = ck_SistemaTintometrico->isChecked() ? cb_SistemaTintometrico->Value() : std::string();
    bool algum = !filtro.Sistema.empty();
    for (const TGrupo& g : grupos_) {
        // The texts are trimmed, so a box with only blanks counts as empty and does not hold back
        // the question about a search with no filter.
        filtro.Textos.push_back({g.Coluna, Trim(g.Inicia->text().toStdString()), Trim(g.Contem->text().toStdString())});
        algum = algum || !filtro.Textos.back().Inicia.empty() || !filtro.Textos.back().Contem.empty();
    }
    // Any answer but yes ends here with the query closed.
    if (!algum && ExibeMensagem("Não foi informado nenhum filtro. Esta pesquisa fará uma busca demorada.\r\n"
                                "Confirma mesmo assim?",
                                "Aviso", TTipoMensagem::SimNao) != idYes)
        return;
    filtro.Ordem = cb_Ordenar->currentIndex();
    // 4. and 5.
    double quantidade = 0;
    // The caller passes the starting quantity as text: "3" gives 3, while an empty or unreadable
    // text gives 1.
    if (!TryStrToFloat(Trim(quantidade_), quantidade))
        quantidade = 1;
    dm_.MontaPesquisa(filtro, quantidade, filPre_, codPre_);
    q.Open();
    for (int i = 0; i < q.FieldCount(); ++i) {
        TField& f = q.Fields(i);
        const std::string nome = UpperCase(f.FieldName());
        // Repeated after each opening of the query. Just the mark and the quantity accept input;
        // the other columns show what the search found.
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
        // Closed so that marking, confirming and saving the layout, which test Active, treat an
        // empty result like no search at all.
        q.Close();
        ExibeMensagem("Nenhuma tinta satisfaz a condição", "Erro", TTipoMensagem::Erro);
        pcFiltros->setCurrentIndex(0);
        ed_DescriInicia->setFocus();
        return;
    }
    gdTintas->View()->setFocus();
}

void TfrmAchaTinta::MarcaLinha() {
    TDataSet& q = dm_.qr_Tinta;
    if (!q.Active() || q.IsEmpty())
        return;
    // Read before the edit starts, then the opposite is written. Posting at once keeps the mark in
    // the row, along with anything else pending in the same edit.
    const bool marcada = Marcada(q);
    EnsureEditing(q);
    q.FieldByName("VIRTUAL").SetAsString(marcada ? "F" : "T");
    q.Post();
}

// One pass for the three toolbar buttons: 'I' inverts, 'T' marks and any other value clears. Rows
// marked T, F, T become F, T, F with 'I'.
void TfrmAchaTinta::MarcaCada(char pComo) {
    TDataSet& q = dm_.qr_Tinta;
    if (!q.Active() || q.IsEmpty())
        return;
    EncerraEdicao(q);
    const int atual = q.RecNo();
    for (q.First(); !q.Eof(); q.Next()) {
        const bool marcar = pComo == 'I' ? !Marcada(q) : pComo == 'T';
        // Rows already in the wanted state are skipped, which spares an edit and a post for each.
        if (marcar == Marcada(q))
            continue;
        q.Edit();
        q.FieldByName("VIRTUAL").SetAsString(marcar ? "T" : "F");
        q.Post();
    }
    // The loop ends past the last row, so the cursor is put back where the user had it.
    q.SetRecNo(atual);
}

void TfrmAchaTinta::InverteSelecao() {
    MarcaCada('I');
}

void TfrmAchaTinta::MarcaTodas() {
    MarcaCada('T');
}

void TfrmAchaTinta::DesmarcaTodas() {
    MarcaCada('F');
}

// Dropping the focus first gives a cell editor still open in the grid the chance to hand over its
// value; the pending edit is posted after that, before the rows are read.
void TfrmAchaTinta::btOKClick() {
    // 1.
    if (QWidget* w = focusWidget())
        w->clearFocus();
    TDataSet& q = dm_.qr_Tinta;
    if (!q.Active() || q.IsEmpty()) {
        ExibeMensagem("Nenhuma tinta foi selecionada", "Erro", TTipoMensagem::Erro);
        return;
    }
    EncerraEdicao(q);
    if (!referencias_ || !linhas_ || !sistema_)
        return;
    // 2.
    referencias_->Clear();
    linhas_->Clear();
    // 5. the lists hold formulas only after an OK that closes the dialog
    struct TEsvazia {
        // The lists are filled while the rows are still being checked, so a later row may refuse
        // them all. Unless fecha is set, leaving by return or by exception empties them again.
        TStringList *r, *l;
        bool fecha = false;
        ~TEsvazia() {
            if (!fecha) {
                r->Clear();
                l->Clear();
            }
        }
    } esvazia{referencias_, linhas_};
    const int atual = q.RecNo();
    // Puts the cursor back on each way out. The row number is a member of its own so that the code
    // below can choose another row to return to.
    struct TVolta {
        TDataSet& q;
        int atual;
        ~TVolta() {
            if (q.Active() && !q.IsEmpty() && atual > 0)
                q.SetRecNo(atual);
        }
    } volta{q, atual};
    bool primeira = true;
    TEnumTintometrico sistema = TEnumTintometrico::TEnumTintometrico_Nenhum;
    std::string decimais;
    // 3.
    for (q.First(); !q.Eof(); q.Next()) {
        if (!Marcada(q))
            continue;
        const TEnumTintometrico daLinha = TEnum::TintometricoFromInt(q.FieldByName("SISTIN").AsInteger());
        // The first marked row fixes the system for the rest, even when its own quantity is then
        // refused as decimal.
        if (primeira) {
            sistema = daLinha;
            primeira = false;
        }
        const double quantidade = q.FieldByName("QTDITE").AsFloat();
        // 2.5 has a floor of 2 and is noted for the question at the end; 3 equals its floor and
        // goes on. A noted row is not added and skips the system and price checks.
        if (quantidade > 0 && std::floor(quantidade) != quantidade) {
            decimais += "- " + q.FieldByName("DESMAT").AsString() + " " + q.FieldByName("ESPMAT").AsString() + "\r\n";
            continue;
        }
        if (daLinha != sistema) {
            ExibeMensagem(
                "Não é permitido adicionar tintas de dois sistemas tintométricos diferentes no mesmo orçamento.",
                "Aviso", TTipoMensagem::Aviso);
            return;
        }
        // Unlike a decimal quantity, a single marked row with a price of zero or less stops the
        // whole OK.
        if (q.FieldByName("PRECOV_TIN").AsFloat() <= 0) {
            ExibeMensagem("Não é permitido adicionar tintas sem preço de venda definido.", "Aviso",
                          TTipoMensagem::Aviso);
            return;
        }
        // Added together with the line below, so the same index in both lists belongs to the same
        // paint.
        referencias_->Add(referenciaPadrao_);
        std::string linha;
        // The values are joined by semicolons in this fixed order: CODFIL 1 and SEQUEN 25 start
        // the line "1;25;". Whoever splits it relies on the positions, so new fields change what
        // the caller reads.
        for (const char* c :
             {"CODFIL", "SEQUEN", "DESMAT", "ESPMAT", "QTDITE", "PRECOV_TIN", "PESBRU_TIN", "PESLIQ_TIN"})
            linha += (linha.empty() ? "" : ";") + q.FieldByName(c).AsString();
        linhas_->Add(linha);
    }
    // 4.
    if (!decimais.empty() &&
        ExibeMensagem("As seguintes tintas estão informadas com quantidades decimais:\r\n\r\n" + decimais +
                          "\r\nPara tintas, são permitidas apenas quantidades com números inteiros. Deseja retornar "
                          "e alterar estes itens?",
                      "Aviso", TTipoMensagem::SimNao) == idYes) {
        // A yes keeps the dialog open, and volta moves the cursor to the first row instead of the
        // one the user was on. Any other answer goes on with the whole quantities only, leaving
        // the listed paints out.
        volta.atual = 1;
        return;
    }
    *sistema_ = sistema;
    // Set after the last check that can return, and before esvazia is destroyed, so the filled
    // lists reach the caller.
    esvazia.fecha = true;
    accept();
}

void RegistraJanelaAchaTinta() {
    GaranteJanela<TfrmAchaTinta>("TfrmAchaTinta");
}

TfrmAchaTinta& frmAchaTinta() {
    return JanelaPesquisa<TfrmAchaTinta>("TfrmAchaTinta");
}
