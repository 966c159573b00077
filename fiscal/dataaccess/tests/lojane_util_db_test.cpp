/*
 * Checks the look-ups by branch and by installation: issuer, folders, middleware address, transit
 * account, cheque holder, fiscal printers, administrator and accountant. The fixture loads a demo
 * data set through a database function, and the tests then alter single columns with SQL and ask
 * the DAO again. What an unknown branch gives differs by method: null, an empty text, an object
 * with blank fields or an exception, so a caller has to know which one applies.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"

#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUConta.h"
#include "shared/domain/KVUECF.h"
#include "shared/domain/KVUParceiro.h"
#include "shared/domain/KVUPortador.h"
#include "shared/domain/KVUUnidadeDeNegocio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace {

using namespace korvel::test;

class LojaneUtil : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected names, documents and addresses in the tests come from this demo data unless
        // a test writes them itself.
        d.Exec("SELECT carrega_demo_retaguarda()");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        // The controller keeps ownership; the fixture must not delete this pointer.
        util = GetLojaneUtilDAO(con->Controlador());
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    TLojaneUtilDAO* util = nullptr;
};

TEST_F(LojaneUtil, IssuerOfABranch) {
    auto p = util->DadosEmitente("001");
    ASSERT_NE(p, nullptr);
    // The issuer is the partner with code 0 of the branch. The code is padded to six characters,
    // so the key has five blanks before the 0.
    EXPECT_EQ(p->Chave, "001     0");
    EXPECT_EQ(p->Documento, "11222333000181");
    EXPECT_EQ(p->InscricaoEstadual, "110042490114");
    EXPECT_EQ(p->RazaoSocial, "Comercial Centro Ltda");
    EXPECT_EQ(p->CodigoPais, 1058);
    EXPECT_EQ(p->TipoPessoa, TEnumTipoParceiro::TEnumTipoParceiro_Filial);
    EXPECT_EQ(p->RegimeTributario, TEnumRegimeTributario::rtRegimeNormal);
    ASSERT_EQ(p->EnderecoList().Count(), 1);
    const TEndereco& e = *p->EnderecoList().Items(0);
    EXPECT_EQ(e.Chave, "0011");
    EXPECT_EQ(e.SiglaUF, "SP");
    EXPECT_EQ(e.CodIbg, 3550308);
    EXPECT_EQ(e.Cidade, "São Paulo");
    // The postal code is held as a number, so a leading zero is lost and seven digits remain.
    EXPECT_EQ(e.CEP, 1010000);
    EXPECT_EQ(e.Logradouro, "Rua Direita");
    EXPECT_EQ(e.Pais, "BRASIL");
    EXPECT_EQ(e.CodPai, 1058);
    EXPECT_EQ(e.TipoLogradouro, "Rua");
    EXPECT_EQ(e.Telefone(), "1132221000");
    EXPECT_EQ(e.InsMun, "12345");

    EXPECT_EQ(util->DadosEmitente("009"), nullptr);
    // A branch without its own partner row gives no issuer.
    d.Exec("INSERT INTO TD_FIL (CODFIL, NOMFIL) VALUES ('002', 'Sem parceiro')");
    EXPECT_EQ(util->DadosEmitente("002"), nullptr);
}

TEST_F(LojaneUtil, IssuerTelephoneAndRegime) {
    struct Caso {
        // The first three fields hold SQL literals with their own quotes, which lets a case pass
        // NULL through the same string.
        const char* Numfon;
        const char* Regtri;
        const char* Trisim;
        const char* Telefone;
        TEnumRegimeTributario Regime;
    };
    // An eight-digit number gets the area code 11 in front, a ten-digit one stays as it is, and a
    // blank or null one gives an empty text, not a bare area code. REGTRI 'N' gives the normal
    // regime whatever TRISIM says; a null REGTRI counts as Simples Nacional, and 'O' in TRISIM
    // makes a difference only beside 'S'.
    const Caso casos[] = {
        {"'32221000'", "'S'", "'O'", "1132221000", TEnumRegimeTributario::rtSimplesNacionalEx},
        {"'1132221000'", "'S'", "NULL", "1132221000", TEnumRegimeTributario::rtSimplesNacional},
        {"'   '", "'N'", "'O'", "", TEnumRegimeTributario::rtRegimeNormal},
        {"NULL", "NULL", "NULL", "", TEnumRegimeTributario::rtSimplesNacional},
    };
    for (const Caso& c : casos) {
        d.Exec(std::string("UPDATE TD_FIL SET NUMFON = ") + c.Numfon + ", REGTRI = " + c.Regtri +
               ", TRISIM = " + c.Trisim + " WHERE CODFIL = '001'");
        auto p = util->DadosEmitente("001");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->EnderecoList().Items(0)->Telefone(), c.Telefone) << c.Numfon;
        EXPECT_EQ(p->RegimeTributario, c.Regime) << c.Regtri << " " << c.Trisim;
    }
}

// With the second argument true the issuer's data come from the settings file, while the partner
// and address keys remain those of the branch, so code that relies on the keys works the same.
TEST_F(LojaneUtil, BetaIssuerIsTheSettingsRecordUnderTheBranchKey) {
    // The process id keeps test processes that run at the same time from sharing one file.
    const std::string arquivo = TempDirectory() + "fiscora_beta_" + std::to_string(::getpid()) + ".ini";
    {
        // The block closes the stream, which flushes the text to disk before the settings are
        // read.
        std::ofstream f(arquivo);
        f << "[EmpresaBeta]\nCNPJ=99888777000166\nInscricaoEstadual=ISENTO\n"
             "RazaoSocial=Casa de Software Ltda\nNomeFantasia=Casa\n"
             "InscricaoMunicipal=777\nUF=PR\nCodigoIBGE=4106902\n"
             "Cidade=Curitiba\nTelefone=4133334444\nCEP=80010-000\n"
             "Logradouro=Rua XV\nNumero=15\nComplemento=\n"
             "Bairro=Centro\n";
    }
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable, arquivo.c_str(), 1);
    // The settings are held in memory, so the new path takes effect only after this reload.
    TConfiguracaoFiscora::Recarrega();
    auto p = util->DadosEmitente("001", true);
    ::unsetenv(TConfiguracaoFiscora::EnvironmentVariable);
    // The previous settings are restored before the first assertion, because ASSERT_NE leaves the
    // test at once and later tests would otherwise see the beta company.
    TConfiguracaoFiscora::Recarrega();
    std::remove(arquivo.c_str());

    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Chave, "001     0");
    EXPECT_EQ(p->Documento, "99888777000166");
    EXPECT_EQ(p->InscricaoEstadual, "ISENTO");
    EXPECT_EQ(p->RazaoSocial, "Casa de Software Ltda");
    EXPECT_EQ(p->NomeFantasia, "Casa");
    EXPECT_EQ(p->TipoPessoa, TEnumTipoParceiro::TEnumTipoParceiro_Filial);
    const TEndereco& e = *p->EnderecoList().Items(0);
    EXPECT_EQ(e.Chave, "0011");
    EXPECT_EQ(e.SiglaUF, "PR");
    EXPECT_EQ(e.CodIbg, 4106902);
    // The hyphen of "80010-000" is dropped when the code becomes a number.
    EXPECT_EQ(e.CEP, 80010000);
    EXPECT_EQ(e.Telefone(), "4133334444");
    // The country's spelling tells the two sources apart: the demo data give "BRASIL", the beta
    // record "Brasil".
    EXPECT_EQ(e.Pais, "Brasil");
    EXPECT_EQ(e.TipoLogradouro, "");
}

TEST_F(LojaneUtil, BranchLookUps) {
    EXPECT_EQ(util->CNPJ("001"), "11222333000181");
    EXPECT_EQ(util->CNPJ("009"), "");
    EXPECT_EQ(util->UFLOJA("001"), "SP");
    EXPECT_EQ(util->GetCodFil("11222333000181"), "001");
    EXPECT_TRUE(util->ExisteFilial("001"));
    EXPECT_FALSE(util->ExisteFilial("009"));

    struct Caso {
        const char* Patnfe;
        const char* Pasta;
        const char* PastaXML;
    };
    // A closing slash is added unless there is one already. The XML folder is empty when the path
    // is null or blank, whereas GetPathNFe still returns the slash, after any blanks, so "/" must
    // not be taken for a configured folder.
    for (const Caso& c :
         {Caso{"NULL", "/", ""}, Caso{"'  '", "  /", ""}, Caso{"'/srv/nfe'", "/srv/nfe/", "/srv/nfe/xml/"},
          Caso{"'/srv/nfe/'", "/srv/nfe/", "/srv/nfe/xml/"}}) {
        d.Exec(std::string("UPDATE TD_FIL SET PATNFE = ") + c.Patnfe + " WHERE CODFIL = '001'");
        EXPECT_EQ(util->GetPathNFe("001"), c.Pasta);
        EXPECT_EQ(util->GetPathNFeXML("001"), c.PastaXML);
    }

    // An unknown branch gives a record with an empty address, so the caller must test IP before
    // connecting.
    EXPECT_EQ(util->GetDadosConexaoMiddleware("009").IP, "");
    d.Exec("UPDATE TD_FIL SET IP_MIDDLE = '10.0.0.5', PORTA_MIDDLE = 8088, FILTRN = '001', SEQTRN = '77', "
           "TIPTRN = 'G', CTR_CC = 'UN1' WHERE CODFIL = '001'");
    const auto mw = util->GetDadosConexaoMiddleware("001");
    EXPECT_EQ(mw.IP, "10.0.0.5");
    EXPECT_EQ(mw.Porta, 8088);
    auto conta = util->GetContaTransito("001");
    // The account carries its parts, such as sequence and type, but its key stays empty.
    EXPECT_EQ(conta->Chave, "");
    EXPECT_EQ(conta->Sequencia, "77");
    EXPECT_EQ(conta->Tipo, TEnum::TipoContaFromStr("G"));
    // The account object is returned even for an unknown branch, with blank fields, whereas the
    // business unit below comes back null.
    EXPECT_EQ(util->GetContaTransito("009")->Filial, "");
    EXPECT_EQ(util->GetUnidadeDeNegocioFaturamento("001")->Chave, "UN1");
    EXPECT_EQ(util->GetUnidadeDeNegocioFaturamento("009"), nullptr);

    auto portador = util->GetPortadorRetiradaCheque("001");
    EXPECT_EQ(portador->Codigo, 3);
    EXPECT_EQ(portador->TipoPortador, TEnum::TipoPortadorFromStr("C"));
    // A branch without a holder still gives an object, with code 0 and the type tpPortadores; an
    // unknown branch throws instead.
    d.Exec("UPDATE TD_FIL SET PORRET = NULL WHERE CODFIL = '001'");
    portador = util->GetPortadorRetiradaCheque("001");
    EXPECT_EQ(portador->Codigo, 0);
    EXPECT_EQ(portador->TipoPortador, TEnumTipoPortador::tpPortadores);
    try {
        util->GetPortadorRetiradaCheque("009");
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Filial não localizada. [PersisteRetiradaCheque]");
    }
}

TEST_F(LojaneUtil, FiscalPrinterAndInstallation) {
    // Printer 003 has no holder, serial or business unit, to show the null side of the look-ups.
    d.Exec("INSERT INTO TD_ECF (CODTAB, FILECF, NUMECF, PORECF, VQ7T_HOMOL, SERECF, CODCTR) VALUES "
           "(1, '001', '002', 41, 'T', 'BE0001', 'UN2'), (2, '001', '003', NULL, 'F', NULL, NULL)");
    auto ecf = util->DadosECF("001", "002");
    ASSERT_NE(ecf, nullptr);
    EXPECT_EQ(ecf->Chave, "001002");
    // The holder comes from PORECF, a column that this look-up does fill in.
    EXPECT_EQ(ecf->Portador->Codigo, 41);
    EXPECT_TRUE(ecf->EmHomologacao);
    EXPECT_FALSE(util->DadosECF("001", "003")->EmHomologacao);
    EXPECT_EQ(util->DadosECF("001", "009"), nullptr);
    EXPECT_EQ(util->NumeroSerieECF("001", "002"), "BE0001");
    EXPECT_EQ(util->NumeroSerieECF("001", "009"), "");
    // This look-up takes the printer number without a branch.
    EXPECT_EQ(util->GetUnidadeDeNegocioECF("002")->Chave, "UN2");
    EXPECT_EQ(util->GetUnidadeDeNegocioECF("003"), nullptr);

    // Has no WHERE and adds no row, so it relies on the one loaded in SetUp.
    d.Exec("UPDATE KV_IDF SET CODLOJ = '001'");
    EXPECT_EQ(util->GetCodLoj(), "001");
    EXPECT_EQ(util->GetQualDono(), d.Texto("SELECT QUALDONO() FROM DUAL"));
    // The clock moves on, so a lower bound is tested instead of an exact value.
    EXPECT_GT(util->GetAgora().Val, 40000);
    // The administrator and the accountant come through the user and partner DAOs.
    d.Exec("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, NOMUSU) VALUES ('001', '000001', 'ADMIN', 'Administrador');"
           "UPDATE KV_IDF SET USUADM = 'ADMIN'");
    // USUADM holds the user's short name from APEUSU, and the key returned is built from branch
    // and code: '001' and '000001'. A name without a user throws instead of giving null.
    EXPECT_EQ(util->GetUsuario()->Chave, "001000001");
    d.Exec("UPDATE KV_IDF SET USUADM = 'NINGUEM'");
    EXPECT_THROW(util->GetUsuario(), TKorvelException);
    d.Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI) VALUES ('001', '     9', 'Contábil Ltda');"
           "UPDATE TD_FIL SET FILCNT = '1', CODCNT = '9' WHERE CODFIL = '001'");
    // The branch stores the accountant as '1' and '9', unpadded. The DAO has to bring them to
    // '001' and '     9' before the partner can be found.
    auto contador = util->DadosContador("001");
    ASSERT_NE(contador, nullptr);
    EXPECT_EQ(contador->Chave, "001     9");
    EXPECT_EQ(contador->RazaoSocial, "Contábil Ltda");
    EXPECT_EQ(util->DadosContador("009"), nullptr);
}

} // namespace
