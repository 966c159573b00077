// The issued-document writer against the test cluster: documents saved through the DAOs the factory hands out,
// their rows read back.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUCupomFiscalSaveDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO_colunas.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/RunProgram.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace korvel::test;

// Saves documents built by the test helpers through the writers the factory returns, then checks
// the result, the stored rows and what was written back into the document. Grava wraps a save in a
// transaction of its own and commits it, so the reads through d see finished work. Whole documents
// are compared with a checked-in CSV through Despejo and ConfereDespejo, single columns through
// Coluna and whole tables through Linhas. Reading back depends on doc.Sequen, which the save fills
// in, so a successful save has to come first. Each test gets its own fixture object, hence its own
// d and con.
class DocEmitidoSave : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment and the base records have to stand before the connection opens and a
        // writer looks up partners or settings.
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    }
    void TearDown() override {
        // The connection is closed while the environment it was opened in still exists.
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // In a transaction of its own, committed.
    TRetorno Grava(TDocEmitidoSaveDAO& dao, TDocumentoTeste& t, const TTransacao* tr = nullptr, bool redefine = false) {
        // The commit also runs when the writer returns an error, so whatever the writer left in
        // the transaction becomes visible. The DAV link test counts on this to see the rows kept
        // before the failure.
        con->StartTransaction();
        TRetorno r = dao.PersisteDocumentoEmitido(*t.Doc, &t.Configuracoes, tr, redefine);
        con->Commit();
        return r;
    }
    // A new writer for each call, working on con through a plain pointer, so it must not outlive
    // the connection. In Grava(*NFe(), *t) the temporary lives until the whole expression ends,
    // which covers the save.
    std::unique_ptr<TDocEmitidoSaveDAO> NFe() {
        return TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), TEnumModeloDocumento::mdNFe);
    }

    // The document's rows in the order the writer sends them, every column but the moment the database gives
    // the header, as psql writes them.
    std::string Despejo(const TDocEmitido& doc) {
        // A document that was not saved has an empty Sequen and matches no row here.
        const std::string chave = "codfil = '001' AND sequen = '" + doc.Sequen.Texto() + "'";
        // The columns come from the catalogue, so a column added to kv_ven shows up in the dump
        // without a change here. atu_em is left out because its value differs on each run, and
        // ordering by position keeps the text stable.
        const std::string colunasVenda =
            d.Texto("SELECT string_agg(column_name, ', ' ORDER BY ordinal_position) FROM information_schema.columns "
                    "WHERE table_name = 'kv_ven' AND column_name <> 'atu_em'");
        // One psql run prints the three results one after the other: header, items, salesmen. -X
        // keeps a personal psqlrc from altering the output, and ON_ERROR_STOP turns a failed query
        // into a nonzero exit code. kv_vdd refers to the sale by filven and seqven, since its own
        // sequen numbers its rows.
        const auto r = RunProgram(
            {"psql",
             "-X",
             "-q",
             "--csv",
             "-v",
             "ON_ERROR_STOP=1",
             "-h",
             d.db.Host(),
             "-p",
             d.db.Port(),
             "-U",
             d.db.User(),
             "-d",
             d.db.Name(),
             "-c",
             "SELECT " + colunasVenda + " FROM kv_ven WHERE " + chave,
             "-c",
             "SELECT * FROM kv_ive WHERE " + chave + " ORDER BY numite",
             "-c",
             "SELECT * FROM kv_vdd WHERE filven = '001' AND seqven = '" + doc.Sequen.Texto() + "' ORDER BY sequen"});
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        // After a failure the output still goes to the comparison.
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        return r.Output;
    }
    // Equal to the checked-in file; what was read is left in the build folder to compare.
    void ConfereDespejo(const TDocEmitido& doc, const std::string& arquivo) {
        // A missing expected file reads as empty text, so the comparison fails and the rows read
        // are written out like any other difference.
        const std::string lido = Despejo(doc);
        std::ifstream in(KORVEL_SOURCE_DIR "/fiscal/documents/tests/data/" + arquivo);
        std::stringstream esperado;
        esperado << in.rdbuf();
        if (lido != esperado.str())
            std::ofstream(KORVEL_BINARY_DIR "/" + arquivo) << lido;
        EXPECT_EQ(lido, esperado.str()) << "read rows left in " KORVEL_BINARY_DIR "/" << arquivo;
    }
    // Counts the whole table, not the rows of one document.
    int Linhas(const std::string& tabela) { return d.Inteiro("SELECT count(*) FROM " + tabela); }
    // Takes an SQL expression, not just a column name, and returns it as text. Joining with ||
    // gives NULL as soon as one part is NULL, so '<null>' for a joined expression means at least
    // one part was missing. mais is appended to the WHERE clause as it stands and needs its own
    // leading " AND".
    std::string Coluna(const std::string& coluna, const std::string& tabela, const TDocEmitido& doc,
                       const std::string& mais = "") {
        return d.Texto("SELECT coalesce(CAST(" + coluna + " AS VARCHAR), '<null>') FROM " + tabela +
                       " WHERE codfil = '001' AND sequen = '" + doc.Sequen.Texto() + "'" + mais);
    }

    // Declared before con, so it is destroyed after it and the database outlasts its connection.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
};

TEST_F(DocEmitidoSave, CouponRowsAsTheCouponWriterSetsThem) {
    auto t = NovoCupom();
    auto dao = TFabricaLojaneDAO::GetCupomFiscalSaveDAO(con.get());
    const TRetorno r = Grava(*dao, *t);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_TRUE(r.Mensagem.empty());
    ConfereDespejo(*t->Doc, "cupom.csv");
    // The coupon's own values over the general ones: the settings' nature whatever the document's, its flags.
    EXPECT_EQ(Coluna("codser || '|' || numnot || '|' || cnt_ro || '|' || tipnot || '|' || codnat", "kv_ven", *t->Doc),
              "CF|   123|2|A|5");
    EXPECT_EQ(Coluna("financ || tribut || lanven", "kv_ven", *t->Doc), "TTT");
    // the flag reads back as written, never padded
    EXPECT_EQ(d.Texto("SELECT ufloja FROM kv_ven WHERE codfil = '001' AND sequen = '" + t->Doc->Sequen.Texto() + "'"),
              "T");
    // coalesce passes over NULLs, so '<null>' proves that both the key and the electronic flag are
    // empty on a coupon.
    EXPECT_EQ(Coluna("coalesce(chavea, flgnfe, '<null>')", "kv_ven", *t->Doc), "<null>");
    EXPECT_EQ(Coluna("tax002 || '|' || vlr002", "kv_ive", *t->Doc, " AND numite = 1"), "10.0000|2.0000");
    // An item without this tax stores zeros. A NULL in either column would have turned the joined
    // text into '<null>'.
    EXPECT_EQ(Coluna("tax002 || '|' || vlr002", "kv_ive", *t->Doc, " AND numite = 2"), "0.0000|0.0000");
    EXPECT_EQ(Coluna("lanest", "kv_ive", *t->Doc, " AND numite = 2"), "S");
    // The save also stamps ultcom on the customer's row. The code is matched as stored, padded on
    // the left to six characters.
    EXPECT_NE(d.Texto("SELECT coalesce(CAST(ultcom AS VARCHAR), '') FROM kv_cli WHERE codcli = '    42'"), "");
}

TEST_F(DocEmitidoSave, ImportNoteWritesItsTotalsWithTheSignsInverted) {
    auto t = NovaNFeImportacao();
    const TRetorno r = Grava(*NFe(), *t);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    ConfereDespejo(*t->Doc, "nfe_importacao.csv");
    EXPECT_EQ(Coluna("vlrliq || '|' || vlrnot || '|' || tiptro || '|' || desrat", "kv_ven", *t->Doc),
              "-234.0000|-200.0000|-|2.00");
    // The item carries the inverted sign too: -117.0000 is half of the header's -234.0000.
    EXPECT_EQ(Coluna("vlrliqrat", "kv_ive", *t->Doc, " AND numite = 1"), "-117.0000");
    // Freight and volumes: the receiver's freight, the volumes summed, the marks joined, the last species.
    EXPECT_EQ(Coluna("emides || indfre || '|' || numvol || '|' || pesbru || '|' || marcas || '|' || especi || '|' || "
                     "filtra || codtra || '|' || filent || endent",
                     "kv_ven", *t->Doc),
              "T1|5|14.7500|ACME Caixa|1|001    88|0012");
}

// The writer's cases, each on a fresh database.
using DocEmitidoSaveCasos = DocEmitidoSave;

// A second save is recognised by the document's own data: outra is built anew and carries no
// Sequen. The answer is tfJaExiste with an empty message, no row is added to the three tables, and
// outra is not given the stored sequence.
TEST_F(DocEmitidoSaveCasos, SameCouponAgainIsAlreadyStored) {
    auto t = NovoCupom();
    auto dao = TFabricaLojaneDAO::GetCupomFiscalSaveDAO(con.get());
    ASSERT_EQ(Grava(*dao, *t).Tipo, tfOk);
    // Counted after the first save, so a difference later can come from the second one alone.
    const int vendas = Linhas("kv_ven"), itens = Linhas("kv_ive"), vendedores = Linhas("kv_vdd");
    auto outra = NovoCupom();
    const TRetorno r = Grava(*dao, *outra);
    EXPECT_EQ(r.Tipo, tfJaExiste);
    EXPECT_EQ(r.Mensagem, "");
    EXPECT_EQ(Linhas("kv_ven"), vendas);
    EXPECT_EQ(Linhas("kv_ive"), itens);
    EXPECT_EQ(Linhas("kv_vdd"), vendedores);
    EXPECT_TRUE(outra->Doc->Sequen.empty());
}

TEST_F(DocEmitidoSaveCasos, NfceSeriesIsWrittenUnpaddedAndFoundAgain) {
    // The import note is turned into an NFC-e sale by changing its model and the kind of its
    // nature.
    auto nfce = NovaNFeImportacao(1);
    nfce->Doc->Modelo = TEnumModeloDocumento::mdNFCe;
    nfce->Doc->NaturezaFiscal->TipNat = TEnumTipoNatureza::TEnumTipoNatureza_Venda;
    auto dao = TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), TEnumModeloDocumento::mdNFCe);
    ASSERT_EQ(Grava(*dao, *nfce).Tipo, tfOk);
    // The brackets make padding visible: the series stays '1' in codser, while numnot is padded to
    // six.
    EXPECT_EQ(Coluna("'[' || codser || ']' || numnot || '|' || serext || '|' || modnot", "kv_ven", *nfce->Doc),
              "[1]   456|1|65");
    // The base writer pads the series of the same note.
    auto nfe = NovaNFeImportacao(1);
    // A number of its own, so the two notes do not share 456.
    nfe->Doc->Documento = 457;
    ASSERT_EQ(Grava(*NFe(), *nfe).Tipo, tfOk);
    EXPECT_EQ(Coluna("'[' || codser || ']'", "kv_ven", *nfe->Doc), "[1 ]");
    // Saved again, the NFC-e is found under the series it was written with.
    auto outra = NovaNFeImportacao(1);
    // Its nature is left as the import note's, and the stored NFC-e is found all the same.
    outra->Doc->Modelo = TEnumModeloDocumento::mdNFCe;
    EXPECT_EQ(Grava(*dao, *outra).Tipo, tfJaExiste);
}

// A package sale keeps the package it sold (read back in packages by the returns), and an item with nothing
// pending keeps 0, which "QTDPEN < QTDMOV" still finds.
TEST_F(DocEmitidoSaveCasos, PackageAndPendingQuantityReadBackAsWritten) {
    auto t = NovaNFeImportacao(2);
    TDocEmitidoItem& pacote = *(*t->Doc->Itens())[0];
    pacote.EmbOri = 2;
    pacote.EmbQtd = 1;
    // Zero has to reach the column as 0. As NULL, the comparison qtdpen < qtdmov would be unknown
    // and the item would drop out of the query below.
    pacote.QuantidadePendente = 0;
    (*t->Doc->Itens())[1]->QuantidadePendente = 4;
    ASSERT_EQ(Grava(*NFe(), *t).Tipo, tfOk);
    // coalesce works on each column separately here, so a missing package shows as '<null>' beside
    // a pending quantity that is present.
    EXPECT_EQ(Coluna("string_agg(coalesce(embori, '<null>') || '|' || coalesce(CAST(qtdpen AS VARCHAR), '<null>'), "
                     "' ' ORDER BY numite)",
                     "kv_ive", *t->Doc),
              "2|0.0000 <null>|4.0000");
    EXPECT_EQ(d.Inteiro("SELECT count(*) FROM kv_ive WHERE codfil = '001' AND sequen = '" + t->Doc->Sequen.Texto() +
                        "' AND qtdpen < qtdmov"),
              1);
}

TEST_F(DocEmitidoSaveCasos, RedefinedNumberingGivesOneTwoThreeWrittenBack) {
    auto t = NovaNFeImportacao(3);
    // Numbers with a gap and one unset, so a result of 1, 2, 3 can come only from the position in
    // the list and not from the values given.
    const int numeros[] = {7, 9, 0};
    for (int i = 0; i < 3; ++i) {
        (*t->Doc->Itens())[i]->NumeroItem = numeros[i];
        (*t->Doc->Itens())[i]->NumeroItemFiscal = 0;
    }
    // The last argument asks for the renumbering. The new numbers go into the item objects as well
    // as the rows, and both are checked.
    ASSERT_EQ(Grava(*NFe(), *t, nullptr, true).Tipo, tfOk);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((*t->Doc->Itens())[i]->NumeroItem, i + 1);
    EXPECT_EQ(d.Texto("SELECT string_agg(numite || '/' || itefis, ',' ORDER BY numite) FROM kv_ive"), "1/1,2/2,3/3");
}

TEST_F(DocEmitidoSaveCasos, EffectiveIcmsColumnsOnlyWithTheFeature) {
    // The statement itself must leave the columns out when the feature is off, since naming them
    // would already fail on a table without them.
    EXPECT_EQ(docemitidosave::InsertItem(false).find("REDEFE"), std::string::npos);
    // Four values that agree with each other: 12% of a base of 90 is 10.80. Both notes get the
    // same ones, so the difference between the rows comes from the feature.
    const auto efetivo = [](TDocumentoTeste& t) {
        TDocEmitidoItem& item = *(*t.Doc->Itens())[0];
        item.AliquotaReducaoICMSEfetivo = Currency(10);
        item.BaseICMSEfetivo = Currency(90);
        item.AliquotaICMSEfetivo = Currency(12);
        item.ValorICMSEfetivo = Currency(10.8);
    };
    auto sem = NovaNFeImportacao(1);
    efetivo(*sem);
    ASSERT_EQ(Grava(*NFe(), *sem).Tipo, tfOk);
    // One '<null>' covers the four columns, as coalesce would return the first that had a value.
    EXPECT_EQ(Coluna("coalesce(redefe, basefe, perefe, vlrefe)", "kv_ive", *sem->Doc), "<null>");

    // This row in kv_fun switches the feature on for the second note.
    d.Exec("INSERT INTO kv_fun (nomfun) VALUES ('ICMSEFET')");
    auto com = NovaNFeImportacao(1);
    com->Doc->Documento = 457;
    efetivo(*com);
    ASSERT_EQ(Grava(*NFe(), *com).Tipo, tfOk);
    EXPECT_EQ(Coluna("redefe || '|' || basefe || '|' || perefe || '|' || vlrefe", "kv_ive", *com->Doc),
              "10.0000|90.00|12.0000|10.80");
}

TEST_F(DocEmitidoSaveCasos, PendingReceiptWithoutNumberTakesTheInvoiceSequence) {
    // After setval to 700 the next value drawn is 701, the number expected below.
    d.Exec("SELECT setval('sqfat', 700)");
    auto t = NovaNFeImportacao(1);
    // Zero stands for a document without a number, which makes the writer draw one and put it back
    // into the document.
    t->Doc->Documento = 0;
    TTransacao tr("0010019");
    tr.Tipo = TEnumTipoTransacao::ttRecebePendencia;
    // Larger than 32 bits can hold, so a narrowing on the way to trn_id would show.
    tr.IdNoServidor = 9000000001LL;
    // The blank remark must be skipped rather than leave an empty part: three entries give
    // 'Parcela 1 | Parcela 2'.
    for (const char* obs : {"  ", "Parcela 1", "Parcela 2"}) {
        auto l = std::make_unique<TLancamentoFinanceiroDinheiro>();
        l->Observacao = obs;
        tr.LancamentosFinanceiros.Add(std::move(l));
    }
    ASSERT_EQ(Grava(*NFe(), *t, &tr).Tipo, tfOk);
    EXPECT_EQ(t->Doc->Documento, 701);
    EXPECT_EQ(Coluna("numnot || '|' || trn_id || '|' || observ", "kv_ven", *t->Doc),
              "   701|9000000001|Parcela 1 | Parcela 2");
}

TEST_F(DocEmitidoSaveCasos, ParticipantWithoutCodeMovesTheConsumerPartner) {
    auto t = NovaNFeImportacao(1);
    // The key holds the branch alone, with no customer code after it.
    t->Doc->AssumeParticipante(std::make_unique<TParceiro>("001"));
    ASSERT_EQ(Grava(*NFe(), *t).Tipo, tfOk);
    EXPECT_EQ(Coluna("filcli || '|' || codcli", "kv_ven", *t->Doc), "001|     1");
    // Customer 1 is the one whose ultcom gets set. 42 and 77 stay NULL, so the save did not touch
    // the note's usual partner.
    EXPECT_EQ(d.Texto("SELECT string_agg(trim(codcli) || ':' || (ultcom IS NOT NULL), ',' ORDER BY codcli) "
                      "FROM kv_cli"),
              "1:true,42:false,77:false");
}

TEST_F(DocEmitidoSaveCasos, AddressOfTheCheckoutWithoutItsKeyIsNull) {
    auto t = NovaNFeImportacao(1);
    // A key in this form does not name a stored address, so both filent and endent must stay NULL.
    t->Entrega->Chave = "**123";
    ASSERT_EQ(Grava(*NFe(), *t).Tipo, tfOk);
    EXPECT_EQ(Coluna("coalesce(filent, CAST(endent AS VARCHAR), '<null>')", "kv_ven", *t->Doc), "<null>");
}

TEST_F(DocEmitidoSaveCasos, DocumentWithoutItemsWritesHeaderAndSalesmen) {
    auto t = NovaNFeImportacao(0);
    ASSERT_EQ(Grava(*NFe(), *t).Tipo, tfOk);
    EXPECT_EQ(Coluna("qtdite || '|' || filven || codven", "kv_ven", *t->Doc), "0.0000|001000003");
    EXPECT_EQ(Linhas("kv_ive"), 0);
    // The salesman's row is written without items, and its vlrbas is still 200.0000.
    EXPECT_EQ(d.Texto("SELECT filvdd || codvdd || tipvdd || vlrbas FROM kv_vdd"), "001000003O200.0000");
}

TEST_F(DocEmitidoSaveCasos, DavLinkFailureKeepsWhatWasWrittenBeforeIt) {
    auto t = NovaNFeImportacao(3);
    auto& segundo = *(*t->Doc->Itens())[1];
    // The second of three items points to an order that is not there, so the failure falls in the
    // middle of the item loop.
    segundo.OrcamentoItemVinculado = std::make_unique<TOrcamentoItemVinculado>();
    segundo.OrcamentoItemVinculado->FilialPedido = "001";
    segundo.OrcamentoItemVinculado->TipoPedido = TEnumTipoPedido::tpDAV;
    segundo.OrcamentoItemVinculado->SetNumeroPedido("99");
    segundo.OrcamentoItemVinculado->Item = 1;
    const TRetorno r = Grava(*NFe(), *t);
    EXPECT_EQ(r.Tipo, tfErro);
    // rfind with position 0 matches at the start of the text alone, which makes this a prefix
    // test.
    EXPECT_EQ(r.Mensagem.rfind("Erro ao gravar a venda 0010011456:Erro ao realizar vínculo", 0), 0u) << r.Mensagem;
    EXPECT_NE(r.Mensagem.find("Item do orçamento de origem não encontrado"), std::string::npos) << r.Mensagem;
    EXPECT_EQ(Linhas("kv_ven"), 1);
    // The failing item was inserted before its link ran; the third never is.
    EXPECT_EQ(d.Texto("SELECT string_agg(CAST(numite AS VARCHAR), ',' ORDER BY numite) FROM kv_ive"), "1,2");
    // Salesmen are written after the items, so the failure comes before their turn.
    EXPECT_EQ(Linhas("kv_vdd"), 0);
}

TEST_F(DocEmitidoSaveCasos, CouponModelIsNotAnElectronicDocument) {
    try {
        TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), TEnumModeloDocumento::mdCupomFiscal);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Modelo não é um documento eletrônico.");
    }
    // typeid compares the exact dynamic type, so a class derived from the general writer would
    // fail here. mdVazio is accepted too and gets the general writer.
    for (auto m : {TEnumModeloDocumento::mdNFe, TEnumModeloDocumento::mdCFeSAT, TEnumModeloDocumento::mdVazio}) {
        auto dao = TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), m);
        EXPECT_EQ(typeid(*dao), typeid(TDocEmitidoSaveDAO));
    }
}

// A write the server refuses is rolled back to its savepoint: the caller's earlier work and a later write commit
// in the same transaction.
TEST_F(DocEmitidoSaveCasos, RefusedWriteLeavesTheTransactionUsable) {
    // Grava is not used, since one transaction has to span the update, the refused note and the
    // accepted one.
    con->StartTransaction();
    con->Conn()->ExecSQL("UPDATE kv_cli SET nomcli = 'Antes' WHERE codcli = '    42'");
    auto recusada = NovaNFeImportacao(2);
    (*recusada->Doc->Itens())[1]->Cfop = "31020000"; // longer than KV_IVE.NATFIS
    // PostgreSQL rejects further statements after an error until a rollback. Without the
    // savepoint, the next save and the commit of the earlier update would be lost.
    const TRetorno r = NFe()->PersisteDocumentoEmitido(*recusada->Doc, &recusada->Configuracoes, nullptr, false);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem.rfind("Erro ao gravar a venda 0010011456: ", 0), 0u) << r.Mensagem;
    auto aceita = NovaNFeImportacao(1);
    aceita->Doc->Documento = 457;
    const TRetorno ok = NFe()->PersisteDocumentoEmitido(*aceita->Doc, &aceita->Configuracoes, nullptr, false);
    EXPECT_EQ(ok.Tipo, tfOk) << ok.Mensagem;
    con->Commit();
    EXPECT_EQ(d.Texto("SELECT nomcli FROM kv_cli WHERE codcli = '    42'"), "Antes");
    // Note 456 left neither its header nor its first item behind: one sale and one item remain,
    // both from 457.
    EXPECT_EQ(d.Texto("SELECT string_agg(trim(numnot), ',') FROM kv_ven"), "457");
    EXPECT_EQ(Linhas("kv_ive"), 1);
}

} // namespace
