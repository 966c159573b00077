// The customer screen's vehicles and contacts against the private cluster with the demo customers: the plate and
// year checks, the transfer of another customer's vehicle and its writing in one transaction, the plates that may
// not go, the column operations, and the contacts' rules.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/ValoresAtuais.h"

#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Exercises the vehicle and contact grids of the customer screen without a user: values are put
// into the dataset fields and the form's event handlers are called by hand. Carrega builds the
// data module and the form over it and loads one demo customer, 7001 or 7002; the answers to
// questions are queued in ambiente.Respostas before the step that asks. Edits stay pending in the
// datasets until a test writes them inside its own transaction, after which the tables are read
// with plain SQL. Permissions and the current customer live in global state, so SetUp sets them
// and TearDown clears them.
class VeiculosContatosDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "     1";
        Permite({1, 32, 193});
        DefineParceiroAtual("", "");
    }
    void TearDown() override {
        // The form goes before the data module, because it was built on a pointer to it.
        frm.reset();
        dm.reset();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineParceiroAtual("", "");
        PesquisaBanco::TearDown();
    }
    // Replaces the whole set instead of adding to it: Permite({1}) also takes 32 and 193 away. The
    // numbers count from 1, so permission 193 is index 192.
    static void Permite(std::initializer_list<int> pNumeros) {
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        for (int n : pNumeros)
            Sessao().Permissoes[n - 1] = true;
    }
    TfrmParceiro& Carrega(const char* pCodigo) {
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        frm = std::make_unique<TfrmParceiro>(dm.get());
        frm->FormShow();
        frm->Controle<QLineEdit>("EditCodigo")->setText(pCodigo);
        // The exit handler is called directly, since setting the text does not move the focus out
        // of the field.
        frm->EditCodigoExit();
        // Messages shown while loading are dropped, so a test compares only those it causes
        // itself.
        ambiente.Mensagens.clear();
        return *frm;
    }
    // A value typed into a vehicle's cell: the field set as the grid sets it, then its changed event.
    void DigitaVeiculo(const char* pCampo, const std::string& pValor) {
        TDataSet& v = dm->Veiculo;
        // Only a row at rest is put into edit; one just inserted must stay an insert.
        if (v.State() == dsBrowse)
            v.Edit();
        v.FieldByName(pCampo).SetAsString(pValor);
        frm->grVeiculoFieldChanged(v.FieldByName(pCampo));
    }
    void NovoVeiculo(const std::string& pPlaca) {
        frm->btIncluiVeiculoClick();
        DigitaVeiculo("PLACAS", pPlaca);
    }
    std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<nenhum>"); }
    // Gives the number of rows with the plate and their owner in one text: "1:  7001" proves that
    // the vehicle exists once and who has it, where a transfer that copied the row would give
    // "2:".
    std::string Dono(const char* pPlaca) {
        return Valor(std::string("SELECT COUNT(*) || ':' || MIN(CODCLI) FROM KV_VEI WHERE PLACAS = '") + pPlaca + "'");
    }
    std::string Campo(const char* pCampo) { return dm->Veiculo.FieldByName(pCampo).AsString(); }

    std::unique_ptr<TdmParceiro> dm;
    std::unique_ptr<TfrmParceiro> frm;
};

TEST_F(VeiculosContatosDb, AnotherCustomersVehicleMovesOnlyWhenTheSaveCommits) {
    TfrmParceiro& t = Carrega("7001");
    // The answer is queued before the plate is typed, because the question comes up inside the
    // field's changed event.
    ambiente.Respostas = {idYes};
    NovoVeiculo("liv4321");
    EXPECT_EQ(Textos(), std::vector<std::string>{"Este veículo já esta cadastrado para outro parceiro (001/7002 - "
                                                 "PAPELARIA CAPIXABA LTDA)\n\rDeseja transferí-lo para o parceiro "
                                                 "atual?"});
    // The plate is upper-cased, and the model and year come from the other customer's row, as
    // nothing but the plate was typed.
    EXPECT_EQ(Campo("PLACAS"), "LIV4321");
    EXPECT_EQ(Campo("CODCLI"), "  7001");
    EXPECT_EQ(Campo("MODVEI"), "STRADA");
    EXPECT_EQ(Campo("ANOVEI"), "2020");

    // a failure before the commit leaves both customers as they were
    TDbConnection& db = dmGeral().Db;
    // Inside the transaction the vehicle already reads as 7001's, and the rollback gives it back
    // to 7002. The pending changes survive the rollback, so the same GravaVeiculos can run again
    // below.
    db.StartTransaction();
    t.Documento().GravaVeiculos();
    EXPECT_EQ(Dono("LIV4321"), "1:  7001");
    db.Rollback();
    EXPECT_EQ(Dono("LIV4321"), "1:  7002");

    db.StartTransaction();
    t.Documento().GravaVeiculos();
    db.Commit();
    // The pending changes of both datasets are dropped only after the commit; done earlier, a
    // failed commit would leave nothing to write again.
    dm->Veiculo.CommitUpdates();
    dm->qrDinVei.CommitUpdates();
    EXPECT_EQ(Dono("LIV4321"), "1:  7001");
    // The demo gives 7002 six vehicles, so five remain after the transfer.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_VEI WHERE CODCLI = '  7002'"), "5");
}

TEST_F(VeiculosContatosDb, TwoTransfersInOneEditAreBothWritten) {
    TfrmParceiro& t = Carrega("7001");
    ambiente.Respostas = {idYes, idYes};
    NovoVeiculo("LIV4321");
    // The first vehicle is posted but not yet written, so the single GravaVeiculos below has two
    // transfers to carry out.
    dm->Veiculo.Post();
    // Assigning the list also discards any answer the first plate did not use. VXP2022 has traffic
    // records, which raise a question of their own, so two answers are ready for it.
    ambiente.Respostas = {idYes, idYes};
    NovoVeiculo("VXP2022");
    EXPECT_EQ(Campo("CODCLI"), "  7001");
    TDbConnection& db = dmGeral().Db;
    db.StartTransaction();
    t.Documento().GravaVeiculos();
    db.Commit();
    EXPECT_EQ(Dono("LIV4321"), "1:  7001");
    EXPECT_EQ(Dono("VXP2022"), "1:  7001");
}

TEST_F(VeiculosContatosDb, PlatesThatMayNotMoveAreRestored) {
    Carrega("7001");
    // The first two plates are refused outright and need no answer; the other two ask and get a
    // no. All four must end alike: the plate emptied, the row still 7001's and one message shown.
    const struct {
        const char* Placa;
        std::vector<int> Respostas;
        std::string Mensagem;
    } casos[] = {
        {"QRS5167",
         {},
         "Existe débito para este veículo!\n\rSomente é possível trocar o proprietário do veículo\n\rapós "
         "o débito ser saldo!"},
        {"AVI1011",
         {},
         "A placa AVI1011 não pode ser excluída ou transferida porque possui aviso(s) lançado(s) para o "
         "motorista"},
        {"VXP2022",
         {idNo},
         "A placa VXP2022 possui registro(s) de tráfego de veículos. Deseja transferí-la mesmo "
         "assim?"},
        {"LIV4321",
         {idNo},
         "Este veículo já esta cadastrado para outro parceiro (001/7002 - PAPELARIA CAPIXABA "
         "LTDA)\n\rDeseja transferí-lo para o parceiro atual?"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Placa);
        ambiente.Mensagens.clear();
        ambiente.Respostas = c.Respostas;
        NovoVeiculo(c.Placa);
        EXPECT_EQ(Textos(), std::vector<std::string>{c.Mensagem});
        EXPECT_EQ(Campo("PLACAS"), "");
        EXPECT_EQ(Campo("CODCLI"), "  7001");
        // The new row is thrown away so that the next plate starts on a fresh one.
        dm->Veiculo.Cancel();
    }
    // A refused transfer must leave no change waiting here, or the next save would write it.
    EXPECT_FALSE(dm->qrDinVei.UpdatesPending());
}

TEST_F(VeiculosContatosDb, PlateFormatAndYearRange) {
    Carrega("7001");
    int ano = 0, mes = 0, dia = 0;
    // The year comes from the database server's clock, so the limit does not depend on the machine
    // running the test. With a server year of 2024, 2025 is accepted and 2026 refused.
    DecodeDate(ObtemDataHoraServidor(dmGeral().Db), ano, mes, dia);
    const std::string limite = std::to_string(ano + 1);
    // The format of 3 letters and 4 digits binds only while NACION is T: AB12345 has two letters
    // and is emptied, while B-4711x passes under F and is just upper-cased. A year of 0 is
    // accepted although it lies below 1900.
    const struct {
        const char* Nacional;
        const char* Campo;
        std::string Valor;
        std::string Placa, Ano, Mensagem;
    } casos[] = {
        {"T", "PLACAS", "kqz1234", "KQZ1234", "", ""},
        {"T", "PLACAS", "AB12345", "", "", "Placa fora do formato nacional: 3 letras e 4 dígitos"},
        {"F", "PLACAS", "B-4711x", "B-4711X", "", ""},
        {"T", "ANOVEI", "0", "", "0", ""},
        {"T", "ANOVEI", "1899", "", "",
         "É permitido o cadastro de veículos apenas entre os anos de 1900 e " + limite + "!"},
        {"T", "ANOVEI", std::to_string(ano + 2), "", "",
         "É permitido o cadastro de veículos apenas entre os anos de 1900 e " + limite + "!"},
        {"T", "ANOVEI", limite, "", limite, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Campo) + " " + c.Valor);
        ambiente.Mensagens.clear();
        frm->btIncluiVeiculoClick();
        // NACION is set before the plate, because the plate's check depends on it.
        dm->Veiculo.FieldByName("NACION").SetAsString(c.Nacional);
        DigitaVeiculo(c.Campo, c.Valor);
        EXPECT_EQ(Campo("PLACAS"), c.Placa);
        EXPECT_EQ(Campo("ANOVEI"), c.Ano);
        EXPECT_EQ(Textos(), c.Mensagem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Mensagem});
        dm->Veiculo.Cancel();
    }
    // a year out of range of a vehicle with a plate names the plate
    ambiente.Mensagens.clear();
    // The cases above have no plate when the year is typed and get the general message; with a
    // plate in the row the text names it.
    NovoVeiculo("XYZ9876");
    DigitaVeiculo("ANOVEI", "1899");
    EXPECT_EQ(Textos(), std::vector<std::string>{"O ano digitado para o veículo placas XYZ9876 é inválido. Deve "
                                                 "estar entre 1900 e " +
                                                 limite + "!"});
}

TEST_F(VeiculosContatosDb, BlankRowsGoAndTheColumnOperationsWalkEveryVehicle) {
    TfrmParceiro& t = Carrega("7002");
    ASSERT_EQ(dm->Veiculo.RecordCount(), 6);
    // A row posted with no plate is removed again, so the count stays at 6.
    t.btIncluiVeiculoClick();
    dm->Veiculo.Post();
    EXPECT_EQ(dm->Veiculo.RecordCount(), 6);
    // The second click finds the blank row of the first and must not stack another on it; one
    // Cancel is enough to return to 6 rows.
    t.btIncluiVeiculoClick();
    t.btIncluiVeiculoClick();
    EXPECT_EQ(dm->Veiculo.State(), dsInsert);
    dm->Veiculo.Cancel();
    EXPECT_EQ(dm->Veiculo.RecordCount(), 6);

    // Starting on the last row shows that the operation covers every vehicle and not just those
    // from the cursor on. It leaves the cursor on the first row.
    dm->Veiculo.Last();
    t.OperaColunaVeiculos("VEIATI", TfrmParceiro::ocInverte);
    EXPECT_EQ(dm->Veiculo.RecNo(), 1);
    std::vector<std::string> ativos;
    for (dm->Veiculo.First(); !dm->Veiculo.Eof(); dm->Veiculo.Next())
        ativos.push_back(dm->Veiculo.FieldByName("PLACAS").AsString() + "=" + Campo("VEIATI"));
    // These are the inverted values: VXP2022 was the only inactive vehicle before the call.
    EXPECT_EQ(ativos,
              (std::vector<std::string>{"AVI1011=F", "LIV4321=F", "MTZ4A21=F", "QRS5167=F", "ROM3033=F", "VXP2022=T"}));
    t.OperaColunaVeiculos("TRAFEG", TfrmParceiro::ocMarca);
    t.OperaColunaVeiculos("NACION", TfrmParceiro::ocDesmarca);
    for (dm->Veiculo.First(); !dm->Veiculo.Eof(); dm->Veiculo.Next()) {
        EXPECT_EQ(Campo("TRAFEG"), "T");
        EXPECT_EQ(Campo("NACION"), "F");
    }
}

TEST_F(VeiculosContatosDb, APlateOnALoadIsNotDeletedAndOneWithNoticesNeither) {
    TfrmParceiro& t = Carrega("7002");
    ASSERT_TRUE(dm->Veiculo.Locate("PLACAS", Variant("ROM3033")));
    t.btExcluiVeiculoClick();
    // The list of loads keeps its trailing comma and space, which are part of the expected text.
    EXPECT_EQ(Textos(), std::vector<std::string>{"Veículo registrado no(s) romaneio(s) de carga:\n001/0000007002, "});
    EXPECT_EQ(ambiente.Mensagens.front().Caption, "Não é possível excluir");
    EXPECT_EQ(dm->Veiculo.RecordCount(), 6);

    ambiente.Mensagens.clear();
    ASSERT_TRUE(dm->Veiculo.Locate("PLACAS", Variant("AVI1011")));
    // The notices stop the deletion by raising EAbort after the message, whereas the load above
    // just returns; a caller has to expect both.
    EXPECT_THROW(t.btExcluiVeiculoClick(), EAbort);
    EXPECT_EQ(dm->Veiculo.RecordCount(), 6);
    EXPECT_EQ(Textos().size(), 1u);

    // The debt that keeps QRS5167 from being transferred does not keep its owner's row from being
    // deleted.
    ASSERT_TRUE(dm->Veiculo.Locate("PLACAS", Variant("QRS5167")));
    t.btExcluiVeiculoClick();
    EXPECT_EQ(dm->Veiculo.RecordCount(), 5);
}

TEST_F(VeiculosContatosDb, WithoutPermission193TheDownArrowAddsNoRow) {
    TfrmParceiro& t = Carrega("7002");
    // The handler takes the key by reference and sets it to 0 to swallow it. With 193 the key
    // passes unchanged; without it the grid never sees the arrow.
    int tecla = Qt::Key_Down;
    t.grVeiculoKeyDown(tecla);
    EXPECT_EQ(tecla, Qt::Key_Down);
    Permite({1, 32});
    t.grVeiculoKeyDown(tecla);
    EXPECT_EQ(tecla, 0);
}

TEST_F(VeiculosContatosDb, CollectProductsOnlyForALegalEntitysContacts) {
    // Permission 421 is granted here, so the refusal below comes from the kind of customer and not
    // from a missing right.
    Permite({1, 32, 421});
    TfrmParceiro& t = Carrega("7001");
    TDataSet& c = dm->Parentes;
    c.First();
    c.Edit();
    c.FieldByName("RETPRO").SetAsString("T");
    t.gdParentesFieldChanged(c.FieldByName("RETPRO"));
    // The changed event undoes the mark itself: the value is back to F before the row is posted.
    EXPECT_EQ(c.FieldByName("RETPRO").AsString(), "F");
    EXPECT_EQ(Textos(),
              std::vector<std::string>{"Não é permitido marcar Retira Produto em parentes de pessoa física."});
    c.Cancel();

    // The old form is released first, because Carrega replaces the data module before the form and
    // the old form would be left pointing at a destroyed one.
    frm.reset();
    TfrmParceiro& e = Carrega("7002");
    EXPECT_TRUE(e.PodeAlterarContatoRetirada());
    EXPECT_FALSE(e.Controle<TDbGrid>("gdParentes")->ColumnReadOnly("RETPRO"));
    TDataSet& k = dm->Parentes;
    ASSERT_TRUE(k.Locate("CONTAT", Variant("SUELI MOTA")));
    k.Edit();
    k.FieldByName("RETPRO").SetAsString("T");
    e.gdParentesFieldChanged(k.FieldByName("RETPRO"));
    k.Post();
    // The contact is applied in its own transaction and read back from the table, so the check
    // sees the stored value and not the dataset's.
    dmGeral().Db.StartTransaction();
    k.ApplyUpdates();
    dmGeral().Db.Commit();
    EXPECT_EQ(Valor("SELECT RETPRO FROM KV_CON WHERE CODCLI = '  7002' AND NUMCON = 2"), "T");

    Permite({1, 32});
    // The columns' read-only state is worked out when the cell changes, so taking permission 421
    // away shows only after this event.
    e.gdParentesCellChanged();
    EXPECT_TRUE(e.Controle<TDbGrid>("gdParentes")->ColumnReadOnly("RETPRO"));
    EXPECT_TRUE(e.Controle<TDbGrid>("gdParentes")->ColumnReadOnly("DOCCON"));
}

TEST_F(VeiculosContatosDb, TheBoletoRecipientStaysUntilAnotherIsChosen) {
    TfrmParceiro& t = Carrega("7002");
    TDataSet& c = dm->Parentes;
    ASSERT_TRUE(c.Locate("CONTAT", Variant("RENATO LIMA")));
    t.btExcluiParentesClick();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Altere ou exclua seu contato para envio de boleto."});
    // The refusal also opens the finance tab, where the user is sent to choose another recipient.
    EXPECT_EQ(t.Controle<QTabWidget>("Fichario")->currentIndex(), pgFinanceiro);
    EXPECT_EQ(c.RecordCount(), 2);
    // With contact 2 as the recipient, the same deletion goes through.
    dm->Clientes.FieldByName("CONBOL").SetAsString("2");
    ASSERT_TRUE(c.Locate("CONTAT", Variant("RENATO LIMA")));
    t.btExcluiParentesClick();
    EXPECT_EQ(c.RecordCount(), 1);
}

TEST_F(VeiculosContatosDb, EmailKindsAndKeys) {
    TfrmParceiro& t = Carrega("7001");
    TDataSet& c = dm->Parentes;
    // An address without an @ is emptied with a message, while one made only of blanks is left as
    // typed and raises none.
    const struct {
        const char* Digitado;
        const char* Fica;
        bool Mensagem;
    } casos[] = {
        {"helena.email.com", "", true}, {"   ", "   ", false}, {"helena@email.com", "helena@email.com", false}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.Digitado);
        ambiente.Mensagens.clear();
        c.First();
        c.Edit();
        c.FieldByName("E_MAIL").SetAsString(k.Digitado);
        t.gdParentesFieldChanged(c.FieldByName("E_MAIL"));
        EXPECT_EQ(c.FieldByName("E_MAIL").AsString(), k.Fica);
        EXPECT_EQ(Textos(), k.Mensagem ? std::vector<std::string>{"O endereço de e-mail digitado não é válido."}
                                       : std::vector<std::string>{});
        // Posting ends the edit, so the next case can open the row again.
        c.Post();
    }

    // the relation kind: code and class copied, the inactive one marked
    ASSERT_TRUE(c.Locate("CONTAT", Variant("PEDRO D'ÁVILA COSTA")));
    c.Edit();
    // The kind is chosen by its displayed text, suffix included; its code 25 and its class are
    // then filled in, and the class may not be edited by hand.
    c.FieldByName("GRAU").SetAsString("Avô/Avó --> DESATIVADO");
    t.gdParentesFieldChanged(c.FieldByName("GRAU"));
    EXPECT_EQ(c.FieldByName("CODREL").AsInteger(), 25);
    EXPECT_EQ(c.FieldByName("CLASSIFICACAO").AsString(), "Referência Familiar");
    EXPECT_TRUE(c.FieldByName("CLASSIFICACAO").ReadOnly());
    c.Post();

    // a stored contact of an inactive kind shows it, and so does the list of kinds
    Exec("UPDATE KV_CON SET CODREL = 25 WHERE CODCLI = '  7001' AND NUMCON = 1");
    c.Close();
    c.Open();
    ASSERT_TRUE(c.Locate("CONTAT", Variant("HELENA D'ÁVILA")));
    EXPECT_EQ(c.FieldByName("GRAU").AsString(), "Avô/Avó --> DESATIVADO");
    // findText gives -1 when the text is not in the list, so 0 or more means that it is there.
    EXPECT_GE(t.Controle<TMappedComboBox>("lcgrau")->findText(QString::fromUtf8("Avô/Avó --> DESATIVADO")), 0);

    // without 32 the down arrow moves right and other keys leave the grid
    Permite({1});
    int tecla = Qt::Key_Down;
    t.gdParentesKeyDown(tecla);
    EXPECT_EQ(tecla, 0);
    // Left passes through unchanged, while Up is swallowed like Down.
    tecla = Qt::Key_Left;
    t.gdParentesKeyDown(tecla);
    EXPECT_EQ(tecla, Qt::Key_Left);
    tecla = Qt::Key_Up;
    t.gdParentesKeyDown(tecla);
    EXPECT_EQ(tecla, 0);
}

} // namespace

namespace {

TEST_F(VeiculosContatosDb, AKindNeedsANameAndTheCellsTakeTheirColours) {
    Exec("UPDATE KV_CFG SET CLI_CONTAT = 'T', CLI_CONJUG = 'F'");
    TfrmParceiro& t = Carrega("7001");
    TDataSet& c = dm->Parentes;
    t.btIncluiParentesClick();
    c.FieldByName("GRAU").SetAsString("Mãe");
    t.gdParentesFieldChanged(c.FieldByName("GRAU"));
    EXPECT_EQ(Textos(), std::vector<std::string>{"Nome do Contato deve ser preenchido"});
    // A refused kind leaves both fields null and not merely blank, so no half-chosen kind stays in
    // the row.
    EXPECT_TRUE(c.FieldByName("CODREL").IsNull());
    EXPECT_TRUE(c.FieldByName("GRAU").IsNull());
    c.Cancel();

    c.First();
    const auto cor = [&](const char* pCampo) {
        // The font starts as blue, a colour no case expects, so " preto" is added only when the
        // handler itself sets black.
        QColor fundo = clWindow, fonte = Qt::blue;
        t.gdParentesCalcCellColors(c.FieldByName(pCampo), fundo, fonte);
        return fundo.name().toStdString() + (fonte == Qt::black ? " preto" : "");
    };
    const std::string botao = clBtnFace.name().toStdString(), obrigatorio = clInfoBk.name().toStdString(),
                      normal = clWindow.name().toStdString();
    // permissions 1 and 32, without 421
    EXPECT_EQ(cor("DOCCON"), botao + " preto");
    EXPECT_EQ(cor("RETPRO"), botao + " preto");
    // Permission 32 decides this cell: with it the phone has the colour of a required field, and
    // with permission 1 alone, at the end, the normal one.
    EXPECT_EQ(cor("TELCON"), obrigatorio);
    EXPECT_EQ(cor("CONTAT"), normal);
    // The class has the button colour too, but its font is not turned black as in the two locked
    // cells above.
    EXPECT_EQ(cor("CLASSIFICACAO"), botao);
    Permite({1, 32, 421});
    // Granting 421 frees the document cell. The handler reads the permissions at each call, so the
    // form need not be loaded again.
    EXPECT_EQ(cor("DOCCON"), normal);
    Permite({1});
    EXPECT_EQ(cor("TELCON"), normal);
}

} // namespace
