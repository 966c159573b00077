// The small updates of a sale in KV_VEN against the test cluster: state flag, row version, electronic status, NFS-e,
// reprint and ICMS-credit notes, and the cancellation by number.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUDocEmitidoSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "shared/base/KVUKorvelException.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace korvel::test;

// Applies the writer's small updates to one sale that SetUp inserts directly, then reads the
// changed columns back through Venda. The row is stored with padded keys while doc holds series
// and number unpadded, so each update keyed by them also tests how the key is built. Tests run
// their steps in sequence on that same row, so a later expectation includes what earlier calls
// left. To provoke a database error, a column is renamed for the length of one call and then
// restored.
class DocEmitidoSituacao : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        // Status, key, protocol and date start with values, so a test can tell a column that was
        // kept from one that was overwritten or cleared.
        d.Exec("INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, flgest, flgnfe, chavea, proaut, dataut, "
               "signat) VALUES ('001', '        10', '005', '1 ', '    77', 'A', '0', 'K0', 'P0', "
               "'2026-01-01 10:00:00', 1)");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::GetDocEmitidoEletronicoSaveDAO(con.get(), TEnumModeloDocumento::mdVazio);
        doc.Filial = "001";
        doc.Sequen = "        10";
        doc.NumeroECF = "005";
        doc.SerieInterna = "1";
        doc.Documento = 77;
    }
    void TearDown() override {
        // The writer was made on con's pointer and goes first.
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }
    std::string Venda(const std::string& pColunas) {
        return d.Texto("SELECT " + pColunas + " FROM kv_ven WHERE sequen = '        10'");
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TDocEmitidoSaveDAO> dao;
    TDocEmitido doc;
};

TEST_F(DocEmitidoSituacao, FlagAndRowVersion) {
    EXPECT_EQ(dao->AtualizaFlgEst(doc).Tipo, tfOk);
    EXPECT_EQ(Venda("flgest"), "?");
    // The row version moves from the inserted 1 to 2, which makes 1 out of date for the statement
    // below.
    EXPECT_EQ(dao->AtualizaSigNat(doc).Tipo, tfOk);
    EXPECT_EQ(Venda("signat::text"), "2");
    // A statement that sends the version read before the move is refused.
    std::string erro;
    try {
        d.Exec("UPDATE kv_ven SET signat = 1, flgest = 'X' WHERE sequen = '        10'");
    } catch (const std::exception& e) {
        erro = e.what();
    }
    EXPECT_NE(erro.find("Registro foi alterado por outro usuário, "), std::string::npos) << erro;
    // Both the version and the flag are unchanged, so the refused update had no partial effect.
    EXPECT_EQ(Venda("signat::text || flgest"), "2?");

    d.Exec("ALTER TABLE kv_ven RENAME COLUMN flgest TO flgest_x");
    TRetorno r = dao->AtualizaFlgEst(doc);
    // Renamed back before the checks, so the table is whole again whatever they find.
    d.Exec("ALTER TABLE kv_ven RENAME COLUMN flgest_x TO flgest");
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem.rfind("Erro ao atualizar situação da venda 001-005-1-77: ", 0), 0u) << r.Mensagem;
}

TEST_F(DocEmitidoSituacao, ElectronicStatusSetsOnlyWhatIsGiven) {
    // Empty texts and empty dates mean "not given": P0 and its date survive, and the cancellation
    // columns stay NULL, shown as '~'.
    dao->AtualizaStatusNFe("001", "005", "1", "77", TEnumFlagNfe::fnAutorizada, "K1", "", TDateTime(), "", TDateTime());
    EXPECT_EQ(Venda("flgnfe || chavea || proaut || dataut || COALESCE(procan, '~') || COALESCE(datcan::text, '~')"),
              "1K1P02026-01-01 10:00:00~~");
    dao->AtualizaStatusNFe("001", "005", "1", "77", TEnumFlagNfe::fnCancelada, "K2", "P2",
                           EncodeDateTime(2026, 2, 1, 8, 0, 0, 0), "C2", EncodeDateTime(2026, 2, 2, 9, 0, 0, 0));
    EXPECT_EQ(Venda("flgnfe || chavea || proaut || dataut || procan || datcan"),
              "3K2P22026-02-01 08:00:00C22026-02-02 09:00:00");
}

TEST_F(DocEmitidoSituacao, NFSeReprintAndCreditNotes) {
    doc.FlagNfe = TEnumFlagNfe::fnAutorizada;
    doc.ChaveAutorizacao = "KS";
    doc.NumeroNFSe = "9001";
    dao->AtualizaNFSe(doc);
    // Unlike the status update above, this one writes an empty date through: the dataut set in
    // SetUp becomes NULL.
    EXPECT_EQ(Venda("flgnfe || chavea || numnfs || COALESCE(dataut::text, '~') || COALESCE(procan, '~')"), "1KS9001~~");
    dao->AtualizaNotaReimpressao("001", "005", "1", "77", "      0042");
    EXPECT_EQ(Venda("seqfat"), "      0042");
    dao->AtualizaDadosCreditoICMS("001", "        10", "002", "        55");
    EXPECT_EQ(Venda("filcre || seqcre"), "002        55");
}

TEST_F(DocEmitidoSituacao, CancellationByNumberPadsBranchEcfSeriesAndNumber) {
    // '1' and '5' have to become '001' and '005' to hit the row. With false the sale is cancelled
    // but flgnfe keeps its '0'; with true it becomes '3'.
    dao->CancelaDocumentoEmitido("1", "5", "1", "77", false);
    EXPECT_EQ(Venda("flgest || flgnfe"), "C0");
    dao->CancelaDocumentoEmitido("01", "05", "1", "77", true);
    EXPECT_EQ(Venda("flgest || flgnfe"), "C3");

    d.Exec("ALTER TABLE kv_ven RENAME COLUMN flgnfe TO flgnfe_x");
    try {
        dao->CancelaDocumentoEmitido("1", "5", "1", "77", true);
        // A failure that does not return, so the column is still renamed back below.
        ADD_FAILURE() << "no error";
    } catch (const TKorvelException& e) {
        // The message shows the values as the caller passed them, before padding.
        EXPECT_STREQ(e.what(), "Erro ao cancelar Nota no Lojane. Filial: 1 - ECF: 5 - Série: 1 - Número: 77 "
                               "[TDocEmitidoSaveDAO.CancelaDocumentoEmitido]");
    }
    d.Exec("ALTER TABLE kv_ven RENAME COLUMN flgnfe_x TO flgnfe");
}

} // namespace
