// The header components of the DAV screen that the customer, address and header-field routines work on, and
// the events that run those routines.
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/TFiltroTela.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/KeyPressFilter.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/CabecalhoPedix.h"
#include "sales/dav/KVDPEDIX.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

using namespace cabecalho;

namespace {

// Runs the screen's routines when one of its controls gets or loses the focus.
class TFocoCabecalho : public TFiltroTela {
public:
    explicit TFocoCabecalho(QObject* pDono) : TFiltroTela(pDono) {}
    // Binds one control to its two routines, either of which may be empty. The maps are keyed by
    // the control, so a second call for it replaces both routines instead of adding to them.
    void Liga(QWidget* pControle, std::function<void()> pEntrada, std::function<void()> pSaida) {
        entradas_[pControle] = std::move(pEntrada);
        saidas_[pControle] = std::move(pSaida);
        pControle->installEventFilter(this);
    }

protected:
    // The filter sees the event before the control does, so a routine runs ahead of the control's
    // own focus handling. It returns false on every path, which lets the control process the event
    // normally.
    bool eventFilter(QObject* pObjeto, QEvent* pEvento) override {
        if (pEvento->type() == QEvent::FocusIn || pEvento->type() == QEvent::FocusOut) {
            // a pop-up list or another window taking the focus is no entry or exit of the control
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(pEvento)->reason();
            // Opening a combo's list, for example, sends a focus-out with the pop-up reason;
            // without this test the exit routine would run while the user is still choosing.
            if (motivo == Qt::PopupFocusReason || motivo == Qt::ActiveWindowFocusReason)
                return false;
        }
        // Other events pick the map that stays empty, so the lookup below finds nothing for them.
        // The three maps have one type, which lets the reference bind to the chosen one without a
        // copy.
        const auto& rotinas = pEvento->type() == QEvent::FocusIn    ? entradas_
                              : pEvento->type() == QEvent::FocusOut ? saidas_
                                                                    : vazio_;
        // The second test skips controls bound with {} for this direction; calling an empty
        // std::function would throw.
        if (auto it = rotinas.find(pObjeto); it != rotinas.end() && it->second)
            RunGuarded(it->second);
        return false;
    }

private:
    std::map<QObject*, std::function<void()>> entradas_, saidas_, vazio_;
};

// The parent given here owns the widget and deletes it. The object name is what lookups such as
// findChild go by.
template <class W> W* Novo(QWidget* pPai, const char* pNome) {
    auto* w = new W(pPai);
    w->setObjectName(pNome);
    return w;
}

// Typed text in upper case; the edit stays modified, so a data edit writes it.
void Maiusculas(QLineEdit* pEdit) {
    // textEdited comes only from typing, not from setText, so the setText below does not call this
    // handler again. Text loaded by the program therefore keeps its case.
    QObject::connect(pEdit, &QLineEdit::textEdited, pEdit, [pEdit](const QString& pTexto) {
        const QString maiusculo = pTexto.toUpper();
        if (maiusculo == pTexto)
            return;
        // setText moves the cursor to the end and resets the modified flag, so the position is
        // saved here and both are put back afterwards. Without that, typing in the middle of a
        // text would throw the cursor to its end.
        const int posicao = pEdit->cursorPosition();
        pEdit->setText(maiusculo);
        pEdit->setCursorPosition(posicao);
        pEdit->setModified(true);
    });
}

} // namespace

// Builds the controls first and binds events second, because Liga and connect need the pointers
// the two creation routines fill. The other controls bound here, such as cb_CodCli and DBPLACAT,
// must exist before this is called.
void TfrmPedix::CriaCabecalho() {
    auto* foco = new TFocoCabecalho(this);
    FocoCabecalho = foco;
    CriaClienteEGuiaOutros();
    CriaEnderecosCabecalho();

    // Events.
    const auto rotina = [this](void (TfrmPedix::*pRotina)()) { return [this, pRotina] { (this->*pRotina)(); }; };
    foco->Liga(cb_CodCli, rotina(&TfrmPedix::cb_CodCliEnter), rotina(&TfrmPedix::cb_CodCliExit));
    // The branch combo has no exit routine; its change is handled by the activated signal
    // connected below.
    foco->Liga(cb_FilCli, rotina(&TfrmPedix::cb_FilCliEnter), {});
    foco->Liga(ed_Placas, {}, rotina(&TfrmPedix::ed_PlacasExit));
    foco->Liga(DBFILGUI, {}, rotina(&TfrmPedix::DBFILGUIExit));
    foco->Liga(DBCODGUI, {}, rotina(&TfrmPedix::DBCODGUIExit));
    foco->Liga(DBPLACAT, {}, rotina(&TfrmPedix::DBPLACATExit));
    foco->Liga(CB_SERIE, {}, rotina(&TfrmPedix::CB_SERIEExit));
    foco->Liga(cb_EndDestino, {}, rotina(&TfrmPedix::cb_EndDestinoExit));
    foco->Liga(cb_EndCobranca, {}, rotina(&TfrmPedix::cb_EndCobrancaExit));
    foco->Liga(cb_EndFatura, {}, rotina(&TfrmPedix::cb_EndFaturaExit));
    connect(cb_FilCli, qOverload<int>(&QComboBox::activated), this,
            [this] { RunGuarded([this] { cb_FilCliCloseUp(); }); });
    connect(rbEnviar, &QRadioButton::clicked, this, [this] { RunGuarded([this] { rbEnviarClick(); }); });
    connect(rbNaoEnviar, &QRadioButton::clicked, this, [this] { RunGuarded([this] { rbNaoEnviarClick(); }); });
    // The key travels by reference through both lambdas, so what the routine writes into it
    // reaches the key filter.
    InstallKeyPressHandler(DBDOCNFP,
                           [this](QWidget*, char32_t& pTecla) { RunGuarded([&] { DBDOCNFPKeyPress(pTecla); }); });
    InstallKeyPressHandler(DBNUMVOL,
                           [this](QWidget*, char32_t& pTecla) { RunGuarded([&] { DBNUMVOLKeyPress(pTecla); }); });
    // Pairs each lookup combo with the routine for the closing of its list. The handlers copy the
    // member pointer, since this array is gone when they run.
    const std::pair<TLookupComboBox*, void (TfrmPedix::*)()> fechamentos[] = {
        {cb_EndDestino, &TfrmPedix::cb_EndDestinoCloseUp},
        {cb_EndCobranca, &TfrmPedix::cb_EndCobrancaCloseUp},
        {cb_EndFatura, &TfrmPedix::cb_EndFaturaCloseUp},
        {DBCHVEND, &TfrmPedix::DBCHVENDCloseUp}};
    for (auto [combo, fechamento] : fechamentos)
        combo->OnCloseUp = [this, fechamento](TLookupComboBox&, bool) { RunGuarded([&] { (this->*fechamento)(); }); };
    LigaRotulosCliente();
}

// Consumer-sale customer, referrer and carrier names, volumes and equipment on the other data page.
void TfrmPedix::CriaClienteEGuiaOutros() {
    TdmPedix& dm = dmPedix();
    TDataSet* cab = &dm.qr_Pedido;
    // The cast is unchecked: FichaOutros must already have a grid layout when this runs.
    auto* outros = static_cast<QGridLayout*>(FichaOutros->layout());
    auto* consumidor = Novo<QGroupBox>(FichaOutros, "gb_ClienteNaoRegistrado");
    consumidor->setTitle("Cliente não registrado");
    auto* campos = new QGridLayout(consumidor);
    // Makes one labelled edit bound to a header field and returns it, so the caller can keep the
    // pointer and add limits.
    const auto edita = [&](const char* pNome, const char* pCampo, const char* pTitulo, int pLinha) {
        auto* e = Novo<TDbEdit>(consumidor, pNome);
        e->SetDataField(cab, pCampo);
        campos->addWidget(new QLabel(QString::fromUtf8(pTitulo), consumidor), pLinha, 0);
        campos->addWidget(e, pLinha, 1);
        return e;
    };
    DBNOMCLI = edita("DBNOMCLI", "CLI_SEM_CADASTRO", "Nome:", 0);
    DBDDDCLI = edita("DBDDDCLI", "DDDCLI", "DDD:", 1);
    DBTELCLI = edita("DBTELCLI", "TELCLI", "Telefone:", 2);
    DB_EMAILC = edita("DB_EMAILC", "EMAILC", "E-mail:", 3);
    DBDDDCLI->setMaxLength(7);
    Maiusculas(DBDDDCLI);
    Maiusculas(DBTELCLI);
    // Read before anything is added, so the new group starts on the first line below the existing
    // ones.
    const int linha = outros->rowCount();
    outros->addWidget(consumidor, linha, 0, 1, 2);
    // The group and its layout must already be on the page; neither pointer is tested before the
    // two name edits are added to it.
    auto* guia = FichaOutros->findChild<QGroupBox*>("gb_Guia");
    ed_NOMGUI = Novo<QLineEdit>(guia, "ed_NOMGUI");
    ed_NOMTRA = Novo<QLineEdit>(guia, "ed_NOMTRA");
    for (QLineEdit* e : {ed_NOMGUI, ed_NOMTRA}) {
        // These edits show names filled in by ConfirmaGui, ConfirmaTra and the page change; the
        // keys are typed elsewhere.
        e->setReadOnly(true);
        guia->layout()->addWidget(e);
    }
    DBNUMVOL = Novo<TDbEdit>(FichaOutros, "DBNUMVOL");
    DBNUMVOL->SetDataField(cab, "NUMVOL");
    DBNUMVOL->setMaxLength(9);
    DBCHVEND = Novo<TLookupComboBox>(FichaOutros, "DBCHVEND");
    DBCHVEND->SetLookupTable(&dm.Enderecos);
    DBCHVEND->Selected().Add("CHVEND\t60\tEndereço de entrega\tF");
    int l = linha + 1;
    for (auto [w, titulo] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {DBNUMVOL, "Volumes"}, {DBCHVEND, "Endereço de entrega do item"}}) {
        outros->addWidget(new QLabel(QString::fromUtf8(titulo), FichaOutros), l, 0);
        outros->addWidget(w, l++, 1);
    }
    // the free space goes below the last line
    for (int r = 0; r < l; ++r)
        outros->setRowStretch(r, 0);
    outros->setRowStretch(l, 1);
    ed_Placas->setMaxLength(7);
    Maiusculas(ed_Placas);
}

// Address combos and the copies of the chosen addresses.
void TfrmPedix::CriaEnderecosCabecalho() {
    TdmPedix& dm = dmPedix();
    TDataSet* cab = &dm.qr_Pedido;
    // What differs between the three address pages. Prefixo is joined to each column name to form
    // the header field, so "EENT_" and "ENDERE" give EENT_ENDERE.
    struct TPagina {
        QWidget* Pagina;
        const char* Combo;
        const char* Regiao;
        const char* Prefixo;
    };
    const TPagina paginas[] = {{FichaDestino, "cb_EndDestino", "lblRegiaoTexto", "EENT_"},
                               {FichaCobranca, "cb_EndCobranca", "lblRegiao2Texto", "ECOB_"},
                               {FichaFatura, "cb_EndFatura", "lblRegiao3Texto", "EFAT_"}};
    TLookupComboBox* combos[3];
    QLabel* regioes[3];
    // Parallel to paginas by index: 0 is delivery, 1 collection, 2 invoice. The TCampoPedix array
    // and the member assignments after the loop follow the same order, so a change in one must be
    // made in all of them.
    TDataSet* listas[3] = {&dm.qr_Endereco, &dm.qr_endcob, &dm.qr_EndFat};
    for (int i = 0; i < 3; ++i) {
        const TPagina& p = paginas[i];
        auto* grade = new QGridLayout(p.Pagina);
        auto* combo = Novo<TLookupComboBox>(p.Pagina, p.Combo);
        combo->SetLookupTable(listas[i]);
        for (const char* coluna : {"DESEND\t20\tDescrição\tF", "ENDERE\t40\tEndereço\tF", "COMPLE\t40\tComplemento\tF"})
            combo->Selected().Add(coluna);
        combo->setEnabled(false);
        grade->addWidget(combo, 0, 0, 1, 8);
        // four labelled boxes a line
        int linhaEnd = 1, coluna = 0;
        for (auto [c, titulo] : std::initializer_list<std::pair<const char*, const char*>>{{"ENDERE", "Endereço:"},
                                                                                           {"NUMERO", "Número:"},
                                                                                           {"COMPLE", "Complemento:"},
                                                                                           {"BAIRRO", "Bairro:"},
                                                                                           {"CEPLOG", "CEP:"},
                                                                                           {"CIDEST", "Cidade:"},
                                                                                           {"FONFAX", "Telefone:"},
                                                                                           {"CONTAT", "Contato:"}}) {
            auto* e = new TDbEdit(p.Pagina);
            e->setObjectName(QString::fromLatin1(std::string(p.Prefixo) + c + "_edit"));
            e->SetDataField(cab, std::string(p.Prefixo) + c);
            // The edits only show the address copied into the header; the choice is made in the
            // combo above them.
            e->SetEditReadOnly(true);
            auto* rotulo = new QLabel(QString::fromUtf8(titulo), p.Pagina);
            rotulo->setBuddy(e);
            grade->addWidget(rotulo, linhaEnd, 2 * coluna);
            grade->addWidget(e, linhaEnd, 2 * coluna + 1);
            grade->setColumnStretch(2 * coluna + 1, 1);
            coluna = (coluna + 1) % 4;
            // The comparison counts as 1 when the column has just wrapped, moving to the next line
            // only then.
            linhaEnd += coluna == 0;
        }
        regioes[i] = Novo<QLabel>(p.Pagina, p.Regiao);
        regioes[i]->setText("Região:");
        regioes[i]->hide();
        auto* regiao = new TDbEdit(p.Pagina);
        regiao->SetDataField(cab, std::string(p.Prefixo) + "DESREG");
        regiao->SetEditReadOnly(true);
        grade->addWidget(regioes[i], linhaEnd + 1, 0);
        grade->addWidget(regiao, linhaEnd + 1, 1, 1, 7);
        grade->setRowStretch(linhaEnd + 2, 1);
        combos[i] = combo;
        // The combo's list stands on the address chosen.
        const TCampoPedix campo =
            std::array{TCampoPedix::EnderecoDestino, TCampoPedix::EnderecoCobranca, TCampoPedix::EnderecoFatura}[i];
        // activated fires for a choice by the user and not for an index set by the program, so
        // only a real choice is marked as Escolhido. combo and campo are captured by value because
        // both change with each turn of the loop.
        connect(combo, qOverload<int>(&QComboBox::activated), this, [this, combo, campo](int pIndice) {
            if (TDataSet* lista = combo->LookupTable();
                lista && lista->Active() && pIndice >= 0 && pIndice < lista->RecordCount()) {
                // Combo indexes start at 0 and records at 1, so index 0 selects record 1. The
                // range test before it keeps out -1 and indexes beyond the list.
                lista->SetRecNo(pIndice + 1);
                EscolhaEndereco(campo).Escolhido = true;
            }
        });
    }
    // The members are filled only here, so they cannot be used before this routine has run.
    cb_EndDestino = combos[0];
    cb_EndCobranca = combos[1];
    cb_EndFatura = combos[2];
    lblRegiaoTexto = regioes[0];
    lblRegiao2Texto = regioes[1];
    lblRegiao3Texto = regioes[2];
    // Needs DBCHVEND, which CriaClienteEGuiaOutros creates, so that routine has to run first.
    // DBCHVENDCloseUp later reads the address from the row set here.
    connect(DBCHVEND, qOverload<int>(&QComboBox::activated), this, [this](int pIndice) {
        TDataSet& enderecos = dmPedix().Enderecos;
        if (enderecos.Active() && pIndice >= 0 && pIndice < enderecos.RecordCount())
            enderecos.SetRecNo(pIndice + 1);
    });
}

// The customer's name and delivery address under its code follow the header and the customer read for it.
void TfrmPedix::LigaRotulosCliente() {
    // Holds the two data links as a child of the window, so they last as long as it does and are
    // released with it.
    struct TRotulosCliente : QObject {
        using QObject::QObject;
        TDataLink cabecalho, cliente;
    };
    auto* rotulos = new TRotulosCliente(this);
    auto mostra = [this](TDataEvent pEvento, TField* pCampo) {
        // Events can arrive while the labels do not exist, and then there is nothing to write to.
        if (!DBText2 || !DBText3)
            return;
        // A header field the labels do not read (the totals, on every item change) leaves them as they are.
        if (pEvento == deFieldChange && pCampo && &pCampo->DataSet() == &dmPedix().qr_Pedido) {
            // A field that mostra starts to read from the header must be added to this list too,
            // or the labels will not follow a change in it. Events other than a header field
            // change skip the test and redraw both labels.
            static const char* const kLidos[] = {"FILCLI",      "CODCLI",      "NOME_COMPLETO", "EENT_ENDERE",
                                                 "EENT_NUMERO", "EENT_BAIRRO", "EENT_CIDEST"};
            if (std::none_of(std::begin(kLidos), std::end(kLidos),
                             [&](const char* c) { return SameText(pCampo->FieldName(), c); }))
                return;
        }
        TdmPedix& dm = dmPedix();
        TDataSet& cab = dm.qr_Pedido;
        TDataSet& cli = dm.qr_Cliente;
        // A field the dataset does not have reads as empty text.
        auto campo = [](TDataSet& d, const char* c) {
            TField* f = d.FindField(c);
            return f ? f->AsString() : std::string();
        };
        std::string nome, endereco;
        // Without a header row both texts stay empty, which clears the labels below.
        if (cab.Active() && !cab.IsEmpty()) {
            // The customer dataset may still hold the previous customer while the header already
            // has a new key. Its name is used only when both key fields match; otherwise the
            // header's NOME_COMPLETO stands in, if there is a code.
            const bool lido = cli.Active() && !cli.IsEmpty() && campo(cli, "FILCLI") == campo(cab, "FILCLI") &&
                              campo(cli, "CODCLI") == campo(cab, "CODCLI");
            // FLGTIP "0" joins NOMCLI and ULTNOM. The outer Trim drops the blank left when one is
            // missing: "ANA" with an empty ULTNOM gives "ANA".
            if (lido)
                nome = Trim(campo(cli, "FLGTIP") == "0" ? Trim(campo(cli, "NOMCLI")) + " " + Trim(campo(cli, "ULTNOM"))
                                                        : campo(cli, "NOMCLI"));
            else if (!Trim(campo(cab, "CODCLI")).empty() && cab.FindField("NOME_COMPLETO"))
                nome = Trim(campo(cab, "NOME_COMPLETO"));
            if (!Trim(campo(cab, "CODCLI")).empty() && cab.FindField("EENT_ENDERE")) {
                // Empty parts are skipped together with their comma: "Rua A", "", "Centro",
                // "Recife" give "Rua A, Centro, Recife".
                for (const char* c : {"EENT_ENDERE", "EENT_NUMERO", "EENT_BAIRRO", "EENT_CIDEST"}) {
                    const std::string parte = Trim(campo(cab, c));
                    if (!parte.empty())
                        endereco += (endereco.empty() ? "" : ", ") + parte;
                }
            }
        }
        DBText2->setText(QString::fromStdString(nome));
        DBText3->setText(QString::fromStdString(endereco));
    };
    // The same routine is linked to both datasets, because the name depends on the header and on
    // the customer row, and either can change first.
    rotulos->cabecalho = TDataLink(dmPedix().qr_Pedido, mostra);
    rotulos->cliente = TDataLink(dmPedix().qr_Cliente, mostra);
}

// Takes the key on screen to the header. When both parts already match it returns before
// EnsureEditing, so an unchanged customer does not put the header into edit.
void TfrmPedix::ClienteParaCabecalho() {
    TDataSet& cab = dmPedix().qr_Pedido;
    if (!cab.Active() || cab.IsEmpty())
        return;
    const std::string filial = cb_FilCli->Value(), codigo = cb_CodCli->text().toStdString();
    if (filial == Campo(cab, "FILCLI") && codigo == Campo(cab, "CODCLI"))
        return;
    EnsureEditing(cab);
    cab.FieldByName("FILCLI").SetAsString(filial);
    cab.FieldByName("CODCLI").SetAsString(codigo);
}

// The way back: the controls take the header's key, replacing what was typed, and the header
// itself is not put into edit.
void TfrmPedix::CabecalhoParaCliente() {
    TDataSet& cab = dmPedix().qr_Pedido;
    cb_FilCli->SetValue(Campo(cab, "FILCLI"));
    cb_CodCli->setText(QString::fromStdString(Campo(cab, "CODCLI")));
}
