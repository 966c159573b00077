// The partner screen's identity: person type, documents and state registration, the CPF/CNPJ consultation, the
// spouse, name joining and splitting, and deactivation.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/KeyPressFilter.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFConsultaDocumento.h"
#include "sales/foundation/AvancaSignat.h"
#include "sales/foundation/InscricaoEstadual.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/products/KVFLCPAR.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"

#include <fmt/format.h>

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <cstdio>

namespace {

// The caption also serves as state: btnDesativaClick compares the button's text with this constant
// to tell which action is due, so the text must be set from here and nowhere else.
constexpr const char* kDesativa = "D&esativa";
constexpr const char* kAtiva = "   &Ativa    ";

// Dica("Ativa") gives "Ativa o registro. Via teclado use F6".
std::string Dica(const char* pAcao) {
    return fmt::format("{} o registro. Via teclado use F6", pAcao);
}

// Runs pAcao when the widget loses the focus (or, with pEntrada, takes it).
class TSaidaFoco : public QObject {
public:
    TSaidaFoco(QWidget* pControle, std::function<void()> pAcao, bool pEntrada = false)
        : QObject(pControle), FAcao(std::move(pAcao)), FTipo(pEntrada ? QEvent::FocusIn : QEvent::FocusOut) {
        // The control is also the QObject parent, so the filters that MontaIdentidade creates
        // without keeping a pointer live exactly as long as their controls.
        pControle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override {
        if (pEvento->type() == FTipo)
            RunGuarded(FAcao);
        // The base class returns false, so the control still receives the focus event after the
        // action has run.
        return QObject::eventFilter(pObjeto, pEvento);
    }

private:
    std::function<void()> FAcao;
    QEvent::Type FTipo;
};

// Lets the digits and character 8, the ASCII backspace, through and replaces any other key by
// character 7.
void SoDigitos(QWidget*, char32_t& pTecla) {
    if (pTecla != 8 && (pTecla < U'0' || pTecla > U'9'))
        pTecla = 7;
}

void SemApostrofo(QWidget*, char32_t& pTecla) {
    if (pTecla == U'\'')
        pTecla = 0;
}

// Creates an edit bound to one field of the dataset. The parent widget owns it, and the object
// name lets it be found by findChild.
TDbEdit* CampoDe(QWidget* pPai, TDataSet& pDados, const char* pCampo, const char* pNome, int pEsquerda, int pTopo,
                 int pLargura) {
    auto* e = new TDbEdit(pPai);
    e->setObjectName(pNome);
    e->setGeometry(pEsquerda, pTopo, pLargura, 22);
    e->SetDataField(&pDados, pCampo);
    return e;
}

QLabel* RotuloDe(QWidget* pPai, const char* pNome, const char* pTexto, int pEsquerda, int pTopo) {
    auto* l = new QLabel(QString::fromUtf8(pTexto), pPai);
    l->setObjectName(pNome);
    // Three pixels lower than the row, to line the text up with the 22 pixel high edits: a row at
    // 68 puts the label at 71.
    l->move(pEsquerda, pTopo + 3);
    l->adjustSize();
    return l;
}

// The dataset's position kept across a walk, restored also when the walk fails.
class TPosicao {
public:
    // The bookmark is taken before the walk starts, and the controls stay disabled until the
    // destructor, so the screen does not follow each row visited.
    explicit TPosicao(TDataSet& pDados) : FDados(pDados), FMarca(pDados.GetBookmark()) { pDados.DisableControls(); }
    ~TPosicao() {
        // The marked row may be gone by the end of the walk; then the dataset stays where it is
        // and only the controls are enabled again.
        if (FDados.BookmarkValid(FMarca))
            FDados.GotoBookmark(FMarca);
        FDados.EnableControls();
    }

private:
    TDataSet& FDados;
    TBookmark FMarca;
};

} // namespace

// Controls of the identification, the spouse group of the relatives page and the deactivation marks.
void TfrmParceiro::MontaIdentidade() {
    TDataSet& c = dm.Clientes;
    QWidget* id = Paginas[pgIdentificacao];
    RotuloDe(id, "lbTipoDoc", "Tipo:", 560, 68);
    EditDoc = new TMappedComboBox(id);
    EditDoc->setObjectName("EditDoc");
    EditDoc->setGeometry(592, 68, 64, 22);
    EditDoc->view()->setMinimumWidth(200);
    bt_ConsultaDocumento = new QToolButton(id);
    bt_ConsultaDocumento->setObjectName("bt_ConsultaDocumento");
    bt_ConsultaDocumento->setGeometry(614, 38, 40, 22);
    bt_ConsultaDocumento->setText("...");
    bt_ConsultaDocumento->setToolTip(QString::fromUtf8("Consulta o documento"));
    // on the row of CRC, whose left part is free: the row of relation boxes runs to RNTC
    RotuloDe(id, "lbDATOPE", "Data Cadastro:", 8, 68);
    DBDATOPE = CampoDe(id, c, "DATOPE", "DBDATOPE", 110, 68, 140);
    DBCODCRC->setToolTip("Inscrição do Contabilista");

    QWidget* par = Paginas[pgParentes];
    gb_CodConjuge = new QGroupBox(QString::fromUtf8("Código do Cônjuge"), par);
    gb_CodConjuge->setObjectName("gb_CodConjuge");
    gb_CodConjuge->setGeometry(8, 8, 140, 52);
    cb_FilCon = new TMappedComboBox(gb_CodConjuge);
    cb_FilCon->setObjectName("cb_FilCon");
    cb_FilCon->setGeometry(6, 22, 50, 22);
    cd_CodCon = CampoDe(gb_CodConjuge, c, "CODCON", "cd_CodCon", 58, 22, 54);
    btCodCon = new QToolButton(gb_CodConjuge);
    btCodCon->setObjectName("btCodCon");
    btCodCon->setGeometry(114, 22, 22, 22);
    btCodCon->setText("...");
    PnlConjuge = new QWidget(par);
    PnlConjuge->setObjectName("PnlConjuge");
    PnlConjuge->setGeometry(80, 8, 670, 52);
    RotuloDe(PnlConjuge, "lbDOCCON", "CPF:", 0, 0);
    DBDOCCON = CampoDe(PnlConjuge, c, "DOCCON", "DBDOCCON", 0, 24, 100);
    RotuloDe(PnlConjuge, "lbSexCon", "Sexo:", 104, 0);
    DBSexCon = new QComboBox(PnlConjuge);
    DBSexCon->setObjectName("DBSexCon");
    DBSexCon->setGeometry(104, 24, 90, 22);
    // The order is the stored code: SEXCON receives the index, so Indefinido is 0, Masculino 1 and
    // Feminino 2. Inserting or reordering entries would change the meaning of saved rows.
    for (const char* s : {"Indefinido", "Masculino", "Feminino"})
        DBSexCon->addItem(QString::fromUtf8(s));
    RotuloDe(PnlConjuge, "lbNASCON", "Nascimento:", 198, 0);
    DBNASCONCli = CampoDe(PnlConjuge, c, "NASCON", "DBNASCONCli", 198, 24, 80);
    RotuloDe(PnlConjuge, "lbE_MCON", "E-mail:", 282, 0);
    DBE_MCON = CampoDe(PnlConjuge, c, "E_MCON", "DBE_MCON", 282, 24, 150);
    RotuloDe(PnlConjuge, "lbTELCON", "Telefone:", 436, 0);
    DBDDTCON = CampoDe(PnlConjuge, c, "DDTCON", "DBDDTCON", 436, 24, 30);
    DBTELCON2 = CampoDe(PnlConjuge, c, "TELCON", "DBTELCON2", 468, 24, 80);
    RotuloDe(PnlConjuge, "lbCELCON", "Celular:", 552, 0);
    DBDDCCON = CampoDe(PnlConjuge, c, "DDCCON", "DBDDCCON", 552, 24, 30);
    DBCELCON = CampoDe(PnlConjuge, c, "CELCON", "DBCELCON", 584, 24, 80);
    // Moves the contacts below the spouse group, which ends at 8 + 52 = 60.
    gbContatos->setGeometry(8, 64, 760, 300);

    QWidget* nome = DBNOMCLI->parentWidget();
    DesativadoCli = new QLabel(nome);
    DesativadoCli->setObjectName("DesativadoCli");
    DesativadoCli->setGeometry(128, 7, 16, 16);
    DesativadoCli->setVisible(false);
    lb_Desativa = new QLabel(this);
    lb_Desativa->setObjectName("lb_Desativa");
    lb_Desativa->setStyleSheet("color: red");
    // Looks for the row layout that holds lbSituacao and places the red reason label directly
    // after it.
    for (int i = 0; i < layout()->count(); ++i)
        if (auto* linha = qobject_cast<QBoxLayout*>(layout()->itemAt(i)->layout()))
            if (const int k = linha->indexOf(lbSituacao); k >= 0)
                linha->insertWidget(k + 1, lb_Desativa);
    pm_Desativa = new QMenu(this);
    pm_Desativa->setObjectName("pm_Desativa");
    BtnDesativa->setMenu(pm_Desativa);
    // In this mode the arrow opens the list of reasons, while a click on the button itself emits
    // clicked and goes to btnDesativaClick.
    BtnDesativa->setPopupMode(QToolButton::MenuButtonPopup);
    CarregaGlifoBotao(BtnDesativa, 9, 16);

    // digits only, and no apostrophe in the city name
    for (QWidget* w : std::initializer_list<QWidget*>{DBNUMDOC, DBDDDCEL, DBNUMCEL, DBCODCEPCli, DBCODLOGCli, cd_CodCon,
                                                      DBDDTCON, DBTELCON2, DBDDCCON, DBCELCON})
        InstallKeyPressHandler(w, SoDigitos);
    InstallKeyPressHandler(DBNOMCIDCli, SemApostrofo);

    // the spouse's branch and the document kind follow the row
    FObservaTipoDocumento = TDataLink(c, [this](TDataEvent pEvento, TField* pCampo) {
        if (pEvento == deFieldChange &&
            (!pCampo || (pCampo->FieldName() != "FILCON" && pCampo->FieldName() != "TIPDOC")))
            return;
        // A new row counts as a row even while RecordCount is still 0.
        const bool ativo = dm.Clientes.Active() && (dm.Clientes.RecordCount() > 0 || dm.Clientes.State() == dsInsert);
        for (auto [combo, campo] : {std::pair{cb_FilCon, "FILCON"}, std::pair{EditDoc, "TIPDOC"}}) {
            const QSignalBlocker bloqueio(combo);
            const std::string valor = ativo ? Trim(dm.Clientes.FieldByName(campo).AsString()) : "";
            combo->SetValue(valor);
            // A value that is not in the list, or no value at all, must not leave the previous
            // row's entry on display.
            if (combo->Value() != valor)
                combo->setCurrentIndex(-1);
        }
    });

    // Turns a member function into a slot that runs under RunGuarded, so the plain connections
    // below need no lambda of their own.
    const auto guarda = [this](void (TfrmParceiro::*pAcao)()) {
        return [this, pAcao] { RunGuarded([this, pAcao] { (this->*pAcao)(); }); };
    };
    new TSaidaFoco(DBFLGTIP, [this] { DBFLGTIPExit(); });
    new TSaidaFoco(EditDoc, [this] { DBFLGTIPExit(); });
    // The last argument makes this one react to the focus coming in, to keep the document as it
    // was before typing.
    new TSaidaFoco(
        DBNUMDOC, [this] { DBNUMDOCEnter(); }, true);
    // Runs the same routine as leaving the person type, because a newly typed INSEST has to be
    // carried to, or cleared from, the addresses as well.
    connect(DBINSEST, &QLineEdit::editingFinished, this, guarda(&TfrmParceiro::DBFLGTIPExit));
    connect(DBDATOPE, &QLineEdit::editingFinished, this, guarda(&TfrmParceiro::DBDATOPEExit));
    connect(DBE_MCON, &QLineEdit::editingFinished, this, guarda(&TfrmParceiro::DBE_MCONExit));
    connect(cd_CodCon, &QLineEdit::editingFinished, this, guarda(&TfrmParceiro::cd_CodConExit));
    connect(btCodCon, &QToolButton::clicked, this, guarda(&TfrmParceiro::cd_CodConCustomDlg));
    connect(bt_ConsultaDocumento, &QToolButton::clicked, this, guarda(&TfrmParceiro::bt_ConsultaDocumentoClick));
    connect(BtnDesativa, &QToolButton::clicked, this, guarda(&TfrmParceiro::btnDesativaClick));
    // QComboBox emits activated only for a choice by the user, so values set from the row by the
    // data link do not come back here as edits.
    connect(EditDoc, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            EditaCliente();
            dm.Clientes.FieldByName("TIPDOC").SetAsString(EditDoc->Value());
            EditDocChange();
        });
    });
    connect(DBDETTIP, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            EditaCliente();
            dm.Clientes.FieldByName("DETTIP").SetAsString(DBDETTIP->Value());
            cb_TipoEntidadeCloseUp();
        });
    });
    // clicked is not emitted by setChecked, so code that ticks the box must write ENTISE itself,
    // as cb_TipoEntidadeCloseUp does.
    connect(cbEntIsenta, &QCheckBox::clicked, this, [this](bool pMarcado) {
        RunGuarded([this, pMarcado] {
            EditaCliente();
            dm.Clientes.FieldByName("ENTISE").SetAsString(pMarcado ? "T" : "F");
        });
    });
    connect(DBSexCon, &QComboBox::activated, this, [this](int pIndice) {
        RunGuarded([this, pIndice] {
            EditaCliente();
            dm.Clientes.FieldByName("SEXCON").SetAsInteger(pIndice);
        });
    });
}

// The lists of the identification, when the form is shown.
void TfrmParceiro::CarregaMotivosDesativacao() {
    // Clearing first deletes the menu's own actions, so showing the form again does not repeat the
    // reasons.
    pm_Desativa->clear();
    dm.Desativa.Close();
    dm.Desativa.Open();
    for (dm.Desativa.First(); !dm.Desativa.Eof(); dm.Desativa.Next()) {
        const int codigo = dm.Desativa.FieldByName("CODTAB").AsInteger();
        QAction* item = pm_Desativa->addAction(QString::fromStdString(dm.Desativa.FieldByName("DESINA").AsString()));
        // The code is captured by value in the connection below, because the row it came from is
        // gone once the loop moves on. The pointer given to AlternaAtivacao is valid for the
        // length of that call.
        item->setData(codigo);
        connect(item, &QAction::triggered, this,
                [this, codigo] { RunGuarded([this, codigo] { AlternaAtivacao(&codigo); }); });
    }
    dm.Desativa.Close();
    // the document kinds and the spouse's branches
    TStringList documentos;
    TDbQuery q(dm.Clientes.Connection());
    q.SQL().Add("SELECT TIPDOC, DESDOC FROM TD_DOC ORDER BY TIPDOC");
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const std::string tipo = Trim(q.FieldByName("TIPDOC").AsString());
        // Text and value are separated by the tab: kind RG is listed as "RG (description)" and has
        // the value "RG", which is what TIPDOC stores.
        documentos.Add(tipo + " (" + Trim(q.FieldByName("DESDOC").AsString()) + ")\t" + tipo);
    }
    EditDoc->SetItems(documentos);
    dmDominio().CarregaComboPadrao(*cb_FilCon, 31);
    // The row may have been shown before the lists were filled, so the current values are selected
    // again now that they have entries.
    if (dm.Clientes.Active() && dm.Clientes.RecordCount() > 0) {
        const QSignalBlocker b1(EditDoc), b2(cb_FilCon);
        EditDoc->SetValue(Trim(dm.Clientes.FieldByName("TIPDOC").AsString()));
        cb_FilCon->SetValue(dm.Clientes.FieldByName("FILCON").AsString());
    }
}

// Person type -------------------------------------------------------------------------------------------------

void TfrmParceiro::MostraGrupoConjuge() {
    const int estado = DBESTCIV->currentIndex();
    const bool mostra = estado == 2 || (estado == 5 && TipoPessoa() == 0);
    gb_CodConjuge->setVisible(mostra);
    PnlConjuge->move(mostra ? 152 : 80, PnlConjuge->y());
}

// 1-2.
void TfrmParceiro::DBFLGTIPCloseUp() {
    MostraGrupoConjuge();
    const int tipo = TipoPessoa();
    if (!dm.Clientes.Active() || tipo < 0)
        return;
    TField& flgtip = dm.Clientes.FieldByName("FLGTIP");
    // Choosing the same type again must not wipe the spouse: with FLGTIP 0, choosing 0 ends here,
    // while choosing 1 clears the spouse's data and then stores 1. A null FLGTIP always counts as
    // a change.
    if (!flgtip.IsNull() && flgtip.AsInteger() == tipo)
        return;
    LimpaDadosConjuge();
    EditaCliente();
    flgtip.SetAsInteger(tipo);
}

// 1-6.
void TfrmParceiro::DBFLGTIPExit() {
    // without a partner there is nothing to keep in step (the screen closing)
    if (!dm.Clientes.Active())
        return;
    const bool fisica = TipoPessoa() == 0;
    if (fisica) {
        lbINSESTEND->setText("Inscrição Rural/Outros");
        LimpaRGEnderecos();
    } else
        lbINSESTEND->setText("Inscr. Estadual:");
    lbINSESTEND->adjustSize();
    for (QWidget* w : std::initializer_list<QWidget*>{DBNUMDOCEND, lbNUMDOCEND, DBINSMUNEND, lbINSMUNEND})
        w->setVisible(!fisica);
    if (!fisica && Trim(UpperCase(dm.Clientes.FieldByName("TIPDOC").AsString())) != "RG")
        CopiaInscricaoEndereco();
    // The copy above posts the address row, so a company's row is put back into edit mode here.
    if (dm.Enderecos.Active() && dm.Enderecos.RecordCount() > 0 && !IsEditing(dm.Enderecos))
        dm.Enderecos.Edit();
    if (fisica)
        LimpaRGEnderecos();
}

// Clears INSEST in each address where it equals the partner's own, and leaves different values
// alone: if the partner has 123, an address with 123 is cleared and one with 456 stays.
void TfrmParceiro::LimpaRGEnderecos() {
    TDataSet& e = dm.Enderecos;
    if (!e.Active() || e.RecordCount() == 0 || !dm.Clientes.Active())
        return;
    const std::string rg = dm.Clientes.FieldByName("INSEST").AsString();
    // A blank number has nothing to remove, and would otherwise match the addresses that are blank
    // too.
    if (Trim(rg).empty())
        return;
    // A pending edit is posted before the position is marked and the walk begins.
    if (IsEditing(e))
        e.Post();
    TPosicao posicao(e);
    for (e.First(); !e.Eof(); e.Next())
        if (e.FieldByName("INSEST").AsString() == rg) {
            e.Edit();
            e.FieldByName("INSEST").Clear();
            e.Post();
        }
}

// Writes the partner's INSEST to the first address only, then returns to the row the user was on.
void TfrmParceiro::CopiaInscricaoEndereco() {
    TDataSet& e = dm.Enderecos;
    if (!e.Active() || e.RecordCount() == 0 || !dm.Clientes.Active())
        return;
    if (IsEditing(e))
        e.Post();
    TPosicao posicao(e);
    e.First();
    const std::string inscricao = dm.Clientes.FieldByName("INSEST").AsString();
    // An equal value ends here, so leaving the field repeatedly does not edit and post the row
    // each time.
    if (e.FieldByName("INSEST").AsString() == inscricao)
        return;
    e.Edit();
    e.FieldByName("INSEST").SetAsString(inscricao);
    e.Post();
}

// Only RG and ID carry issuer, state and date, so their boxes are shown for these two kinds, in
// upper or lower case. Hiding them does not clear the fields.
void TfrmParceiro::EditDocChange() {
    const std::string tipo = UpperCase(Trim(EditDoc->Value()));
    const bool rg = tipo == "RG" || tipo == "ID";
    for (QWidget* w : std::initializer_list<QWidget*>{lbID_ORG, DBID_ORG, lbID_EST, DBID_EST, lbID_DAT, DBID_DAT})
        w->setVisible(rg);
}

void TfrmParceiro::DBNUMDOCEnter() {
    FDocumento.Carga.DocumentoAoEntrar = Trim(DBNUMDOC->text().toStdString());
}

// Compares against the server's clock, not the workstation's. A later date only brings a warning
// and the focus back to the box; the value itself is not changed. An empty date is accepted.
void TfrmParceiro::DBDATOPEExit() {
    if (!dm.Clientes.Active())
        return;
    TField& data = dm.Clientes.FieldByName("DATOPE");
    if (data.IsNull() || data.AsDateTime().Val <= ObtemDataHoraServidor(*dm.Clientes.Connection()).Val)
        return;
    Mensagem("Data de cadastro não pode ser posterior à data atual.", "Aviso", TTipoMensagem::Aviso);
    if (DBDATOPE->isVisible() && DBDATOPE->isEnabled())
        DBDATOPE->setFocus();
}

// Kind E shows the exemption box and turns it on by default; the user can still untick it
// afterwards.
void TfrmParceiro::cb_TipoEntidadeCloseUp() {
    const bool isenta = DBDETTIP->Value() == "E";
    cbEntIsenta->setVisible(isenta);
    if (isenta) {
        cbEntIsenta->setChecked(true);
        EditaCliente();
        dm.Clientes.FieldByName("ENTISE").SetAsString("T");
    }
}

// Consultation ------------------------------------------------------------------------------------------------

void TfrmParceiro::bt_ConsultaDocumentoClick() {
    // The answer is written into the customer's fields, so the consultation requires a customer
    // already in edit or insert mode and does not open the edit itself.
    if (!dm.Clientes.Active() || !IsEditing(dm.Clientes))
        return;
    try {
        TfrmConsultaDocumento consulta(dm.Clientes.Connection(), this);
        const std::string tipo = TipoPessoa() == 0 ? "0" : "1";
        // The results belong to the dialog, so they are applied while it is still alive. Any
        // result not obtained is handled as a null pointer.
        if (consulta.Executa(Filial(), tipo, Trim(DBNUMDOC->text().toStdString()),
                             dm.Clientes.FieldByName("DATNAS").AsDateTime(), 0))
            AplicaConsultaDocumento(consulta.ConsultaCNPJ.get(), consulta.ConsultaCPF.get());
    } catch (const std::exception& e) {
        Mensagem(std::string("Não foi possível realizar a consulta do documento!\r\nErro: ") + e.what(), "Erro",
                 TTipoMensagem::Erro);
    }
}

// Copies a consulted CPF or CNPJ to the customer, and for a CNPJ also to the current address.
// Nothing is posted here, so the user can still check or cancel the values.
void TfrmParceiro::AplicaConsultaDocumento(const TConsultaCNPJ* pCnpj, const TConsultaCPF* pCpf) {
    TDataSet& c = dm.Clientes;
    if (!c.Active() || !IsEditing(c))
        return;
    // A blank answer leaves the field as it was, so a consultation cannot erase what the user
    // typed.
    const auto poe = [](TDataSet& pDados, const char* pCampo, const std::string& pValor) {
        if (!Trim(pValor).empty())
            pDados.FieldByName(pCampo).SetAsString(pValor);
    };
    if (pCpf) {
        c.FieldByName("NUMDOC").SetAsString(pCpf->Documento);
        if (pCpf->DataNascimento.Val > 0)
            c.FieldByName("DATNAS").SetAsDateTime(pCpf->DataNascimento);
        poe(c, "NOMCLI", pCpf->Nome);
    }
    if (!pCnpj)
        return;
    c.FieldByName("NUMDOC").SetAsString(pCnpj->Documento);
    // A company keeps its opening date in DATNAS, the field that holds the birth date of a natural
    // person. A date of zero or less means none was returned.
    if (pCnpj->DataAbertura.Val > 0)
        c.FieldByName("DATNAS").SetAsDateTime(pCnpj->DataAbertura);
    poe(c, "NOMCLI", pCnpj->RazaoSocial);
    // A trade name made of eight asterisks is not copied, and ULTNOM keeps its value.
    if (pCnpj->NomeFantasia != "********")
        poe(c, "ULTNOM", pCnpj->NomeFantasia);
    poe(c, "E_MCON", pCnpj->eMail);
    TDataSet& e = dm.Enderecos;
    if (!e.Active() || e.RecordCount() == 0)
        return;
    if (!IsEditing(e))
        e.Edit();
    poe(e, "ENDERE", pCnpj->Logradouro);
    poe(e, "NUMERO", pCnpj->Numero);
    poe(e, "COMPLE", pCnpj->Comple);
    poe(e, "BAIRRO", pCnpj->Bairro);
    if (pCnpj->CEP > 0) {
        // Padding to eight digits restores leading zeros lost in the number: 1310100 becomes
        // "01310100", split into CODCEP "01310" and CODLOG "100".
        const std::string cep = PadLeft(std::to_string(pCnpj->CEP), 8, U'0');
        e.FieldByName("CODCEP").SetAsString(cep.substr(0, cep.size() - 3));
        e.FieldByName("CODLOG").SetAsString(cep.substr(cep.size() - 3));
    }
    poe(e, "SIGEST", pCnpj->SiglaUF);
    poe(e, "CODDDD", pCnpj->DDD);
    poe(e, "NUMFON", pCnpj->Telefone);
}

// Spouse ------------------------------------------------------------------------------------------------------

void TfrmParceiro::DBESTCIVCloseUp() {
    MostraGrupoConjuge();
    TDataSet& c = dm.Clientes;
    if (!c.Active() || DBESTCIV->currentIndex() < 0)
        return;
    // FindField gives null when the dataset lacks this field, so each later use tests the pointer.
    TField* antigo = c.FindField("OLDESTCIV");
    const int escolhido = DBESTCIV->currentIndex();
    if (antigo && !antigo->IsNull() && antigo->AsInteger() == escolhido)
        return;
    LimpaDadosConjuge();
    EditaCliente();
    if (antigo)
        antigo->SetValue(c.FieldByName("ESTCIV").Value());
    c.FieldByName("ESTCIV").SetAsInteger(escolhido);
}

void TfrmParceiro::cd_CodConExit() {
    const std::string codigo = Trim(cd_CodCon->text().toStdString());
    // A typed code is padded on the left to six characters before the search. An empty one stays
    // empty, because ConfirmaConjuge treats a blank code as nothing typed.
    ConfirmaConjuge(cb_FilCon->Value(), codigo.empty() ? codigo : PadLeft(codigo, 6));
}

void TfrmParceiro::cd_CodConCustomDlg() {
    // With both halves blank the search starts without a key, and the user picks the partner
    // there.
    ConfirmaConjuge("", "");
}

// 1-9.
void TfrmParceiro::ConfirmaConjuge(const std::string& pFilial, const std::string& pCodigo) {
    TDataSet& c = dm.Clientes;
    if (!c.Active())
        return;
    // 1.
    Variant filialGravada, codigoGravado;
    // A row being inserted has no stored key; the variants stay clear, and restaura then writes
    // nulls.
    if (c.State() != dsInsert) {
        filialGravada = c.FieldByName("FILCON").OldValue();
        codigoGravado = c.FieldByName("CODCON").OldValue();
    }
    const std::string filialAntiga = VarToStrDef(filialGravada, ""), codigoAntigo = VarToStrDef(codigoGravado, "");
    // both halves of the key go back, so that no refused branch stays with the stored code
    const auto restaura = [&] {
        EditaCliente();
        c.FieldByName("FILCON").SetValue(filialGravada.IsClear() ? Variant::Null() : filialGravada);
        c.FieldByName("CODCON").SetValue(codigoGravado.IsClear() ? Variant::Null() : codigoGravado);
    };
    // A branch without a code is an unfinished entry, for example on leaving the code box empty,
    // so it is neither searched nor refused.
    if (Trim(pCodigo).empty() && !Trim(pFilial).empty())
        return;
    // 2.
    std::string filial = pFilial, codigo = pCodigo;
    // The search works on local copies, which afterwards hold the key of the partner found; the
    // values first typed are not used again.
    if (!frmAchaPar().PesquisaParceiro(filial, codigo, false)) {
        Mensagem("Nenhum parceiro foi selecionado.", "Aviso", TTipoMensagem::Aviso);
        restaura();
        return;
    }
    // 3.
    EditaCliente();
    c.FieldByName("FILCON").SetAsString(filial);
    c.FieldByName("CODCON").SetAsString(codigo);
    // 4.
    if (Trim(filial) == Trim(Filial()) && Trim(codigo) == Trim(Codigo())) {
        Mensagem("O código do cônjuge não pode ser igual ao código do parceiro.", "Aviso", TTipoMensagem::Aviso);
        restaura();
        cb_FilCon->setFocus();
        return;
    }
    // 5.
    dm.Parceiros.Close();
    dm.Parceiros.ParamByName("FILCLI").SetAsString(filial);
    dm.Parceiros.ParamByName("CODCLI").SetAsString(codigo);
    dm.Parceiros.Open();
    // A partner not found gives an empty type and is refused in the same way as a company.
    const std::string tipo = dm.Parceiros.RecordCount() ? Trim(dm.Parceiros.FieldByName("FLGTIP").AsString()) : "";
    dm.Parceiros.Close();
    if (tipo != "0") {
        Mensagem("O cônjuge deve obrigatoriamente ser uma pessoa física.", "Aviso", TTipoMensagem::Aviso);
        restaura();
        cd_CodCon->setFocus();
        return;
    }
    // 6.
    if (filial == filialAntiga && codigo == codigoAntigo)
        return;
    // 7.
    dm.qr_VerCon.Close();
    dm.qr_VerCon.ParamByName("FILCON").SetAsString(filial);
    dm.qr_VerCon.ParamByName("CODCON").SetAsString(codigo);
    dm.qr_VerCon.ParamByName("FILCLI").SetAsString(Filial());
    dm.qr_VerCon.ParamByName("CODCLI").SetAsString(Codigo());
    dm.qr_VerCon.Open();
    const std::string outro = dm.qr_VerCon.RecordCount() ? dm.qr_VerCon.FieldByName("NOME").AsString() : "";
    dm.qr_VerCon.Close();
    if (!Trim(outro).empty() && ExibeMensagem("A pessoa informada está registrada como cônjuge de " + outro +
                                                  ". Confirma vincular a esse cliente?",
                                              "Aviso", TTipoMensagem::SimNao) != idYes) {
        restaura();
        cb_FilCon->setFocus();
        return;
    }
    // 8.
    if (Trim(filial).empty() || Trim(codigo).empty()) {
        LimpaDadosConjuge();
        return;
    }
    // 9.
    TDbDataSet& d = dm.qr_DadosCon;
    d.Close();
    d.ParamByName("FILCON").SetAsString(filial);
    d.ParamByName("CODCON").SetAsString(codigo);
    d.Open();
    if (d.RecordCount() == 0)
        return;
    EditaCliente();
    for (const char* campo : {"CONJUG", "DOCCON", "SEXCON", "NASCON", "E_MCON", "DDCCON", "CELCON"})
        c.FieldByName(campo).SetValue(d.FieldByName(campo).Value());
    // These two change name on the way: the query's DDDCON goes to DDTCON and its TELEND to
    // TELCON. The query also has a TELCON, which goes to the SPC row further down.
    c.FieldByName("DDTCON").SetValue(d.FieldByName("DDDCON").Value());
    c.FieldByName("TELCON").SetValue(d.FieldByName("TELEND").Value());
    TDataSet& s = dm.SPC;
    if (s.Active()) {
        if (!IsEditing(s))
            s.Edit();
        s.FieldByName("ANTMES").SetValue(d.FieldByName("CANMES").Value());
        s.FieldByName("CONOCU").SetValue(d.FieldByName("CODOCU").Value());
        for (const char* campo :
             {"CARPRC", "FIRCON", "SALBAC", "ENDCO1", "ENDCO2", "TELCON", "RGCONJ", "NUMCOC", "SERCAC"})
            s.FieldByName(campo).SetValue(d.FieldByName(campo).Value());
    }
    d.Close();
    const QSignalBlocker bloqueio(DBSexCon);
    // DBSexCon is a plain combo without a data link, so it is set by hand, with its signals
    // blocked.
    DBSexCon->setCurrentIndex(c.FieldByName("SEXCON").AsInteger());
}

// Empties the spouse in the customer and in the SPC row. It leaves both in edit mode without
// posting, so the caller can go on to write the field that caused the change.
void TfrmParceiro::LimpaDadosConjuge() {
    TDataSet& c = dm.Clientes;
    if (c.Active()) {
        EditaCliente();
        for (const char* campo :
             {"FILCON", "CODCON", "CONJUG", "DOCCON", "NASCON", "E_MCON", "DDTCON", "TELCON", "DDCCON", "CELCON"})
            c.FieldByName(campo).Clear();
        // Set to 0 instead of null, to agree with the first entry of DBSexCon, Indefinido.
        c.FieldByName("SEXCON").SetAsInteger(0);
        const QSignalBlocker bloqueio(DBSexCon);
        DBSexCon->setCurrentIndex(0);
    }
    TDataSet& s = dm.SPC;
    // Without a row, and outside an insert, there is nothing to clear, and no edit is opened.
    if (s.Active() && (s.RecordCount() > 0 || s.State() == dsInsert)) {
        if (!IsEditing(s))
            s.Edit();
        for (const char* campo : {"ANTMES", "CONOCU", "CARPRC", "FIRCON", "SALBAC", "ENDCO1", "ENDCO2", "TELCON",
                                  "RGCONJ", "NUMCOC", "SERCAC", "CASMES"})
            s.FieldByName(campo).Clear();
    }
}

// Only warns: the text stays in the field and the focus is not pulled back. A blank address is
// accepted, and the only test is for an "@".
void TfrmParceiro::DBE_MCONExit() {
    const std::string email = Trim(DBE_MCON->text().toStdString());
    if (!email.empty() && email.find('@') == std::string::npos)
        Mensagem("O endereço de e-mail digitado não é válido.", "Aviso", TTipoMensagem::Erro);
}

// Deactivation ------------------------------------------------------------------------------------------------

std::string TfrmParceiro::DescricaoMotivoDesativacao(int pCodigo) {
    TDbQuery q(dm.Clientes.Connection());
    q.SQL().Add("SELECT DESINA FROM TD_INA WHERE CODTAB = :CODTAB");
    q.ParamByName("CODTAB").SetAsInteger(pCodigo);
    q.Open();
    // An unknown code gives an empty text, which MostraSituacaoParceiro then shows as "()".
    return q.Eof() ? std::string() : q.FieldByName("DESINA").AsString();
}

// 1-4.
void TfrmParceiro::btnDesativaClick() {
    // Brings the caption up to date with the current row first, because the branch below is chosen
    // by the button's text.
    MostraSituacaoParceiro();
    dm.qr_IED.Close();
    dm.qr_IED.Open();
    // No row in qr_IED means allowed; with a row, any EXCLUI other than T forbids it. This holds
    // back deactivation only, since a deactivated partner is reactivated before the test is
    // reached.
    const bool proibido = dm.qr_IED.RecordCount() > 0 && dm.qr_IED.FieldByName("EXCLUI").AsString() != "T";
    dm.qr_IED.Close();
    if (BtnDesativa->text() != QString::fromUtf8(kDesativa)) {
        AlternaAtivacao(nullptr);
        return;
    }
    if (proibido) {
        Mensagem("Não é possível desativar parceiros.", "Aviso", TTipoMensagem::Erro);
        return;
    }
    // Nothing is changed yet: the action chosen in the menu calls AlternaAtivacao with its reason
    // code.
    pm_Desativa->popup(QCursor::pos());
}

// 1-4.
void TfrmParceiro::AlternaAtivacao(const int* pMotivo) {
    TDataSet& c = dm.Clientes;
    if (!c.Active())
        return;
    EditaCliente();
    AvancaSignat(false, c.FieldByName("SIGNAT"));
    // Read after the advance, so this tests the new state. A positive SIGNAT is an active partner,
    // who must not keep an old reason.
    if (c.FieldByName("SIGNAT").AsInteger() <= 0) {
        if (pMotivo)
            c.FieldByName("CODINA").SetAsInteger(*pMotivo);
        else
            c.FieldByName("CODINA").Clear();
    } else
        c.FieldByName("CODINA").Clear();
    MostraSituacaoParceiro();
}

// 1-3.
void TfrmParceiro::MostraSituacaoParceiro() {
    TDataSet& c = dm.Clientes;
    if (!c.Active())
        return;
    const bool desativado = c.RecordCount() > 0 && c.FieldByName("SIGNAT").AsInteger() < 0;
    if (desativado) {
        const std::string motivo = DescricaoMotivoDesativacao(c.FieldByName("CODINA").AsInteger());
        CarregaImagemLista(DesativadoCli, 88, 16);
        DesativadoCli->setVisible(true);
        lb_Desativa->setText(QString::fromStdString("(" + motivo + ")"));
        BtnDesativa->setText(kAtiva);
        CarregaGlifoBotao(BtnDesativa, 88, 16);
        // Reactivating needs no reason, so the menu is taken off and a click acts directly.
        // QToolButton does not own its menu, and pm_Desativa stays with the form to be attached
        // again in the other branch.
        BtnDesativa->setMenu(nullptr);
        BtnDesativa->setPopupMode(QToolButton::DelayedPopup);
        BtnDesativa->setToolTip(QString::fromStdString(Dica("Ativa")));
    } else {
        DesativadoCli->setVisible(false);
        lb_Desativa->clear();
        BtnDesativa->setText(QString::fromUtf8(kDesativa));
        CarregaGlifoBotao(BtnDesativa, 9, 16);
        BtnDesativa->setMenu(pm_Desativa);
        BtnDesativa->setPopupMode(QToolButton::MenuButtonPopup);
        BtnDesativa->setToolTip(QString::fromStdString(Dica("Desativa")));
    }
}
