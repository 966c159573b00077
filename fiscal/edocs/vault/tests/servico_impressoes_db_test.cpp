// Document printing on the private CUPS scheduler and a real store, from a plain program without a Qt
// application: the report layer draws on its own thread.
#include "fiscal/edocs/vault/KVUGeradorDANFE.h"
#include "fiscal/edocs/vault/KVUServicoImpressoesNFe.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUEventoNfe.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/tests/GuardaTeste.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/TaskPool.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/CupsTestScheduler.h"
#include "platform/testsupport/RunProgram.h"

#include <QCoreApplication>
#include <QThread>
#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

using namespace korvel::test;
namespace fs = std::filesystem;

namespace {

// The issuer of the test notes. The same 14 digits stand at positions 7 to 20 of kChave, so the
// key, the company settings and the expected messages agree.
constexpr const char* kCNPJ = "11222333000181";
// The 44-digit access key of nfeproc_autorizada.xml. It holds model 55, series 001 and number
// 000001234, the values that the log tags and the replaced <nNF> refer to.
const std::string kChave = "35240311222333000181550010000012341202403150";
// kChave in eleven groups of four digits, the form the printed page shows; a search for the
// ungrouped key would not find this text.
const std::string kChaveEmGrupos = "3524 0311 2223 3300 0181 5500 1000 0012 3412 0240 3150";

// Reads from the source tree by absolute path, because the fixture moves the working directory to
// a temporary folder.
std::string Dados(const std::string& nome) {
    return ReadFileBytes(std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/vault/tests/data/" + nome);
}

// Replaces the first occurrence alone, on a copy. A text that is not found marks the test as
// failed but does not stop it, and the input comes back unchanged.
std::string Substitui(std::string s, const std::string& de, const std::string& para) {
    const auto at = s.find(de);
    EXPECT_NE(at, std::string::npos) << de;
    return at == std::string::npos ? s : s.replace(at, de.size(), para);
}

// Turns a thrown message into a value to compare. When nothing is thrown the result is "(nada)",
// which matches no expected message, so a missing refusal fails the comparison.
template <class F> std::string Mensagem(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nada)";
}

// The first page of a PDF as a PNG under the build folder's screenshots/, for a reader to look at.
void Screenshot(const std::string& pdf, const std::string& nome) {
    fs::create_directories(KORVEL_BINARY_DIR "/screenshots");
    // With -singlefile the tool adds no page number, so the picture is exactly nome plus ".png".
    EXPECT_EQ(RunProgram({"pdftoppm", "-r", "100", "-png", "-singlefile", "-f", "1", pdf,
                          KORVEL_BINARY_DIR "/screenshots/" + nome})
                  .ExitCode,
              0);
}

// The text of a PDF, read by an independent tool.
std::string TextoPDF(const std::string& arquivo) {
    // The final "-" sends the text to standard output, and -layout keeps columns side by side as
    // on the page. The exit code is not looked at: a PDF that cannot be read shows up as expected
    // text not found.
    return RunProgram({"pdftotext", "-layout", arquivo, "-"}).Output;
}

// Gives each test its own folder as working directory, a company in the global middleware and a
// service on the base fixture's store. Tests change the settings through empresa while the service
// is in use, and the next call works with the new values.
class ServicoImpressoes : public GuardaTeste {
protected:
    void SetUp() override {
        // The base comes first because con and dao, handed to the service below, are its members.
        GuardaTeste::SetUp();
        FAntes = fs::current_path();
        fs::current_path(Pasta());
        // The templates are copied so that a test can delete one without touching the source tree.
        fs::copy(std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/vault/Report", Pasta() + "Report");
        std::ofstream(Pasta() + "fiscora.ini") << "[Impressao]\r\nTentativasInstalacao=1\r\nPausaInstalacaoMs=10\r\n";
        setenv("KORVEL_FISCORA_SETTINGS", (Pasta() + "fiscora.ini").c_str(), 1);
        setenv("CUPS_SERVER", CupsSchedulers::Get().Local.c_str(), 1);
        // A null server drops the name CUPS keeps for this thread, so that the next use reads
        // CUPS_SERVER again. It must follow the setenv.
        cupsSetServer(nullptr);

        auto cfg = std::make_unique<TCfgMiddleware>();
        auto e = std::make_unique<TCfgEmpresa>();
        e->CNPJ = kCNPJ;
        e->Certificado->Caminho = Pasta() + "certificado.pfx";
        e->Certificado->Senha = "senha-do-certificado";
        TCfgImpressaoNFe& i = *e->ImpressaoNFe.Get();
        i.PathPDF = Pasta() + "PDF";
        i.Impressora = "BOBINA";
        i.NumeroVias = 1;
        i.WebSite = "www.loja.com.br";
        // A plain pointer taken before the move. Moving the unique_ptr does not move the company,
        // so it stays valid until TearDown clears the configuration that owns it.
        empresa = e.get();
        cfg->ListaCfgEmpresa.push_back(std::move(e));
        GetMiddleware().SetConfig(std::move(cfg));
        auto ini = std::make_unique<TIniMiddleware>();
        // The tests follow the steps of the print and PDF tasks through the lines they leave in
        // the log.
        ini->GerarTrace = true;
        GetMiddleware().SetIni(std::move(ini));

        servico.SetDB(con.get());
        servico.SetGuardaDAO(dao.get());
        servico.SetCNPJ(kCNPJ);
    }
    void TearDown() override {
        // Tasks still in the pool look up the company's configuration, so they must end before the
        // configuration is cleared and the folder goes away.
        TTaskPool::Default().WaitIdle();
        GetMiddleware().SetIni(nullptr);
        GetMiddleware().SetConfig(nullptr);
        unsetenv("KORVEL_FISCORA_SETTINGS");
        // The working directory leaves the temporary folder before FPasta, a member destroyed
        // after TearDown, is released.
        fs::current_path(FAntes);
    }
    // Callers append names directly, as in Pasta() + "PDF", so the path has to end in a separator.
    std::string Pasta() const { return FPasta.Path(); }

    // An authorised NF-e of the vault, waiting for automatic printing.
    std::unique_ptr<TGuarda> Autorizada(int numnot, const std::string& protocolo = "135240000012345") {
        auto g = NotaTeste(numnot);
        g->ModeloFiscal = TEnumModeloDocumento::mdNFe;
        g->Situacao = TEnumSituacaoGuarda::sgEnviado;
        // Every row gets the same XML whatever its numnot, so their PDFs share the file name built
        // on kChave. The row number shows up in messages and log tags instead.
        g->XMLSefaz = Dados("nfeproc_autorizada.xml");
        g->Protocolo = protocolo;
        g->Canhoto = "EMISSÃO 15/03/2024 - VALOR R$ 110,00";
        g->DataEnvio = EncodeDateTime(2024, 3, 15, 10, 31, 12, 0);
        // The row is stored here and the object is returned as well. A later change to the object,
        // such as clearing its XML, does not reach the row unless it is saved again.
        EXPECT_EQ(dao->GravaGuarda(g.get()).Tipo, tfOk);
        return g;
    }
    // Reads the flag straight from the table, so the result is what was stored and not what the
    // object in memory says.
    std::string Imprimiu(int numnot) {
        return Texto("SELECT gua_imprimiu FROM guarda WHERE gua_numnot = " + std::to_string(numnot));
    }
    // What the queue BOBINA sent, saved as a file to read it.
    std::string Recebido(CupsJobListener& ouvinte, const std::string& nome) {
        const std::string bytes = ouvinte.Receive();
        WriteFileBytes(Pasta() + nome, bytes);
        return bytes;
    }

    TCfgEmpresa* empresa = nullptr;
    TServicoImpressoesNFe servico;

private:
    // Declared as a member so that each test has a fresh folder, with no PDF or template change
    // left from another test.
    TTempDirectory FPasta{"impressoes"};
    fs::path FAntes;
};

} // namespace

TEST_F(ServicoImpressoes, GeraPDFPeloXMLGivesTheDANFEWithKeyProtocolStubItemsAndBarcode) {
    // a plain program, as the library's callers are: it made no application object (one that an earlier case's
    // print left in the process is the graphic layer's own, on the layer's thread)
    const QCoreApplication* app = QCoreApplication::instance();
    ASSERT_TRUE(app == nullptr || app->thread() != QThread::currentThread());
    const std::string base64 = servico.GeraPDFPeloXML(Dados("nfeproc_autorizada.xml"), "RESUMO DO CANHOTO 42");
    const std::string pdf = Pasta() + "gerado.pdf";
    WriteFileBytes(pdf, DecodeBase64(base64));
    // An assertion that stops the test, since the tools below can tell nothing from bytes that are
    // not a PDF.
    ASSERT_EQ(ReadFileBytes(pdf).substr(0, 5), "%PDF-");
    const std::string texto = TextoPDF(pdf);
    for (const std::string& esperado :
         {kChaveEmGrupos, std::string("135240000012345 15/03/2024 10:31:12"), std::string("RESUMO DO CANHOTO 42"),
          std::string("RECEBEMOS DE EMPRESA DE TESTE LTDA"), std::string("PRODUTO DE TESTE 1"),
          std::string("PRODUTO DE TESTE 3"), std::string("Korvel Lojane"), std::string("www.loja.com.br"),
          std::string("110,00")})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;

    // Rendered at 200 dpi, twice the resolution of Screenshot, because the barcode is read back
    // from this picture.
    ASSERT_EQ(RunProgram({"pdftoppm", "-r", "200", "-png", "-singlefile", "-f", "1", pdf, Pasta() + "pagina"}).ExitCode,
              0);
    // All symbologies are switched off and Code 128 alone is switched on, so that a key read in
    // another code does not count.
    const auto lido = RunProgram({"zbarimg", "--raw", "-q", "-Sdisable", "-Scode128.enable", Pasta() + "pagina.png"});
    // The line breaks on both sides ask for the key as a whole line, with another line of output
    // before it; a longer reading that merely contains the key does not pass.
    EXPECT_NE(lido.Output.find("\n" + kChave + "\n"), std::string::npos) << lido.Output;
    fs::create_directories(KORVEL_BINARY_DIR "/screenshots");
    fs::copy_file(Pasta() + "pagina.png", KORVEL_BINARY_DIR "/screenshots/danfe_retrato.png",
                  fs::copy_options::overwrite_existing);

    // a note of many items: every page carries the issuer, the key, the page count and the item column headings,
    // in either layout
    std::string muitos = Dados("nfeproc_autorizada.xml");
    const auto inicio = muitos.find("<det nItem=\"1\">");
    // The 6 is the length of "</det>", so the piece runs from the opening tag through the closing
    // one.
    const std::string item = muitos.substr(inicio, muitos.find("</det>", inicio) + 6 - inicio);
    std::string itens;
    for (int i = 0; i < 60; ++i)
        itens += item;
    // The 60 copies go in front of the original, which gives 61 equal items followed by the rest
    // of the note, enough to pass the first page.
    muitos.insert(inicio, itens);
    // Captures by reference and generates the note anew at each call, so the same checks serve for
    // portrait and, once the settings change, for landscape. It overwrites the file at pdf.
    auto pagina2 = [&] {
        WriteFileBytes(pdf, DecodeBase64(servico.GeraPDFPeloXML(muitos, "")));
        const std::string texto = RunProgram({"pdftotext", "-f", "2", "-l", "2", pdf, "-"}).Output;
        for (const std::string& esperado :
             {kChaveEmGrupos, std::string("EMPRESA DE TESTE LTDA"), std::string("FOLHA 2"),
              std::string("DADOS DO PRODUTO / SERVIÇO"), std::string("NCM/SH"), std::string("V. UNITÁRIO"),
              std::string("PRODUTO DE TESTE 1")})
            EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
        // the headings stand above the items
        EXPECT_LT(texto.find("V. UNITÁRIO"), texto.find("PRODUTO DE TESTE 1")) << texto;
    };
    pagina2();

    // landscape from the company's layout
    empresa->ImpressaoNFe->TipoImpressao = TEnumTipoImpressao::TEnumTipoImpressao_Paisagem;
    WriteFileBytes(pdf, DecodeBase64(servico.GeraPDFPeloXML(Dados("nfeproc_autorizada.xml"), "")));
    EXPECT_NE(TextoPDF(pdf).find(kChaveEmGrupos), std::string::npos);
    // Taken before pagina2 writes the long note over the same file.
    Screenshot(pdf, "danfe_paisagem");
    pagina2();

    // a missing template fails with the report's error, and leaves no PDF to encode
    fs::remove(Pasta() + "Report/DANFePaisagem_Korvel.fr3");
    EXPECT_NE(Mensagem([&] {
                  servico.GeraPDFPeloXML(Dados("nfeproc_autorizada.xml"), "");
              }).find("Modelo de impressão não encontrado"),
              std::string::npos);
}

TEST_F(ServicoImpressoes, TheLogoAndTheEANOptionComeFromTheCompany) {
    // a 1x1 PNG
    WriteFileBytes(Pasta() + "logo.png",
                   DecodeBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChw"
                                "GA60e6kgAAAABJRU5ErkJggg=="));
    empresa->ImpressaoNFe->LogoMarca = Pasta() + "logo.png";
    // Substitui changes the first item's GTIN and no other, which leaves an item on "SEM GTIN" for
    // the last check.
    const std::string xml =
        Substitui(Dados("nfeproc_autorizada.xml"), "<cEAN>SEM GTIN</cEAN>", "<cEAN>7891000315507</cEAN>");
    const std::string pdf = Pasta() + "ean.pdf";
    WriteFileBytes(pdf, DecodeBase64(servico.GeraPDFPeloXML(xml, "")));
    EXPECT_NE(TextoPDF(pdf).find("1001 "), std::string::npos); // the code without the option
    // pdfimages lists a picture in a row of type "image"; a PDF without pictures gives the column
    // headings alone, which lack that word.
    EXPECT_NE(RunProgram({"pdfimages", "-list", pdf}).Output.find("image"), std::string::npos);

    empresa->ImpressaoNFe->UsaCodigoEan = true;
    WriteFileBytes(pdf, DecodeBase64(servico.GeraPDFPeloXML(xml, "")));
    const std::string texto = TextoPDF(pdf);
    EXPECT_NE(texto.find("7891000315507"), std::string::npos) << texto;
    EXPECT_NE(texto.find("1002 "), std::string::npos) << texto; // an item without GTIN keeps its code
}

TEST_F(ServicoImpressoes, XMLsThatCannotPrintAreRefusedBeforeAnyTask) {
    const std::string xml = Dados("nfeproc_autorizada.xml");
    // The last three are well-formed notes with one thing wrong: model 65 instead of 55, status
    // 204 instead of 100, and no protocol. The last one is cut at <protNFe and closed again, so
    // that it fails for the missing protocol and not as broken XML.
    const struct {
        std::string xml, mensagem;
    } casos[] = {
        {"  ", "XML não informado."},
        {"<nada", "Erro ao realizar leitura do XML informado."},
        {Substitui(xml, "<mod>55</mod>", "<mod>65</mod>"), "Nota Fiscal não é do tipo NF-e!"},
        {Substitui(xml, "<cStat>100</cStat>", "<cStat>204</cStat>"), "XML informado não está processado."},
        {xml.substr(0, xml.find("<protNFe")) + "</nfeProc>", "XML informado não está processado."},
    };
    for (const auto& c : casos) {
        // The message is caught here, on the calling thread, which shows that the check runs
        // before the work is handed to the pool.
        EXPECT_EQ(Mensagem([&] { servico.ImprimeNFePeloXML(c.xml, "", "BOBINA"); }), c.mensagem);
        EXPECT_EQ(Mensagem([&] { servico.GeraPDFPeloXML(c.xml, ""); }), c.mensagem);
    }
    // A task queued by mistake would have finished by now, so the absence of the file means
    // something.
    TTaskPool::Default().WaitIdle();
    EXPECT_FALSE(fs::exists(Pasta() + "PDF/" + kChave + "-nfe.pdf"));
}

TEST_F(ServicoImpressoes, ARowPrintsOneJobAndIsMarkedBeforeTheJobEnds) {
    auto g = Autorizada(10);
    // Opened before the print is asked for, so that the job finds a listener.
    CupsJobListener ouvinte(CupsSchedulers::Get().Ouvinte);
    // The queue is shared by the tests of this program, so they compare with a count taken
    // beforehand instead of expecting a fixed number.
    const size_t antes = CupsJobs(CupsSchedulers::Get().Local, "BOBINA").size();
    servico.ImprimeNFeDaGuarda(g.get(), true);
    EXPECT_EQ(Imprimiu(10), "T"); // written before the tasks run
    const std::string job = Recebido(ouvinte, "job.pdf");
    ASSERT_EQ(job.substr(0, 5), "%PDF-");
    EXPECT_NE(TextoPDF(Pasta() + "job.pdf").find(kChaveEmGrupos), std::string::npos);
    // The arrival of the job says nothing about the PDF, which another task makes; both have ended
    // after this wait.
    TTaskPool::Default().WaitIdle();
    EXPECT_EQ(CupsJobs(CupsSchedulers::Get().Local, "BOBINA").size(), antes + 1);
    // and its PDF beside it
    EXPECT_NE(TextoPDF(Pasta() + "PDF/" + kChave + "-nfe.pdf").find("EMISSÃO 15/03/2024 - VALOR R$ 110,00"),
              std::string::npos);
    const std::string log = LogAplicacao();
    EXPECT_EQ(log.find("Erro"), std::string::npos) << log;
}

TEST_F(ServicoImpressoes, ARowWithoutProtocolIsRefusedOrOnlyLoggedAndMarked) {
    auto g = Autorizada(20, "");
    const std::string detalhe = "CNPJ 11222333000181, Filial 001, ECF 5, Série 1 e Número 20.";
    // With true the refusal is thrown to the caller, and the row keeps its "F" because the check
    // comes before the mark.
    EXPECT_EQ(Mensagem([&] { servico.ImprimeNFeDaGuarda(g.get(), true); }),
              "Erro na execução da impressão\r\nRegistro da guarda não possui Protocolo de Transmissão.\r\n" + detalhe);
    EXPECT_EQ(Imprimiu(20), "F");
    auto semXML = Autorizada(21);
    semXML->XMLSefaz.clear();
    EXPECT_NE(
        Mensagem([&] { servico.ImprimeNFeDaGuarda(semXML.get(), true); })
            .find("Registro da guarda não possui XML da Sefaz.\r\nCNPJ 11222333000181, Filial 001, ECF 5, Série 1 "
                  "e Número 21."),
        std::string::npos);

    // Here the refusal of row 20 goes to the log instead of to the caller, and the row is marked
    // "T" all the same; otherwise it would come back as pending on each run.
    servico.ExecutaImpressoesPendentes(); // row 21 on the store is whole: only 20 is refused
    TTaskPool::Default().WaitIdle();
    EXPECT_EQ(Imprimiu(20), "T");
    EXPECT_NE(LogAplicacao().find("TServicoImpressoesNFe.ImprimeNFeDaGuarda - Erro na execução da impressão\r\n"
                                  "Registro da guarda não possui Protocolo de Transmissão.\r\n" +
                                  detalhe),
              std::string::npos);
    servico.ExecutaImpressoesPendentes();
    EXPECT_EQ(servico.GuardaDAO()->GetGuardasImpressaoPendente(kCNPJ, TEnumModeloDocumento::mdNFe)->Count(), 0);

    // This row has no protocol either, yet the message is about the CNPJ: that check comes first.
    TServicoImpressoesNFe semCNPJ;
    EXPECT_EQ(Mensagem([&] { semCNPJ.ImprimeNFeDaGuarda(g.get(), "", true); }),
              "Erro na execução da impressão\r\nPropriedade CNPJ não definida.");
}

TEST_F(ServicoImpressoes, TwoNotesPrintOneAfterTheOtherWhileAPDFIsMadeBesideThem) {
    const std::string xml = Dados("nfeproc_autorizada.xml");
    CupsJobListener ouvinte(CupsSchedulers::Get().Ouvinte);
    servico.ImprimeNFePeloXML(xml, "", "BOBINA");
    servico.ImprimeNFePeloXML(Substitui(xml, "<nNF>1234</nNF>", "<nNF>1235</nNF>"), "", "BOBINA");
    // The test does not assume which note arrives first; it asks for two PDF jobs.
    const std::string primeiro = Recebido(ouvinte, "um.pdf");
    const std::string segundo = Recebido(ouvinte, "dois.pdf");
    EXPECT_EQ(primeiro.substr(0, 5), "%PDF-");
    EXPECT_EQ(segundo.substr(0, 5), "%PDF-");
    TTaskPool::Default().WaitIdle();

    const std::string log = LogAplicacao();
    const std::string a = "[11222333000181-1-1234]", b = "[11222333000181-1-1235]";
    // Gives the position of the first occurrence in the log copy taken above, and marks the test
    // as failed when the line is missing.
    auto at = [&](const std::string& linha) {
        const auto p = log.find(linha);
        EXPECT_NE(p, std::string::npos) << linha << "\n" << log;
        return p;
    };
    // the print lock: one note's print ends before the other's begins (the release is written once the lock is
    // free, so the last line written under the lock marks the end)
    at("NewTaskImpressao - Release efetuado " + a);
    at("NewTaskImpressao - Release efetuado " + b);
    const auto a0 = at("NewTaskImpressao - Acquire efetuado " + a),
               a1 = at("NewTaskImpressao - Gerador liberado da memória " + a);
    const auto b0 = at("NewTaskImpressao - Acquire efetuado " + b),
               b1 = at("NewTaskImpressao - Gerador liberado da memória " + b);
    // Positions in the log stand for time. If note a spans 100 to 900 and b starts at 950, 900 <
    // 950 passes; if b started at 500 and ended at 1200, neither side would hold. Either note may
    // go first.
    EXPECT_TRUE(a1 < b0 || b1 < a0);
    for (const char* linha : {"Achou configuração do CNPJ 11222333000181 ", "Parâmetros definidos ",
                              "Início da impressão da nota ", "Gerador liberado da memória "})
        at(std::string("TServicoImpressoesNFe.NewTaskImpressao - ") + linha + a);
    at("TServicoImpressoesNFe.NewTaskPDF - Início da geração do PDF da nota " + b);
    const std::string pdf = Pasta() + "PDF/" + kChave + "-nfe.pdf";
    EXPECT_TRUE(fs::exists(pdf));

    // the PDF lock is another: with the print lock held, the note's PDF is still made and its print waits
    fs::remove(pdf);
    // Reads the log anew at each call and counts how often note a's print got the lock.
    const auto impressoes = [&] {
        const std::string l = LogAplicacao(), marca = "NewTaskImpressao - Acquire efetuado " + a;
        int n = 0;
        for (auto p = l.find(marca); p != std::string::npos; p = l.find(marca, p + 1))
            ++n;
        return n;
    };
    const int antes = impressoes();
    {
        std::lock_guard<std::mutex> impressao(TravaImpressaoDocumentos());
        servico.ImprimeNFePeloXML(xml, "", "BOBINA");
        // Waits up to 600 x 50 ms = 30 seconds and goes on as soon as the file appears.
        for (int i = 0; i < 600 && !fs::exists(pdf); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(fs::exists(pdf));
        EXPECT_EQ(impressoes(), antes);
    }
    TTaskPool::Default().WaitIdle();
    EXPECT_EQ(impressoes(), antes + 1);
}

TEST_F(ServicoImpressoes, NoPDFPathNoPrinterAndNoPasswordBehaveAsSet) {
    const std::string xml = Dados("nfeproc_autorizada.xml");
    // without a PDF folder or a printer the generator makes nothing and reports nothing
    empresa->ImpressaoNFe->PathPDF.clear();
    empresa->ImpressaoNFe->Impressora.clear();
    const size_t antes = CupsJobs(CupsSchedulers::Get().Local, "BOBINA").size();
    // The generator is used directly, without the service or its tasks, so its error text can be
    // read right after each step.
    TGeradorDANFE gerador;
    gerador.CfgEmpresa = empresa;
    gerador.XML = xml;
    gerador.GerarPDF();
    EXPECT_EQ(gerador.Erros(), "");
    EXPECT_EQ(gerador.ArquivoPDF(), "");
    gerador.Imprimir();
    EXPECT_EQ(gerador.Erros(), "");
    EXPECT_EQ(CupsJobs(CupsSchedulers::Get().Local, "BOBINA").size(), antes);

    // a queue that does not exist fails only the task, with its line
    auto g = Autorizada(30);
    // The printer is named in the call, since the company's own was cleared above.
    servico.ImprimeNFeDaGuarda(g.get(), "NENHUMA", true);
    TTaskPool::Default().WaitIdle();
    EXPECT_EQ(CupsJobs(CupsSchedulers::Get().Local, "BOBINA").size(), antes);

    // The password is looked at inside the tasks: the call below returns normally, the row is
    // marked "T", and the failure is found in the log.
    empresa->Certificado->Senha.clear();
    auto h = Autorizada(31);
    servico.ImprimeNFeDaGuarda(h.get(), "BOBINA", true);
    TTaskPool::Default().WaitIdle();
    const std::string log = LogAplicacao();
    for (const char* tarefa : {"TServicoImpressoesNFe.NewTaskImpressao - Erro na impressão da nota [001-5-1-31]",
                               "TServicoImpressoesNFe.NewTaskPDF - Erro na geração do PDF da nota [001-5-1-31]"})
        EXPECT_NE(
            log.find(std::string(tarefa) + "\r\nErro: Senha do certificado não configurada para CNPJ 11222333000181."),
            std::string::npos)
            << tarefa << "\n"
            << log;
    EXPECT_EQ(Imprimiu(31), "T");
    EXPECT_EQ(CupsJobs(CupsSchedulers::Get().Local, "BOBINA").size(), antes);

    // a missing template fails the tasks with the report's error line, and no job is sent
    empresa->Certificado->Senha = "senha-do-certificado";
    fs::remove(Pasta() + "Report/DANFeRetrato_Korvel.fr3");
    auto k = Autorizada(32);
    servico.ImprimeNFeDaGuarda(k.get(), "BOBINA", true);
    TTaskPool::Default().WaitIdle();
    EXPECT_NE(LogAplicacao().find("TServicoImpressoesNFe.NewTaskImpressao - Erro na impressão da nota [001-5-1-32]\r\n"
                                  "Erro: Modelo de impressão não encontrado: " +
                                  Pasta() + "Report/DANFeRetrato_Korvel.fr3"),
              std::string::npos)
        << LogAplicacao();
    EXPECT_EQ(CupsJobs(CupsSchedulers::Get().Local, "BOBINA").size(), antes);
}

// A company whose settings lack the certificate or the NF-e print part is refused by name.
TEST_F(ServicoImpressoes, CompanySettingsWithoutCertificateOrPrintPartAreRefused) {
    // The result is the very object held by the configuration, not a copy, which is why changes
    // through empresa take effect.
    EXPECT_EQ(TServicoImpressoesNFe::ObtemCfgEmpresa(kCNPJ), empresa);
    empresa->ImpressaoNFe.SetObj(nullptr);
    EXPECT_EQ(Mensagem([] { TServicoImpressoesNFe::ObtemCfgEmpresa(kCNPJ); }),
              "Configurações de impressão de NF-e não encontradas para CNPJ 11222333000181.");
    // Both parts are missing now and the message names the certificate, so the certificate is
    // checked before the print part.
    empresa->Certificado.SetObj(nullptr);
    EXPECT_EQ(Mensagem([] { TServicoImpressoesNFe::ObtemCfgEmpresa(kCNPJ); }),
              "Configurações de certificado não encontradas para CNPJ 11222333000181.");
}

TEST_F(ServicoImpressoes, ACorrectionLetterPrintsAndItsPDFHoldsTheCorrection) {
    auto g = Autorizada(40);
    TEventoNfe evento;
    evento.Id = 7;
    evento.XMLEvento = Dados("proc_evento_cce.xml");
    CupsJobListener ouvinte(CupsSchedulers::Get().Ouvinte);
    servico.ImprimeEventoDaGuarda(g.get(), &evento, "BOBINA");
    ASSERT_EQ(Recebido(ouvinte, "evento.pdf").substr(0, 5), "%PDF-");
    EXPECT_NE(TextoPDF(Pasta() + "evento.pdf").find("CARTA DE CORREÇÃO"), std::string::npos);
    TTaskPool::Default().WaitIdle();
    // The name joins the key, the event type 110110 of a correction letter and the sequence 01.
    // The cancellation below, type 110111, ends in 11011101.
    const std::string texto = TextoPDF(Pasta() + "PDF/" + kChave + "-11011001-evento.pdf");
    Screenshot(Pasta() + "PDF/" + kChave + "-11011001-evento.pdf", "evento_cce");
    for (const char* esperado : {"O volume correto e de tres caixas de papelao", "135240000077777", "3524 0311 2223"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;

    // a cancellation prints its justification
    TEventoNfe cancelamento;
    cancelamento.XMLEvento =
        ReadFileBytes(std::string(KORVEL_SOURCE_DIR) + "/platform/dfe/tests/data/proc_evento_cancelamento.xml");
    // With no printer in the settings or in the call, the cancellation is checked through its PDF
    // alone.
    empresa->ImpressaoNFe->Impressora.clear();
    servico.ImprimeEventoDaGuarda(g.get(), &cancelamento, "");
    TTaskPool::Default().WaitIdle();
    const std::string cancelado = TextoPDF(Pasta() + "PDF/" + kChave + "-11011101-evento.pdf");
    for (const char* esperado : {"CANCELAMENTO", "JUSTIFICATIVA", "Venda desfeita a pedido do cliente"})
        EXPECT_NE(cancelado.find(esperado), std::string::npos) << esperado << "\n" << cancelado;

    TEventoNfe vazio;
    vazio.Id = 8;
    // An empty event XML is refused at the call itself, with the event's Id and the note's details
    // in the message.
    EXPECT_EQ(Mensagem([&] { servico.ImprimeEventoDaGuarda(g.get(), &vazio, "BOBINA"); }),
              "TServicoImpressoesNFe.ImprimeEventoDaGuarda - Erro na execução da impressão\r\nRegistro de evento da "
              "guarda não possui XML da Sefaz.\r\nID Evento 8, CNPJ 11222333000181, Filial 001, ECF 5, Série 1 e "
              "Número 40.");
    // an event XML that does not read fails its tasks with the generator's text
    vazio.XMLEvento = "<nada/>";
    // This text is not empty, so the call accepts it and returns; it is read inside the tasks, and
    // the error has to be looked for in the log after the wait.
    servico.ImprimeEventoDaGuarda(g.get(), &vazio, "BOBINA");
    TTaskPool::Default().WaitIdle();
    EXPECT_NE(LogAplicacao().find("TServicoImpressoesNFe.NewTaskImpressaoPDFEvento - Erro na impressão do evento da "
                                  "nota [001-5-1-40]\r\nErro: XML do Evento inválido"),
              std::string::npos);
}
