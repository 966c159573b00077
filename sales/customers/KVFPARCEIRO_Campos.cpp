// The partner screen's field rules: person type, marital status, documents, names, CEP and address layout.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVUBuscaCep.h"
#include "sales/foundation/KVUMensagem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Does not test for null: pass only controls that exist. Brasileira tests DBCODIBG on its own for
// that reason.
void Mostra(std::initializer_list<QWidget*> pControles, bool pVisivel) {
    for (QWidget* w : pControles)
        w->setVisible(pVisivel);
}

void Topo(QWidget* pControle, int pTopo) {
    pControle->move(pControle->x(), pTopo);
}

} // namespace

// The person type is the position in the combo, so the order of its items matters: 0 is a natural
// person, anything above is handled as a legal one, and -1 means nothing is selected.
int TfrmParceiro::TipoPessoa() const {
    return DBFLGTIP->currentIndex();
}

// 1-5.
void TfrmParceiro::DBFLGTIPChange() {
    // The addresses are opened on demand for the current partner. Both key parameters must be set
    // before Open, since they choose the rows.
    if (!dm.Enderecos.Active() && dm.Clientes.Active()) {
        dm.Enderecos.Close();
        dm.Enderecos.ParamByName("FILCLI").SetAsString(dm.Clientes.FieldByName("FILCLI").AsString());
        dm.Enderecos.ParamByName("CODCLI").SetAsString(dm.Clientes.FieldByName("CODCLI").AsString());
        dm.Enderecos.Open();
    }
    const int tipo = TipoPessoa();
    if (tipo == 0)
        LimpaInscricaoEnderecos();
    // With nothing selected (-1) neither layout is applied and the screen keeps the previous one.
    if (tipo > 0)
        TipoJuridico(tipo);
    else if (tipo == 0)
        TipoFisico();
    if (tipo >= 0)
        Mostra({lbPorte, DBPOREMP, lbTipoEmpresa, DBTIPEMP}, tipo == 1);
    // 5.
    bool algumaData = false;
    const struct {
        const char* Rotulo;
        TDbEdit* Campo;
    } datas[] = {{"DATA1", DBDATA01}, {"DATA2", DBDATA02}, {"DATA3", DBDATA03}};
    for (const auto& d : datas) {
        // Any non-null value enables the date, while MarcaCamposObrigatorios asks for exactly 'T'
        // to mark it as required. With DATA1 filled and the other two null, just DBDATA01 opens,
        // and that is enough to enable the group.
        const bool pode = dm.Cfg.Active() && !dm.Cfg.FieldByName(d.Rotulo).IsNull() && FDocumento.PodeAlterarParceiro();
        d.Campo->setEnabled(pode);
        algumaData = algumaData || pode;
    }
    gbOutrasDatas->setEnabled(algumaData);
    // Uses the type stored in the row, not the combo's position, and runs after the layout
    // methods, so it has the last word on the entity controls.
    const bool entidade = dm.Clientes.Active() && dm.Clientes.FieldByName("FLGTIP").AsString() == "2";
    Mostra({lbTipoEntidade, DBDETTIP}, entidade);
    cbEntIsenta->setVisible(entidade && dm.Clientes.FieldByName("DETTIP").AsString() == "E");
    AjustaTituloContatos();
    VerificaCRC();
}

// 3.
void TfrmParceiro::TipoJuridico(int pTipo) {
    TDataSet& c = dm.Clientes;
    Fichario->setTabVisible(pgCreditScore, FDocumento.CreditScoreAtivo());
    Fichario->setTabText(pgSPC, "&Livre");
    Fichario->setTabText(pgParentes, "Cont&atos");
    if (FDocumento.Cfg("UNE_NOME_SOBRENOME") == "T") {
        DBNOMCLI->resize(328, DBNOMCLI->height());
        Mostra({DBULTNOM, lbSobrenome}, true);
        // NomeUnido records whether the two names are currently joined, so they are split once
        // however often the type changes. TipoFisico does the reverse with the same flag.
        if (FDocumento.NomeUnido) {
            FDocumento.UnirNome(false);
            FDocumento.NomeUnido = false;
        }
    }
    // Comes before the field writes below, which need the row in edit state.
    EditaCliente();
    if (pTipo == 2) {
        Mostra({lbTipoEntidade, DBDETTIP}, true);
        cbEntIsenta->setVisible(c.FieldByName("DETTIP").AsString() == "E");
        // Only empty columns get a default, so a choice already made survives. The default 'O' is
        // not 'E', so the visibility set just above stays right.
        if (c.FieldByName("DETTIP").AsString().empty()) {
            c.FieldByName("DETTIP").SetAsString("O");
            DBDETTIP->SetValue("O");
        }
        if (c.FieldByName("ENTISE").AsString().empty()) {
            c.FieldByName("ENTISE").SetAsString("T");
            cbEntIsenta->setChecked(true);
        }
    } else {
        Mostra({lbTipoEntidade, DBDETTIP, cbEntIsenta}, false);
        // Without this, a partner changed from entity to another type would keep its old entity
        // type.
        c.FieldByName("DETTIP").Clear();
        DBDETTIP->setCurrentIndex(-1);
        cbEntIsenta->setChecked(false);
    }
    Mostra({DBNUMDOCEND, lbNUMDOCEND, DBINSESTEND, lbINSESTEND, DBINSMUNEND, lbINSMUNEND}, true);
    // Hiding this panel also hides its scroll box, through the event action installed in
    // MontaCamposSPC, and leaves the page to pnSPC2.
    pnSPC1->setVisible(false);
    pnSPC2->setVisible(true);
    lbNascimento->setText(QString::fromUtf8("Fundação:"));
    gbConjuge->setTitle(pTipo == 4 ? QString::fromUtf8("Proprietário:") : QString::fromUtf8("Contato Principal:"));
    gbConjuge->setVisible(true);
    lbNome->setText(QString::fromUtf8("Razão Social:"));
    lbSobrenome->setText("Nome Fantasia:");
    Mostra({DBNUMCEL, lbCelular, DBE_MAIL, lbEmail, DBDDDCEL}, false);
    // Sex and marital status do not apply to a legal person. Both are tested before being zeroed,
    // so a row that already has 0 is not changed.
    if (c.FieldByName("CODSEX").AsInteger() != 0) {
        c.FieldByName("CODSEX").SetAsInteger(0);
        DBCODSEX->setCurrentIndex(0);
    }
    if (DBESTCIV->currentIndex() != 0) {
        // Index 0 is refused for a natural person, but DBESTCIVChange returns early for the other
        // types, so no error appears here.
        DBESTCIV->setCurrentIndex(0);
        c.FieldByName("ESTCIV").SetAsInteger(0);
    }
    Mostra({DBCODSEX, lbSexo, DBESTCIV, lbEstCiv}, false);
}

// 4.
void TfrmParceiro::TipoFisico() {
    TDataSet& c = dm.Clientes;
    Mostra({lbTipoEntidade, DBDETTIP, cbEntIsenta}, false);
    // Any other value leaves the tab as it was.
    if (FDocumento.Cfg("CREDIT_SCORE") == "T")
        Fichario->setTabVisible(pgCreditScore, true);
    if (FDocumento.Cfg("UNE_NOME_SOBRENOME") != "T") {
        lbNome->setText("Nome:");
        lbSobrenome->setText("Sobrenome:");
    } else {
        lbNome->setText("Nome completo (Nome/Sobrenome):");
        DBNOMCLI->resize(526, DBNOMCLI->height());
        Mostra({DBULTNOM, lbSobrenome}, false);
        // The test keeps a second pass from joining names that are already joined.
        if (!FDocumento.NomeUnido)
            FDocumento.UnirNome(true);
        FDocumento.NomeUnido = true;
    }
    Fichario->setTabText(pgSPC, "S&PC");
    Fichario->setTabText(pgParentes, "P&arentes");
    Mostra({DBNUMDOCEND, lbNUMDOCEND, DBINSMUNEND, lbINSMUNEND, lbINSESTEND}, false);
    DBINSESTEND->setVisible(true);
    pnSPC1->setVisible(true);
    pnSPC2->setVisible(false);
    lbNascimento->setText("Nascimento:");
    gbConjuge->setTitle(QString::fromUtf8("Cônjuge:"));
    Mostra({DBNUMCEL, lbCelular, DBE_MAIL, lbEmail, DBDDDCEL, DBCODSEX, lbSexo}, true);
    EditaCliente();
    // A natural person may not have status 0, so an undefined or unselected status becomes 1, in
    // the combo and in the row.
    if (DBESTCIV->currentIndex() <= 0) {
        DBESTCIV->setCurrentIndex(1);
        c.FieldByName("ESTCIV").SetAsInteger(1);
    }
    Mostra({DBESTCIV, lbEstCiv}, true);
    const int estado = c.FieldByName("ESTCIV").AsInteger();
    if (estado == 2 || estado == 5) {
        // Statuses 2 and 5 have a spouse, who gets the opposite code: CODSEX 1 gives SEXCON 2, and
        // any other value, 0 included, gives 1. The write is skipped when nothing changes.
        const int sexo = c.FieldByName("CODSEX").AsInteger() == 1 ? 2 : 1;
        if (c.FieldByName("SEXCON").AsInteger() != sexo)
            c.FieldByName("SEXCON").SetAsInteger(sexo);
        gbConjuge->setVisible(true);
        AjustaTituloContatos();
        gbConjugeSPC->setVisible(true);
    } else {
        if (c.FieldByName("SEXCON").AsInteger() != 0)
            c.FieldByName("SEXCON").SetAsInteger(0);
        gbConjuge->setVisible(false);
        gbConjugeSPC->setVisible(false);
    }
}

// Reacts only while a natural person is being edited, so browsing records or resetting the status
// of a legal person does nothing here.
void TfrmParceiro::DBESTCIVChange() {
    TDataSet& c = dm.Clientes;
    if (!IsEditing(c) || TipoPessoa() != 0)
        return;
    const int estado = DBESTCIV->currentIndex();
    if (estado != 0) {
        gbConjuge->setVisible(estado == 2 || estado == 5);
        AjustaTituloContatos();
        // isHidden reports what was asked for this group itself. isVisible would also be false
        // whenever its tab is not in front, and the spouse data would be treated as gone.
        gbConjugeSPC->setVisible(!gbConjuge->isHidden());
        if (gbConjuge->isHidden() && c.FieldByName("SEXCON").AsInteger() != 0)
            c.FieldByName("SEXCON").SetAsInteger(0);
    } else if (DBESTCIV->isEnabled()) {
        Mensagem("Pessoa Física não pode ter Estado Civil Indefinido!", "Erro", TTipoMensagem::Erro);
        // The page is brought to the front first, since a control on a hidden tab cannot take the
        // focus.
        Fichario->setCurrentIndex(pgIdentificacao);
        DBESTCIV->setFocus();
    }
}

// A legal person's document goes to the address that has it, or to the current one.
void TfrmParceiro::DBNUMDOCExit() {
    if (TipoPessoa() == 0 || !dm.Enderecos.Active() || dm.Enderecos.RecordCount() == 0)
        return;
    const std::string documento = DBNUMDOC->text().toStdString();
    // A successful Locate also makes that address the current one, and nothing has to be written.
    if (dm.Enderecos.Locate("NUMDOC", Variant(documento)))
        return;
    if (!IsEditing(dm.Enderecos))
        dm.Enderecos.Edit();
    Mostra({DBNUMDOCEND, lbNUMDOCEND, DBINSMUNEND, lbINSMUNEND}, true);
    dm.Enderecos.FieldByName("NUMDOC").SetAsString(documento);
}

// The opposite direction of DBNUMDOCExit: the address document fills an empty partner document. It
// needs exactly one address, as with several there would be no telling which one identifies the
// partner.
void TfrmParceiro::DBNUMDOCENDExit() {
    if (!dm.Enderecos.Active() || dm.Enderecos.RecordCount() != 1)
        return;
    EditaCliente();
    if (dm.Clientes.FieldByName("NUMDOC").AsString().empty())
        dm.Clientes.FieldByName("NUMDOC").SetAsString(dm.Enderecos.FieldByName("NUMDOC").AsString());
}

void TfrmParceiro::DBNOMCLIExit(TDbEdit* pEdit) {
    const std::string texto = Trim(pEdit->text().toStdString());
    pEdit->setText(QString::fromStdString(texto));
    TField* campo = pEdit->Field();
    // The column is written only if the trimmed text differs, so merely leaving the field does not
    // modify the row. An edit without a bound column just has its text trimmed.
    if (campo && IsEditing(dm.Clientes) && campo->AsString() != texto)
        campo->SetAsString(texto);
}

// 1-4.
void TfrmParceiro::PreencheMunicipio(TDbEdit* pCep) {
    // The trimmed value serves the checks and the first two searches; the city search further down
    // receives the text as typed.
    const std::string texto = pCep->text().toStdString(), cep = Trim(texto);
    if (cep.empty())
        return;
    // Only the length is checked: "1234" is refused and "01310" goes on. An empty field has
    // already returned without a message.
    if (Length(cep) <= 4) {
        Mensagem("Informe o CEP com 5 digitos numéricos.", "Aviso", TTipoMensagem::Aviso);
        pCep->setFocus();
        return;
    }
    TDataSet& e = dm.Enderecos;
    // Each write below calls this first, so the row enters edit state only when a search has found
    // something.
    const auto editaEndereco = [&] {
        if (!IsEditing(e))
            e.Edit();
    };
    try {
        if (!e.Active() || e.RecordCount() == 0)
            return;
        const std::string regiao = FDocumento.Cfg("CLI_REGIAO");
        if (regiao == "1" || regiao == "2") {
            TDbQuery q(dm.Clientes.Connection());
            // If ranges overlap, the lowest CODTAB wins, because just the first row is used. The
            // row stores the code while the combo shows the description.
            q.SQL().Add("SELECT CODTAB, REGIAO FROM TD_REG WHERE :CEP BETWEEN CEPINI AND CEPFIM ORDER BY CODTAB");
            q.ParamByName("CEP").SetAsString(cep);
            q.Open();
            if (!q.Eof()) {
                editaEndereco();
                e.FieldByName("REGIAO").SetAsInteger(q.FieldByName("CODTAB").AsInteger());
                cbRegiao->setCurrentText(QString::fromStdString(q.FieldByName("REGIAO").AsString()));
            }
        }
        try {
            TDbQuery q(dm.Clientes.Connection());
            q.SQL().Add("SELECT TIPLOG FROM KV_LOG WHERE CODCEP = :CODCEP");
            // The street key is the CEP followed by the address's CODLOG: "01310" and "100" search
            // for "01310100".
            q.ParamByName("CODCEP").SetAsString(cep + Trim(e.FieldByName("CODLOG").AsString()));
            q.Open();
            if (!q.Eof()) {
                editaEndereco();
                e.FieldByName("TIPLOG").SetAsString(q.FieldByName("TIPLOG").AsString());
            }
        } catch (const std::exception&) {
            // the street type is a help only: the city is still looked for
        }
        dm.Municipios.Close();
        dm.Municipios.ParamByName("CEP").SetAsString(texto);
        dm.Municipios.Open();
        // No match leaves the city as it was, without a message; with several matches the first
        // one is used.
        if (dm.Municipios.RecordCount() > 0) {
            editaEndereco();
            e.FieldByName("CODCID").SetAsString(dm.Municipios.FieldByName("CODIGO").AsString());
            e.FieldByName("NOMCID").SetAsString(dm.Municipios.FieldByName("NOMCID_SEM_ACENTO").AsString());
            e.FieldByName("SIGEST").SetAsString(dm.Municipios.FieldByName("SIGEST").AsString());
            e.FieldByName("CODIBG").SetAsString(dm.Municipios.FieldByName("CODIBG").AsString());
            // Posts the whole address row, including other changes pending in it. The controls are
            // refreshed afterwards from the stored values.
            e.Post();
            DBSIGESTCli->SetValue(e.FieldByName("SIGEST").AsString());
            MostraCidadeEndereco();
        }
    } catch (const std::exception&) {
        Mensagem("Erro procurando nome da cidade.", "Aviso", TTipoMensagem::Aviso);
    }
}

void TfrmParceiro::btnBuscaCEPCliClick() {
    focusNextChild();
    BuscaCep(true);
}

// Runs the CEP search on the address controls. With pLimpa the old CEP is removed from the row and
// from the edits, so the search starts empty; without it the typed one is kept.
void TfrmParceiro::BuscaCep(bool pLimpa) {
    if (pLimpa) {
        if (dm.Enderecos.Active() && dm.Enderecos.RecordCount() > 0) {
            if (!IsEditing(dm.Enderecos))
                dm.Enderecos.Edit();
            dm.Enderecos.FieldByName("CODCEP").Clear();
            dm.Enderecos.FieldByName("CODLOG").Clear();
        }
        DBCODCEPCli->clear();
        DBCODLOGCli->clear();
    }
    // The target controls have to be set before Executa. PreencheMunicipio comes last because it
    // reads the CEP the search leaves in DBCODCEPCli, and it does nothing if that is empty.
    KorvelBuscaCep->SetCep(DBCODCEPCli);
    KorvelBuscaCep->SetCodLog(DBCODLOGCli);
    KorvelBuscaCep->SetEndereco(DBENDERECli);
    KorvelBuscaCep->SetComplemento(DBCOMPLECli);
    KorvelBuscaCep->SetBairro(DBBAIRROCli);
    KorvelBuscaCep->Executa(true, true, true);
    PreencheMunicipio(DBCODCEPCli);
}

// 1-4.
void TfrmParceiro::Brasileira(int pModo, bool pBrasileira) {
    Mostra({DBCODCEPCli, DBTIPLOGCli, DBSIGESTCli, DBCODLOGCli, btnBuscaCEPCli}, pBrasileira);
    Mostra({DBESTRANCli, BevelEnd, lbCidadeCli}, !pBrasileira);
    if (DBCODIBG)
        DBCODIBG->setVisible(pBrasileira);
    if (auto* cep = pnEnderecoCli->findChild<QLabel*>("lbCEPCli"))
        cep->setVisible(pBrasileira);
    // The foreign layout has no CEP line, so the street line moves up 23 pixels, from 71 to 48.
    const int topo = pBrasileira ? 71 : 48;
    Topo(lbEnderecoCli, pBrasileira ? 75 : 53);
    for (QWidget* w : std::initializer_list<QWidget*>{DBENDERECli, DBNUMEROCli, DBCOMPLECli, DBBAIRROCli})
        Topo(w, topo);
    if (pBrasileira) {
        DBNOMCIDCli->move(272, 30);
        DBNOMCIDCli->setVisible(false);
        DBCODIBGCli->move(396, 30);
        DBCODIBGCli->setVisible(true);
        DBSIGESTCli->move(272, 30);
    } else {
        Topo(DBESTRANCli, 73);
        // Both controls share this position, and the visibility decides which one is seen: the
        // city name for a foreign address, DBCODIBGCli for a Brazilian one.
        DBNOMCIDCli->move(72, 27);
        DBNOMCIDCli->setVisible(true);
        DBCODIBGCli->move(72, 27);
        DBCODIBGCli->setVisible(false);
        DBSIGESTCli->move(468, 30);
    }
    // The same test as in MarcaCamposObrigatorios. It depends on the country combo, not on
    // pBrasileira, so the combo must already show the new country.
    const bool obrigatorio = DBCODPAI_END->currentText().toUpper() != "BRASIL" && FDocumento.Cfg("CLI_ENDERE") == "T";
    DBENDERECli->setStyleSheet(obrigatorio ? "background-color: #FFFFE1" : "");
    if (pModo == 2 || !dm.Enderecos.Active() || dm.Enderecos.RecordCount() == 0)
        return;
    TDataSet& e = dm.Enderecos;
    if (!IsEditing(e))
        e.Edit();
    e.FieldByName("FLGNAC").SetAsString(pBrasileira ? "F" : "T");
    // The codes that belong to a Brazilian address are emptied. NOMCID is kept, as the foreign
    // layout shows the city name. The row is left unposted.
    if (!pBrasileira)
        for (const char* campo : {"CODCID", "CODIBG", "CODCEP", "CODLOG", "TIPLOG", "SIGEST"})
            e.FieldByName(campo).Clear();
}
