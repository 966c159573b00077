// The register of voided number ranges and the store of files against the test cluster: ranges recorded once with
// the caller's transaction respected, and files kept byte for byte.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUArquivoDAO.h"
#include "fiscal/documents/KVUInutilizacaoLojaneDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

namespace {

using namespace korvel::test;

// Voided ranges and stored files are written by DAOs on con, while d looks at the tables through a
// connection of its own. That separation gives the transaction checks their meaning, since d
// cannot count a row that con has not committed. Faixa builds a complete range in which the tests
// vary series, numbers and model, and GravaInutilizacao answers with a TRetorno, whereas
// PersisteArquivo reports its failures by exception. The branch row seeded in SetUp has to exist
// before a range without a branch is saved.
class Inutilizacao : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        d.Exec("INSERT INTO td_fil (codfil, nomfil, cgcfil) VALUES ('001', 'Loja Centro', '11222333000181')");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::NewInutilizacaoLojaneDAO(con.get());
    }
    void TearDown() override {
        // The DAO was built on the bare pointer of con, so it is released before the connection.
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // The CNPJ is the one seeded for branch 001. Protocol, justification and date are the same in
    // each range, so they cannot be what tells a new range from a repeated one.
    static std::unique_ptr<TInutilizacao> Faixa(int pSerie, int pNumIni, int pNumFim,
                                                TEnumModeloDocumento pModelo = TEnumModeloDocumento::mdNFe) {
        auto p = std::make_unique<TInutilizacao>();
        TInutilizacao& i = *p;
        i.Filial = "001";
        i.CNPJ = "11222333000181";
        i.Serie = pSerie;
        i.NumIni = pNumIni;
        i.NumFim = pNumFim;
        i.ModeloFiscal = pModelo;
        i.Justificativa = "Falha do sistema na emissão";
        i.Protocolo = "135260000000001";
        i.AmbienteSEFAZ = TEnumAmbienteSEFAZ::amHomologacao;
        i.DataInclusao = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
        return p;
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TInutilizacaoLojaneDAO> dao;
};

TEST_F(Inutilizacao, RangesRecordedOnceAndRefusedOtherwise) {
    struct Caso {
        const char* Descricao;
        int Serie;
        TEnumModeloDocumento Modelo;
        int NumIni;
        TEnumTipoOperacaoDAO Operacao;
        TEnumRetorno Tipo;
        std::string Mensagem;
    };
    // The text in brackets is CNPJ, series, first number, last number and model: series 1, 10 to
    // 20, model 59.
    const std::string prefixoSAT =
        "Erro ao inserir o Inutilização (11222333000181-1-10-20-59 - Nota Fiscal Eletrônica Consumidor SAT): ";
    // The order matters: both "again" cases need the range of the case before them already stored.
    // The update uses 30 to 40, which is never stored, and still gets the refusal of the operation
    // instead of a not-found result.
    const Caso casos[] = {
        {"an NF-e range", 1, TEnumModeloDocumento::mdNFe, 10, TEnumTipoOperacaoDAO::todInsert, tfOk, ""},
        {"the same range again", 1, TEnumModeloDocumento::mdNFe, 10, TEnumTipoOperacaoDAO::todInsert, tfJaExiste, ""},
        {"a range of series 0", 0, TEnumModeloDocumento::mdNFe, 10, TEnumTipoOperacaoDAO::todInsert, tfOk, ""},
        {"series 0 again", 0, TEnumModeloDocumento::mdNFe, 10, TEnumTipoOperacaoDAO::todInsert, tfJaExiste, ""},
        {"an NFC-e range of the same numbers", 1, TEnumModeloDocumento::mdNFCe, 10, TEnumTipoOperacaoDAO::todInsert,
         tfOk, ""},
        {"a CF-e SAT range", 1, TEnumModeloDocumento::mdCFeSAT, 10, TEnumTipoOperacaoDAO::todInsert, tfErro,
         prefixoSAT + "Modelo Fiscal não é válido para inutilização."},
        {"an update", 1, TEnumModeloDocumento::mdNFe, 30, TEnumTipoOperacaoDAO::todUpdate, tfErro,
         "Erro ao atualizar o Inutilização (11222333000181-1-30-40-55 - Nota Fiscal Eletrônica): Não é permitido "
         "alteração/exclusão do registro."},
    };
    for (const auto& c : casos) {
        auto faixa = Faixa(c.Serie, c.NumIni, c.NumIni + 10, c.Modelo);
        const TRetorno r = dao->GravaInutilizacao(*faixa, c.Operacao);
        EXPECT_EQ(r.Tipo, c.Tipo) << c.Descricao;
        EXPECT_EQ(r.Mensagem, c.Mensagem) << c.Descricao;
    }
    // Each piece is series, model, numbers and environment, where amHomologacao is stored as 2.
    // Seven cases leave three rows, so neither the repeated ranges nor the refused ones wrote
    // anything.
    EXPECT_EQ(d.Texto("SELECT string_agg(codser || ':' || modnot || ':' || numini || '-' || numfim || ':' || tipamb, "
                      "',' ORDER BY sequen) FROM kv_inu"),
              "1:55:10-20:2,0:55:10-20:2,1:65:10-20:2");
    EXPECT_EQ(d.Inteiro("SELECT COUNT(DISTINCT sequen) FROM kv_inu"), 3);

    // An empty branch is taken from the CNPJ.
    auto semFilial = Faixa(2, 1, 5);
    semFilial->Filial = "";
    EXPECT_EQ(dao->GravaInutilizacao(*semFilial, TEnumTipoOperacaoDAO::todInsert).Tipo, tfOk);
    // The branch found is also written back into the caller's object.
    EXPECT_EQ(semFilial->Filial, "001");
    // The match is exact on both ends: 1 to 6 is not found although 1 to 5 lies within it. An
    // empty model matches nothing; it does not mean any model.
    EXPECT_TRUE(dao->ExisteInutilizacao("001", 2, 1, 5, TEnumModeloDocumento::mdNFe));
    EXPECT_FALSE(dao->ExisteInutilizacao("001", 2, 1, 6, TEnumModeloDocumento::mdNFe));
    EXPECT_FALSE(dao->ExisteInutilizacao("001", 2, 1, 5, TEnumModeloDocumento::mdVazio));
}

TEST_F(Inutilizacao, TheCallersTransactionDecides) {
    // Without a transaction of the caller the range is committed at once.
    auto propria = Faixa(1, 1, 1);
    ASSERT_EQ(dao->GravaInutilizacao(*propria, TEnumTipoOperacaoDAO::todInsert).Tipo, tfOk);
    EXPECT_FALSE(con->Conn()->InTransaction());
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_inu"), 1);

    // Inside it: nothing is seen elsewhere until the caller commits, and the caller's rollback removes the range.
    con->StartTransaction();
    auto confirmada = Faixa(1, 2, 2);
    ASSERT_EQ(dao->GravaInutilizacao(*confirmada, TEnumTipoOperacaoDAO::todInsert).Tipo, tfOk);
    // A refusal in the middle of the caller's transaction must neither end it nor undo what came
    // before.
    auto recusada = Faixa(1, 3, 3, TEnumModeloDocumento::mdCFeSAT);
    EXPECT_EQ(dao->GravaInutilizacao(*recusada, TEnumTipoOperacaoDAO::todInsert).Tipo, tfErro);
    EXPECT_TRUE(con->Conn()->InTransaction());
    // Seen from the other connection, only the range committed on its own is there. After the
    // commit the count is 2: the accepted range arrived and the refused one did not.
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_inu"), 1);
    con->Commit();
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_inu"), 2);

    con->StartTransaction();
    auto desfeita = Faixa(1, 4, 4);
    ASSERT_EQ(dao->GravaInutilizacao(*desfeita, TEnumTipoOperacaoDAO::todInsert).Tipo, tfOk);
    con->Rollback();
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_inu"), 2);
}

TEST_F(Inutilizacao, FilesStoredByteForByte) {
    auto arquivos = TFabricaLojaneDAO::NewArquivoDAO(con.get());
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const std::string path = std::string(KORVEL_BINARY_DIR) + "/remessa_" + std::to_string(getpid()) + ".rem";
    std::string bytes = "01REMESSA01COBRANCA\r\n";
    // The length is given because the literal starts with a zero byte: without it the string would
    // end there and be empty. These bytes and the CR LF pairs would expose any treatment of the
    // content as text.
    bytes += std::string("\0\x01\xff\xe7", 4);
    bytes += "9" + std::string(399, ' ') + "\r\n";
    WriteFileBytes(path, bytes);

    int64_t id = 0;
    const TRetorno r = arquivos->PersisteArquivo("CB020301.REM", TEnumArquivoBDTipo::TEnumArquivoBDTipo_RemessaCNAB,
                                                 path, "text/plain", id);
    EXPECT_EQ(r.Tipo, tfOk);
    ASSERT_GT(id, 0);
    // The digest comes from a separate program reading the file, and the server computes its own
    // over the stored column. It must run before the file is removed.
    const auto md5sum = RunProgram({"md5sum", path});
    ASSERT_EQ(md5sum.ExitCode, 0) << md5sum.Output;
    // The first 32 characters of the md5sum output are the digest, and the file name follows them.
    // R is the stored form of the remittance type.
    EXPECT_EQ(d.Texto("SELECT md5(arqbin) || ' ' || arqnom || ' ' || arqtip || ' ' || contyp FROM kv_aqv WHERE "
                      "id_aqv = " +
                      std::to_string(id)),
              md5sum.Output.substr(0, 32) + " CB020301.REM R text/plain");
    // The removal also prepares the failures below, which use the same path again.
    std::remove(path.c_str());

    // An empty name draws nothing; a missing file fails with the identifier already given.
    const std::string ultimo = d.Texto("SELECT last_value FROM sqaqv");
    int64_t semNome = 0;
    try {
        // A blank name counts as missing. The file is gone as well, so the message about the name
        // shows that the name is checked first.
        arquivos->PersisteArquivo(" ", TEnumArquivoBDTipo::TEnumArquivoBDTipo_NaoDefinido, path, "", semNome);
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Ocorreu um erro ao salvar o arquivo no Banco de Dados: Nome do arquivo não informado");
    }
    EXPECT_EQ(semNome, 0);
    EXPECT_EQ(d.Texto("SELECT last_value FROM sqaqv"), ultimo);
    int64_t ausente = 0;
    try {
        arquivos->PersisteArquivo("X.REM", TEnumArquivoBDTipo::TEnumArquivoBDTipo_NaoDefinido, path, "", ausente);
        ADD_FAILURE();
    } catch (const std::exception& e) {
        // rfind from position 0 tests only the beginning. The rest of the text comes from the
        // failed reading and is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao salvar o arquivo no Banco de Dados: ", 0), 0u)
            << e.what();
    }
    // The number was drawn before the file was read, and a sequence does not take it back, so a
    // failed save leaves a gap. The exact value holds only while nothing else draws from sqaqv in
    // between.
    EXPECT_EQ(ausente, id + 1);
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_aqv"), 1);
}

} // namespace
