// The customer's bank accounts and credit references (pages of "&Financeiro") and its codes per branch
// ("Meu Códi&go").
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/GridCell.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TDbRichEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Page positions in pg_fin. They hold because "Vendas" and "Compras" are inserted further right,
// before "Referências"; a page put in front of these two would shift them.
constexpr int pfGeral = 0, pfContas = 1;

// The buttons stand at x 700, just right of the grids from Grade, which end at 4 + 690 = 694. pY
// stacks them: 4 for the first and 32 for the second.
QToolButton* BotaoLista(QWidget* pPai, const char* pNome, const char* pTexto, const char* pDica, int pY) {
    auto* b = new QToolButton(pPai);
    b->setObjectName(pNome);
    b->setText(QString::fromUtf8(pTexto));
    b->setToolTip(QString::fromUtf8(pDica));
    b->setGeometry(700, pY, 70, 24);
    return b;
}

TDbGrid* Grade(QWidget* pPai, const char* pNome, TDataSet& pDados, std::initializer_list<const char*> pColunas) {
    auto* g = new TDbGrid(pPai);
    g->setObjectName(pNome);
    g->setGeometry(4, 4, 690, 290);
    g->SetDataSet(&pDados);
    for (const char* l : pColunas)
        g->Selected().Add(l);
    g->ApplySelected();
    return g;
}

// Compares with the name as the database dialect spells it, so the handlers can use the plain
// column name.
bool Campo(const TField& pCampo, const char* pNome) {
    return pCampo.FieldName() == vendalo::IdentificadorBanco(pNome);
}

// Background and text colour are set together so that the text stays readable on the fixed
// background.
void Texto(TCellStyle& pEstilo, const QColor& pFundo) {
    pEstilo.Brush = pFundo;
    pEstilo.FontColor = Qt::black;
}

} // namespace

void TfrmParceiro::MontaContas() {
    // the general financial panel becomes the page "Geral" beside the accounts and the references
    QWidget* fin = Paginas[pgFinanceiro];
    // MontaCompras and MontaComercial both add pages to this widget, so it has to exist before
    // either of them runs.
    pg_fin = new QTabWidget(fin);
    pg_fin->setObjectName("pg_fin");
    pg_fin->setGeometry(0, 0, 800, 380);
    auto* geral = new QWidget();
    geral->setObjectName("tsGeral");
    // the panel keeps its place at the top left of the page, which is as large as the panel
    auto* lugar = new QVBoxLayout(geral);
    lugar->setContentsMargins(0, 0, 0, 0);
    lugar->addWidget(PnlFinanceiro, 0, Qt::AlignLeft | Qt::AlignTop);
    // The present size becomes the minimum, since the layout could otherwise shrink the panel now
    // that it is placed by a layout.
    PnlFinanceiro->setMinimumSize(PnlFinanceiro->size());
    pg_fin->addTab(geral, "Geral");
    auto* contas = new QWidget();
    contas->setObjectName("tsContasBancarias");
    pg_fin->addTab(contas, QString::fromUtf8("Contas Bancárias"));
    auto* referencias = new QWidget();
    referencias->setObjectName("tsReferencias");
    pg_fin->addTab(referencias, QString::fromUtf8("Referências"));
    // Called only after "Referências" has been added, because the new page is inserted in front of
    // it.
    MontaCompras();

    gd_cbp =
        Grade(contas, "gd_cbp", dm.qr_cbp,
              {"DESEND\t24\tEndereço\tF", "CODBCO\t8\tCódigo~Banco\tF", "NUMAGE\t8\tAgência\tF",
               "DIGAGE\t6\tDígito~Agência\tF", "CTACRR\t12\tConta\tF", "DIGCRR\t6\tDígito~Conta\tF",
               "DIGA_C\t8\tDígito~Agência/Conta\tF", "DATINC\t10\tData~Inclusão\tT", "ATU_EM\t10\tData~Atualização\tT",
               "TIPCON\t12\tTipo da Conta\tF", "CONJUN\t8\tConta~Conjunta?\tF"});
    bt_incluir = BotaoLista(contas, "bt_incluir", "Inclui", "Incluir nova Conta Bancária", 4);
    bt_excluir = BotaoLista(contas, "bt_excluir", "Exclui", "Excluir Conta Bancária", 32);
    cb_end = new QComboBox(gd_cbp);
    cb_end->setObjectName("cb_end");
    cb_tipcon = new TMappedComboBox(gd_cbp);
    cb_tipcon->setObjectName("cb_tipcon");
    TStringList tipos;
    // The same three codes are turned into text by OnDrawDataCell below, so a new kind has to be
    // added in both places.
    for (const char* t : {"Conta Corrente\tC", "Poupança\tP", "Judicial\tJ"})
        tipos.Add(t);
    cb_tipcon->SetItems(tipos);
    gd_cbp->AttachCellControl("DESEND", cb_end);
    gd_cbp->AttachCellControl("TIPCON", cb_tipcon);
    // This handler does more than colour: it also sets the field's ReadOnly flag. The two dates
    // are locked and the four highlighted fields unlocked; the other fields keep their flag.
    gd_cbp->OnCalcCellColors = [](TDbGrid&, TField& pCampo, TCellStyle& pEstilo, bool, TGridDrawState) {
        if (Campo(pCampo, "DATINC") || Campo(pCampo, "ATU_EM")) {
            Texto(pEstilo, clBtnFace);
            pCampo.SetReadOnly(true);
        } else if (Campo(pCampo, "CODBCO") || Campo(pCampo, "NUMAGE") || Campo(pCampo, "DESEND") ||
                   Campo(pCampo, "CTACRR")) {
            Texto(pEstilo, clInfoBk);
            pCampo.SetReadOnly(false);
        }
    };
    // the kind is shown by its text; the joint flag is the grid's check box
    gd_cbp->OnDrawDataCell = [](TDbGrid&, TGridCanvas& pTela, TField& pCampo, TGridDrawState) {
        if (!Campo(pCampo, "TIPCON"))
            return;
        // A null or unknown code gives an empty text, so the cell is drawn blank.
        const std::string texto = pCampo.AsString() == "C"   ? "Conta Corrente"
                                  : pCampo.AsString() == "P" ? "Poupança"
                                  : pCampo.AsString() == "J" ? "Judicial"
                                                             : "";
        pTela.FillCell();
        pTela.Painter().drawText(pTela.Rect().adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                                 QString::fromStdString(texto));
    };
    connect(cb_end, &QComboBox::activated, this, [this](int pIndice) {
        // The key is copied out of the item before the call, so it stays valid even if the address
        // list is rebuilt meanwhile.
        const std::string chave = cb_end->itemData(pIndice).toString().toStdString();
        RunGuarded([this, chave] { cb_endCloseUp(chave); });
    });
    connect(bt_incluir, &QToolButton::clicked, this, [this] { RunGuarded([this] { bt_incluirClick(); }); });
    connect(bt_excluir, &QToolButton::clicked, this, [this] { RunGuarded([this] { bt_excluirClick(); }); });
    // Connected after the first pages were added, since adding the first page to an empty tab
    // widget already changes the current one. FCarregando keeps page changes during a load from
    // raising the address message.
    connect(pg_fin, &QTabWidget::currentChanged, this, [this](int pPagina) {
        if (!FCarregando)
            RunGuarded([this, pPagina] { pg_finChange(pPagina); });
    });

    gd_RefCredito = Grade(referencias, "gd_RefCredito", dm.qr_RFC,
                          {"NOMRFC\t20\tNome\tF", "ENDERE\t20\tEndereço\tF", "DDDFON\t4\tDDD\tF",
                           "NUMFON\t10\tTelefone\tF", "E_MAIL\t16\tE-Mail\tF", "OBSERV\t20\tObservação\tF",
                           "DATINC\t10\tData~Inclusão\tT", "ATU_EM\t10\tData~Atualização\tT"});
    tb_NovoRFC = BotaoLista(referencias, "tb_NovoRFC", "Inclui", "Incluir referência de crédito", 4);
    tb_ExcluiRFC = BotaoLista(referencias, "tb_ExcluiRFC", "Exclui", "Excluir referência de crédito", 32);
    for (const char* n : {"DBDDDFON", "DBFONREF"}) {
        auto* e = new QLineEdit(gd_RefCredito);
        e->setObjectName(n);
        // The area code takes at most 2 characters and the telephone 20.
        e->setMaxLength(std::string(n) == "DBDDDFON" ? 2 : 20);
        // The pattern takes digits only and also an empty text, so a number can be erased. The
        // editor owns the validator.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        gd_RefCredito->AttachCellControl(std::string(n) == "DBDDDFON" ? "DDDFON" : "NUMFON", e);
    }
    gd_RefCredito->OnCalcCellColors = [](TDbGrid& pGrade, TField& pCampo, TCellStyle& pEstilo, bool, TGridDrawState) {
        // A read-only grid is grey throughout; FLigaReferencias sets that state from the user's
        // permission.
        if (Campo(pCampo, "DATINC") || Campo(pCampo, "ATU_EM") || pGrade.ReadOnly())
            Texto(pEstilo, clBtnFace);
        else
            Texto(pEstilo, Campo(pCampo, "NOMRFC") ? clInfoBk : clWindow);
    };
    connect(tb_NovoRFC, &QToolButton::clicked, this, [this] { RunGuarded([this] { tb_NovoRFCClick(); }); });
    connect(tb_ExcluiRFC, &QToolButton::clicked, this, [this] { RunGuarded([this] { tb_ExcluiRFCClick(); }); });

    QWidget* meu = Paginas[pgMeuCodigo];
    gd_meucod =
        Grade(meu, "gd_meucod", dm.qr_clixfil,
              {"CODFIL\t10\tFilial\tF", "MEUCOD\t12\tMeu Código\tF", "ENDFTP\t16\tEndereço FTP\tF",
               "USUFTP\t12\tUsuário FTP\tF", "SENFTP\t10\tSenha FTP\tF", "MASNOT\t14\tMáscara ~ de Nota Fiscal\tF",
               "MASPED\t14\tPath para ~ envio\tF", "MASRET\t14\tMáscara ~ de Retorno\tF"});
    bt_inc = BotaoLista(meu, "bt_inc", "Inclui", "Incluir código", 4);
    bt_del = BotaoLista(meu, "bt_del", "Exclui", "Excluir código", 32);
    cb_codfil = new TMappedComboBox(gd_meucod);
    cb_codfil->setObjectName("cb_codfil");
    // The branch list of this combo is loaded later, in CarregaEnderecosConta.
    gd_meucod->AttachCellControl("CODFIL", cb_codfil);
    // the password is masked in the grid and while it is typed
    ed_SENFTP = new QLineEdit(gd_meucod);
    ed_SENFTP->setObjectName("ed_SENFTP");
    ed_SENFTP->setEchoMode(QLineEdit::Password);
    ed_SENFTP->setMaxLength(60);
    gd_meucod->AttachCellControl("SENFTP", ed_SENFTP);
    gd_meucod->OnDrawDataCell = [](TDbGrid&, TGridCanvas& pTela, TField& pCampo, TGridDrawState) {
        if (!Campo(pCampo, "SENFTP"))
            return;
        // The cell is filled before the stars are drawn, so that nothing of the stored text shows
        // behind them. There is one star for each char of the stored string.
        pTela.FillCell();
        pTela.Painter().drawText(pTela.Rect().adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                                 QString(static_cast<int>(pCampo.AsString().size()), QChar('*')));
    };
    gd_meucod->OnCalcCellColors = [](TDbGrid&, TField& pCampo, TCellStyle& pEstilo, bool, TGridDrawState) {
        Texto(pEstilo, Campo(pCampo, "CODFIL") ? clInfoBk : clWindow);
    };
    connect(bt_inc, &QToolButton::clicked, this, [this] { RunGuarded([this] { bt_incClick(); }); });
    connect(bt_del, &QToolButton::clicked, this, [this] { RunGuarded([this] { bt_delClick(); }); });

    // the address list follows qr_end; the references follow permission 370
    FLigaEnderecosConta = TDataLink(dm.qr_end, [this](TDataEvent pEvento, TField*) {
        // Only a changed set of rows or columns rebuilds the list; other events, such as a change
        // in a field, leave it as it is.
        if (pEvento == deDataSetChange || pEvento == deLayoutChange)
            CarregaEnderecosConta();
    });
    FLigaReferencias = TDataLink(dm.qr_RFC, [this](TDataEvent pEvento, TField*) {
        if (pEvento != deDataSetChange && pEvento != deLayoutChange)
            return;
        // The permission is asked again each time the references are reloaded, so grid and buttons
        // follow the user of the present session.
        const bool pode = Sessao().Permitido(Permissao::ReferenciasParceiro);
        gd_RefCredito->SetReadOnly(!pode);
        tb_NovoRFC->setEnabled(pode);
        tb_ExcluiRFC->setEnabled(pode);
        if (dm.qr_RFC.Active())
            for (const char* c : {"DATINC", "ATU_EM"})
                if (TField* f = dm.qr_RFC.FindField(c))
                    f->SetReadOnly(true);
    });
}

// The page "Compras" (before "Referências") with the supplier's notes, shown while the partner is a supplier.
void TfrmParceiro::MontaCompras() {
    // MontaComercial looks for the same page by the same name, so whichever method comes first
    // creates it and the other reuses it. The name "tsCompras" must stay equal in both.
    auto* compras = pg_fin->findChild<QWidget*>("tsCompras");
    if (!compras) {
        compras = new QWidget();
        compras->setObjectName("tsCompras");
        pg_fin->insertTab(pg_fin->indexOf(pg_fin->findChild<QWidget*>("tsReferencias")), compras, "Compras");
    }
    gbObsFor = new QGroupBox(QString::fromUtf8("Observações de Fornecedor"), compras);
    gbObsFor->setObjectName("gbObsFor");
    // Starting at y 120 leaves the upper part of the page free for the discount and its kind,
    // which MontaComercial places at y 12.
    gbObsFor->setGeometry(4, 120, 760, 176);
    DBOBSFOR = new TDbRichEdit(gbObsFor);
    DBOBSFOR->setObjectName("DBOBSFOR");
    DBOBSFOR->setGeometry(8, 20, 744, 148);
    DBOBSFOR->SetDataField(&dm.Clientes, "OBSFOR");
}

void TfrmParceiro::CarregaEnderecosConta() {
    // Clearing and filling change the current item; the blocker keeps the combo silent until the
    // method ends.
    const QSignalBlocker bloqueio(cb_end);
    cb_end->clear();
    // With the addresses closed the combo stays empty, and the branch list below is not loaded
    // either.
    if (!dm.qr_end.Active())
        return;
    // Records count from 1, so the loop runs up to and including RecordCount.
    for (int i = 1; i <= dm.qr_end.RecordCount(); ++i)
        dm.qr_end.ReadRecord(i, [this] {
            // The address is the visible text and CHVEND the item's data. The handler of cb_end
            // uses the key, so two addresses with the same text are still told apart.
            cb_end->addItem(QString::fromStdString(dm.qr_end.FieldByName("DESEND").AsString()),
                            QString::fromStdString(dm.qr_end.FieldByName("CHVEND").AsString()));
        });
    // Loaded once; a combo that is still empty is tried again at the next change of the addresses.
    if (cb_codfil->count() == 0)
        dmDominio().CarregaComboPadrao(*cb_codfil, 31);
}

void TfrmParceiro::bt_incluirClick() {
    dm.qr_cbp.Append();
}

void TfrmParceiro::bt_excluirClick() {
    if (dm.qr_cbp.Active() && dm.qr_cbp.RecordCount() > 0)
        dm.qr_cbp.Delete();
}

void TfrmParceiro::cb_endCloseUp(const std::string& pChave) {
    TDataSet& b = dm.qr_cbp;
    // Locate moves qr_end to the chosen address, and the copies below read from that row. If the
    // key is no longer there the account is left unchanged.
    if (!b.Active() || !dm.qr_end.Active() || !dm.qr_end.Locate("CHVEND", pChave, {}))
        return;
    // A row just added is already being edited, so Edit is called only for one that is merely
    // being shown.
    if (!IsEditing(b))
        b.Edit();
    // The parts of the address key and its description are written together so that the account
    // refers to one address.
    b.FieldByName("FILEND").SetAsString(dm.qr_end.FieldByName("FILEND").AsString());
    b.FieldByName("NUMEND").SetAsInteger(dm.qr_end.FieldByName("NUMEND").AsInteger());
    b.FieldByName("DESEND").SetAsString(dm.qr_end.FieldByName("DESEND").AsString());
    b.FieldByName("CHVEND").SetAsString(pChave);
    // The first address chosen fills in a current account that is not joint. Once a kind is set, a
    // later change of address leaves both the kind and the joint flag alone.
    if (!Trim(b.FieldByName("DESEND").AsString()).empty() && b.FieldByName("TIPCON").IsNull()) {
        b.FieldByName("TIPCON").SetAsString("C");
        b.FieldByName("CONJUN").SetAsString("F");
    }
}

void TfrmParceiro::pg_finChange(int pPagina) {
    if (pPagina != pfContas)
        return;
    // a partner not saved yet has no saved address, whatever the list still holds
    const bool semEndereco = FDocumento.Carga.Novo || !dm.qr_end.Active() || dm.qr_end.RecordCount() == 0 ||
                             Trim(dm.qr_end.FieldByName("DESEND").AsString()).empty();
    if (!semEndereco)
        return;
    ExibeMensagem("Para informar uma conta bancária cadastre os endereços e confirme as alterações.", "Aviso",
                  TTipoMensagem::Aviso);
    // Going back raises currentChanged again; that second call is for pfGeral and ends at the
    // first test.
    pg_fin->setCurrentIndex(pfGeral);
}

void TfrmParceiro::tb_NovoRFCClick() {
    if (dm.qr_RFC.Active())
        dm.qr_RFC.Append();
}

void TfrmParceiro::tb_ExcluiRFCClick() {
    if (dm.qr_RFC.Active() && dm.qr_RFC.RecordCount() > 0)
        dm.qr_RFC.Delete();
}

void TfrmParceiro::bt_incClick() {
    dm.qr_clixfil.Append();
}

void TfrmParceiro::bt_delClick() {
    if (dm.qr_clixfil.Active() && dm.qr_clixfil.RecordCount() > 0)
        dm.qr_clixfil.Delete();
}

// Returns true when the caller may go on: either there was nothing to remove or the codes have
// been deleted. False means the user refused and the codes are untouched.
bool TfrmParceiro::ConfirmaRemocaoMeuCodigo() {
    TDataSet& m = dm.qr_clixfil;
    // Filial() and Codigo() are compared with the current row, so rows of another partner left in
    // the dataset bring no question and are not deleted.
    if (!m.Active() || m.RecordCount() == 0 || m.FieldByName("FILCLI").AsString() != Filial() ||
        m.FieldByName("CODCLI").AsString() != Codigo())
        return true;
    // Any answer but yes counts as a refusal.
    if (ExibeMensagem("Existe Meu Código cadastrado para este parceiro. Deseja continuar?", "Meu Código",
                      TTipoMensagem::SimNao) != idYes) {
        // The check box is set back without signals, so handlers connected to it do not run for
        // this correction.
        const QSignalBlocker bloqueio(ck_pedele);
        ck_pedele->setChecked(true);
        return false;
    }
    m.DisableControls();
    m.First();
    // Each Delete takes one row away, so the loop ends when none is left. The controls are off
    // meanwhile, which spares the grid a redraw for each row.
    while (m.RecordCount() > 0)
        m.Delete();
    m.EnableControls();
    return true;
}
