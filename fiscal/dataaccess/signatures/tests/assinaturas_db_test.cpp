/*
 * Checks against a real database that stored signatures agree with the checking routines. The
 * fixture builds a new TBancoAssinaturas for each test, with TMPDIR moved to a folder of its own.
 * The tests take three paths: a stored procedure signs table row counts, a row signed on the
 * client side is inserted and checked after reading it back, and several connections register
 * accesses in parallel. On every path the access columns are selected under an alias and go
 * through LeAcesso before the comparison.
 */
#include "fiscal/dataaccess/signatures/KVUAssinaturaSQL.h"
#include "fiscal/dataaccess/signatures/KVUConfereAssinatura.h"
#include "fiscal/dataaccess/signatures/tests/support/AssinadorLinhas.h"
#include "fiscal/dataaccess/signatures/tests/support/BancoAssinaturas.h"
#include "platform/db/TDbQuery.h"
#include "platform/db/TDbStoredProc.h"
#include "platform/rtl/Format.h"
#include "shared/dao/KVURegistroAcesso.h"
#include "signing/TextSignature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

using namespace korvel::test;

// The access row of a signed row, read through the select-list items of its alias.
TAcessoAssinatura LeAcesso(TDbQuery& q, const std::string& pAlias) {
    // The alias is glued to the column name without a separator, so "UID_ORC" reads UID_ORCCODUID.
    // The query must have selected these items with the same alias.
    TAcessoAssinatura a;
    a.CodUid = q.FieldByName(pAlias + "CODUID").AsInteger();
    a.UserOs = q.FieldByName(pAlias + "USEROS").AsString();
    a.DatOpe = q.FieldByName(pAlias + "DATOPE").AsDateTime();
    a.NomMaq = q.FieldByName(pAlias + "NOMMAQ").AsString();
    a.VerBas = q.FieldByName(pAlias + "VERBAS").AsInteger();
    a.VerSis = q.FieldByName(pAlias + "VERSIS").AsString();
    a.NomSis = q.FieldByName(pAlias + "NOMSIS").AsString();
    a.SessionId = q.FieldByName(pAlias + "SESSION_ID").AsInteger();
    a.CodEmp = q.FieldByName(pAlias + "CODEMP").AsString();
    a.Assina = q.FieldByName(pAlias + "ASSINA").AsString();
    return a;
}

// Opens no transaction of its own, so the caller decides whether one is running. An error raised
// in the procedure comes out as an exception.
void AssinaturasPendentes(TDbConnection& conn) {
    TDbStoredProc proc(&conn);
    proc.SetStoredProcName("AssinaturasPendentes");
    proc.ExecProc();
}

class Assinaturas : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the six X, so this has to be a writable array and
        // not a literal.
        char modelo[] = "/tmp/assinaturasXXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta = modelo;
        setenv("TMPDIR", pasta.c_str(), 1);
        b = std::make_unique<TBancoAssinaturas>();
    }
    void TearDown() override {
        // The database goes first, while its temporary folder and TMPDIR are still in place.
        b.reset();
        unsetenv("TMPDIR");
        // With an error_code, remove_all reports a failed cleanup there instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(pasta, ec);
    }

    // The KV_ASS row of a table with its count, read as the fiscal files read it.
    bool ConfereContagem(const std::string& pTabela) {
        // The count is taken in the same statement that reads the signature, so both describe one
        // state of the table. The table name is pasted into the subquery because an identifier
        // cannot be bound, and bound as a value in the WHERE.
        TDbQuery q(&b->conn);
        // Each helper ends its output with a comma, which is why they are joined without one and
        // why an item of the query's own must close the list.
        q.SQL().Add("SELECT ASS.NOMTAB, " + CampoAssinaturaSQL("ASS", "ASSINA", false) +
                    CampoAssinaturaSQL("UID_ASS", "ASSINA", false) + CamposUidSQL("UID_ASS", false) +
                    " (SELECT COUNT(*) FROM " + pTabela + ") AS QTDREG");
        q.SQL().Add("FROM KV_ASS ASS" + JoinUidSQL("ASS", "CODUID"));
        q.SQL().Add("WHERE ASS.NOMTAB = :NOMTAB");
        q.ParamByName("NOMTAB").SetAsString(pTabela);
        q.Open();
        // A missing KV_ASS row is reported by itself, as otherwise it could pass for a refused
        // signature in the tests that expect false.
        EXPECT_FALSE(q.IsEmpty());
        return ConfereAssinaturaKV_ASS(LeAcesso(q, "UID_ASS"), q.FieldByName("ASSASSINA").AsString(),
                                       q.FieldByName("NOMTAB").AsString(), q.FieldByName("QTDREG").AsInteger());
    }

    std::string pasta;
    std::unique_ptr<TBancoAssinaturas> b;
};

TEST_F(Assinaturas, PendingTableSignaturesFollowTheRowCounts) {
    b->Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI) VALUES ('001', '000001', 'Ana'), ('001', '000002', 'Rui')");
    b->Exec("INSERT INTO KV_ASS (NOMTAB) VALUES ('KV_CLI'), ('KV_EST'), ('KV_SAL')");
    EXPECT_FALSE(ConfereContagem("KV_CLI"));

    // Here the procedure runs inside an explicit transaction; the call after the third insert runs
    // without one, so both uses are covered.
    b->conn.StartTransaction();
    AssinaturasPendentes(b->conn);
    b->conn.Commit();
    EXPECT_TRUE(ConfereContagem("KV_CLI"));
    EXPECT_TRUE(ConfereContagem("KV_EST"));
    EXPECT_TRUE(ConfereContagem("KV_SAL"));

    b->Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI) VALUES ('001', '000003', 'Eva')");
    EXPECT_FALSE(ConfereContagem("KV_CLI"));
    EXPECT_TRUE(ConfereContagem("KV_EST"));
    AssinaturasPendentes(b->conn);
    EXPECT_TRUE(ConfereContagem("KV_CLI"));
    b->Exec("DELETE FROM KV_CLI WHERE CODCLI = '000001'");
    // The delete brings the count back to what the first run signed, but the stored signature now
    // covers one row more and must fail.
    EXPECT_FALSE(ConfereContagem("KV_CLI"));

    // the count row of a table that does not exist is refused, not signed
    b->Exec("INSERT INTO KV_ASS (NOMTAB) VALUES ('KV_NAO_HA')");
    EXPECT_THROW(AssinaturasPendentes(b->conn), std::exception);
}

TEST_F(Assinaturas, AccessRowOfAnAccentedUserSignsOnlyAToZUpperCased) {
    RegistraAcesso("joão", "caixa-01", "7.00", "DllFiscora", b->conn, 1, "T", OpcoesRegistroFiscora());
    // No condition is needed: the database is new and holds just the access registered above.
    const int coduid = b->Inteiro("SELECT CODUID FROM KV_UID");

    // a DAV header signed in the access form over that access row, by the fixture
    TAcessoAssinatura acesso;
    {
        TDbQuery q(&b->conn);
        // The item "1 AS UM" carries no data. It closes the select list after the trailing comma
        // of the helpers.
        q.SQL().Add("SELECT " + CampoAssinaturaSQL("UID_X", "ASSINA", false) + CamposUidSQL("UID_X", false) +
                    " 1 AS UM FROM KV_UID UID_X");
        q.Open();
        acesso = LeAcesso(q, "UID_X");
    }
    EXPECT_EQ(acesso.CodEmp, "0");
    // The pieces after the date are the machine CAIXA-01, base version 220, system version 7.00
    // and DLLFISCORA, run together without separators. In the user name only a to z are raised, so
    // "joão" gives "JOãO".
    const std::string texto = std::to_string(coduid) + "JOãO" + FormatDateTime("dd/mm/yyyy hh:nn:ss", acesso.DatOpe) +
                              "CAIXA-012207.00DLLFISCORA" + std::to_string(acesso.SessionId);
    // For company 0 the text ends in "0" directly after the session, with no connection hash in
    // between.
    EXPECT_EQ(acesso.Assina, CalculaAssinaturaTexto("KV_UID" + texto + "0"));

    // The constructor fills every field, and Define replaces those the INSERT writes as literals.
    // Indexes follow the signed fields: 0 is CODFIL, 4 PED_EM, 8 NUMECF. Fields 6 and 7 keep their
    // generated values and are bound from the row below, so the signed text and the stored columns
    // agree.
    TLinhaTeste orc(*TabelaAssinada("KV_ORC"));
    orc.Define(0, std::string("001"));
    orc.Define(1, std::string("P"));
    orc.Define(2, std::string("0000000123"));
    orc.Define(3, std::string("0000000000123"));
    orc.Define(4, EncodeDateTime(2024, 6, 1, 10, 0, 0, 0));
    orc.Define(5, 150.5);
    orc.Define(8, std::string("001"));
    const std::string assina = orc.Assina(acesso, TTextoLinha::Acesso, TFormaGuardada::Biblioteca);
    {
        TDbQuery q(&b->conn);
        q.SQL().Add("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, NUMPED_PAF, PED_EM, VLRTOT, CODEMP, COOORC, NUMECF, "
                    "CODUID, ASSINA) VALUES ('001', 'P', '0000000123', '0000000000123', :PED_EM, 150.5, :CODEMP, "
                    ":COOORC, '001', :CODUID, :ASSINA)");
        q.ParamByName("PED_EM").SetAsDateTime(std::get<TDateTime>(orc.Valor(4)));
        q.ParamByName("CODEMP").SetAsInteger(static_cast<int>(std::get<std::int64_t>(orc.Valor(6))));
        q.ParamByName("COOORC").SetAsInteger(static_cast<int>(std::get<std::int64_t>(orc.Valor(7))));
        q.ParamByName("CODUID").SetAsInteger(coduid);
        q.ParamByName("ASSINA").SetAsString(assina);
        q.ExecSQL();
    }
    TDbQuery q(&b->conn);
    q.SQL().Add("SELECT ORC.CODFIL, ORC.TIPPED, ORC.NUMPED, ORC.NUMPED_PAF, ORC.PED_EM, ORC.VLRTOT, ORC.CODEMP, "
                "ORC.COOORC, ORC.NUMECF, " +
                CampoAssinaturaSQL("ORC", "ASSINA", false) + CampoAssinaturaSQL("UID_ORC", "ASSINA", false) +
                CamposUidSQL("UID_ORC", false) + " 1 AS UM");
    q.SQL().Add("FROM KV_ORC ORC" + JoinUidSQL("ORC", "CODUID"));
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    // Reads the signed columns from the current row of q, so between calls the access row is the
    // one thing that varies.
    auto confere = [&](const TAcessoAssinatura& a) {
        return ConfereAssinaturaKV_ORC(a, q.FieldByName("ORCASSINA").AsString(), q.FieldByName("CODFIL").AsString(),
                                       q.FieldByName("TIPPED").AsString(), q.FieldByName("NUMPED").AsString(),
                                       q.FieldByName("NUMPED_PAF").AsString(), q.FieldByName("PED_EM").AsDateTime(),
                                       q.FieldByName("VLRTOT").AsFloat(), q.FieldByName("CODEMP").AsInteger(),
                                       q.FieldByName("COOORC").AsInteger(), q.FieldByName("NUMECF").AsString());
    };
    const TAcessoAssinatura lido = LeAcesso(q, "UID_ORC");
    EXPECT_TRUE(confere(lido));
    TAcessoAssinatura outro = lido;
    outro.UserOs = "JOÃO"; // the accented letter as UpperCase would have made it
    EXPECT_FALSE(confere(outro));
}

TEST_F(Assinaturas, EightConnectionsRegisterAtOnce) {
    constexpr int Conexoes = 8;
    std::vector<std::unique_ptr<TDbConnection>> conns;
    for (int i = 0; i < Conexoes; ++i) {
        // All connections are opened before the first thread starts, so that the threads compete
        // in registering and not in connecting.
        conns.push_back(std::make_unique<TDbConnection>());
        b->Conecta(*conns.back());
    }
    // One slot per thread, sized beforehand, so the threads write without a lock; the slots are
    // read after the joins.
    std::vector<std::string> erros(Conexoes);
    std::vector<std::thread> threads;
    for (int i = 0; i < Conexoes; ++i)
        threads.emplace_back([&, i] {
            // An exception leaving a thread function would end the whole process, so it is kept as
            // text and reported by the main thread.
            try {
                RegistraAcesso("usuário " + std::to_string(i), "caixa-" + std::to_string(i), "7.00", "DllFiscora",
                               *conns[i], 1, "T", OpcoesRegistroFiscora());
            } catch (const std::exception& e) {
                erros[i] = e.what();
            }
        });
    for (auto& t : threads)
        t.join();
    for (const std::string& e : erros)
        EXPECT_EQ(e, "");

    TDbQuery q(&b->conn);
    q.SQL().Add("SELECT " + CampoAssinaturaSQL("U", "ASSINA", false) + CamposUidSQL("U", false) +
                " 1 AS UM FROM KV_UID U ORDER BY U.CODUID");
    q.Open();
    int linhas = 0;
    for (; !q.Eof(); q.Next(), ++linhas) {
        const TAcessoAssinatura a = LeAcesso(q, "U");
        // ConfereAssinaturaTexto answers with an empty string on a match. The text is rebuilt from
        // the columns read back, so a row mixing data of two registrations would not check.
        EXPECT_EQ(ConfereAssinaturaTexto("KV_UID" + TextoAcesso(a) + "0", a.Assina, PerfilFiscora()), "") << a.CodUid;
    }
    EXPECT_EQ(linhas, Conexoes);
    // COUNT(DISTINCT) skips nulls, so eight means that every row has a session and no two rows
    // share one.
    EXPECT_EQ(b->Inteiro("SELECT COUNT(DISTINCT SESSION_ID) FROM KV_UID"), Conexoes);
}

} // namespace
