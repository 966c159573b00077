#include "fiscal/edocs/api/tests/NFeAPITeste.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "platform/dfe/AccessKey.h"
#include "platform/rtl/TDateTime.h"

#include <functional>
#include <map>

using namespace nfeapiteste;
using korvel::test::TSefazCenario;

namespace {

void Troca(std::string& s, const std::string& de, const std::string& para) {
    const size_t p = s.find(de);
    ASSERT_NE(p, std::string::npos) << de;
    s.replace(p, de.size(), para);
}

// The state services answer as a state that keeps what it authorised. The sends wait three seconds: a hung send
// waits them out, and an answered one (the stand-in checks each message with outside tools before it answers)
// stays well within them on a loaded machine, where one second was not enough.
class EnvioEmDuvida : public TNFeAPI {
protected:
    void SetUp() override {
        TNFeAPI::SetUp();
        sefaz.Estado(true);
        empresa->WebService->TimeOutNFe = 3;
        empresa->WebService->TimeOutNFCe = 3;
    }

public:
    // The key of the test note with this number, model and emission form.
    static std::string Chave(int n, const char* pModelo, int pTpEmis) {
        return TChaveNFe::Gerar(35, 24, 3, CNPJ, std::stoi(pModelo), 1, n, pTpEmis, 20240315).Chave();
    }
    // The test note under its own key; off line (9) with its contingency entry.
    static std::string NotaComChave(int n, const char* pModelo, int pTpEmis = 1) {
        std::string xml = Nota(n, pModelo, pTpEmis);
        const std::string chave = Chave(n, pModelo, pTpEmis);
        Troca(xml, "NFe35240311222333000181550010000012341202403150", "NFe" + chave);
        Troca(xml, "<cDV>0</cDV>", "<cDV>" + chave.substr(43) + "</cDV>");
        if (pTpEmis == 9)
            Troca(xml, "</verProc>",
                  "</verProc><dhCont>2024-03-15T10:31:00-03:00</dhCont><xJust>Sem comunicacao com a SEFAZ</xJust>");
        return xml;
    }
    void JanelaSVC(bool pAberta) {
        empresa->WebService->UtilizarSVCNFe = pAberta;
        empresa->WebService->UtilizarSVCNFeHoras = 2;
        empresa->WebService->DataInicioSVCNFe = Now();
    }
    std::string Coluna(int n, const std::string& pColuna) {
        return Texto("SELECT coalesce(" + pColuna + "::text, '') FROM guarda WHERE gua_numnot = " + N(n));
    }
    // The send followed by a hung answer: the state authorised the note, the store never heard it; the query
    // after it fails too.
    void SemResposta() {
        sefaz.Roteiro("NFeAutorizacao", {{.Pendura = true, .Efetiva = true}});
        sefaz.Cenario("NFeConsultaProtocolo", {.Derruba = true});
    }
};

} // namespace

// Every path of a send whose outcome is in doubt ends with one authorised key per number, at the state and in
// the vault, with each XML kept; the table of the note is this one.
TEST_F(EnvioEmDuvida, UmaChaveAutorizadaPorNumero) {
    struct Linha {
        const char* caso;
        int numero;
        const char* modelo;
        bool assincrono;
        bool svc;
        // the host's calls, with the stand-in's scenarios; the last answer
        std::function<std::unique_ptr<TAPIResult>(EnvioEmDuvida&, int)> host;
        bool err;
        TEnumAPIResultCod cod;
        std::string situacaoHost;
        std::string processa;      // ProcessaXMLs' answer
        std::string duvida;        // gua_sitduv at the end
        std::map<int, int> envios; // sends of each key, by its emission form
        int tpEmisAutorizada;
    };
    using enum TEnumAPIResultCod;
    const std::vector<Linha> linhas{
        {"NF-e síncrona autorizada sem resposta: a SVC autoriza e a primeira chave é cancelada",
         301,
         "55",
         false,
         false,
         [](EnvioEmDuvida& t, int n) {
             t.SemResposta();
             return t.Autentica(n, NotaComChave(n, "55"));
         },
         false,
         TEnumAPIResultCodNaoDefinido,
         "1",
         "",
         "C",
         {{1, 1}, {6, 1}},
         6},
        {"NF-e síncrona sem resposta e não autorizada: a SVC autoriza e a primeira chave não consta",
         306,
         "55",
         false,
         false,
         [](EnvioEmDuvida& t, int n) {
             t.sefaz.Roteiro("NFeAutorizacao", {{.Pendura = true}});
             t.sefaz.Cenario("NFeConsultaProtocolo", {.Derruba = true});
             return t.Autentica(n, NotaComChave(n, "55"));
         },
         false,
         TEnumAPIResultCodNaoDefinido,
         "1",
         "",
         "N",
         {{1, 1}, {6, 1}},
         6},
        {"NF-e assíncrona: o lote 104 com protocolo 100 não é enviado de novo",
         302,
         "55",
         true,
         false,
         [](EnvioEmDuvida& t, int n) {
             t.sefaz.Roteiro("NFeRetAutorizacao", {{.Derruba = true}});
             return t.Autentica(n, NotaComChave(n, "55"));
         },
         false,
         TEnumAPIResultCodNaoDefinido,
         "I",
         "OK",
         "",
         {{1, 1}},
         1},
        {"NF-e assíncrona: lote em processamento (105) fica em I com o recibo, que o ProcessaXMLs consulta",
         307,
         "55",
         true,
         false,
         [](EnvioEmDuvida& t, int n) {
             t.sefaz.Roteiro("NFeRetAutorizacao", {{.cStatLote = 105}, {.cStatLote = 105}, {.cStatLote = 105}});
             auto r = t.Autentica(n, NotaComChave(n, "55"));
             EXPECT_FALSE(t.Coluna(n, "gua_recibo").empty());
             return r;
         },
         false,
         TEnumAPIResultCodNaoDefinido,
         "I",
         "OK",
         "",
         {{1, 1}},
         1},
        {"NFC-e on line sem resposta: fica para o ProcessaXMLs, que recebe 204 e consulta",
         303,
         "65",
         false,
         false,
         [](EnvioEmDuvida& t, int n) {
             t.SemResposta();
             return t.Autentica(n, NotaComChave(n, "65"));
         },
         true,
         TEnumAPIResultCodNFeSefazOffline,
         "I",
         "OK",
         "",
         {{1, 2}},
         1},
        {"NFC-e em contingência off-line depois do envio sem resposta: 539 e a primeira chave",
         304,
         "65",
         false,
         false,
         [](EnvioEmDuvida& t, int n) {
             t.SemResposta();
             auto primeira = t.Autentica(n, NotaComChave(n, "65"));
             EXPECT_EQ(primeira->Controle().Cod, TEnumAPIResultCodNFeSefazOffline);
             // the host's off-line note comes signed, as it printed it
             return t.Autentica(n, Assinada(NotaComChave(n, "65", 9)));
         },
         false,
         TEnumAPIResultCodNaoDefinido,
         "I",
         "OK",
         "",
         {{1, 1}, {9, 1}},
         1},
        {"NF-e pela SVC com resposta ilegível: fica para o ProcessaXMLs, que recebe 204 e consulta",
         305,
         "55",
         false,
         true,
         [](EnvioEmDuvida& t, int n) {
             t.sefaz.Roteiro("NFeAutorizacao", {{.Corpo = "<html>erro</html>", .Efetiva = true}});
             t.sefaz.Cenario("NFeConsultaProtocolo", {.Derruba = true});
             return t.Autentica(n, NotaComChave(n, "55"));
         },
         true,
         TEnumAPIResultCodNFeSefazOffline,
         "I",
         "OK",
         "",
         {{6, 2}},
         6},
    };
    for (const Linha& l : linhas) {
        SCOPED_TRACE(l.caso);
        const int n = l.numero;
        SefazNormal();
        empresa->WebService->ProcessamentoAssincronoNFe = l.assincrono;
        JanelaSVC(l.svc);
        auto r = l.host(*this, n);
        EXPECT_EQ(r->Controle().Err, l.err) << r->Controle().Msg;
        EXPECT_EQ(r->Controle().Cod, l.cod) << r->Controle().Msg;
        EXPECT_EQ(Situacao(n), l.situacaoHost) << Coluna(n, "gua_msg");

        SefazNormal();
        EXPECT_EQ(api.ProcessaXMLs(), l.processa);

        const std::string autorizada = Chave(n, l.modelo, l.tpEmisAutorizada);
        EXPECT_EQ(sefaz.AutorizadasDoNumero(autorizada), std::vector<std::string>{autorizada});
        std::map<int, int> envios;
        for (const auto& [chave, estado] : sefaz.Chaves())
            if (chave.substr(6, 28) == autorizada.substr(6, 28))
                envios[chave[34] - '0'] = estado.Envios;
        EXPECT_EQ(envios, l.envios);
        EXPECT_EQ(Situacao(n), "1");
        EXPECT_EQ(Coluna(n, "gua_chavea"), autorizada);
        EXPECT_EQ(Coluna(n, "gua_msg"), "");
        EXPECT_EQ(Coluna(n, "gua_sitduv"), l.duvida);
        // the authorised note with its protocol, and every other key's XML beside it
        EXPECT_NE(Coluna(n, "gua_xml").find("<protNFe"), std::string::npos);
        EXPECT_NE(Coluna(n, "gua_xml").find("NFe" + autorizada), std::string::npos);
        for (const auto& [tpEmis, quantos] : l.envios) {
            const std::string outra = Chave(n, l.modelo, tpEmis);
            if (outra == autorizada)
                continue;
            EXPECT_TRUE(Coluna(n, "gua_xml_aux").find("NFe" + outra) != std::string::npos ||
                        Coluna(n, "gua_xmlduv").find("NFe" + outra) != std::string::npos)
                << outra;
        }
        if (l.duvida == "C") {
            const std::string primeira = Chave(n, l.modelo, 1);
            EXPECT_EQ(Coluna(n, "gua_chaveduv"), primeira);
            EXPECT_NE(Coluna(n, "gua_xmlduv").find("<protNFe"), std::string::npos);
            EXPECT_NE(Coluna(n, "gua_xmlcancduv").find("<cStat>135</cStat>"), std::string::npos);
            EXPECT_EQ(sefaz.Chaves()[primeira].cStat, 101);
            EXPECT_EQ(sefaz.Chaves()[primeira].cOrgaoCancelamento, "35");
        }
    }
    JanelaSVC(false);
    empresa->WebService->ProcessamentoAssincronoNFe = false;
}

// A refused cancellation of the key in doubt (its time limit passed) leaves the record telling the host both keys;
// a later run does not try again.
TEST_F(EnvioEmDuvida, CancelamentoRecusadoFicaVisivel) {
    const int n = 311;
    SemResposta();
    ASSERT_FALSE(Autentica(n, NotaComChave(n, "55"))->Controle().Err);
    SefazNormal();
    sefaz.Cenario("NFeRecepcaoEvento",
                  {.cStat = 501, .xMotivo = "Rejeicao: Prazo de cancelamento superior ao previsto"});
    const std::string resposta = api.ProcessaXMLs();
    const std::string normal = Chave(n, "55", 1), svc = Chave(n, "55", 6);
    EXPECT_NE(resposta.find(normal), std::string::npos) << resposta;
    EXPECT_NE(resposta.find(svc), std::string::npos) << resposta;
    EXPECT_EQ(Coluna(n, "gua_msg"), resposta);
    EXPECT_EQ(Coluna(n, "gua_sitduv"), "F");
    EXPECT_EQ(Situacao(n), "1");
    sefaz.LimpaPedidos();
    EXPECT_EQ(api.ProcessaXMLs(), "");
    EXPECT_TRUE(sefaz.Pedidos().empty());
}

// The key in doubt is settled as soon as the normal service answers again: by the next authorisation of the
// series, or by the query of the note. An event of a note authorised in SVC names the SVC receiver.
TEST_F(EnvioEmDuvida, ProximaAutorizacaoEConsultaResolvem) {
    SemResposta();
    ASSERT_FALSE(Autentica(321, NotaComChave(321, "55"))->Controle().Err);
    SemResposta();
    ASSERT_FALSE(Autentica(322, NotaComChave(322, "55"))->Controle().Err);
    ASSERT_EQ(Coluna(321, "gua_sitduv"), "P");
    SefazNormal();
    int cStat = 0;
    api.ConsultaNF("001", "001", "1", 321, cStat, -1);
    EXPECT_EQ(Coluna(321, "gua_sitduv"), "C");
    EXPECT_EQ(Coluna(322, "gua_sitduv"), "P");

    ASSERT_FALSE(Autentica(323, NotaComChave(323, "55"))->Controle().Err);
    EXPECT_EQ(Situacao(323), "1");
    EXPECT_EQ(Coluna(322, "gua_sitduv"), "C");
    for (int n : {321, 322})
        EXPECT_EQ(sefaz.AutorizadasDoNumero(Chave(n, "55", 1)), std::vector<std::string>{Chave(n, "55", 6)}) << n;

    std::string xmlCanc, xmlNota;
    auto r = api.CancelarNFeSefaz("001", CNPJ, "1", "001", 322, "Cancelamento de teste da nota", Now(), xmlCanc,
                                  xmlNota, "");
    EXPECT_FALSE(r->Controle().Err) << r->Controle().Msg;
    EXPECT_EQ(sefaz.Chaves()[Chave(322, "55", 6)].cOrgaoCancelamento, "91");
}
