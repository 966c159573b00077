// The partner writer against the test cluster: what each partner of the cases leaves in KV_CLI, KV_END,
// KV_SPC and TL_CLI.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUParceiroSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace korvel::test;

// Sets what every case needs and returns the same partner, so that a case can go on with its own
// field in one expression. No key is set: it comes from the case or from the writer.
TParceiro& Base(TParceiro& p) {
    p.RazaoSocial = "Maria";
    p.Gravar = true;
    p.Usuario = std::make_shared<TUsuario>("001000007");
    p.DataOperacao = EncodeDate(2026, 3, 15);
    return p;
}

// Adds an address marked to be written. The postal code is a number, so a leading zero is not
// held: 01310-100 is passed as 1310100.
TEndereco& NovoEndereco(TParceiro& p, int pCep) {
    auto a = std::make_unique<TEndereco>();
    a->Logradouro = "Rua A";
    a->CEP = pCep;
    a->Gravar = true;
    p.EnderecoList().Add(std::move(a));
    // The local pointer has given up the address by now, so the new element is fetched from the
    // end of the list.
    return *p.EnderecoList()[p.EnderecoList().Count() - 1];
}

// A case prepares rows, builds one partner and reads the outcome with its own query, since the
// cases look at different tables.
struct TCasoParceiro {
    const char* Caso;
    std::string Preparo; // SQL run before the partner is written, or empty
    std::function<void(TParceiro&)> Monta;
    const char* Consulta; // one text; "~" stands for NULL
    const char* Esperado;
};

// The partner found by its document: customer 001/    42 with its SIGNAT.
std::string Conhecido(const std::string& pSignat) {
    // The value is put into the SQL as it stands, so it has to be a number in text form. Limpa
    // sets these columns back to NULL before the next case.
    return "UPDATE kv_cli SET numdoc = '12345678909', flgtip = 0, signat = " + pSignat + " WHERE codcli = '    42';";
}
// Only the document is given, so the key 001/    42 can reach the log and the object only through
// the lookup.
void PorDocumento(TParceiro& p) {
    Base(p).Documento = "12345678909";
}
// A plain increment would give -2, 1000 and -998 for -3, 999 and -999; the cases expect 0 for each
// of them, and only 5 goes on to 6.
const char* const SignatDummy = "SELECT signat || '|' || dummy FROM kv_cli WHERE codcli = '    42'";

const std::vector<TCasoParceiro>& Casos() {
    static const std::vector<TCasoParceiro> casos{
        {"the walk-in consumer writes nothing, not even its addresses", "",
         [](TParceiro& p) {
             // The partner and its address are both marked to be written, yet no address and no
             // log line appear. The stored name stays "Consumidor" and is not replaced by "Maria";
             // the 3 are the customers already present.
             Base(p).FilCli = "001";
             p.CodCli = "     1";
             NovoEndereco(p, 1310100);
         },
         "SELECT (SELECT COUNT(*) FROM kv_end) || '|' || (SELECT COUNT(*) FROM tl_cli) || '|' || "
         "(SELECT COUNT(*) FROM kv_cli) || '|' || COALESCE((SELECT nomcli FROM kv_cli WHERE codcli = '     1'), '~')",
         "0|0|3|Consumidor"},
        {"an unknown external code: the transaction's branch and the next customer number, one log line", "",
         [](TParceiro& p) { Base(p).CodigoExterno = "EXT9"; },
         "SELECT string_agg(c.filcli || c.codcli || '|' || c.nomcli || '|' || c.codext || '|' || l.msglog || '|' || "
         "l.filusu || l.codusu || '|' || (l.datope IS NOT NULL), ';') FROM kv_cli c JOIN tl_cli l USING (filcli, "
         "codcli)",
         "002     1|Maria|EXT9|Inclusão de Parceiro via PDV|001000007|true"},
        {"found by document: SIGNAT 5 becomes 6 and DUMMY the checkout's mark", Conhecido("5"), PorDocumento,
         SignatDummy, "6|W"},
        {"SIGNAT -3 becomes 0", Conhecido("-3"), PorDocumento, SignatDummy, "0|W"},
        {"SIGNAT 999 becomes 0", Conhecido("999"), PorDocumento, SignatDummy, "0|W"},
        {"SIGNAT -999 becomes 0", Conhecido("-999"), PorDocumento, SignatDummy, "0|W"},
        {"an update logs the change and keeps the key", Conhecido("1"), PorDocumento,
         "SELECT string_agg(filcli || codcli || '|' || msglog, ';') FROM tl_cli",
         "001    42|Alteração de Parceiro via PDV"},
        {"a company: IE, its e-mail in E_MCON and no contact row", "",
         [](TParceiro& p) {
             // The e-mail goes to the partner's own row. No contact row existed before, and none
             // is created for a company.
             Base(p).CodigoExterno = "EXT1";
             p.TipoPessoa = TEnumTipoParceiro::TEnumTipoParceiro_Juridica;
             p.eMail = "compras@empresa.com.br";
         },
         "SELECT tipdoc || '|' || COALESCE(e_mcon, '~') || '|' || (SELECT COUNT(*) FROM kv_spc) FROM kv_cli "
         "WHERE filcli = '002'",
         "IE|compras@empresa.com.br|0"},
        {"a natural person: RG, no E_MCON and its contact row", "",
         [](TParceiro& p) {
             // The same e-mail field that a company stores in E_MCON goes to KV_SPC for a person,
             // together with the mobile number.
             Base(p).CodigoExterno = "EXT1";
             p.eMail = "maria@mail.com";
             p.CelularDDD = "27";
             p.Celular = "999990000";
         },
         "SELECT c.tipdoc || '|' || COALESCE(c.e_mcon, '~') || '|' || s.e_mail || '|' || s.dddcel || '|' || s.numcel "
         "FROM kv_cli c JOIN kv_spc s USING (filcli, codcli)",
         "RG|~|maria@mail.com|27|999990000"},
        {"a natural person's existing contact row is updated",
         "INSERT INTO kv_spc (filcli, codcli, e_mail, dddcel, numcel) VALUES ('001', '    42', 'velho@mail.com', "
         "'11', '1');",
         [](TParceiro& p) {
             // Branch and code are given, so the partner is addressed by its key. The aggregate
             // would show a second contact row if one had been inserted instead of the update.
             Base(p).FilCli = "001";
             p.CodCli = "    42";
             p.eMail = "novo@mail.com";
             p.CelularDDD = "27";
             p.Celular = "2";
         },
         "SELECT string_agg(e_mail || '|' || dddcel || '|' || numcel, ';') FROM kv_spc", "novo@mail.com|27|2"},
        {"a company's existing contact row loses its e-mail and mobile",
         "INSERT INTO kv_spc (filcli, codcli, e_mail, dddcel, numcel, conjug) VALUES ('001', '    42', "
         "'velho@mail.com', '11', '1', 'Ana');",
         [](TParceiro& p) {
             // Only e-mail, area code and mobile become NULL. The value "Ana" in CONJUG survives,
             // so the row is updated and not deleted.
             Base(p).FilCli = "001";
             p.CodCli = "    42";
             p.TipoPessoa = TEnumTipoParceiro::TEnumTipoParceiro_Juridica;
             p.eMail = "compras@empresa.com.br";
         },
         "SELECT COALESCE(e_mail, '~') || '|' || COALESCE(dddcel, '~') || '|' || COALESCE(numcel, '~') || '|' || "
         "conjug FROM kv_spc",
         "~|~|~|Ana"},
        {"no detail: ENTISE F whatever the exemption; the state government's exemption is kept", "",
         [](TParceiro& p) {
             // The exemption is switched on here and still comes out as F, because
             // DetalheTipoParceiro was not set; the next case differs only in setting it.
             Base(p).CodigoExterno = "EXT1";
             p.EntidadeIsenta = true;
         },
         "SELECT entise || '|' || COALESCE(dettip, '~') FROM kv_cli WHERE filcli = '002'", "F|~"},
        {"a state-government entity writes its exemption", "",
         [](TParceiro& p) {
             Base(p).CodigoExterno = "EXT1";
             p.DetalheTipoParceiro = TEnumDetTipoParceiro::dtpGovernoEst;
             p.EntidadeIsenta = true;
         },
         "SELECT entise || '|' || dettip FROM kv_cli WHERE filcli = '002'", "T|E"},
        {"an empty observation is stored NULL; a foreign partner without a checkout key", "",
         [](TParceiro& p) {
             Base(p).CodigoExterno = "EXT1";
             p.CodigoPais = 1600;
         },
         "SELECT COALESCE(obsout, '~') || '|' || estran || '|' || codpai || '|' || COALESCE(cod_ck::text, '~') || '|' "
         "|| COALESCE(codfid::text, '~') || '|' || isento || '|' || laboratorio FROM kv_cli WHERE filcli = '002'",
         "~|T|1600|~|~|T|0"},
        {"a new partner's first address: number 1 under the partner's branch, the postal code split", "",
         [](TParceiro& p) {
             // The number is read as eight digits, 01310100, and split into 01310 and 100. FILEND
             // is 002, the branch the new partner received from the transaction.
             Base(p).CodigoExterno = "EXT1";
             p.CodigoPais = 1058;
             NovoEndereco(p, 1310100).CodPai = 0;
         },
         "SELECT string_agg(filcli || codcli || '|' || filend || '|' || numend || '|' || codcep || '|' || codlog || "
         "'|' || flgnac || '|' || filusu || codusu || '|' || COALESCE(dummy, '~') || '|' || COALESCE(numdoc, '~'), "
         "';') FROM kv_end",
         "002     1|002|1|01310|100|F|001000007|~|~"},
        {"an address not to be written is left out; the next one takes the number after the largest",
         "INSERT INTO kv_end (filcli, codcli, filend, numend, endere) VALUES ('001', '    42', '001', 4, 'Velha');",
         [](TParceiro& p) {
             // The partner itself is not to be written, but its addresses are still handled. The
             // skipped address uses up no number, so the second gets 4 + 1 = 5. The 4 belongs to
             // FILEND 001 and the new row to 003, so the numbering runs across the branches of a
             // partner.
             Base(p).FilCli = "001";
             p.CodCli = "    42";
             p.Gravar = false;
             NovoEndereco(p, 29000000).Gravar = false;
             TEndereco& outro = NovoEndereco(p, 29100000);
             outro.Logradouro = "Rua B";
             outro.CodFil = "003";
         },
         "SELECT string_agg(filend || '|' || numend || '|' || endere, ';' ORDER BY numend) FROM kv_end",
         "001|4|Velha;003|5|Rua B"},
        {"a known address is updated in place with the checkout's mark",
         "INSERT INTO kv_end (filcli, codcli, filend, numend, endere, numdoc) VALUES ('001', '    42', '001', 4, "
         "'Velha', '123');",
         [](TParceiro& p) {
             // The address carries no number, only the document "123" that the stored row has too,
             // and this is how it is recognised. It keeps number 4, and 29100000 gives 29100 as
             // CODCEP.
             Base(p).FilCli = "001";
             p.CodCli = "    42";
             p.Gravar = false;
             TEndereco& a = NovoEndereco(p, 29100000);
             a.Documento = "123";
             a.Logradouro = "Nova";
         },
         "SELECT string_agg(filend || '|' || numend || '|' || endere || '|' || codcep || '|' || dummy, ';') FROM "
         "kv_end",
         "001|4|Nova|29100|W"},
    };
    return casos;
}

// The transaction is of branch 002, while the customers kept between cases are of branch 001, so a
// row under 002 can only be a newly inserted partner.
class ParceiroSave : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        transacao.Filial = "002";
    }
    void TearDown() override {
        con.reset();
        LiberaAmbienteDocumentos();
    }
    // Every insert case expects code 1 in branch 002, so the partners of that branch go, and
    // KV_COD is emptied as well. The customers of 001 stay; only the four columns listed are
    // reset, and other changes made by earlier cases remain.
    void Limpa() {
        d.Exec("DELETE FROM tl_cli; DELETE FROM kv_spc; DELETE FROM kv_end; DELETE FROM kv_cod;"
               "DELETE FROM kv_cli WHERE filcli <> '001';"
               "UPDATE kv_cli SET numdoc = NULL, flgtip = NULL, signat = NULL, dummy = NULL;");
    }
    // Creates a writer for each partner and commits at once, so the checks made through the
    // database handle can see the rows. The writer does not open the transaction for the test.
    void Grava(TParceiro& p) {
        auto dao = TFabricaLojaneDAO::GetParceiroSaveDAO(&transacao, con.get());
        con->StartTransaction();
        dao->PersisteParceiro(p);
        con->Commit();
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    TTransacao transacao;
};

TEST_F(ParceiroSave, RowsOfTheCases) {
    for (const TCasoParceiro& caso : Casos()) {
        Limpa();
        // The preparation has to follow the cleaning, which would otherwise delete its rows or
        // reset its columns.
        if (!caso.Preparo.empty())
            d.Exec(caso.Preparo);
        TParceiro p;
        caso.Monta(p);
        Grava(p);
        EXPECT_EQ(d.Texto(caso.Consulta), caso.Esperado) << caso.Caso;
    }
}

// The writer reports back through the partner it was given: callers read the new key and whether
// the partner was found from the same object.
TEST_F(ParceiroSave, KeyAndFlagsChangeInPlace) {
    TParceiro novo;
    Base(novo).CodigoExterno = "EXT9";
    Grava(novo);
    EXPECT_EQ(novo.FilCli + novo.CodCli, "002     1");
    // Update tells an insert from an update: false for the new partner, true for the one found by
    // its document.
    EXPECT_FALSE(novo.Update);

    d.Exec(Conhecido("1"));
    TParceiro conhecido;
    PorDocumento(conhecido);
    // The reference points into the partner's list, so the number given during the write can be
    // read from it afterwards. A known partner can have a new address: its own flag stays false.
    TEndereco& a = NovoEndereco(conhecido, 1310100);
    Grava(conhecido);
    EXPECT_EQ(conhecido.FilCli + conhecido.CodCli, "001    42");
    EXPECT_TRUE(conhecido.Update);
    EXPECT_EQ(a.NumEnd, 1);
    EXPECT_FALSE(a.Update);
}

// Writes one new and one known partner under a settings file, to show that the two log texts take
// their names from different entries.
TEST_F(ParceiroSave, ProgramNameOfTheSettings) {
    // The array must be writable, because mkstemp replaces the six X with the characters of the
    // real file name.
    char caminho[] = "/tmp/parceiro_fiscora_XXXXXX";
    const int fd = ::mkstemp(caminho);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the settings are read.
    std::ofstream(caminho) << "[Parceiro]\nNomePontoDeVenda=Loja\nNomeCheckout=Caixa\n";
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, caminho, 1);
    // The variable has to name the file before this call, and both writes have to come after it.
    TConfiguracaoFiscora::Recarrega();

    TParceiro novo;
    Base(novo).CodigoExterno = "EXT9";
    Grava(novo);
    d.Exec(Conhecido("1"));
    TParceiro conhecido;
    PorDocumento(conhecido);
    Grava(conhecido);
    // Sorting by the text puts "Alteração" before "Inclusão" whatever the order of writing. The
    // new partner is logged with "Loja" and the changed one with "Caixa", where the cases above
    // show "PDV" for both.
    EXPECT_EQ(d.Texto("SELECT string_agg(msglog, ';' ORDER BY msglog) FROM tl_cli"),
              "Alteração de Parceiro via Caixa;Inclusão de Parceiro via Loja");

    ::unlink(caminho);
    // The variable still names the file just deleted, so the environment is prepared again before
    // the next test relies on it.
    PreparaAmbienteDocumentos();
}

} // namespace
