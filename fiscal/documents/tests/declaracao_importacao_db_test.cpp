// The import-declaration store against the test cluster: trees written through the DAO the factory hands out and
// read back, rows written by hand and read.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUDeclaracaoImportacaoDAO.h"
#include "fiscal/documents/KVUFreteDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/db/DbError.h"
#include "platform/testsupport/RunProgram.h"
#include "shared/enums/EEnumeradorInvalido.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;

// Builds a goods line with its branch, addition number and own number but no Sequen, which it must
// take from the declaration when written.
std::unique_ptr<TMercadoriaDI> NovaMercadoria(int pNumite, int pSequencial, bool pComProduto) {
    auto m = std::make_unique<TMercadoriaDI>();
    m->Codfil = "001";
    m->Numite = pNumite;
    m->NumeroSequencial = pSequencial;
    m->Descricao = "Placa-mãe " + std::to_string(pSequencial);
    m->QtdMovimentada = Currency(4);
    m->DescUnidade = "UN";
    m->VlrUnitarioUSD = Currency(12.3456);
    m->QtdOrigem = Currency(4);
    m->ValorAntiDumpingBRL = Currency(1.5);
    m->PesoLiquido = Currency(2.125);
    if (pComProduto) {
        m->Produto = std::make_unique<TProdutoServico>();
        m->Produto->Filmat = "001";
        m->Produto->Codmat = "    10";
        // Colour 0 is a real value and must be stored as 0; only a line without a product has NULL
        // there.
        m->Produto->Codcor = 0;
        m->Produto->Codtam = 2;
    }
    return m;
}

// Surcharge and discount share the column VLRDES, told apart by sign: a surcharge of 10 is
// inserted as 10.00, a discount of 10 as -10.00. Callers pass one of them and leave the other at
// zero.
std::unique_ptr<TAdicaoDeclaracaoImportacao> NovaAdicao(int pNumite, Currency pAcrescimo, Currency pDesconto) {
    auto a = std::make_unique<TAdicaoDeclaracaoImportacao>();
    a->Codfil = "001";
    a->Numite = pNumite;
    a->Sequenciador = pNumite;
    a->ValorAcrescimo = pAcrescimo;
    a->ValorDesconto = pDesconto;
    // Too large for 32 bits, so a narrower type anywhere on the way would show.
    a->Drawback = 20190012345LL;
    a->CodigoNCM = "84713012";
    a->ValorFreteUSD = Currency(30);
    a->ValorSeguroUSD = Currency(2.5);
    a->Fornecedor = std::make_unique<TParceiro>("001    77");
    a->DescricaoFornecedor = "Fornecedor exterior";
    // Only the manufacturer's description is given, no partner, so the key columns FILFAB and
    // CODFAB stay NULL.
    a->DescricaoFabricante = "Fábrica";
    // Created empty so that callers can add lines at once; an addition without goods keeps an
    // empty list rather than null.
    a->MercadoriaList = std::make_unique<TKorvelList<TMercadoriaDI>>();
    return a;
}

// A declaration of branch 001 without sequence: an addition with a surcharge of 10.00 and two goods lines (one
// with a product of colour 0, one without), one with a discount of 10.00, and two volumes (one without species) that
// point at no declaration.
std::unique_ptr<TDeclaracaoImportacao> NovaDeclaracao() {
    auto di = std::make_unique<TDeclaracaoImportacao>();
    di->Codfil = "001";
    di->Numero = "2612345678";
    di->Tipo = TEnumTipoDI::tpDeclaracaoImportacaoSimplificada;
    di->DatInc = EncodeDateTime(2026, 3, 10, 9, 15, 0, 0);
    di->DataOperacao = EncodeDate(2026, 3, 9);
    di->Desembaraco.SetData(EncodeDate(2026, 3, 8));
    di->Desembaraco.SetLocal("Santos");
    di->Desembaraco.SetUF("SP");
    di->ViaTransporte = TEnumViaTransporteDI::tiMaritima;
    di->ValorAFRMM = Currency(25.5);
    di->Intermediacao = TEnumIntermediacaoDI::inContaPropria;
    di->CodfilArquivo = "001";
    di->SequenArquivo = "        44";
    di->Transportadora = std::make_unique<TParceiro>("001    88");
    di->DescricaoTransportadora = "Transportes Rápidos";
    di->PesoLiquido = Currency(100.125);
    di->PesoBruto = Currency(120.5);
    di->ModalidadeFrete = TEnumModalidadeFrete::tfDestinatario;
    di->NotaEmitida = true;
    di->Cadastro = TEnumCadastroDI::caCompleto;
    di->DolarSeguro = Currency(5.1234);
    di->DolarFrete = Currency(5.2);
    di->DolarFiscal = Currency(5.3);
    di->DolarFornecedor = Currency(5.4);
    di->DespAduanTribBRL = Currency(12.34);
    di->OutDespAduanBRL = Currency(5);

    di->AdicaoList = std::make_unique<TKorvelList<TAdicaoDeclaracaoImportacao>>();
    auto a1 = NovaAdicao(1, Currency(10), Currency());
    // The lines are added before the move below, after which a1 is null.
    a1->MercadoriaList->Add(NovaMercadoria(1, 1, true));
    a1->MercadoriaList->Add(NovaMercadoria(1, 2, false));
    di->AdicaoList->Add(std::move(a1));
    di->AdicaoList->Add(NovaAdicao(2, Currency(), Currency(10)));

    di->VolumeList = std::make_unique<TKorvelList<TVolume>>();
    for (const char* especie : {"CAIXA", ""}) {
        auto v = std::make_unique<TVolume>();
        v->CodFil = "001";
        v->Quantidade = 3;
        // The empty string stands for no species: Especie stays null and ESPECI is expected to be
        // NULL.
        if (*especie) {
            v->Especie = std::make_unique<TEspecie>();
            v->Especie->Descricao = especie;
        }
        di->VolumeList->Add(std::move(v));
    }
    return di;
}

class DeclaracaoImportacao : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        // The DAO works on this connection through a plain pointer, so TearDown drops the DAO
        // first and the connection after it.
        dao = TFabricaLojaneDAO::GetDeclaracaoImportacaoDAO(con.get());
    }
    void TearDown() override {
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // In a transaction of its own, committed.
    void Persiste(TDeclaracaoImportacao& di, bool forca = false) {
        // The three false flags are the ignore flags for additions, goods lines and volumes, so
        // the full tree is written. If PersisteDI throws, Commit is not reached and the
        // transaction stays open for the caller to roll back.
        con->StartTransaction();
        dao->PersisteDI(di, forca, false, false, false);
        con->Commit();
    }
    std::string Texto(const std::string& sql) { return d.Texto(sql); }
    // Every row of the table as psql writes them.
    std::string Despejo(const std::string& tabela) {
        // psql is a session of its own and sees committed rows only. The fixed order makes two
        // dumps comparable even when an update has moved rows within the table.
        const auto r = RunProgram({"psql", "-X", "-q", "--csv", "-v", "ON_ERROR_STOP=1", "-h", d.db.Host(), "-p",
                                   d.db.Port(), "-U", d.db.User(), "-d", d.db.Name(), "-c",
                                   "SELECT * FROM " + tabela + " ORDER BY codfil, sequen"});
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        return r.Output;
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TDeclaracaoImportacaoDAO> dao;
};

TEST_F(DeclaracaoImportacao, NewTreeTakesTheNextCodeAndChildrenInheritIt) {
    auto di = NovaDeclaracao();
    Persiste(*di);
    // The write fills in the code it drew, here from the sequence whose name ends in the branch.
    // Generated codes carry no leading blanks, unlike the ten-character ones set by hand
    // elsewhere.
    const std::string seq = di->Sequen;
    ASSERT_FALSE(seq.empty());
    EXPECT_EQ(seq, Texto("SELECT CAST(last_value AS VARCHAR) FROM sqpc_kv_oip_001"));
    // Neither additions nor goods lines had a Sequen before the write, so equal codes here can
    // only come from the parent.
    EXPECT_EQ(Texto("SELECT string_agg(sequen || '/' || numite, ',' ORDER BY numite) FROM kv_adi"),
              seq + "/1," + seq + "/2");
    EXPECT_EQ(Texto("SELECT string_agg(sequen || '/' || numite || '/' || seqmer, ',' ORDER BY seqmer) FROM kv_mer"),
              seq + "/1/1," + seq + "/1/2");
    // Volumes take codes of their own; without a declaration they point at none.
    EXPECT_EQ(Texto("SELECT string_agg(sequen || ':' || (filoip IS NULL AND seqoip IS NULL), ',' ORDER BY sequen) "
                    "FROM kv_vot"),
              "1:true,2:true");
    // The volume's code is written back into the object as well.
    EXPECT_EQ((*di->VolumeList)[1]->Sequen, "2");
}

// What each column holds after an insert and after the same tree is written again (an update).
TEST_F(DeclaracaoImportacao, ColumnsAsInsertedAndAsUpdated) {
    auto di = NovaDeclaracao();
    Persiste(*di);
    // A single NULL would turn the whole text into NULL, so ATU_EM, expected to be NULL, is the
    // one column wrapped in coalesce.
    const std::string oip = "SELECT docimp || '|' || tipdoc || '|' || datinc || '|' || coalesce(CAST(atu_em AS "
                            "VARCHAR), '<null>') || '|' || locdes || uf_des || datdes || '|' || viatra || '|' || "
                            "vlrafr || '|' || interm || '|' || filloi || seqloi || '|' || filtra || codtra || '|' || "
                            "vlradu || '|' || pesliq || '|' || pesbru || '|' || tipfre || flgemi || flgcad || '|' || "
                            "dolseg || '|' || da_tri || '|' || da_out FROM kv_oip";
    // Some columns run together without a separator: SantosSP2026-03-08 is place, state and
    // clearance date, and 1TC is freight mode 1, invoice issued T and registration C.
    const std::string esperado = "2612345678|1|2026-03-10 09:15:00|<null>|SantosSP2026-03-08 00:00:00|1|25.50|1|"
                                 "001        44|001    88|0.00|100.125|120.500|1TC|5.1234|12.34|5.00";
    EXPECT_EQ(Texto(oip), esperado);
    EXPECT_EQ(Texto("SELECT string_agg(numite || ':' || vlrdes || '|' || numdra || '|' || filfor || codfor || '|' || "
                    "coalesce(filfab, codfab, '<null>'), ',' ORDER BY numite) FROM kv_adi"),
              "1:10.00|20190012345|001    77|<null>,2:-10.00|20190012345|001    77|<null>");
    EXPECT_EQ(Texto("SELECT string_agg(coalesce(especi, '<null>'), ',' ORDER BY sequen) FROM kv_vot"), "CAIXA,<null>");

    const std::string mer =
        "SELECT string_agg(seqmer || ':' || coalesce(filmat, '-') || coalesce(codmat, '-') || '|' || "
        "coalesce(CAST(codcor AS VARCHAR), '<null>') || '|' || coalesce(CAST(codtam AS VARCHAR), "
        "'<null>') || '|' || qtdmov || '|' || vlruni || '|' || vlrant || '|' || pesliq, ',' "
        "ORDER BY seqmer) FROM kv_mer";
    // The line without a product shows "--" for its missing key and NULL for colour and size,
    // while the colour 0 of the first is kept as 0.
    const std::string linhas = "1:001    10|0|2|4.0000|12.3456|1.50|2.125,2:--|<null>|<null>|4.0000|12.3456|1.50|2.125";
    EXPECT_EQ(Texto(mer), linhas);

    // Written again: every row updated in place, the additions' VLRDES 0.
    Persiste(*di);
    EXPECT_EQ(Texto("SELECT count(*) || '/' || (SELECT count(*) FROM kv_adi) || '/' || (SELECT count(*) FROM kv_mer) "
                    "|| '/' || (SELECT count(*) FROM kv_vot) FROM kv_oip"),
              "1/2/2/2");
    EXPECT_EQ(Texto(oip), esperado);
    EXPECT_EQ(Texto("SELECT string_agg(numite || ':' || vlrdes, ',' ORDER BY numite) FROM kv_adi"), "1:0.00,2:0.00");
    EXPECT_EQ(Texto(mer), linhas);
}

TEST_F(DeclaracaoImportacao, TreeReadsBackAsWritten) {
    // A sequence of its own, so that the volumes can point at the declaration before it is written.
    auto escrita = NovaDeclaracao();
    escrita->Sequen = "        21";
    for (const auto& v : *escrita->VolumeList) {
        // A separate object carrying just the key. The volume owns it, so it cannot be the tree
        // itself, which already owns the volume.
        auto ligada = std::make_unique<TDeclaracaoImportacao>();
        ligada->Codfil = escrita->Codfil;
        ligada->Sequen = escrita->Sequen;
        v->DI = std::move(ligada);
    }
    Persiste(*escrita);
    // The flags ask for additions, goods lines and volumes, in that order.
    auto di = dao->carregaDeclaracaoImportacao("001", escrita->Sequen, true, true, true);
    ASSERT_TRUE(di);
    EXPECT_EQ(di->Chave, "001" + escrita->Sequen);
    EXPECT_EQ(di->Numero, "2612345678");
    EXPECT_EQ(di->Tipo, TEnumTipoDI::tpDeclaracaoImportacaoSimplificada);
    EXPECT_EQ(di->DatInc, EncodeDateTime(2026, 3, 10, 9, 15, 0, 0));
    // A NULL date reads as the zero TDateTime.
    EXPECT_EQ(di->Atu_em, TDateTime());
    EXPECT_EQ(di->Desembaraco.FLocal + di->Desembaraco.FUF, "SantosSP");
    EXPECT_EQ(di->ViaTransporte, TEnumViaTransporteDI::tiMaritima);
    EXPECT_EQ(di->Intermediacao, TEnumIntermediacaoDI::inContaPropria);
    ASSERT_TRUE(di->Transportadora);
    // The one key "001    88" comes back split into three characters of branch and six of code.
    EXPECT_EQ(di->Transportadora->FilCli + "|" + di->Transportadora->CodCli, "001|    88");
    EXPECT_EQ(di->PesoBruto.Valor(), Currency(120.5));
    EXPECT_EQ(di->ModalidadeFrete, TEnumModalidadeFrete::tfDestinatario);
    EXPECT_TRUE(di->NotaEmitida);
    EXPECT_EQ(di->Cadastro, TEnumCadastroDI::caCompleto);
    EXPECT_EQ(di->DolarSeguro, Currency(5.1234));

    ASSERT_TRUE(di->AdicaoList);
    ASSERT_EQ(di->AdicaoList->Count(), 2);
    const TAdicaoDeclaracaoImportacao& a1 = *(*di->AdicaoList)[0];
    const TAdicaoDeclaracaoImportacao& a2 = *(*di->AdicaoList)[1];
    // A surcharge reads back; a discount (VLRDES -10.00) leaves ValorAcrescimo at 0 and is not read.
    EXPECT_EQ(a1.ValorAcrescimo, Currency(10));
    EXPECT_EQ(a2.ValorAcrescimo, Currency());
    EXPECT_EQ(a2.ValorDesconto.Valor(), Currency());
    EXPECT_EQ(a1.Drawback, 20190012345LL);
    // A plain pointer back to the declaration, valid only as long as di lives.
    EXPECT_EQ(a1.DeclaracaoImportacao, di.get());
    EXPECT_FALSE(a1.Fabricante);
    ASSERT_TRUE(a1.Fornecedor);
    EXPECT_EQ(a1.Fornecedor->Chave, "001    77");
    ASSERT_TRUE(a2.MercadoriaList);
    // No goods lines gives an empty list here, unlike the volumes, whose list is null when there
    // are none.
    EXPECT_EQ(a2.MercadoriaList->Count(), 0);
    ASSERT_EQ(a1.MercadoriaList->Count(), 2);
    const TMercadoriaDI& m1 = *(*a1.MercadoriaList)[0];
    EXPECT_EQ(m1.AdicaoDI, &a1);
    ASSERT_TRUE(m1.Produto);
    // Branch 001, the six-character code "    10", then 02 from colour 0 and size 2.
    EXPECT_EQ(m1.Produto->Chave, "001    1002");
    EXPECT_EQ(m1.Produto->Codcor, 0);
    EXPECT_EQ(m1.Produto->Codtam, 2);
    EXPECT_EQ(m1.VlrUnitarioUSD, Currency(12.3456));
    EXPECT_FALSE((*a1.MercadoriaList)[1]->Produto);
    // Sequential number before the addition's number, as the key helper is called.
    EXPECT_EQ((*a1.MercadoriaList)[1]->Chave, "001" + escrita->Sequen + "002001");

    ASSERT_TRUE(di->VolumeList);
    ASSERT_EQ(di->VolumeList->Count(), 2);
    // The key is branch plus code. Volume codes were generated without padding, so branch 001 and
    // code 1 give "0011".
    const TVolume* caixa = di->VolumeList->GetPelaChave(Variant(std::string("0011")));
    ASSERT_TRUE(caixa);
    EXPECT_EQ(caixa->Quantidade, 3);
    ASSERT_TRUE(caixa->Especie);
    // The species is rebuilt from its stored text, and its code comes back as -1.
    EXPECT_EQ(caixa->Especie->Codigo, -1);
    EXPECT_EQ(caixa->Especie->Descricao, "CAIXA");
    // The volume holds the declaration through a base type, hence the cast before its key can be
    // compared.
    const auto* ligada = dynamic_cast<const TDeclaracaoImportacao*>(caixa->DI.get());
    ASSERT_TRUE(ligada);
    EXPECT_EQ(ligada->Codfil + ligada->Sequen, di->Chave);
    ASSERT_TRUE(di->VolumeList->GetPelaChave(Variant(std::string("0012"))));
    EXPECT_FALSE(di->VolumeList->GetPelaChave(Variant(std::string("0012")))->Especie);
}

TEST_F(DeclaracaoImportacao, WhatEachReadLoads) {
    auto escrita = NovaDeclaracao();
    // A null list is accepted by the write and simply stores no volumes.
    escrita->VolumeList.reset();
    Persiste(*escrita);
    const std::string seq = escrita->Sequen;
    // Additions asked for without goods lines still carry them; goods lines without additions load neither.
    auto semAdicoes = dao->carregaDeclaracaoImportacao("001", seq, false, true, false);
    ASSERT_TRUE(semAdicoes);
    EXPECT_FALSE(semAdicoes->AdicaoList);
    EXPECT_FALSE(semAdicoes->VolumeList);
    auto comAdicoes = dao->carregaDeclaracaoImportacao("001", seq, true, false, true);
    ASSERT_TRUE(comAdicoes->AdicaoList);
    EXPECT_EQ((*comAdicoes->AdicaoList)[0]->MercadoriaList->Count(), 2);
    // No volumes: null, not an empty list.
    EXPECT_FALSE(comAdicoes->VolumeList);
    // An unknown key gives null, not an exception.
    EXPECT_FALSE(dao->carregaDeclaracaoImportacao("001", "999", true, true, true));

    auto arquivo = dao->carregaDeclaracoesArquivo("001", "        44");
    ASSERT_EQ(arquivo->Count(), 1);
    EXPECT_EQ((*arquivo)[0]->Sequen, seq);
    EXPECT_FALSE((*arquivo)[0]->AdicaoList);
    // A file without declarations gives an empty list, where the single reads give null.
    EXPECT_EQ(dao->carregaDeclaracoesArquivo("001", "45")->Count(), 0);
    // the declarations of one file come in key order, wherever their rows lie
    auto segunda = NovaDeclaracao();
    segunda->AdicaoList.reset();
    segunda->VolumeList.reset();
    Persiste(*segunda);
    // Changes no value, but PostgreSQL stores an updated row as a new version, normally behind the
    // others. The first declaration then lies after the second, and only an explicit order in the
    // query brings it back first.
    d.Exec("UPDATE kv_oip SET docimp = docimp WHERE sequen = '" + seq + "'");
    auto duas = dao->carregaDeclaracoesArquivo("001", "        44");
    ASSERT_EQ(duas->Count(), 2);
    EXPECT_EQ((*duas)[0]->Sequen, seq);
    EXPECT_EQ((*duas)[1]->Sequen, segunda->Sequen);

    auto linha = dao->carregaMercadorias("001", seq, 1, 2);
    ASSERT_TRUE(linha);
    EXPECT_EQ(linha->NumeroSequencial, 2);
    EXPECT_EQ(linha->AdicaoDI, nullptr);
    // Addition 2 was stored without goods lines.
    EXPECT_FALSE(dao->carregaMercadorias("001", seq, 2, 1));

    EXPECT_TRUE(dao->ExistePK("001", seq));
    EXPECT_FALSE(dao->ExistePK("002", seq));
    EXPECT_TRUE(dao->ExistePKAdicao("001", seq, 2));
    EXPECT_FALSE(dao->ExistePKAdicao("001", seq, 3));
    EXPECT_TRUE(dao->ExistePKMercadoria("001", seq, 1, 2));
    EXPECT_FALSE(dao->ExistePKMercadoria("001", seq, 1, 3));
    // Code 1 would be the first volume's, but this tree was written without any.
    EXPECT_FALSE(dao->FreteDAO()->ExistePKVolume("001", "1"));
}

TEST_F(DeclaracaoImportacao, IgnoreFlagsLeaveTheirRowsOut) {
    const struct {
        bool Adicao, Mercadoria, Volume;
        // Leaving out additions also leaves out the goods lines beneath them, so the first case
        // gives 0/0/2 although only one flag is set.
        const char* Linhas; // additions/goods lines/volumes
    } casos[] = {{true, false, false, "0/0/2"}, {false, true, false, "2/0/2"}, {false, false, true, "2/2/0"}};
    for (const auto& c : casos) {
        // Starts each case from empty tables. TRUNCATE does not restart the sequences by default,
        // so codes move on between cases and only counts are compared.
        d.Exec("TRUNCATE kv_oip, kv_adi, kv_mer, kv_vot");
        auto di = NovaDeclaracao();
        con->StartTransaction();
        dao->PersisteDI(*di, false, c.Adicao, c.Mercadoria, c.Volume);
        con->Commit();
        EXPECT_EQ(Texto("SELECT count(*) || '/' || (SELECT count(*) FROM kv_mer) || '/' || (SELECT count(*) FROM "
                        "kv_vot) FROM kv_adi"),
                  c.Linhas);
    }
}

// Forced inserts meet the stored rows: the database's duplicate-key error with its constraint passes through, and
// what was written before it stays in the caller's transaction.
TEST_F(DeclaracaoImportacao, ForcedInsertOverAStoredRowFailsOnItsKey) {
    auto di = NovaDeclaracao();
    Persiste(*di);
    try {
        // The second argument forces an insert even though the tree already carries the stored
        // code. 23505 is PostgreSQL's unique violation, and the constraint name shows that the
        // declaration's row is the first to collide.
        Persiste(*di, true);
        FAIL() << "no exception";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.SqlState(), "23505");
        EXPECT_EQ(e.ConstraintName(), "pk_oip");
    }
    // Persiste threw before its Commit, so its transaction is still open and must end before the
    // next one starts.
    con->Rollback();

    auto outra = NovaDeclaracao();
    // A code not in use, so the declaration itself goes in and the collision moves down to the
    // additions. Those keep the Sequen set on them below instead of inheriting 77.
    outra->Sequen = "77";
    for (const auto& a : *outra->AdicaoList)
        a->Sequen = di->Sequen; // the stored additions
    con->StartTransaction();
    try {
        dao->PersisteDI(*outra, true, false, false, false);
        FAIL() << "no exception";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.ConstraintName(), "pk_adi");
    }
    // PostgreSQL on its own turns a COMMIT after a failed statement into a rollback. That row 77
    // is there afterwards shows that the failed insert was undone alone and the transaction stayed
    // usable.
    con->Commit();
    EXPECT_EQ(Texto("SELECT string_agg(sequen, ',' ORDER BY sequen) FROM kv_oip"), di->Sequen + ",77");
}

// Volumes read with their declaration, written back unchanged.
TEST_F(DeclaracaoImportacao, VolumesReadAndWrittenBackStayTheSame) {
    // Two volumes point at declaration 12, one of them from branch 002 and with a quantity beyond
    // 32 bits; the third points at 13. The read must therefore select by FILOIP and SEQOIP, not by
    // the volume's own branch.
    d.Exec(R"(
INSERT INTO kv_oip (codfil, sequen, tipdoc, viatra, interm) VALUES ('001', '        12', '0', 1, 0);
INSERT INTO kv_vot (codfil, sequen, qtdvol, especi, filoip, seqoip) VALUES
    ('001', '        31', 4, 'PALETE', '001', '        12'),
    ('002', '        32', 9000000000, NULL, '001', '        12'),
    ('001', '        33', 1, 'CAIXA', '001', '        13');
)");
    const std::string antes = Despejo("kv_vot");
    auto di = dao->carregaDeclaracaoImportacao("001", "        12", false, false, true);
    ASSERT_TRUE(di->VolumeList);
    ASSERT_EQ(di->VolumeList->Count(), 2);
    // The key starts with the volume's own branch 002, not with the declaration's 001.
    const TVolume* grande = di->VolumeList->GetPelaChave(Variant(std::string("002        32")));
    ASSERT_TRUE(grande);
    EXPECT_EQ(grande->Quantidade, 9000000000LL);
    Persiste(*di);
    // Comparing full dumps also covers columns not named in this test, and the volume of
    // declaration 13, which must be left alone.
    EXPECT_EQ(Despejo("kv_vot"), antes);
}

TEST_F(DeclaracaoImportacao, BlankSpeciesReadsNullAndIsWrittenNull) {
    // The species holds three blanks, which is neither NULL nor an empty string.
    d.Exec(R"(
INSERT INTO kv_oip (codfil, sequen, tipdoc, viatra, interm) VALUES ('001', '        12', '0', 1, 0);
INSERT INTO kv_vot (codfil, sequen, qtdvol, especi, filoip, seqoip) VALUES ('001', '        31', 4, '   ', '001',
    '        12');
)");
    auto di = dao->carregaDeclaracaoImportacao("001", "        12", false, false, true);
    ASSERT_EQ(di->VolumeList->Count(), 1);
    EXPECT_FALSE((*di->VolumeList)[0]->Especie);
    // Here reading and writing back does change the row: the blanks become NULL, while the link to
    // the declaration is kept.
    Persiste(*di);
    EXPECT_EQ(Texto("SELECT coalesce(especi, '<null>') || '|' || filoip || seqoip FROM kv_vot"),
              "<null>|001        12");
}

TEST_F(DeclaracaoImportacao, UnknownCodeEndsTheRead) {
    // Declaration 1 is the valid control. Declaration 2 has an unknown document type and
    // declaration 3 an unknown transport route, so each bad column is tested on its own.
    d.Exec("INSERT INTO kv_oip (codfil, sequen, tipdoc, viatra, interm) VALUES ('001', '1', '0', 1, 0), "
           "('001', '2', '7', 1, 0), ('001', '3', '0', 99, 0)");
    EXPECT_EQ(dao->carregaDeclaracaoImportacao("001", "1", true, true, false)->Tipo,
              TEnumTipoDI::tpDeclaracaoImportacao);
    // An unknown code is not mapped to a default; the read throws and returns no declaration.
    EXPECT_THROW(dao->carregaDeclaracaoImportacao("001", "2", true, true, false), EEnumeradorInvalido);
    EXPECT_THROW(dao->carregaDeclaracaoImportacao("001", "3", true, true, false), EEnumeradorInvalido);
}

TEST_F(DeclaracaoImportacao, WithoutTheFactoryVolumesNeedFreteDAO) {
    d.Exec("INSERT INTO kv_oip (codfil, sequen, tipdoc, viatra, interm) VALUES ('001', '1', '0', 1, 0)");
    // Built directly, so nothing has given it a FreteDAO as the factory's DAO has.
    TDeclaracaoImportacaoDAO semFabrica(con.get());
    EXPECT_TRUE(semFabrica.carregaDeclaracaoImportacao("001", "1", true, true, false));
    try {
        // Only the volumes flag differs from the successful read above. The missing FreteDAO is
        // reported although declaration 1 has no volumes stored, so the check does not depend on
        // the data.
        semFabrica.carregaDeclaracaoImportacao("001", "1", true, true, true);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(),
                     "Propriedade FreteDAO não configurada para o objeto da classe TDeclaracaoImportacaoDAO.");
    }
}

} // namespace
