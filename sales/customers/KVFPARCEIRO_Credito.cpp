// The customer's current account (limits, bearers per branch, billing dates, last billings), the credit limit
// and the credit-score page.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/uTreeViewKorvel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cstdio>
#include <vector>

namespace {

QToolButton* BotaoCredito(QWidget* pPai, const char* pNome, const char* pTexto, int pX, int pY) {
    auto* b = new QToolButton(pPai);
    b->setObjectName(pNome);
    b->setText(QString::fromUtf8(pTexto));
    b->setGeometry(pX, pY, 70, 24);
    return b;
}

// The box is bound to a dataset field, so it shows and changes the record itself, unlike the boxes
// made by TextoCredito.
TDbEdit* EditCredito(QWidget* pPai, const char* pNome, TDataSet* pDados, const char* pCampo, int pX, int pY) {
    auto* e = new TDbEdit(pPai);
    e->setObjectName(pNome);
    e->SetDataField(pDados, pCampo);
    e->setGeometry(pX, pY, 110, 24);
    return e;
}

// A read-only box bound to no field. Its text is set by code, which suits amounts that are
// calculated and not stored in the customer record.
QLineEdit* TextoCredito(QWidget* pPai, const char* pNome, int pX, int pY) {
    auto* e = new QLineEdit(pPai);
    e->setObjectName(pNome);
    e->setReadOnly(true);
    e->setGeometry(pX, pY, 110, 24);
    return e;
}

// Each line holds field, width, title and read-only flag, split by tabs. A fifth part is optional:
// CARENC and DIAFIX of the limits grid share "Vencimento" there. The lines are applied once, after
// all have been added.
void Colunas(TDbGrid* pGrade, std::initializer_list<const char*> pLinhas) {
    for (const char* l : pLinhas)
        pGrade->Selected().Add(l);
    pGrade->ApplySelected();
}

// Changes only the look: white for an open control, the button colour for a closed one. The right
// to edit must be set separately by the caller.
void Cor(QWidget* pControle, bool pJanela) {
    QPalette p = pControle->palette();
    p.setColor(QPalette::Base, pJanela ? QColor(Qt::white) : pControle->palette().color(QPalette::Button));
    pControle->setPalette(p);
}

// Gives two decimals, so 749.5 becomes "749.50". snprintf is bounded by the buffer, so a huge
// value is cut and cannot overrun it.
std::string Dois(double pValor) {
    char texto[64];
    std::snprintf(texto, sizeof texto, "%.2f", pValor);
    return texto;
}

// The text read as a number; false when it is none.
bool Numero(const std::string& pTexto, double& pValor) {
    // A comma counts as the decimal sign, so "12,5" is read as 12.5. With thousands separators
    // "1.234,50" becomes "1.234.50", where reading stops after 5 of 8 characters and the result is
    // false. pValor may hold the partial number by then, so callers must test the result first.
    std::string t = Trim(pTexto);
    for (char& c : t)
        if (c == ',')
            c = '.';
    if (t.empty())
        return false;
    // stod throws for a text that is no number and for one out of range; both end as false.
    try {
        size_t usados = 0;
        pValor = std::stod(t, &usados);
        return usados == t.size();
    } catch (...) {
        return false;
    }
}

} // namespace

// Builds the current account, financial and credit-score pages, then connects the buttons, edits
// and dataset observers. The widgets must exist before the connections, because the handlers use
// them directly. Rights are not decided here but each time a page is shown.
void TfrmParceiro::MontaContaCorrente() {
    QWidget* cc = Paginas[pgContaCorrente];
    auto* gbLimites = new QGroupBox(" Limites da C/C (Somente para usuários com permissão específica)", cc);
    gbLimites->setObjectName("gbLimites");
    gbLimites->setGeometry(4, 4, 780, 200);
    gdlimccc = new TDbGrid(gbLimites);
    gdlimccc->setObjectName("gdlimccc");
    gdlimccc->setGeometry(6, 20, 690, 174);
    gdlimccc->SetDataSet(&dm.qrlim);
    btIncluiLimite = BotaoCredito(gbLimites, "btIncluiLimite", "Inclui", 702, 20);
    btIncluiLimite->setToolTip("Incluir limite");
    btExcluiLimite = BotaoCredito(gbLimites, "btExcluiLimite", "Exclui", 702, 48);
    auto* gbPortador = new QGroupBox("Portador por filial", cc);
    gbPortador->setObjectName("gbPortador");
    gbPortador->setGeometry(4, 208, 380, 150);
    grPortadorFil = new TDbGrid(gbPortador);
    grPortadorFil->setObjectName("grPortadorFil");
    grPortadorFil->setGeometry(6, 20, 290, 124);
    grPortadorFil->SetDataSet(&dm.qr_limxfil);
    // The bearers belong to a limit, so their grid stays disabled until gdlimcccRowChanged finds a
    // limit with a complete key.
    grPortadorFil->setEnabled(false);
    tbPortadInclui = BotaoCredito(gbPortador, "tbPortadInclui", "Inclui", 302, 20);
    tbExcluirPortad = BotaoCredito(gbPortador, "tbExcluirPortad", "Exclui", 302, 48);
    auto* gbDatas = new QGroupBox("Datas de Faturamento", cc);
    gbDatas->setObjectName("gbDatas");
    gbDatas->setGeometry(390, 208, 394, 150);
    gddatas = new TDbGrid(gbDatas);
    gddatas->setObjectName("gddatas");
    gddatas->setGeometry(6, 20, 304, 124);
    gddatas->SetDataSet(&dm.qrdxc);
    btIncluiFat = BotaoCredito(gbDatas, "btIncluiFat", "Inclui", 316, 20);
    btExcluiFat = BotaoCredito(gbDatas, "btExcluiFat", "Exclui", 316, 48);
    auto* gbFaturas = new QGroupBox("Últimas Faturas", cc);
    gbFaturas->setObjectName("gbFaturas");
    gbFaturas->setGeometry(4, 362, 380, 110);
    gdfxc = new TDbGrid(gbFaturas);
    gdfxc->setObjectName("gdfxc");
    gdfxc->setGeometry(6, 20, 368, 84);
    gdfxc->SetDataSet(&dm.qrfxc);
    // The last billings are for viewing only, and the methods that switch the editing rights do
    // not touch this grid.
    gdfxc->SetReadOnly(true);

    Colunas(gdlimccc,
            {"DESCCC\t14\tTipo\tF", "LIMCCC\t12\tLimite\tF", "VSALDO\t12\tSaldo\tT", "APEPGT\t14\tPlano Padrão\tF",
             "DESEND\t18\tEndereço (Cobrança)\tF", "DESCOB\t14\tPortador\tF", "CARENC\t8\tCarência\tF\tVencimento",
             "DIAFIX\t8\tDia Fixo\tF\tVencimento", "DESCON\t10\t% Acréscimo/~Desconto\tF", "OBSERV\t20\tObservação\tF",
             "FATEND\t14\tFaturas Separadas~pelo endereço de venda\tF"});
    Colunas(grPortadorFil, {"CODFIL\t8\tFilial\tF", "CODCOB\t10\tPortador\tF"});
    Colunas(gddatas, {"DESCCC\t14\tTipo\tF", "DIAMES\t8\tDia do Mês\tF", "DIASEM\t10\tDia da Semana\tF",
                      "DIAFIX\t10\tVencimento dia fixo\tF"});
    Colunas(gdfxc, {"DESCCC\t14\tTipo\tT", "ULTFAT\t16\tData da Última Fatura\tT"});

    QWidget* fin = Paginas[pgFinanceiro];
    auto* lbValor1 = new QLabel("Limite de Crédito:", fin);
    lbValor1->setGeometry(8, 12, 110, 24);
    // DBLIMMAX on the credit-score page is bound to the same VALOR1, so both pages edit one limit.
    DBVALOR1 = EditCredito(fin, "DBVALOR1", &dm.Clientes, "VALOR1", 120, 12);
    auto* lbVallim = new QLabel("Validade:", fin);
    lbVallim->setGeometry(240, 12, 60, 24);
    DBVALLIM = EditCredito(fin, "DBVALLIM", &dm.Clientes, "VALLIM", 300, 12);
    cb_CobSpc = new QCheckBox("Não sujeito à cobrança (SPC)", fin);
    cb_CobSpc->setObjectName("cb_CobSpc");
    cb_CobSpc->setGeometry(8, 44, 240, 24);

    QWidget* cs = Paginas[pgCreditScore];
    auto* gbPontos = new QGroupBox("Pontuação do Cliente", cs);
    gbPontos->setGeometry(4, 4, 380, 330);
    tvPontos = new TfcTreeViewKORVEL(gbPontos);
    tvPontos->setObjectName("tvPontos");
    tvPontos->setGeometry(6, 20, 368, 304);
    tvPontos->setHeaderHidden(true);
    auto* gbSugestoes = new QGroupBox("Sugestões para melhorar o credit score", cs);
    gbSugestoes->setGeometry(390, 4, 394, 150);
    DBSugestoes = new TDbMemo(gbSugestoes);
    DBSugestoes->setObjectName("DBSugestoes");
    DBSugestoes->setGeometry(6, 20, 382, 124);
    DBSugestoes->SetDataField(&dm.qrSugestoes, "VALORES");
    DBSugestoes->SetEditReadOnly(true);
    auto* pn_LimCre = new QWidget(cs);
    pn_LimCre->setObjectName("pn_LimCre");
    pn_LimCre->setGeometry(390, 160, 394, 174);
    const char* titulos[] = {"Crédito", "Máximo", "Comprometido", "Disponível"};
    // The titles start at 4, 100, 196 and 292. The last three match the x positions of the boxes
    // below, so a change to the step of 96 must be made in both places.
    for (int i = 0; i < 4; ++i)
        (new QLabel(QString::fromUtf8(titulos[i]), pn_LimCre))->setGeometry(4 + i * 96, 4, 92, 20);
    (new QLabel("Limite", pn_LimCre))->setGeometry(4, 28, 92, 24);
    (new QLabel("Prest. Máxima", pn_LimCre))->setGeometry(4, 56, 92, 24);
    DBLIMMAX = EditCredito(pn_LimCre, "DBLIMMAX", &dm.Clientes, "VALOR1", 100, 28);
    DBPREMAX = EditCredito(pn_LimCre, "DBPREMAX", &dm.Clientes, "LIMPAR", 100, 56);
    DBLIMCOM = TextoCredito(pn_LimCre, "DBLIMCOM", 196, 28);
    DBPRECOM = TextoCredito(pn_LimCre, "DBPRECOM", 196, 56);
    DBLIMDIS = TextoCredito(pn_LimCre, "DBLIMDIS", 292, 28);
    DBPREDIS = TextoCredito(pn_LimCre, "DBPREDIS", 292, 56);
    // The helpers make boxes 110 wide, but the columns here are only 96 apart. At 92 they no
    // longer overlap and leave a gap of 4.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{DBLIMMAX, DBPREMAX, DBLIMCOM, DBPRECOM, DBLIMDIS, DBPREDIS})
        e->setFixedWidth(92);
    DBEDICRE = new QCheckBox("Crédito definido manualmente", pn_LimCre);
    DBEDICRE->setObjectName("DBEDICRE");
    DBEDICRE->setGeometry(4, 90, 260, 24);

    QObject::connect(btIncluiLimite, &QToolButton::clicked, this, [this] { btIncluiLimiteClick(); });
    QObject::connect(btExcluiLimite, &QToolButton::clicked, this, [this] { btExcluiLimiteClick(); });
    QObject::connect(tbPortadInclui, &QToolButton::clicked, this, [this] { tbPortadIncluiClick(); });
    QObject::connect(tbExcluirPortad, &QToolButton::clicked, this, [this] { tbExcluirPortadClick(); });
    QObject::connect(btIncluiFat, &QToolButton::clicked, this, [this] { btIncluiFatClick(); });
    QObject::connect(btExcluiFat, &QToolButton::clicked, this, [this] { btExcluiFatClick(); });
    // textEdited comes only from typing, not from text set by code. Loading a customer therefore
    // does not mark the credit as manually defined.
    QObject::connect(DBLIMMAX, &QLineEdit::textEdited, this, [this] { DBLIMMAXChange(); });
    QObject::connect(DBPREMAX, &QLineEdit::textEdited, this, [this] { DBPREMAXChange(); });
    QObject::connect(DBLIMMAX, &QLineEdit::editingFinished, this, [this] { DBLIMMAXExit(); });
    QObject::connect(DBPREMAX, &QLineEdit::editingFinished, this, [this] { DBPREMAXExit(); });
    QObject::connect(DBVALOR1, &QLineEdit::editingFinished, this, [this] { DBVALOR1Exit(); });
    // clicked is used because setChecked does not raise it. The methods that tick the box from
    // code can do so without writing EDICRE a second time.
    QObject::connect(DBEDICRE, &QCheckBox::clicked, this, [this](bool pMarcado) {
        if (!dm.Clientes.Active() || dm.Clientes.IsEmpty())
            return;
        EditaCliente();
        dm.Clientes.FieldByName("EDICRE").SetAsString(pMarcado ? "T" : "F");
    });
    QObject::connect(Fichario, &QTabWidget::currentChanged, this, [this](int pIndice) {
        // Qt reports index -1 when no tab is current, so the index is checked before it is used on
        // Paginas.
        if (pIndice < 0 || pIndice >= int(Paginas.size()))
            return;
        if (Paginas[pIndice] == Paginas[pgContaCorrente])
            TabContaCorrenteShow();
        else if (Paginas[pIndice] == Paginas[pgFinanceiro])
            Ficha3Show();
        else if (Paginas[pIndice] == Paginas[pgCreditScore])
            CreditScoreShow();
    });
    // A changed field goes to the rules for discount and bearer. A move to another row, or a
    // change of the whole set, filters the bearers again for the limit now current.
    FObservaLimites = TDataLink(dm.qrlim, [this](TDataEvent pEvento, TField* pCampo) {
        if (pEvento == deFieldChange && pCampo)
            gdlimcccFieldChanged(pCampo);
        else if (pEvento == deDataSetScroll || pEvento == deDataSetChange)
            gdlimcccRowChanged();
    });
    // Enter does not leave the note column
    gdlimccc->SetKeyPressHandler([this](QWidget*, char32_t& pTecla) {
        if (pTecla == U'\r' && gdlimccc->SelectedField() &&
            UpperCase(gdlimccc->SelectedField()->FieldName()) == "OBSERV")
            pTecla = 0;
    });
    // The read-only state is asked for inside the callback, so a later change of rights shows
    // without installing it again. pSaldo greys the balance column even while the rest of the grid
    // can be edited.
    auto cores = [](TDbGrid* pGrade, bool pSaldo) {
        pGrade->SetCellColor([pGrade, pSaldo](TDataSet&, TField& pCampo) {
            const std::string nome = UpperCase(pCampo.FieldName());
            const bool fixa = pGrade->ReadOnly() || pGrade->ColumnReadOnly(nome) || (pSaldo && nome == "VSALDO");
            return fixa ? pGrade->palette().color(QPalette::Button) : QColor(Qt::white);
        });
    };
    cores(gdlimccc, true);
    cores(grPortadorFil, false);
    dm.Tela.lcplanopadraoCloseUp = [this](TDataSet& pLista, TDataSet&, bool) { lcplanopadraoCloseUp(pLista); };
    dm.Tela.lcenderecoCloseUp = [this](TDataSet& pLista, TDataSet&, bool) { lcenderecoCloseUp(pLista); };
    // Only field changes matter here, since the billing dates have no dependent grid to follow
    // their current row.
    FObservaDatas = TDataLink(dm.qrdxc, [this](TDataEvent pEvento, TField* pCampo) {
        if (pEvento == deFieldChange && pCampo)
            gddatasFieldChanged(pCampo);
    });
    MontaEditoresContaCorrente();
}

// The observers call into this form, and a row change in qrlim would install the bearer filter
// again. They are therefore released before the filter is taken off.
void TfrmParceiro::DesligaContaCorrente() {
    FObservaLimites.Reset();
    FObservaDatas.Reset();
    dm.qr_limxfil.OnFilterRecord = nullptr;
    dm.qr_limxfil.SetFiltered(false);
}

// The tab's own rule: permission 159 and a changeable partner.
void TfrmParceiro::TabContaCorrenteShow() {
    // the columns of datasets opened after the grids were laid out
    for (TDbGrid* g : {gdlimccc, grPortadorFil, gddatas, gdfxc})
        g->ApplySelected();
    // The lists of the cell editors are loaded again on each visit to the tab, before the rights
    // are applied.
    CarregaEditoresContaCorrente();
    const bool pode = Sessao().Permitido(Permissao::AlterarFinanceiro) && FDocumento.PodeAlterarParceiro();
    const bool limite = Sessao().Permitido(Permissao::AlterarLimiteCC);
    gdlimccc->SetReadOnly(!pode);
    gddatas->SetReadOnly(!pode);
    Cor(gdlimccc, pode);
    Cor(gddatas, pode);
    for (QToolButton* b : {btIncluiLimite, btExcluiLimite, btIncluiFat, btExcluiFat})
        b->setEnabled(pode);
    // The amount needs the limit permission on top of the general right. A user with only the
    // latter can change the other open columns but not LIMCCC.
    gdlimccc->SetColumnReadOnly("LIMCCC", !pode || !limite);
}

// Opens or closes the limits and dates grids together with the credit fields of the financial
// page. The bearer grid is not touched, as its state depends on the current limit.
void TfrmParceiro::HabilitaLimites(bool pPode) {
    gdlimccc->SetReadOnly(!pPode);
    gddatas->SetReadOnly(!pPode);
    DBVALOR1->SetEditReadOnly(!pPode);
    DBVALLIM->SetEditReadOnly(!pPode);
    // The box is not disabled, so its enabled state stays as Ficha3Show set it. Ignoring the mouse
    // and refusing the focus keep the user from changing it.
    cb_CobSpc->setAttribute(Qt::WA_TransparentForMouseEvents, !pPode);
    cb_CobSpc->setFocusPolicy(pPode ? Qt::StrongFocus : Qt::NoFocus);
    btIncluiLimite->setEnabled(pPode);
    btExcluiLimite->setEnabled(pPode);
    // The grid may have no indicator button, so the pointer is tested first.
    if (QAbstractButton* b = gdlimccc->IndicatorButton())
        b->setProperty("Tag", pPode ? 0 : -1);
    for (QWidget* w : std::initializer_list<QWidget*>{gdlimccc, gddatas, DBVALOR1, DBVALLIM})
        Cor(w, pPode);
}

void TfrmParceiro::DefineEdicaoFinanceiro(bool pPode) {
    HabilitaLimites(pPode);
}

namespace {

// The first missing permission ends the check, so a user lacking both is told only about 45.
bool PermissoesLimite() {
    if (!Sessao().Permitido(Permissao::AlterarLimiteCC)) {
        ExibeMensagem("Usuário sem permissão 45-Altera Limite de C/C.", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    if (!Sessao().Permitido(Permissao::AlterarFinanceiro)) {
        ExibeMensagem("Usuário sem permissão 159-Alterar Dados Financeiros e de Conta Corrente.", "Aviso",
                      TTipoMensagem::Aviso);
        return false;
    }
    return true;
}

// Does nothing for a dataset in browse state, so callers need not test the state themselves.
void ConfirmaEdicao(TDataSet& pDados) {
    if (IsEditing(pDados))
        pDados.Post();
}

} // namespace

void TfrmParceiro::btIncluiLimiteClick() {
    // Taking the focus away first lets an open editor finish before a new row is appended.
    if (QWidget* w = focusWidget())
        w->clearFocus();
    if (!PermissoesLimite())
        return;
    if (dm.qrlim.Active())
        dm.qrlim.Append();
}

void TfrmParceiro::btExcluiLimiteClick() {
    if (QWidget* w = focusWidget())
        w->clearFocus();
    if (!PermissoesLimite())
        return;
    // While gdlimcccRowChanged has its filter on, the bearer set shows only the rows of the
    // current limit. The question is then whether this limit has bearers, not whether the customer
    // has some.
    if (dm.qr_limxfil.Active() && !dm.qr_limxfil.IsEmpty()) {
        ExibeMensagem("Para excluir o limite primeiro exclua os seus portadores!", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    if (dm.qrlim.Active() && !dm.qrlim.IsEmpty()) {
        // Only EAbort is swallowed here; other errors go on to the caller.
        try {
            dm.qrlim.Delete();
        } catch (const EAbort&) {
            // refused by the data module, which said so
        }
    }
    // After the deletion another limit is current, so the bearer grid and its buttons are set
    // again for it.
    gdlimcccRowChanged();
}

// A bearer row refers to its limit by these three fields, so a limit with one of them blank, such
// as a new row without a type, cannot have bearers yet.
bool TfrmParceiro::LimiteTemChave() {
    if (!dm.qrlim.Active() || dm.qrlim.IsEmpty())
        return false;
    for (const char* c : {"FILCLI", "CODCLI", "TIPCCC"})
        if (Trim(dm.qrlim.FieldByName(c).AsString()).empty())
            return false;
    return true;
}

void TfrmParceiro::gdlimcccRowChanged() {
    const bool chave = dm.qrlim.Active() && !dm.qrlim.IsEmpty() && LimiteTemChave();
    grPortadorFil->setEnabled(chave);
    tbPortadInclui->setEnabled(chave);
    tbExcluirPortad->setEnabled(chave);
    // Filtering again would disturb a bearer row being typed, so the old filter stays until that
    // edit has ended.
    if (!chave || !dm.qr_limxfil.Active() || IsEditing(dm.qr_limxfil))
        return;
    // The filter gets its own copies of the key, so it keeps comparing with this limit even when
    // qrlim moves. The type is trimmed on both sides, while customer and branch must match
    // exactly.
    const std::string filcli = dm.qrlim.FieldByName("FILCLI").AsString();
    const std::string codcli = dm.qrlim.FieldByName("CODCLI").AsString();
    const std::string tipccc = Trim(dm.qrlim.FieldByName("TIPCCC").AsString());
    // The filter is switched off while its condition is replaced, then on again so that the new
    // condition takes effect.
    dm.qr_limxfil.SetFiltered(false);
    dm.qr_limxfil.OnFilterRecord = [filcli, codcli, tipccc](TDataSet& q) {
        return Trim(q.FieldByName("TIPCCC").AsString()) == tipccc && q.FieldByName("CODCLI").AsString() == codcli &&
               q.FieldByName("FILCLI").AsString() == filcli;
    };
    dm.qr_limxfil.SetFiltered(true);
}

void TfrmParceiro::gdlimcccFieldChanged(TField* pCampo) {
    // The corrections below change fields of the same dataset, which calls this method again
    // through the observer. The flag ends those inner calls at once. Being static, it is shared by
    // all instances of the form.
    static bool dentro = false;
    if (dentro)
        return;
    dentro = true;
    const std::string nome = UpperCase(pCampo->FieldName());
    if (nome == "DESCON") {
        // The accepted range runs from -99.99 to 99.99 inclusive. A discount of 100 gives the
        // message and becomes 0, which also passes the lower test, so only one message appears.
        if (pCampo->AsFloat() > 99.99) {
            ExibeMensagem("O valor máximo para desconto é 99,99", "", TTipoMensagem::Informacao);
            if (!IsEditing(dm.qrlim))
                dm.qrlim.Edit();
            pCampo->SetAsFloat(0);
        }
        if (pCampo->AsFloat() < -99.99) {
            ExibeMensagem("O valor mínimo para desconto é -99,99", "", TTipoMensagem::Informacao);
            if (!IsEditing(dm.qrlim))
                dm.qrlim.Edit();
            pCampo->SetAsFloat(0);
        }
    } else if (nome == "DESCOB" && dm.qrCOB.Active() && !dm.qrCOB.IsEmpty()) {
        // The column shows the bearer's text, while the limit stores its code and type. Both come
        // from the current row of qrCOB, which must therefore stand on the chosen bearer.
        if (!IsEditing(dm.qrlim))
            dm.qrlim.Edit();
        dm.qrlim.FieldByName("CODCOB").SetValue(dm.qrCOB.FieldByName("CODTAB").Value());
        dm.qrlim.FieldByName("TIPCOB").SetValue(dm.qrCOB.FieldByName("TIPCOB").Value());
    }
    dentro = false;
}

void TfrmParceiro::lcTipoCloseUp(const std::string& pTipo) {
    if (!dm.qrlim.Active())
        return;
    // A row with EDITAR "N" keeps its type, except while it is still being inserted.
    if (dm.qrlim.State() != dsInsert && !dm.qrlim.IsEmpty() && dm.qrlim.FieldByName("EDITAR").AsString() == "N") {
        ExibeMensagem("Este campo não pode ser alterado!", "Erro", TTipoMensagem::Erro);
        // Cancel drops all unsaved changes of the row, not only the type.
        if (dm.qrlim.State() == dsEdit)
            dm.qrlim.Cancel();
        return;
    }
    if (!IsEditing(dm.qrlim))
        dm.qrlim.Edit();
    dm.qrlim.FieldByName("TIPCCC").SetAsString(pTipo);
}

// Branch and code of the payment plan form one key and are copied together. Unlike lcTipoCloseUp,
// this does not start an edit, so a choice made outside one is ignored.
void TfrmParceiro::lcplanopadraoCloseUp(TDataSet& pLista) {
    if (!IsEditing(dm.qrlim) || !pLista.Active() || pLista.IsEmpty())
        return;
    dm.qrlim.FieldByName("FILPGT").SetValue(pLista.FieldByName("FILPGT").Value());
    dm.qrlim.FieldByName("CODPGT").SetValue(pLista.FieldByName("CODPGT").Value());
}

void TfrmParceiro::lcenderecoCloseUp(TDataSet& pLista) {
    // The address list may still be closed at this point, so it is opened before its current row
    // is read.
    if (!pLista.Active())
        pLista.Open();
    if (!IsEditing(dm.qrlim) || pLista.IsEmpty())
        return;
    // The billing address is identified by branch and number, so both are taken from the same list
    // row.
    dm.qrlim.FieldByName("FILCOB").SetValue(pLista.FieldByName("CODFIL").Value());
    dm.qrlim.FieldByName("ENDCOB").SetValue(pLista.FieldByName("NUMEND").Value());
}

// The chosen type is stored in CODCCC. A list left without an edit under way changes nothing.
void TfrmParceiro::lctipodatasExit(const std::string& pTipo) {
    if (IsEditing(dm.qrdxc))
        dm.qrdxc.FieldByName("CODCCC").SetAsString(pTipo);
}

void TfrmParceiro::tbPortadIncluiClick() {
    if (dm.qr_limxfil.Active())
        dm.qr_limxfil.Insert();
}

void TfrmParceiro::tbExcluirPortadClick() {
    if (dm.qr_limxfil.Active() && !dm.qr_limxfil.IsEmpty())
        dm.qr_limxfil.Delete();
}

void TfrmParceiro::btIncluiFatClick() {
    if (dm.qrdxc.Active())
        dm.qrdxc.Append();
}

void TfrmParceiro::btExcluiFatClick() {
    if (dm.qrdxc.Active() && !dm.qrdxc.IsEmpty())
        dm.qrdxc.Delete();
}

// Week day and month day exclude each other.
void TfrmParceiro::gddatasFieldChanged(TField* pCampo) {
    static bool dentro = false;
    if (dentro)
        return;
    const std::string nome = UpperCase(pCampo->FieldName());
    // Finds the field to reset; the other columns have no counterpart and end the method below.
    const char* outro = nome == "DIASEM" ? "DIAMES" : nome == "DIAMES" ? "DIASEM" : nullptr;
    // Only a real day resets its counterpart. With DIAMES at 15, entering 3 in DIASEM sets DIAMES
    // to 0, whereas erasing DIASEM or typing 0 leaves the month day alone.
    if (!outro || Trim(pCampo->AsString()).empty() || Trim(pCampo->AsString()) == "0")
        return;
    dentro = true;
    dm.qrdxc.FieldByName(outro).SetAsString("0");
    dentro = false;
}

// The bearer rows of the customer: one branch once across all limits, a stored row keeps its branch.
std::string TfrmParceiro::ValidaPortadoresFilial() {
    // Returns the messages for the user, or an empty text when the rows pass, and also when the
    // dataset is closed.
    TDataSet& q = dm.qr_limxfil;
    if (!q.Active())
        return {};
    // A row still being typed is posted first, so that the loop checks it with the others.
    ConfirmaEdicao(q);
    // The filter shows the bearers of one limit only, but a branch may not repeat across limits.
    // It is lifted before the rows are read, and its former state is remembered.
    const bool filtrado = q.Filtered();
    q.SetFiltered(false);
    const std::string filcli = Filial(), codcli = Codigo();
    std::vector<std::string> filiais;
    std::string texto;
    auto linha = [&texto] {
        if (!texto.empty())
            texto += "\n\r";
    };
    auto vaiAoLimite = [this](const std::string& pTipo) {
        if (dm.qrlim.Active())
            dm.qrlim.Locate("TIPCCC", Variant(pTipo));
    };
    // each row's branch and bearer as their editors show them, the code when the list lacks it
    CarregaEditoresContaCorrente();
    // Items are a name, a tab and a code. For the item "Matriz\t01" the code "01" gives "Matriz";
    // without a combo or a matching item the code itself is returned, so a message still says
    // something useful.
    auto nome = [](TMappedComboBox* pCombo, const std::string& pCodigo) {
        if (pCombo)
            for (int i = 0; i < pCombo->Items().Count(); ++i) {
                const std::string item = pCombo->Items()[i];
                const size_t tab = item.find('\t');
                if (tab != std::string::npos && Trim(item.substr(tab + 1)) == pCodigo)
                    return item.substr(0, tab);
            }
        return pCodigo;
    };
    for (q.First(); !q.Eof(); q.Next()) {
        // Without the filter the set may hold rows of other customers, which must not count as
        // repeated branches.
        if (Trim(q.FieldByName("FILCLI").AsString()) != Trim(filcli) ||
            Trim(q.FieldByName("CODCLI").AsString()) != Trim(codcli))
            continue;
        const std::string filial = Trim(q.FieldByName("CODFIL").AsString());
        const std::string codigoPortador = Trim(q.FieldByName("CODCOB").AsString());
        const std::string portador = nome(luPORTAD, codigoPortador);
        const std::string tipo = q.FieldByName("TIPCCC").AsString();
        // The tests run from missing branch to missing bearer, repeated branch and changed branch.
        // The first that applies ends the chain, so a row gives at most one message.
        if (filial.empty()) {
            texto += "Informe a filial do portador! (" + portador + ").";
            vaiAoLimite(tipo);
        } else if (codigoPortador.empty()) {
            texto += "Informe o portador da filial! (" + nome(DBLIMCODFIL, filial) + ").";
            vaiAoLimite(tipo);
        } else if (std::find(filiais.begin(), filiais.end(), filial) != filiais.end()) {
            linha();
            texto += "Não é possível ter mais de um portador (Limites da C/C) por filial! (" + portador + ").";
            vaiAoLimite(tipo);
        } else {
            // FILIALCONSULTA is compared with the branch now in the row: "01" there and "02" in
            // CODFIL is refused. The value "--" exempts a row from this test.
            const std::string lida = Trim(q.FieldByName("FILIALCONSULTA").AsString());
            if (lida != "--" && lida != filial) {
                linha();
                texto += "Não é possível alterar filial do portador! (" + nome(DBLIMCODFIL, filial) + " - " + portador +
                         ").";
                vaiAoLimite(tipo);
            }
        }
        // The branch is remembered even when its row was refused. A row with branch 01 and no
        // bearer still makes a second row for 01 a repeated one.
        if (!filial.empty())
            filiais.push_back(filial);
    }
    q.SetFiltered(filtrado);
    return texto;
}

void TfrmParceiro::Ficha3Show() {
    // With the code 0 the page is left as it is.
    if (Trim(Codigo()) == "0")
        return;
    // Typing the limit by hand needs the permission and a changeable partner, and is closed when
    // LIMCREDITO_SOMALIM is "T".
    const bool pode = Sessao().Permitido(Permissao::LimiteCredito) && FDocumento.Cfg("LIMCREDITO_SOMALIM") != "T" &&
                      FDocumento.PodeAlterarParceiro();
    DBVALOR1->setEnabled(pode);
    DBVALLIM->setEnabled(pode);
    cb_CobSpc->setEnabled(pode);
    Cor(DBVALOR1, pode);
    Cor(DBVALLIM, pode);
    if (!Sessao().Permitido(Permissao::CadastroParceiros)) {
        Cor(DBVALOR1, false);
        Cor(DBVALLIM, false);
    }
}

// Marks the credit as manually defined when the limit was typed on the financial page. Without a
// visible credit-score page there is no mark to keep, so nothing happens.
void TfrmParceiro::DBVALOR1Exit() {
    if (!Fichario->isTabVisible(pgCreditScore) || !dm.Clientes.Active() || dm.Clientes.IsEmpty())
        return;
    TField& valor = dm.Clientes.FieldByName("VALOR1");
    // Passes the typed text to the field first; otherwise the comparison with the old value below
    // could miss the change.
    DBVALOR1->UpdateRecord();
    // A customer being inserted has no stored limit to compare with, so leaving the enabled box is
    // enough to set the mark.
    if (dm.Clientes.State() == dsInsert && DBVALOR1->isEnabled()) {
        if (DBEDICRE->isEnabled()) {
            dm.Clientes.FieldByName("EDICRE").SetAsString("T");
            DBEDICRE->setChecked(true);
        }
        return;
    }
    // Merely passing through the box without changing the amount leaves the mark as it was.
    if (valor.Value() == valor.OldValue() || !DBVALOR1->isEnabled())
        return;
    EditaCliente();
    if (DBEDICRE->isEnabled()) {
        dm.Clientes.FieldByName("EDICRE").SetAsString("T");
        DBEDICRE->setChecked(true);
    }
}

void TfrmParceiro::CreditScoreShow() {
    // Uses the same configuration as Ficha3Show, so a limit closed for typing there is closed here
    // too.
    DBLIMMAX->setEnabled(FDocumento.Cfg("LIMCREDITO_SOMALIM") != "T" && FDocumento.PodeAlterarParceiro());
    CarregaCreditScore();
}

void TfrmParceiro::DBLIMMAXChange() {
    // Typing sets the mark only when the customer is already in edit mode; this method does not
    // start an edit itself.
    if (IsEditing(dm.Clientes) && DBLIMMAX->isEnabled() && FDocumento.CreditScoreAtivo()) {
        dm.Clientes.FieldByName("EDICRE").SetAsString("T");
        DBEDICRE->setChecked(true);
    }
}

void TfrmParceiro::DBPREMAXChange() {
    if (IsEditing(dm.Clientes) && DBPREMAX->isEnabled() && FDocumento.CreditScoreAtivo()) {
        dm.Clientes.FieldByName("EDICRE").SetAsString("T");
        DBEDICRE->setChecked(true);
    }
}

void TfrmParceiro::DBLIMMAXExit() {
    double comprometido = 0;
    if (Trim(DBLIMMAX->text().toStdString()).empty() || !Numero(DBLIMCOM->text().toStdString(), comprometido))
        return;
    // The limit comes from the field and not from the box. With VALOR1 at 1000 and 250.50
    // committed the result is "749.50". A committed amount that cannot be read leaves the old
    // result in place.
    DBLIMDIS->setText(QString::fromStdString(Dois(dm.Clientes.FieldByName("VALOR1").AsFloat() - comprometido)));
}

void TfrmParceiro::DBPREMAXExit() {
    double comprometido = 0;
    if (Trim(DBPREMAX->text().toStdString()).empty() || !Numero(DBPRECOM->text().toStdString(), comprometido))
        return;
    DBPREDIS->setText(QString::fromStdString(Dois(dm.Clientes.FieldByName("LIMPAR").AsFloat() - comprometido)));
}

// Gives the first value of EDICRE: not manual while the credit score is active, manual otherwise.
std::string TfrmParceiro::CreditoManualPadrao() {
    return FDocumento.CreditScoreAtivo() ? "F" : "T";
}

// Expects each group row, with NIVEL 0, right before its own point rows, because a point row is
// added to the last group read.
void TfrmParceiro::MontaArvorePontos(TDataSet& pPontos) {
    tvPontos->clear();
    struct TGrupo {
        TfcTreeNodeKORVEL* No;
        int Total;
    };
    std::vector<TGrupo> grupos;
    for (pPontos.First(); !pPontos.Eof(); pPontos.Next()) {
        const std::string texto = pPontos.FieldByName("DESCRI").AsString();
        if (pPontos.FieldByName("NIVEL").AsInteger() == 0) {
            // The total starts at zero and the node is kept, since the sum is known only after the
            // group's rows have been read.
            grupos.push_back({tvPontos->Add(nullptr, texto), 0});
            continue;
        }
        const int pontos = pPontos.FieldByName("PONTOS").AsInteger();
        // Point rows that come before the first group have no parent; they get a null one and
        // count in no total.
        TfcTreeNodeKORVEL* pai = grupos.empty() ? nullptr : grupos.back().No;
        tvPontos->AddChild(pai, texto + " (" + std::to_string(pontos) + ")");
        if (!grupos.empty())
            grupos.back().Total += pontos;
    }
    // A group "Renda" with one row of 30 points reads "Renda (30)" over "Pontos (30)". The
    // purchase history group keeps its plain title.
    for (const TGrupo& g : grupos)
        if (Trim(g.No->text(0).toStdString()) != "Histórico compras na empresa")
            g.No->setText(0, g.No->text(0) + QString::fromStdString(" (" + std::to_string(g.Total) + ")"));
    tvPontos->expandAll();
}

void TfrmParceiro::CarregaCreditScore() {
    // Only a customer with FLGTIP "0" and an active credit score is loaded; in the other cases the
    // page is left untouched.
    TDbDataSet& c = dm.Clientes;
    if (!c.Active() || c.IsEmpty() || c.FieldByName("FLGTIP").AsString() != "0" || !FDocumento.CreditScoreAtivo())
        return;
    std::string codcli = Trim(c.FieldByName("CODCLI").AsString());
    // The code is padded on the left with blanks to six characters, so "123" becomes "   123";
    // longer codes stay as they are. The points and suggestions queries both receive this form.
    if (codcli.size() < 6)
        codcli.insert(0, 6 - codcli.size(), ' ');
    const std::string filcli = c.FieldByName("FILCLI").AsString();
    // A customer without the mark gets the default now, which means that just opening the page can
    // put the record into edit mode.
    if (c.FieldByName("EDICRE").IsNull()) {
        EditaCliente();
        c.FieldByName("EDICRE").SetAsString(CreditoManualPadrao());
    }
    tvPontos->clear();
    // each item of the score is a group with its points as the one criterion
    TDbDataSet pontos(c.Connection());
    // Each stored row is read twice, once as a group with the item's name and once as its points.
    // Ordering by SEQPON and then NIVEL places every group directly before its points, as
    // MontaArvorePontos requires.
    pontos.SQL().Add(
        "SELECT NIVEL, DESCRI, PONTOS FROM (SELECT SEQPON, 0 AS NIVEL, ITEPON AS DESCRI, 0 AS PONTOS FROM TV_CRE_PON "
        "WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI UNION ALL SELECT SEQPON, 1, 'Pontos', PONTOS FROM TV_CRE_PON "
        "WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI) P ORDER BY SEQPON, NIVEL");
    pontos.ParamByName("FILCLI").SetAsString(filcli);
    pontos.ParamByName("CODCLI").SetAsString(codcli);
    pontos.Open();
    // The tree was emptied above, so with no points it stays empty and shows nothing of another
    // customer.
    if (pontos.IsEmpty())
        ExibeMensagem("Não há dados de Pontos para este Parceiro", "Erro", TTipoMensagem::Erro);
    else
        MontaArvorePontos(pontos);
    // The query is closed and opened again so that it runs with the new parameters; the memo bound
    // to it is refreshed afterwards.
    dm.qrSugestoes.Close();
    dm.qrSugestoes.ParamByName("FILCLI").SetAsString(filcli);
    dm.qrSugestoes.ParamByName("CODCLI").SetAsString(codcli);
    dm.qrSugestoes.Open();
    DBSugestoes->Refresh();
    double comprometido = 0;
    const std::string numdoc = Trim(c.FieldByName("NUMDOC").AsString());
    if (!numdoc.empty()) {
        TDbQuery divida(c.Connection());
        divida.SQL().Add("SELECT DIVIDA FROM TV_CRE_001 WHERE NUMDOC = :NUMDOC");
        divida.ParamByName("NUMDOC").SetAsString(c.FieldByName("NUMDOC").AsString());
        divida.Open();
        // No row, or a null debt, counts as nothing committed and is shown as "0.00".
        comprometido = divida.IsEmpty() || divida.Fields(0).IsNull() ? 0 : divida.Fields(0).AsFloat();
        DBLIMCOM->setText(QString::fromStdString(Dois(comprometido)));
    } else {
        ExibeMensagem("O campo CPF deve ser preenchido.", "Erro", TTipoMensagem::Erro);
        // no amount of a customer shown before
        DBLIMCOM->clear();
    }
    // The boxes take the current record's values first, because the tests below look at their
    // text.
    DBLIMMAX->Refresh();
    DBPREMAX->Refresh();
    // Calculated only when both boxes have text: a limit of 800 with a debt of 300 leaves
    // "500.00". DBLIMMAXExit repeats this after a manual change.
    if (!Trim(DBLIMMAX->text().toStdString()).empty() && !Trim(DBLIMCOM->text().toStdString()).empty())
        DBLIMDIS->setText(QString::fromStdString(Dois(c.FieldByName("VALOR1").AsFloat() - comprometido)));
    if (!Trim(DBPREMAX->text().toStdString()).empty() && !Trim(DBPRECOM->text().toStdString()).empty())
        DBPREDIS->setText(QString::fromStdString(Dois(c.FieldByName("LIMPAR").AsFloat())));
    const bool pode = FDocumento.PodeAlterarFinanceiro();
    // This state matters beyond the page: DBVALOR1Exit writes the mark only while this box is
    // enabled.
    DBEDICRE->setEnabled(pode);
    DBLIMMAX->SetEditReadOnly(!pode);
    DBPREMAX->SetEditReadOnly(!pode);
    Cor(DBLIMMAX, pode);
    Cor(DBPREMAX, pode);
    // Ticking from code does not raise clicked, so showing the stored mark does not write it back
    // or start an edit.
    DBEDICRE->setChecked(c.FieldByName("EDICRE").AsString() == "T");
}
