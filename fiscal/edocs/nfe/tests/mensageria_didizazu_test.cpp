/*
 * Checks the factory that hands out message routes, and the DidizAzu route, which delivers a note
 * and a print request as files in a folder. The sending tests register a company, get a route for
 * a folder, add a note and call EnviarNF, then compare the files byte for byte. The company has to
 * exist before addNFe, because that call looks up the issuer's CNPJ and throws when it finds none.
 */
#include "fiscal/edocs/nfe/KVUFabricaMensageriaDFe.h"
#include "fiscal/edocs/nfe/KVUMensageriaDFe.h"
#include "fiscal/edocs/nfe/tests/MensageriaTeste.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"

using namespace mensageriateste;

namespace {

class Mensageria : public TAmbiente {
protected:
    std::unique_ptr<TMensageriaDFe> Emissor(const std::string& pasta) {
        return TFabricaMensageriaDFe::ObterInstancia().GetMensageriaDfe(TEnumMensageriaDfe::TEnumMensageriaDfe_DidizAzu,
                                                                        pasta);
    }
    // The test note issued by CNPJ 123, series 1, number 45.
    static std::string Nota123() {
        // Goes with Empresa("123"), so that addNFe finds the CNPJ written here. rfReplaceAll
        // changes the tag wherever it occurs, while the empty flags below change just the first
        // nNF.
        std::string n = StringReplace(Nota(), "<CNPJ>11222333000181</CNPJ>", "<CNPJ>123</CNPJ>", rfReplaceAll);
        n = StringReplace(n, "<nNF>1234</nNF>", "<nNF>45</nNF>", {});
        return n;
    }
};

} // namespace

TEST_F(Mensageria, FabricaETiposDeEmissao) {
    auto& fabrica = TFabricaMensageriaDFe::ObterInstancia();
    EXPECT_EQ(&fabrica, &TFabricaMensageriaDFe::ObterInstancia());
    // A value the factory does not know gives nullptr and no exception, so a caller has to test
    // the result.
    EXPECT_EQ(fabrica.GetMensageriaDfe(static_cast<TEnumMensageriaDfe>(7), Pasta()), nullptr);
    auto m = fabrica.GetMensageriaDfe(TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware, "");
    ASSERT_NE(m, nullptr);

    struct Caso {
        char digito;
        TEnumTipoEmissao tipo;
    } casos[] = {{'1', TEnumTipoEmissao::TEnumTipoEmissao_Normal},
                 {'6', TEnumTipoEmissao::TEnumTipoEmissao_SVCAN},
                 {'7', TEnumTipoEmissao::TEnumTipoEmissao_SVCRS},
                 {'9', TEnumTipoEmissao::TEnumTipoEmissao_OffLine}};
    for (const Caso& c : casos) {
        std::string chave = "35240311222333000181550010000012341202403150";
        // Index 34 follows state (2), year and month (4), CNPJ (14), model (2), series (3) and
        // number (9), which add up to 34. The last digit of the key stays as it was, so the lookup
        // has to work without checking it.
        chave[34] = c.digito;
        EXPECT_EQ(m->GetTipoEmissaoFromChaveDeAcesso(chave), c.tipo) << c.digito;
    }
    EXPECT_EQ(Erro([&] { m->GetTipoEmissaoFromChaveDeAcesso("    "); }), "Chave de Acesso não informada.");
}

TEST_F(Mensageria, AddNFe) {
    Empresa();
    auto m = std::unique_ptr<TMensageriaDFe>(TFabricaMensageriaDFe::ObterInstancia().GetMensageriaDfe(
        TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware, ""));
    // Text that is no XML gives false and leaves the route without a note; an unknown CNPJ, at the
    // end of this test, throws instead.
    EXPECT_FALSE(m->addNFe("<isto não é XML"));
    EXPECT_EQ(m->NFe(), nullptr);
    EXPECT_EQ(m->XMLNota(), "");
    ASSERT_TRUE(m->addNFe(Nota()));
    const std::string segunda = StringReplace(Nota(), "<nNF>1234</nNF>", "<nNF>1235</nNF>", {});
    ASSERT_TRUE(m->addNFe(segunda));
    // The route holds one note at a time: the second addNFe replaces 1234 by 1235 instead of
    // appending it.
    EXPECT_EQ(m->ACBrNFe().NotasFiscais.Count(), 1);
    EXPECT_EQ(m->NFe()->NFe().Ide.nNF, 1235);
    EXPECT_EQ(m->XMLNota(), segunda);
    EXPECT_FALSE(m->NFeContingencia());
    ASSERT_NE(m->CfgEmpresa, nullptr);
    EXPECT_EQ(m->CfgEmpresa->CNPJ, CNPJ);

    const std::string outro = StringReplace(Nota(), "<CNPJ>11222333000181</CNPJ>", "<CNPJ>99888777000166</CNPJ>", {});
    EXPECT_EQ(Erro([&] { m->addNFe(outro); }), "CNPJ não encontrado!");
}

TEST_F(Mensageria, EmissorEntregaNotaEPedidoDeImpressao) {
    Empresa("123");
    auto m = Emissor(Pasta() + "troca");
    ASSERT_TRUE(m->addNFe(Nota123()));
    // A failed validation does not stop the send below. rfind with position 0 is a starts-with
    // test.
    EXPECT_EQ(m->AssinarValidarNF().rfind("**ABORTE** ERRO VALIDACAO:", 0), 0u) << "CNPJ 123 is no valid CNPJ";
    int cStat = 0;
    EXPECT_EQ(m->EnviarNF(1, false, cStat), "OK");
    EXPECT_EQ(cStat, 100);
    const std::string base = Pasta() + "troca/";
    // The name joins the CNPJ padded to 14 digits, the series to 3 and the number to 9: 123, 1 and
    // 45 give 00000000000123, 001 and 000000045.
    const std::string nota = ReadFileBytes(base + "nf00000000000123001000000045.xml");
    // Guards the size() - 2 below, which would wrap around on a shorter file.
    ASSERT_GE(nota.size(), 2u);
    EXPECT_EQ(nota.substr(nota.size() - 2), "\r\n");
    EXPECT_EQ(nota.find('\n'), nota.size() - 1) << "one line";
    EXPECT_EQ(nota.find("Id=\"NFe"), std::string::npos);
    EXPECT_EQ(nota.find("<cNF>"), std::string::npos);
    EXPECT_NE(nota.find("<infNFe versao=\"4.00\" >"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(base + "imp00000000000123001000000045.erp"),
              "<versao>1.00\r\n<cnpj>00000000000123\r\n<serie>001\r\n<nnf>000000045\r\n");
    EXPECT_EQ(m->GetChaveAcessoAutorizacao(), "");
    EXPECT_EQ(Erro([&] {
                  std::string r;
                  m->ServicoOnLine("123", TEnumTipoEmissao::TEnumTipoEmissao_Normal, TEnumModeloDocumento::mdNFe, r,
                                   -1);
              }),
              "Operação não implementada: ServicoOnLine");
}

TEST_F(Mensageria, PedidoDeImpressaoComImpressoraEmWindows1252) {
    Empresa("123").DANFEImpressora = "Balcão";
    auto m = Emissor(Pasta());
    ASSERT_TRUE(m->addNFe(Nota123()));
    int cStat = 0;
    EXPECT_EQ(m->EnviarNF(1, false, cStat), "OK");
    // The "ã" is one byte in Windows-1252 and two in UTF-8, hence the conversion. The impressora
    // line comes last and is left out when the company names no printer, as in the test above.
    EXPECT_EQ(ReadFileBytes(Pasta() + "imp00000000000123001000000045.erp"),
              "<versao>1.00\r\n<cnpj>00000000000123\r\n<serie>001\r\n<nnf>000000045\r\n<impressora>" +
                  Utf8ToWin1252("Balcão") + "\r\n");
}

TEST_F(Mensageria, NotaDeixadaAntesNaoESobrescrita) {
    Empresa("123");
    const std::string arquivo = Pasta() + "nf00000000000123001000000045.xml";
    WriteFileBytes(arquivo, "nota anterior, ainda não lida pelo emissor");
    auto m = Emissor(Pasta());
    ASSERT_TRUE(m->addNFe(Nota123()));
    // 7 is a marker: a send that fails on the rename must leave the caller's cStat alone and write
    // no print request for a note it did not deliver.
    int cStat = 7;
    EXPECT_EQ(m->EnviarNF(1, false, cStat),
              "**ABORTE** ERRO ENVIO DIDIZAZU: Erro ao renomear arquivo temporário da NF-e.");
    EXPECT_EQ(cStat, 7);
    EXPECT_EQ(ReadFileBytes(arquivo), "nota anterior, ainda não lida pelo emissor");
    EXPECT_FALSE(std::filesystem::exists(Pasta() + "imp00000000000123001000000045.erp"));
}

TEST_F(Mensageria, PastaQueNaoPodeSerCriada) {
    // a folder below a plain file cannot exist
    WriteFileBytes(Pasta() + "arquivo", "x");
    // The folder is checked when the route is obtained, so the error comes before any note is
    // added.
    EXPECT_EQ(Erro([&] { Emissor(Pasta() + "arquivo/sub"); }), "Diretório para gravação inválido.");
}
