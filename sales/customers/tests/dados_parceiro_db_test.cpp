// The customer data module against the private cluster, headless: numbering, duplicates, blank rows, limits
// and the update objects.
#include "sales/customers/KVDPARCEIRO.h"

#include "platform/rtl/StrUtils.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"

namespace {

// Runs the customer data module without a window: edits go through its data sets, and the tests
// read back the rows, the tables and the messages they leave. SetUp reloads the demo customers,
// signs in at branch 001 and builds the module on the shared connection. The module asks for the
// screen's branch and code through two callbacks that answer from this fixture's members. A test
// opens the data sets it needs with Abre, since rules that fire on Append or Post work on the rows
// already loaded.
class DadosParceiroDb : public korvel::test::PesquisaBanco {
protected:
    void SetUp() override {
        PesquisaBanco::SetUp();
        // Several tests count on exact demo rows, such as two contacts for customer 7001 and two
        // limits for 7002, so the load comes before the module exists.
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "     1";
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        // The callbacks capture the fixture and read its members at each call, so a test that
        // assigns codigo later changes the answer without binding them again.
        dm->Tela.EditFilial = [this] { return filial; };
        dm->Tela.EditCodigo = [this] { return codigo; };
    }
    void TearDown() override {
        // The module was built on a pointer to the connection of dmGeral, so it is released before
        // the base fixture tears down.
        dm.reset();
        PesquisaBanco::TearDown();
    }
    // Works only for data sets that have both FILCLI and CODCLI parameters. The set is closed
    // first so that the new key takes effect on the next Open. Codes are compared as stored,
    // padded with blanks to six characters, as in "  7001".
    void Abre(TDbDataSet& q, const std::string& pFilial, const std::string& pCodigo) {
        q.Close();
        q.ParamByName("FILCLI").SetAsString(pFilial);
        q.ParamByName("CODCLI").SetAsString(pCodigo);
        q.Open();
    }
    // A new customer of the kind, without contacts.
    void NovoCliente(const std::string& pCodigo, int pTipo) {
        // The code goes into the statement as given, so the caller must pad it the same way the
        // later Abre calls expect.
        Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, FLGTIP) VALUES ('001', '" + pCodigo + "', 'NOVO', " +
             std::to_string(pTipo) + ")");
        Abre(dm->Clientes, "001", pCodigo);
        Abre(dm->Parentes, "001", pCodigo);
    }
    // Only the name is set. The number and the check for duplicates are left to what the module
    // does on Post, which returns normally even when the row is dropped as a duplicate.
    void NovoContato(const std::string& pNome) {
        dm->Parentes.Append();
        dm->Parentes.FieldByName("CONTAT").SetAsString(pNome);
        dm->Parentes.Post();
    }
    // Walks the set from First and leaves its cursor at the end, so a caller that needs a current
    // row must position it again.
    std::vector<std::pair<std::string, int>> Contatos() {
        std::vector<std::pair<std::string, int>> r;
        for (dm->Parentes.First(); !dm->Parentes.Eof(); dm->Parentes.Next())
            r.emplace_back(dm->Parentes.FieldByName("CONTAT").AsString(),
                           dm->Parentes.FieldByName("NUMCON").AsInteger());
        return r;
    }

    std::unique_ptr<TdmParceiro> dm;
    // What the two callbacks answer. The code is unpadded here, unlike the six-character keys
    // passed to Abre.
    std::string filial = "001", codigo = "7001";
};

TEST_F(DadosParceiroDb, ContactsAreNumberedOnAndDuplicatesGoWithTheirKindsName) {
    // The customer's kind chooses the word in the message: FLGTIP 0 speaks of "Parente" and 1 of
    // "Contato".
    struct {
        int tipo;
        const char* codigo;
        const char* mensagem;
    } casos[] = {{0, "  8001", "Parente já existe! Será apagado."}, {1, "  8002", "Contato já existe! Será apagado."}};
    for (const auto& c : casos) {
        // Messages pile up within a test, so without this the second kind would also see the first
        // one's message.
        ambiente.Mensagens.clear();
        NovoCliente(c.codigo, c.tipo);
        NovoContato("ANA");
        NovoContato("BRUNO");
        NovoContato("ANA");
        EXPECT_EQ(Textos(), std::vector<std::string>{c.mensagem});
        // ANA takes 1 and BRUNO 2. The second ANA is removed on Post, so no row with number 3
        // remains.
        EXPECT_EQ(Contatos(), (std::vector<std::pair<std::string, int>>{{"ANA", 1}, {"BRUNO", 2}}));
        // blank names are dropped without a word
        dm->Parentes.Append();
        dm->Parentes.FieldByName("CONTAT").SetAsString("   ");
        EXPECT_THROW(dm->Parentes.Post(), EAbort);
        EXPECT_EQ(dm->Parentes.RecordCount(), 2);
        // The posted rows are cached until ApplyUpdates sends them. The count then comes from a
        // separate query, which proves that two rows reached the table and not just the data set.
        dm->Parentes.ApplyUpdates();
        dm->Parentes.CommitUpdates();
        TDbQuery q(&dmGeral().Db);
        q.SQL().Add("SELECT COUNT(*) FROM KV_CON WHERE FILCLI = '001' AND CODCLI = :C");
        q.ParamByName("C").SetAsString(c.codigo);
        q.Open();
        EXPECT_EQ(q.Fields(0).AsInteger(), 2);
    }
}

TEST_F(DadosParceiroDb, ANameWithAnApostropheIsComparedWhole) {
    // the demo customer already has HELENA D'ÁVILA as contact 1 and PEDRO D'ÁVILA COSTA as 2
    Abre(dm->Clientes, "001", "  7001");
    Abre(dm->Parentes, "001", "  7001");
    // The highest number in use is 2, so the next contact accepted must get 3.
    EXPECT_EQ(dm->UltimoContato(), 2);
    // This name is part of both stored names yet counts as new, so the comparison is on the whole
    // name. Its apostrophe must not break the lookup either. Only the second insertion is a
    // duplicate.
    NovoContato("D'ÁVILA");
    NovoContato("D'ÁVILA");
    EXPECT_EQ(Textos(), std::vector<std::string>{"Parente já existe! Será apagado."});
    EXPECT_EQ(Contatos(), (std::vector<std::pair<std::string, int>>{
                              {"HELENA D'ÁVILA", 1}, {"PEDRO D'ÁVILA COSTA", 2}, {"D'ÁVILA", 3}}));
}

TEST_F(DadosParceiroDb, EmailsNeedAnAtSignAndBlankVehiclesGo) {
    Abre(dm->Clientes, "001", "  7001");
    Abre(dm->qr_RFC, "001", "  7001");
    dm->qr_RFC.Append();
    dm->qr_RFC.FieldByName("NOMRFC").SetAsString("MERCADO");
    dm->qr_RFC.FieldByName("E_MAIL").SetAsString("abc");
    EXPECT_THROW(dm->qr_RFC.Post(), EAbort);
    // The refused row stays in insert state, so the address can be corrected and the same row
    // posted again without losing the name.
    EXPECT_EQ(dm->qr_RFC.State(), dsInsert);
    EXPECT_EQ(Textos(), std::vector<std::string>{"O endereço de e-mail digitado não é válido."});
    // An empty address passes: only one that was filled in has to hold an at sign.
    dm->qr_RFC.FieldByName("E_MAIL").Clear();
    dm->qr_RFC.Post();
    EXPECT_EQ(dm->qr_RFC.FieldByName("NUMRFC").AsInteger(), 2);

    Abre(dm->Veiculo, "001", "  7001");
    dm->Veiculo.Append();
    // Unlike a blank contact, a vehicle with nothing typed raises no exception. Post returns and
    // the row is simply gone.
    dm->Veiculo.Post();
    EXPECT_TRUE(dm->Veiculo.IsEmpty());
    dm->Veiculo.Append();
    dm->Veiculo.FieldByName("PLACAS").SetAsString("ABC1D23");
    dm->Veiculo.Post();
    EXPECT_EQ(dm->Veiculo.RecordCount(), 1);
    // Only the plate was typed, so this value is a default given by the module.
    EXPECT_EQ(dm->Veiculo.FieldByName("NACION").AsString(), "T");
}

TEST_F(DadosParceiroDb, ANewLimitTakesItsDefaultsAndOneWithMovementsStays) {
    // Keeps the code the screen callback gives in step with the customer opened below.
    codigo = "7002";
    for (TDbDataSet* q : {&dm->Clientes, &dm->Enderecos, &dm->qrlim})
        Abre(*q, "001", "  7002");
    // Plans, customer and addresses are open before Append because the new limit's expected values
    // include the customer's code, a plan's code with its name, and an address number with its
    // description.
    dm->Planos.Open();
    ASSERT_EQ(dm->qrlim.RecordCount(), 2);
    dm->qrlim.Append();
    EXPECT_EQ(dm->qrlim.FieldByName("CODCLI").AsString(), "  7002");
    EXPECT_EQ(dm->qrlim.FieldByName("LIMCCC").AsFloat(), 0);
    EXPECT_EQ(dm->qrlim.FieldByName("VSALDO").AsFloat(), 0);
    EXPECT_EQ(dm->qrlim.FieldByName("FATEND").AsString(), "F");
    EXPECT_EQ(dm->qrlim.FieldByName("APEPGT").AsString(), "3X CAD");
    EXPECT_EQ(dm->qrlim.FieldByName("CODPGT").AsString(), "   902");
    EXPECT_EQ(dm->qrlim.FieldByName("DESEND").AsString(), "COBRANÇA");
    EXPECT_EQ(dm->qrlim.FieldByName("ENDCOB").AsInteger(), 2);
    // Type 2 is already among the two limits loaded, so Post drops the new row and the count stays
    // at 2.
    dm->qrlim.FieldByName("TIPCCC").SetAsInteger(2);
    dm->qrlim.Post();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Limite de c/c já existe! Será apagado."});
    EXPECT_EQ(dm->qrlim.RecordCount(), 2);

    // Type 1 has movements, so its deletion is vetoed with a message and EAbort. Type 2 has none:
    // it goes, and its key is kept in LimitesExcluidos. The expected messages still begin with the
    // one from the duplicate above.
    ASSERT_TRUE(dm->qrlim.Locate("TIPCCC", Variant(1)));
    EXPECT_THROW(dm->qrlim.Delete(), EAbort);
    ASSERT_TRUE(dm->qrlim.Locate("TIPCCC", Variant(2)));
    dm->qrlim.Delete();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Limite de c/c já existe! Será apagado.", "Não é possível apagar!"}));
    ASSERT_EQ(dm->LimitesExcluidos.size(), 1u);
    EXPECT_EQ(dm->LimitesExcluidos[0].TIPCCC, 2);

    Abre(dm->qr_limxfil, "001", "  7002");
    dm->qrlim.First();
    // No field is set by hand, so the branch 001 recorded on deletion was filled in by the module.
    dm->qr_limxfil.Append();
    dm->qr_limxfil.Post();
    dm->qr_limxfil.Delete();
    ASSERT_EQ(dm->FiliaisLimiteExcluidas.size(), 1u);
    EXPECT_EQ(dm->FiliaisLimiteExcluidas[0].Filial, "001");
}

TEST_F(DadosParceiroDb, UpdateObjectsWriteThePartsColumnsKeyedOnTheOldValues) {
    // Counts the names between the first pair of parentheses by splitting at commas: "(A, B)"
    // gives 2. This holds only while the column list contains no parentheses of its own.
    auto colunas = [](const TStringList& l) {
        const std::string t = l.Text();
        const auto a = t.find('('), b = t.find(')');
        return static_cast<int>(::SplitString(t.substr(a + 1, b - a - 1), ",").size());
    };
    // Adding or removing a column in an insert changes its count here, so both must be changed
    // together.
    const std::pair<const char*, int> contagens[] = {{"UpdateCliente", 113}, {"updspc", 50},    {"upEnderecos", 35},
                                                     {"upparentes", 20},     {"upVeiculo", 16}, {"uplim", 16},
                                                     {"updxc", 9},           {"updoe", 8},      {"updru", 8}};
    for (const auto& [nome, n] : contagens)
        EXPECT_EQ(colunas(dm->Atualizacao(nome).InsertSQL()), n) << nome;
    // the update writes the table's update columns (the insert's when it names none), keyed as the table says
    for (const TAtualizacaoParceiro& a : TabelaAtualizacoesParceiro()) {
        const std::string texto = dm->Atualizacao(a.Objeto).ModifySQL().Text();
        // An entry without an update key must produce no update statement at all.
        if (!a.ChaveAltera) {
            EXPECT_TRUE(texto.empty()) << a.Objeto;
            continue;
        }
        const auto set = texto.find(" SET "), where = texto.find(" WHERE ");
        std::vector<std::string> escritas, esperadas;
        // Adding 5 skips " SET ", and the list is read up to the first line break, so the
        // generated text must keep all its assignments on the first line. From "A = :A, B = :B"
        // the names A and B remain.
        for (const std::string& par : ::SplitString(texto.substr(set + 5, texto.find('\n') - set - 5), ","))
            escritas.push_back(Trim(par.substr(0, par.find('='))));
        // An item without an equals sign is taken whole, so the same cut serves a plain column
        // list and a list of assignments. The order of the columns is compared too.
        for (const std::string& c : ::SplitString(a.Altera ? a.Altera : a.Insere, ","))
            esperadas.push_back(Trim(c.substr(0, c.find('='))));
        EXPECT_EQ(escritas, esperadas) << a.Objeto;
        EXPECT_NE(where, std::string::npos) << a.Objeto;
    }
    // Here the key column and its parameter have different names, which a statement built from the
    // column name alone would miss.
    EXPECT_NE(dm->Atualizacao("upEnderecos").ModifySQL().Text().find("FILEND = :OLD_CODFIL"), std::string::npos);
    EXPECT_TRUE(dm->Atualizacao("uplim").DeleteSQL().Text().empty());
    EXPECT_TRUE(dm->Atualizacao("updvei").InsertSQL().Text().empty());

    // an edited address changes that row only, its street trimmed
    Abre(dm->Enderecos, "001", "  7002");
    ASSERT_TRUE(dm->Enderecos.Locate("NUMEND", Variant(2)));
    dm->Enderecos.Edit();
    // The outer blanks must go while the one between the words stays. Address 1 is read back as
    // well, to show that the key confined the update to one row.
    dm->Enderecos.FieldByName("ENDERE").SetAsString("  CENTRAL NORTE ");
    dm->Enderecos.Post();
    dm->Enderecos.ApplyUpdates();
    TDbQuery q(&dmGeral().Db);
    q.SQL().Add("SELECT NUMEND, ENDERE FROM KV_END WHERE CODCLI = '  7002' ORDER BY NUMEND");
    q.Open();
    EXPECT_EQ(q.FieldByName("ENDERE").AsString(), "JERONIMO MONTEIRO");
    q.Next();
    EXPECT_EQ(q.FieldByName("ENDERE").AsString(), "CENTRAL NORTE");

    // rows inserted with an empty SEQUEN get keys of their own
    codigo = "7001";
    Abre(dm->Clientes, "001", "  7001");
    Abre(dm->qrBonus, "001", "  7001");
    // Both rows are posted before either is applied, so the keys must differ even within a single
    // batch.
    for (const char* c : {"A", "B"}) {
        dm->qrBonus.Append();
        dm->qrBonus.FieldByName("CLASS1").SetAsString(c);
        dm->qrBonus.Post();
    }
    dm->qrBonus.ApplyUpdates();
    TDbQuery b(&dmGeral().Db);
    // Two distinct keys with a shortest length of 10 show that neither row was stored with an
    // empty or short key.
    b.SQL().Add("SELECT COUNT(DISTINCT SEQUEN), MIN(LENGTH(SEQUEN)) FROM KV_BONXCLI WHERE CODCLI = '  7001' AND "
                "CLASS1 IN ('A', 'B')");
    b.Open();
    EXPECT_EQ(b.Fields(0).AsInteger(), 2);
    EXPECT_EQ(b.Fields(1).AsInteger(), 10);
}

TEST_F(DadosParceiroDb, TheReadOnlyQueriesOpen) {
    Abre(dm->Clientes, "001", "  7001");
    // The parts have fixed widths: 001, the code in six characters, 001 again, and the number 1
    // padded to five.
    EXPECT_EQ(dm->Clientes.FieldByName("CODENDERECO").AsString(), "001  7001001    1");
    // With no date to show, the field gives the bare mask with blanks between the slashes, not an
    // empty text.
    EXPECT_EQ(dm->Clientes.FieldByName("ULTCOMFORMAT").AsString(), "  /  /  ");
    dm->Municipios.ParamByName("CEP").SetAsString("29010");
    dm->Municipios.Open();
    EXPECT_EQ(dm->Municipios.FieldByName("NOMCID_SEM_ACENTO").AsString(), "VITORIA");
    // Opened without setting parameters. The name in the failure message tells which query of the
    // loop broke.
    for (TDbDataSet* q : {&dm->Planos, &dm->qr_pgt, &dm->TabParCli, &dm->Cfg, &dm->Desativa, &dm->qrAR,
                          &dm->Tipo_Endereco, &dm->qr_IBG, &dm->Fidelizacao, &dm->Ocupacoes})
        EXPECT_NO_THROW(q->Open()) << q->Name;
    EXPECT_EQ(dm->qrAR.FieldByName("DESARC").AsString(), "<Endereço OK>");
    EXPECT_EQ(dm->qrAR.RecordCount(), 3);
}

TEST_F(DadosParceiroDb, TheSaleBoxFollowsTheSalesAndDueDatesAreNotRepeated) {
    std::vector<bool> marcas;
    // Each Edit reports the mark once. Cancel returns the row to browsing so that the next Edit
    // reports it again.
    dm->Tela.MarcaCliente = [&marcas](bool v) { marcas.push_back(v); };
    Abre(dm->Clientes, "001", "  7001");
    dm->Clientes.Edit();
    dm->Clientes.Cancel();
    // A sale with FLGEST 'C' leaves the mark off, and the later one with 'F' turns it on, hence
    // false, false, true.
    Exec("INSERT INTO KV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, FLGEST) VALUES ('001', '99001', '001', '  7001', 'C')");
    dm->Clientes.Edit();
    dm->Clientes.Cancel();
    Exec("INSERT INTO KV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, FLGEST) VALUES ('001', '99002', '001', '  7001', 'F')");
    dm->Clientes.Edit();
    EXPECT_EQ(marcas, (std::vector<bool>{false, false, true}));

    Abre(dm->qrdxc, "001", "  7001");
    // Both passes use due date 1. The first row stays, and the second is dropped on Post with a
    // message.
    for (int i = 0; i < 2; ++i) {
        dm->qrdxc.Append();
        EXPECT_EQ(dm->qrdxc.FieldByName("CODCLI").AsString(), "  7001");
        EXPECT_EQ(dm->qrdxc.FieldByName("CODFIL").AsString(), "001");
        dm->qrdxc.FieldByName("CODCCC").SetAsInteger(1);
        dm->qrdxc.Post();
    }
    EXPECT_EQ(dm->qrdxc.RecordCount(), 1);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Data de vencimento de faturamento já existe! Será apagado."});
}

} // namespace
