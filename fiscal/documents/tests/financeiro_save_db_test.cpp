// The cash-movement writer against the test cluster: closings, withdrawals, reinforcements and bonus
// redemptions posted through the DAO the factory hands out, the KV_FIN rows read back.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUFinanceiroSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "shared/domain/KVUContaCorrente.h"
#include "shared/domain/KVUFechaCaixa.h"
#include "shared/domain/KVUSangriaOuReforco.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;

// Posts through one DAO to a small set of accounts and reads KV_FIN back as text. The tests share
// cfg for the management account and transacao for the ECF, user, business unit and server id. The
// DAO is built on con, so it is released first.
class FinanceiroSave : public ::testing::Test {
protected:
    // Every posting finds its accounts through these rows. The ECF leads to CAIXAECF through
    // td_ecf.porecf and td_cob, the branch to treasury and transit, a cash code to its td_cai
    // account, and the bonus to a td_cta entry. User 000007 has a difference account and 000008
    // has none, which one of the refusals needs.
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        // The ECF's cash account is a numbered one; the cash code 7 points at a numbered account, 8 at a
        // management one.
        d.Exec(R"(
UPDATE td_fil SET tesfil = '001', tesseq = 'TESOURARIA', testip = 'N', filtrn = '001', seqtrn = 'TRANSITO',
                  tiptrn = 'N' WHERE codfil = '001';
INSERT INTO kv_cta (codfil, sequen, tipcta) VALUES ('001', 'CAIXAECF', 'N'), ('001', 'COFRE', 'N'),
                                                   ('001', 'DESPESA', 'G'), ('001', 'BONUS', 'G');
INSERT INTO td_cob (codtab, descob, filcta, seqcta) VALUES (5, 'ECF 001', '001', 'CAIXAECF');
INSERT INTO td_ecf (codtab, numecf, filecf, porecf) VALUES (1, '001', '001', 5);
INSERT INTO td_cai (codtab, cx_des, filcai, seqcai) VALUES (7, 'Cofre', '001', 'COFRE'), (8, 'Despesa', '001', 'DESPESA');
INSERT INTO td_out (codtab, descar) VALUES (3, 'Ticket');
INSERT INTO td_cta (cfgcol, filcta, seqcta, tipcta) VALUES ('RESGATE_BONUS', '001', 'BONUS', 'G');
INSERT INTO kv_usu (filusu, codusu, fildif, seqdif, tipdif) VALUES ('001', '000007', '001', 'DIFERENCA', 'N'),
                                                                   ('001', '000008', NULL, NULL, NULL);
)");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::GetFinanceiroSaveDAO(con.get());
        usuario = std::make_unique<TUsuario>("001000007");
        // The management side of the postings, seen as 001GERENCIALG in the rows, unless the
        // movement brings a management account of its own.
        cfg.contaTrn->Filial = "001";
        cfg.contaTrn->Sequencia = "GERENCIAL";
        cfg.contaTrn->Tipo = TEnumTipoConta::ttfGerencial;
        transacao.Filial = "001";
        transacao.NumeroECF = "001";
        // Server id and business unit are expected again in each closing row, as trn_id 70001 and
        // codctr 2.
        transacao.IdNoServidor = 70001;
        transacao.UnidadeDeNegociosChave = "2";
        transacao.Usuario = usuario.get();
        transacao.Fim = EncodeDateTime(2026, 3, 15, 18, 0, 0, 0);
    }
    void TearDown() override {
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // A closing with a single count. The difference posted is contado less apurado, so 100 against
    // 120 is a shortage of 20; equal values leave only the count to post.
    std::unique_ptr<TFechaCaixa> Fechamento(TEnumTipoMeio meio, double contado, double apurado, int chave = 0) {
        auto f = std::make_unique<TFechaCaixa>();
        f->Filial = "001";
        f->NumeroECF = "001";
        f->DataFechamento = EncodeDateTime(2026, 3, 15, 18, 30, 0, 0);
        f->Usuario = usuario.get();
        // The count gets a plain pointer to its closing. Returning the unique_ptr does not move
        // the closing itself, so that pointer remains valid.
        auto c = std::make_unique<TContagem>(Variant(), f.get());
        c->TipoMeio = meio;
        c->MeioChave = chave;
        c->ValorContado = Currency(contado);
        c->ValorApurado = Currency(apurado);
        f->CaixaContagens.Add(std::move(c));
        return f;
    }
    // Identificada decides between a transfer that waits in transit for its reinforcement and one
    // that is settled at once; Documento is what later links the two.
    TSangriaOuReforco Movimento(TEnumUsoCaixa uso, bool identificada, int codigo, double valor) {
        TSangriaOuReforco m;
        m.Filial = "001";
        m.NumeroECF = "001";
        m.CodigoCaixa = codigo;
        m.Uso = uso;
        m.Identificada = identificada;
        m.Documento = "DOC-50";
        m.Valor = Currency(valor);
        m.Usuario = usuario.get();
        m.Data = EncodeDateTime(2026, 3, 15, 12, 0, 0, 0);
        m.DataFiscal = EncodeDate(2026, 3, 15);
        m.UnidadeDeNegociosChave = 2;
        return m;
    }
    // Commits after a returned tfErro as well, so a count of zero rows afterwards shows that the
    // writer had written none. An exception would skip the commit, so tests that expect one open
    // and roll back the transaction themselves.
    template <class F> TRetorno EmTransacao(F&& f) {
        con->StartTransaction();
        TRetorno r = f();
        con->Commit();
        return r;
    }
    // Every row, ordered by value and flag: accounts, value, flag and the link to the first leg.
    std::string Linhas(const std::string& extra = "") {
        // extra is pasted into the concat_ws call, so it has to begin with a comma. Nulls among
        // those extra columns vanish from the line instead of leaving a gap. Rows equal in value
        // and flag have no fixed order, so tests use amounts that differ.
        return d.Texto("SELECT coalesce(string_agg(concat_ws(',', coalesce(filger || seqger || tipger, '-'), "
                       "coalesce(filnum || seqnum || tipnum, '-'), vlrmov, flgfin, coalesce(doc_id, '-')" +
                       extra + "), '|' ORDER BY vlrmov, flgfin), '') FROM kv_fin");
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TFinanceiroSaveDAO> dao;
    std::unique_ptr<TUsuario> usuario;
    TConfiguracoes cfg;
    TTransacao transacao;
};

TEST_F(FinanceiroSave, ClosingPostsTheCountAndTheDifferenceInTwoLegsEach) {
    auto f = Fechamento(TEnumTipoMeio::tmMoedaCorrente, 100, 120);
    TRetorno r = EmTransacao([&] { return dao->PersisteFechamentoCaixa(f.get(), &cfg, &transacao); });
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(r.Mensagem, "OK");
    // The count of 100 leaves the ECF's account and enters the treasury; the shortage of 20 leaves
    // the same account and enters the user's difference account. Each pair sums to zero.
    EXPECT_EQ(Linhas(), "001GERENCIALG,001CAIXAECFN,-100.00,S,-|"
                        "001GERENCIALG,001CAIXAECFN,-20.00,S,-|"
                        "001GERENCIALG,001DIFERENCAN,20.00,S,-|"
                        "001GERENCIALG,001TESOURARIAN,100.00,S,-");
    // Each second leg has its own key and points to its first.
    EXPECT_EQ(d.Inteiro("SELECT count(DISTINCT sequen) FROM kv_fin"), 4);
    // Pairs each positive row with the one its seqtrn names and requires the opposite amount
    // there. First legs have no seqtrn, so two postings give two pairs.
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_fin b JOIN kv_fin a ON a.codfil = b.codfil AND a.sequen = b.seqtrn "
                        "WHERE b.vlrmov > 0 AND a.vlrmov = -b.vlrmov AND a.seqtrn IS NULL"),
              2);
    // DISTINCT merges rows that agree in all these columns. Four rows shrinking to two texts shows
    // that both legs of a posting carry the same data and that only the document text tells count
    // from difference.
    EXPECT_EQ(
        d.Texto("SELECT string_agg(DISTINCT concat_ws(',', numdoc, orilan, codctr, codcus, codmoe, signat, "
                "filusu || codusu, numecf, trn_id, to_char(datfis, 'YYYY-MM-DD')), '|') FROM kv_fin"),
        "DIFERENÇA ,C,2,0,0,0,001000007,001,70001,2026-03-15|FECHAMENTO ,C,2,0,0,0,001000007,001,70001,2026-03-15");
}

TEST_F(FinanceiroSave, ClosingCases) {
    struct Caso {
        const char* Nome;
        TEnumTipoMeio Meio;
        double Contado, Apurado;
        int Chave;
        const char* Usuario;
        const char* Sql; // run before
        TEnumRetorno Tipo;
        const char* Mensagem;
        int Linhas;
    };
    // Each case isolates one decision. The card has a difference of 20 and still posts nothing, so
    // the means is decided first. The treasury case has equal amounts, leaving only the count to
    // post; the last has nothing counted, leaving only the difference of 10, so the missing
    // account is the user's. Missing accounts come back as tfErro with no row written.
    const Caso casos[] = {
        {"a card is not posted", TEnumTipoMeio::tmCartaoCredito, 100, 120, 0, "001000007", "", tfOk, "OK", 0},
        {"nothing counted, no difference", TEnumTipoMeio::tmMoedaCorrente, 0, 0, 0, "001000007", "", tfOk, "OK", 0},
        {"no treasury", TEnumTipoMeio::tmMoedaCorrente, 100, 100, 0, "001000007", "UPDATE td_fil SET tesfil = NULL",
         tfErro, "Conta para Tesouraria não informada na Filial [001]", 0},
        {"no difference account", TEnumTipoMeio::tmMoedaCorrente, 0, 10, 0, "001000008", "", tfErro,
         "Conta para Diferenças de Caixa não informada no cadastro do usuário [001000008]", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // Restores the treasury that one case removes, so that the cases do not depend on their
        // order.
        d.Exec("DELETE FROM kv_fin; UPDATE td_fil SET tesfil = '001'");
        if (*c.Sql)
            d.Exec(c.Sql);
        // Declared ahead of the closing that points to it, so it is destroyed after it.
        TUsuario u(c.Usuario);
        auto f = Fechamento(c.Meio, c.Contado, c.Apurado, c.Chave);
        f->Usuario = &u;
        TRetorno r = EmTransacao([&] { return dao->PersisteFechamentoCaixa(f.get(), &cfg, &transacao); });
        EXPECT_EQ(r.Tipo, c.Tipo);
        EXPECT_EQ(r.Mensagem, c.Mensagem);
        EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_fin"), c.Linhas);
    }
}

TEST_F(FinanceiroSave, OtherMeansDocumentTexts) {
    for (int chave : {0, 3}) {
        // Equal amounts, so no difference rows add their own text to the result.
        auto f = Fechamento(TEnumTipoMeio::tmOutros, 10, 10, chave);
        ASSERT_EQ(EmTransacao([&] { return dao->PersisteFechamentoCaixa(f.get(), &cfg, &transacao); }).Tipo, tfOk);
    }
    // Key 0 adds no description. Key 3 adds "Ticket" from td_out, and the text is cut at 20
    // characters: "FECHAMENTO OUTROS " takes 18, which leaves "Ti".
    EXPECT_EQ(d.Texto("SELECT string_agg(DISTINCT numdoc, '|') FROM kv_fin"), "FECHAMENTO OUTROS|FECHAMENTO OUTROS Ti");
}

TEST_F(FinanceiroSave, IdentifiedWithdrawalWaitsInTransitUntilItsReinforcement) {
    auto sangria = Movimento(TEnumUsoCaixa::ucSangria, true, 7, 50);
    sangria.Historico = "Para o cofre";
    TRetorno r = EmTransacao([&] { return dao->PersisteSangriaOuReforco(sangria, &cfg, &transacao); });
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // The writer leaves the posted row on the movement, so the caller can see that it is still
    // waiting for its reinforcement.
    ASSERT_NE(sangria.Financeiro, nullptr);
    EXPECT_EQ(sangria.Financeiro->FlagFinanceiro, TEnumFlagFinanceiro::tfReforcoEmAberto);
    // The money has left the ECF's account but rests in transit, flag A, and not yet in the
    // account of cash code 7.
    EXPECT_EQ(Linhas(), "001GERENCIALG,001CAIXAECFN,-50.00,I,DOC-50|001GERENCIALG,001TRANSITON,50.00,A,DOC-50");

    // Same document, other user and a day later: the open row is found by the document, not by who
    // withdrew or when.
    auto reforco = Movimento(TEnumUsoCaixa::ucReforco, true, 7, 50);
    TUsuario recebe("001000009");
    reforco.Usuario = &recebe;
    reforco.Historico = "Recebido";
    reforco.Data = EncodeDateTime(2026, 3, 16, 9, 0, 0, 0);
    r = EmTransacao([&] { return dao->PersisteSangriaOuReforco(reforco, &cfg, &transacao); });
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // No row is added: the open one changes from transit to the receiving ECF's account and from A
    // to R, and takes the receiver and date. The new history goes before the old with a line break
    // between them. The first row has no receiver or date, and concat_ws drops both, so its
    // history follows the document directly.
    EXPECT_EQ(Linhas(", filusu_rec || codusu_rec, datrec, replace(observ, chr(13) || chr(10), '/')"),
              "001GERENCIALG,001CAIXAECFN,-50.00,I,DOC-50,Para o cofre|"
              "001GERENCIALG,001CAIXAECFN,50.00,R,DOC-50,001000009,2026-03-16 09:00:00,Recebido/Para o cofre");

    // No open row is left for a second reinforcement.
    auto outro = Movimento(TEnumUsoCaixa::ucReforco, true, 7, 50);
    // Opened by hand because the call is expected to throw, which would skip the commit in
    // EmTransacao.
    con->StartTransaction();
    try {
        dao->PersisteSangriaOuReforco(outro, &cfg, &transacao);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Reforço não localizado: DOC-50");
    }
    con->Rollback();
}

TEST_F(FinanceiroSave, WithdrawalRefusals) {
    struct Caso {
        const char* Nome;
        int Codigo;
        const char* Sql;
        const char* Mensagem;
        bool Excecao; // raised, else tfErro
    };
    // An empty transit sequence and a null transit branch give different messages, both returned
    // as tfErro. An unknown cash code is raised as an exception instead, so callers have to handle
    // both ways of failing.
    const Caso casos[] = {
        {"blank transit sequence", 7, "UPDATE td_fil SET seqtrn = ''",
         "Erro ao gravar Financeiro:Conta em trânsito não configurada", false},
        {"no transit branch", 7, "UPDATE td_fil SET filtrn = NULL",
         "Erro ao gravar Financeiro:Conta em trânsito não localizada", false},
        {"unknown cash code", 99, "", "Conta para Sangria/Reforço não localizada: código de caixa [99], ECF [001-001]",
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Nome);
        // Puts back the transit account that the case before may have blanked or removed.
        d.Exec("DELETE FROM kv_fin; UPDATE td_fil SET filtrn = '001', seqtrn = 'TRANSITO'");
        if (*c.Sql)
            d.Exec(c.Sql);
        auto m = Movimento(TEnumUsoCaixa::ucSangria, true, c.Codigo, 50);
        con->StartTransaction();
        try {
            TRetorno r = dao->PersisteSangriaOuReforco(m, &cfg, &transacao);
            // Reaching this line means the call returned; for the case that should throw, that
            // alone is the failure.
            EXPECT_FALSE(c.Excecao);
            EXPECT_EQ(r.Tipo, tfErro);
            EXPECT_EQ(r.Mensagem, c.Mensagem);
        } catch (const std::exception& e) {
            EXPECT_TRUE(c.Excecao);
            EXPECT_STREQ(e.what(), c.Mensagem);
        }
        // Reached on both paths, so the next case starts with no transaction open.
        con->Rollback();
        EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_fin"), 0);
    }
}

TEST_F(FinanceiroSave, PlainMovementsAndTheManagementAccountRow) {
    // The sign given is not kept: -40 posts like 40, out of the ECF's account and into COFRE. Not
    // being identified, it skips transit and is settled at once with flag S.
    auto sangria = Movimento(TEnumUsoCaixa::ucSangria, false, 7, -40);
    sangria.Documento = "UM DOCUMENTO COM MAIS DE VINTE LETRAS";
    ASSERT_EQ(EmTransacao([&] { return dao->PersisteSangriaOuReforco(sangria, &cfg, &transacao); }).Tipo, tfOk);
    // Cash code 8 leads to a management account, so there is one row and no second leg. DESPESA
    // takes the management side in place of GERENCIAL, and the amount stays positive.
    auto despesa = Movimento(TEnumUsoCaixa::ucSangria, false, 8, 15);
    ASSERT_EQ(EmTransacao([&] { return dao->PersisteSangriaOuReforco(despesa, &cfg, &transacao); }).Tipo, tfOk);
    // The document is stored in both doc_id and numdoc, each cut to 20 characters, so "MAIS" loses
    // its last letter.
    EXPECT_EQ(Linhas(", numdoc"), "001GERENCIALG,001CAIXAECFN,-40.00,S,UM DOCUMENTO COM MAI,UM DOCUMENTO COM MAI|"
                                  "001DESPESAG,001CAIXAECFN,15.00,S,DOC-50,DOC-50|"
                                  "001GERENCIALG,001COFREN,40.00,S,UM DOCUMENTO COM MAI,UM DOCUMENTO COM MAI");
}

TEST_F(FinanceiroSave, BonusRedemption) {
    TContaCorrente credito;
    credito.Valor = Currency(30);
    // Takes no configuration: the management account comes from the RESGATE_BONUS entry in td_cta.
    // A credit of 30 becomes a single row of -30 on the ECF's account, and the posted row is left
    // in transacao.BonusFinanceiro.
    TRetorno r = EmTransacao([&] { return dao->PersisteResgateBonus(credito, transacao); });
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    ASSERT_NE(transacao.BonusFinanceiro, nullptr);
    EXPECT_EQ(Linhas(", numdoc"), "001BONUSG,001CAIXAECFN,-30.00,S,-,RESGATE DE BÔNUS");

    // Without the td_cta entry the redemption throws instead of returning tfErro, so the
    // transaction is again handled by hand.
    d.Exec("DELETE FROM kv_fin; DELETE FROM td_cta");
    con->StartTransaction();
    try {
        dao->PersisteResgateBonus(credito, transacao);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Conta para Resgate de Bônus não localizada: ECF [001-001]");
    }
    con->Rollback();
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_fin"), 0);
}

} // namespace

// The back office's demo accounts are enough for the checkout's closings, withdrawals and bonus redemptions.
class FinanceiroDemo : public ::testing::Test {
protected:
    // Separate from FinanceiroSave, whose hand-made accounts would hide anything the demo data
    // lacks.
    DaoTestDatabase d;
};

TEST_F(FinanceiroDemo, DemoAccountsTakeTheCheckoutsPostings) {
    PreparaAmbienteDocumentos();
    // ECF and user are inserted without any account, and before the load, so the accounts used
    // below have to come from carrega_demo_retaguarda.
    d.Exec("INSERT INTO td_ecf (codtab, numecf, ecfati) VALUES (1, '001', 'T');"
           "INSERT INTO kv_usu (filusu, codusu, apeusu) VALUES ('001', '000001', 'GERENTE');"
           "SELECT carrega_demo_retaguarda()");
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    auto dao = TFabricaLojaneDAO::GetFinanceiroSaveDAO(con.get());
    TUsuario usuario("001000001");
    TConfiguracoes cfg;
    cfg.contaTrn->Filial = "001";
    cfg.contaTrn->Sequencia = "2";
    cfg.contaTrn->Tipo = TEnumTipoConta::ttfGerencial;
    TTransacao t;
    t.Filial = "001";
    t.NumeroECF = "001";
    t.Usuario = &usuario;
    t.Fim = EncodeDateTime(2026, 3, 15, 18, 0, 0, 0);

    TFechaCaixa f;
    f.Filial = "001";
    f.NumeroECF = "001";
    f.DataFechamento = t.Fim;
    f.Usuario = &usuario;
    auto c = std::make_unique<TContagem>(Variant(), &f);
    c->TipoMeio = TEnumTipoMeio::tmMoedaCorrente;
    // 90 counted against 100 is a shortage of 10, so the closing needs the difference account as
    // well as the treasury.
    c->ValorContado = Currency(90);
    c->ValorApurado = Currency(100);
    f.CaixaContagens.Add(std::move(c));
    TSangriaOuReforco m;
    m.Filial = "001";
    m.NumeroECF = "001";
    // This cash code is not inserted by the test; the demo data has to supply it together with its
    // account.
    m.CodigoCaixa = 90;
    m.Uso = TEnumUsoCaixa::ucSangria;
    m.Identificada = true;
    m.Documento = "S1";
    m.Valor = Currency(25);
    m.Usuario = &usuario;
    TContaCorrente bonus;
    bonus.Valor = Currency(5);

    // All three postings share one transaction, as separate results: each is checked before the
    // next overwrites r.
    con->StartTransaction();
    TRetorno r = dao->PersisteFechamentoCaixa(&f, &cfg, &t);
    EXPECT_EQ(r.Tipo, tfOk) << r.Mensagem;
    r = dao->PersisteSangriaOuReforco(m, &cfg, &t);
    EXPECT_EQ(r.Tipo, tfOk) << r.Mensagem;
    r = dao->PersisteResgateBonus(bonus, t);
    EXPECT_EQ(r.Tipo, tfOk) << r.Mensagem;
    con->Commit();
    // Four rows from the closing (count and difference, two legs each), two from the identified
    // withdrawal and one from the bonus make 7. Requiring both account columns excludes rows
    // posted without a numbered account.
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_fin WHERE filnum IS NOT NULL AND seqnum IS NOT NULL"), 7);
    LiberaAmbienteDocumentos();
}
