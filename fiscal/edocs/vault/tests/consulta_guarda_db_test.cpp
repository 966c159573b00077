/*
 * Checks reading and writing of vault rows against a real database. Rows go in through the
 * fixture's DAO or through GravaNaGuarda, and are read back by query services built on the same
 * connection and DAO. The cases cover stored states, missing rows, the NFS-e fields, properties
 * left unset and a write the database refuses.
 */
#include "fiscal/edocs/vault/KVUServicoConsultaGuarda.h"
#include "fiscal/middleware/tests/GuardaTeste.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Gives the text of the exception f raises, or "(nada)" when it raises none, so a missing
// exception shows up as a plain text mismatch.
template <class F> std::string Mensagem(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nada)";
}

// The protected write of the base, for the tests.
class ServicoGravacao : public TServicoNFeClass {
public:
    using TServicoNFeClass::GravaNaGuarda;
};

class ConsultaGuarda : public GuardaTeste {
protected:
    // Each call builds a new service, so no test depends on what an earlier query left behind. The
    // branch, ECF and series are those under which NotaTeste's rows are found; only the number
    // varies.
    std::unique_ptr<TServicoConsultaGuarda> Consulta(int numnot) {
        auto s = std::make_unique<TServicoConsultaGuarda>(con.get(), dao.get());
        s->Filial = "001";
        s->NumeroECF = "5";
        s->SerieInterna = "1";
        s->NumeroNota = numnot;
        return s;
    }
};

TEST_F(ConsultaGuarda, TheStateOfARowIsItsStoredCode) {
    auto cancelada = NotaTeste(10);
    cancelada->Situacao = TEnumSituacaoGuarda::sgCancelada;
    ASSERT_EQ(dao->GravaGuarda(cancelada.get()).Tipo, tfOk);
    auto enviada = NotaTeste(11);
    enviada->Situacao = TEnumSituacaoGuarda::sgEnviado;
    ASSERT_EQ(dao->GravaGuarda(enviada.get()).Tipo, tfOk);

    EXPECT_EQ(Consulta(10)->SituacaoGuarda(), "C");
    EXPECT_EQ(Consulta(11)->SituacaoGuarda(), "1");
    const auto g = Consulta(11)->Guarda();
    ASSERT_NE(g, nullptr);
    // The number inside the XML proves that row 11 was read and not its neighbour 10.
    EXPECT_EQ(g->XMLSefaz, "<NFe>11</NFe>");
}

TEST_F(ConsultaGuarda, AMissingRowIsNullOrNamesItsKey) {
    // With row 10 stored under the same branch, ECF and series, the number alone makes the lookups
    // of 12 miss.
    Guardada(10);
    // Guarda reports a missing row as null, while both state methods raise a text with the whole
    // key. Callers of Guarda must test the pointer.
    EXPECT_EQ(Consulta(12)->Guarda(), nullptr);
    const std::string esperada = "Registro não encontrado na guarda. pCodfil=001 pNumecf=5 pCodser=1 pNumNot=12";
    EXPECT_EQ(Mensagem([&] { Consulta(12)->SituacaoGuarda(); }), esperada);
    EXPECT_EQ(Mensagem([&] { Consulta(12)->SituacaoGuardaParaNFSe(); }), esperada);
}

TEST_F(ConsultaGuarda, TheNFSeStateCarriesTheRowsAuthorisationAndCancellation) {
    auto g = NotaTeste(20);
    g->ModeloFiscal = TEnumModeloDocumento::mdNFSe;
    g->Situacao = TEnumSituacaoGuarda::sgCancelada;
    g->Protocolo = "PROT-1";
    // The two dates differ in day and hour, as the two protocols differ in text, so swapped fields
    // would be noticed.
    g->DataAutorizacao = EncodeDateTime(2026, 12, 1, 10, 30, 0, 0);
    g->ProtocoloCancelamento = "PROT-C";
    g->DataCancelamento = EncodeDateTime(2026, 12, 2, 11, 0, 0, 0);
    g->NFSe()->Numero = "4711";
    g->NFSe()->CodigoVerificacao = "ABC-123";
    g->NFSe()->CodigoCancelamento = "2";
    ASSERT_EQ(dao->GravaGuarda(g.get()).Tipo, tfOk);

    const auto r = Consulta(20)->SituacaoGuardaParaNFSe();
    EXPECT_EQ(r->Situacao, TEnumSituacaoGuarda::sgCancelada);
    EXPECT_EQ(r->CodigoVerificacao, "ABC-123");
    EXPECT_EQ(r->Protocolo, "PROT-1");
    EXPECT_EQ(r->DataAutorizacao, EncodeDateTime(2026, 12, 1, 10, 30, 0, 0));
    EXPECT_EQ(r->NFSeNumero, "4711");
    EXPECT_EQ(r->CodigoCancelamento, "2");
    EXPECT_EQ(r->ProtocoloDeCancelamento, "PROT-C");
    EXPECT_EQ(r->DataDeCancelamento, EncodeDateTime(2026, 12, 2, 11, 0, 0, 0));
}

TEST_F(ConsultaGuarda, PropertiesNotSetRaiseTheirMessage) {
    ServicoGravacao s;
    EXPECT_EQ(Mensagem([&] { s.DB(); }), "Propriedade DB não definida.");
    EXPECT_EQ(Mensagem([&] { s.GuardaDAO(); }), "Propriedade GuardaDAO não definida.");
    EXPECT_EQ(Mensagem([&] { s.CNPJ(); }), "Propriedade CNPJ não definida.");
    s.SetCNPJ("11222333000181");
    EXPECT_EQ(s.CNPJ(), "11222333000181");
    // The constructor accepts a null DAO; the error comes only when a query needs it.
    TServicoConsultaGuarda semDAO(con.get(), nullptr);
    EXPECT_EQ(Mensagem([&] { semDAO.Guarda(); }), "Propriedade GuardaDAO não definida.");
}

TEST_F(ConsultaGuarda, ARefusedWriteRaisesIsLoggedAndLeavesNoTransactionOpenWithEarlierWritesKept) {
    ServicoGravacao s;
    s.SetDB(con.get());
    s.SetGuardaDAO(dao.get());
    auto boa = NotaTeste(30);
    s.GravaNaGuarda("001", "5", "1", 30, boa.get());
    EXPECT_EQ(ConfirmadasFora("guarda"), 1);

    auto longa = NotaTeste(31);
    longa->Protocolo = std::string(200, '9'); // longer than its column
    const std::string erro = Mensagem([&] { s.GravaNaGuarda("001", "5", "1", 31, longa.get()); });
    EXPECT_NE(erro, "(nada)");
    // The log must carry the very text that reached the caller, behind the name of the operation.
    EXPECT_NE(LogAplicacao().find("Erro em GravaNaGuarda: " + erro), std::string::npos) << erro;
    // PostgreSQL refuses further statements in a failed transaction until it is rolled back, so an
    // open one here would also spoil the write of note 32. The count goes 1, 1, 2: the refused row
    // adds nothing and takes nothing away.
    EXPECT_FALSE(con->InTransaction());
    EXPECT_EQ(ConfirmadasFora("guarda"), 1);
    // The connection goes on working.
    auto outra = NotaTeste(32);
    s.GravaNaGuarda("001", "5", "1", 32, outra.get());
    EXPECT_EQ(ConfirmadasFora("guarda"), 2);
}

} // namespace
