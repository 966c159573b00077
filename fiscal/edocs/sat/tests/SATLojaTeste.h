#pragma once

#include "fiscal/edocs/sat/KVUAutenticadorSAT.h"
#include "fiscal/edocs/sat/KVUCanceladorSAT.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/tests/LojaTeste.h"
#include "platform/devices/tests/support/SATStandInTest.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/xml/TXMLDocument.h"
#include "platform/xml/TXMLSigner.h"

#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace satteste {

// Ends with a slash, since callers append a bare file name to it.
inline const std::string Dados = std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/sat/tests/data/";
inline constexpr const char* Emitente = "11222333000181";
inline constexpr int Serie1 = 900004019;
inline constexpr int Serie2 = 900004020;

// Returns the exception's text, or a marker when nothing was thrown, so a missing exception shows
// up as an ordinary text mismatch.
inline std::string Erro(const std::function<void()>& pChamada) {
    try {
        pChamada();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(sem erro)";
}

// A signed copy of a checked-in CF-e, signed as a device would.
inline std::string Assina(const std::string& pArquivo) {
    TXMLDocument doc = TXMLDocument::Parse(ReadFileBytes(Dados + pArquivo));
    const korvel::test::TestCertificates& c = korvel::test::TestCertificates::Get();
    const TXMLSigner signer = TXMLSigner::FromPkcs12File(c.CompanyPkcs12, c.CompanyPkcs12Password);
    // The signature covers infCFe, the first child of that name without a namespace, not the root
    // element.
    signer.SignElement(doc, doc.DocumentElement().FirstElementNS("infCFe", ""));
    return doc.SaveToText();
}

// A migrated store, the issuer's company with complete mail settings in the middleware configuration, two
// devices whose libraries are the stand-in (C:\SAT\SAT.dll and C:\D\SAT\SAT.dll) and a fiscora.ini with the
// software house; the test runs in the stand-in's folder.
class SATLoja : public LojaMigrada {
protected:
    void SetUp() override {
        LojaMigrada::SetUp();
        FAnterior = GetCurrentDir();
        // The old folder is saved first because TearDown has to return to it. A failure here ends
        // SetUp, and the test body does not run.
        ASSERT_EQ(::chdir(StandIn.Folder().c_str()), 0);
        Biblioteca1 = StandIn.Install("SAT/SAT.dll");
        Biblioteca2 = StandIn.Install("D/SAT/SAT.dll");
        WriteFileBytes(StandIn.Folder() + "fiscora.ini",
                       "[Caminhos]\nRaizUnidade=" + StandIn.Folder() +
                           "\n[Desenvolvedor]\nCNPJ=22333444000155\n[Email]\nDominioInterno=loja.com.br\n"
                           "CaixaTeste=teste@loja.com.br\n");
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable, (StandIn.Folder() + "fiscora.ini").c_str(), 1);
        // The variable has to name the file before this reload, otherwise the software house's
        // CNPJ that the CF-e needs would not be read.
        TConfiguracaoFiscora::Recarrega();

        auto cfg = std::make_unique<TCfgMiddleware>();
        auto e = std::make_unique<TCfgEmpresa>();
        e->CNPJ = Emitente;
        e->PathSalvar = StandIn.Folder() + "Arquivos";
        TCfgEmail* email = e->Email.Get();
        email->Host = "127.0.0.1";
        email->Porta = 1;
        email->Usuario = "loja";
        email->Senha = "Senha-Mail-48";
        email->Endereco = "nfe@loja.com.br";
        cfg->ListaCfgEmpresa.push_back(std::move(e));
        GetMiddleware().SetConfig(std::move(cfg));
        GetMiddleware().SetIni(std::make_unique<TIniMiddleware>());

        // The order matters: Sats[0] is Serie1 with Biblioteca1 and Sats[1] is Serie2 with
        // Biblioteca2, and the tests switch devices on and off by these indexes.
        for (int serie : {Serie1, Serie2}) {
            auto s = std::make_unique<TCfgSAT>();
            s->NumeroSerie = serie;
            s->CodigoAtivacao = "12345678";
            s->AssinaturaAC = "ASSINATURA AC";
            s->LocalDLL = serie == Serie1 ? "C:\\SAT\\SAT.dll" : "C:\\D\\SAT\\SAT.dll";
            Sats.push_back(std::move(s));
        }
        Guarda.host = db.Host() + ":" + db.Port();
        Guarda.database = db.Name();
        Guarda.usuario = db.User();
        Transacao = ReadFileBytes(Dados + "transacao_sat.xml");
        // Both operations succeed until a test calls Cenario again.
        Cenario("venda=06000\ncancelamento=07000");
    }
    void TearDown() override {
        GetMiddleware().SetIni(nullptr);
        GetMiddleware().SetConfig(nullptr);
        ::unsetenv(TConfiguracaoFiscora::EnvironmentVariable);
        // Reloads once the variable is gone, so that the settings from this test's file do not
        // reach the next test.
        TConfiguracaoFiscora::Recarrega();
        EXPECT_EQ(::chdir(FAnterior.c_str()), 0);
    }

    // The stand-in's answers; a sale sent returns the signed test CF-e, a cancellation the signed one.
    void Cenario(const std::string& pLinhas) const {
        // Both documents are written with each scenario, so pLinhas need only hold the result
        // codes.
        WriteFileBytes(StandIn.Folder() + "venda.xml", Assina("cfe_sat_venda.xml"));
        WriteFileBytes(StandIn.Folder() + "cancelamento.xml", Assina("cfe_sat_cancelamento.xml"));
        StandIn.Scenario(pLinhas + "\ncfe=" + StandIn.Folder() + "venda.xml\ncfecanc=" + StandIn.Folder() +
                         "cancelamento.xml");
    }

    // Codfil, Numecf and Codser are fixed, and Cancela uses the same three, so the sale number
    // alone tells rows apart. Sats is handed over by address and must outlive the object.
    std::unique_ptr<TAutenticadorSAT> Autenticador(int pNumnot, const std::string& pXML) {
        auto a = std::make_unique<TAutenticadorSAT>();
        a->Codfil = "001";
        a->Numecf = "003";
        a->Codser = "1";
        a->Numnot = pNumnot;
        a->XMLTransacao = pXML;
        a->SetListaCfgSAT(&Sats);
        a->GuardaLocal = Guarda;
        return a;
    }
    // Builds a fresh authenticator for each call, so a repeated sale has to find its earlier
    // result in the database and not in the object.
    TRetornoAutenticaSAT Autentica(int pNumnot) { return Autenticador(pNumnot, Transacao)->Autentica(); }

    TRetornoCancelaSAT Cancela(int pNumnot) {
        TCanceladorSAT c;
        c.Codfil = "001";
        c.Numecf = "003";
        c.Codser = "1";
        c.Numnot = pNumnot;
        c.ListaCfgSAT = &Sats;
        c.GuardaLocal = Guarda;
        return c.Cancela();
    }

    // pColuna goes into the SQL as it stands, so it has to be a column name written in the test.
    // The filter is on gua_numnot alone, which needs a sale number to have just one row.
    std::string Coluna(const std::string& pColuna, int pNumnot) {
        return Texto("SELECT " + pColuna + " FROM guarda WHERE gua_numnot = " + std::to_string(pNumnot));
    }
    int Linhas() { return Inteiro("SELECT count(*) FROM guarda"); }
    int Emails() { return Inteiro("SELECT count(*) FROM email"); }

    korvel::test::TSATStandIn StandIn;
    std::string Biblioteca1, Biblioteca2;
    TListaCfgSAT Sats;
    TIniGuardaLocal Guarda;
    std::string Transacao;

private:
    std::string FAnterior;
};

} // namespace satteste
