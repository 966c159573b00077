// Every export of the three libraries, loaded through dlopen as a checkout program loads them: the first
// byte picks the export, the rest gives its texts (apart by zero bytes) and numbers. A call returns, a
// text result reads as a terminated text, an error never hides inside a success, and a buffer that was
// written holds its zero byte.

#include "platform/testsupport/ExportTable.h"
#include "platform/testsupport/FuzzChecks.h"
#include "platform/testsupport/SharedLibrary.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

using namespace korvel::fuzz;
using namespace korvel::test;

namespace {

struct TBibliotecas {
    std::map<std::string, std::unique_ptr<SharedLibrary>> Libs;
    std::vector<const ExportEntry*> Exports;

    TBibliotecas() {
        const TScratch& s = TScratch::Instance();
        std::filesystem::create_directories(s.Kept("ecf"));
        std::ofstream(s.Kept("fiscora.ini")) << "[BancoDados]\nTempoConexao=1\n[NFe]\nTentativasRetorno=1\n"
                                                "PausaRetornoMs=1\n";
        std::ofstream(s.Kept("cupomat.ini")) << "[ImpressoraVirtual]\nPasta=" << s.Kept("ecf")
                                             << "\nRelogioFixo=15/03/2024 10:30:00\nRegistraEsperas=1\n";
        ::setenv("KORVEL_FISCORA_SETTINGS", s.Kept("fiscora.ini").c_str(), 1);
        ::setenv("KORVEL_CUPOMAT_SETTINGS", s.Kept("cupomat.ini").c_str(), 1);
        ::setenv("KORVEL_GUARDELA_SETTINGS", KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        for (const char* nome : {"fiscora", "cupomat", "guardela"})
            Libs[nome] = std::make_unique<SharedLibrary>(nome);
        for (const ExportEntry& e : ExportTable())
            if (e.Name != "DllStrFree")
                Exports.push_back(&e);
    }
};

// Loaded once and kept to the end, as a checkout program keeps them: the process-wide objects the libraries
// make for their whole life are not taken for leaks of a call.
TBibliotecas& Bibliotecas() {
    static TBibliotecas* b = new TBibliotecas;
    return *b;
}

int Numero(const std::string& texto) {
    int n = 0;
    std::memcpy(&n, texto.data(), std::min(texto.size(), sizeof n));
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TBibliotecas& b = Bibliotecas();
    if (size == 0)
        return 0;
    const TScratch& scratch = TScratch::Instance();
    scratch.Clear();
    // relative paths among the texts land in the scratch folder
    if (::chdir(scratch.Work().c_str()) != 0)
        Fail("chdir");
    const ExportEntry& e = *b.Exports[data[0] % b.Exports.size()];
    const std::vector<std::string> partes = SplitAtZero(AsText(data + 1, size - 1), e.Kinds.size() + 1);

    std::vector<ExportArg> args(e.Kinds.size());
    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<int> numeros(e.Kinds.size());
    constexpr size_t kBuffer = 8192;
    for (size_t i = 0; i < e.Kinds.size(); ++i) {
        const std::string& parte = i < partes.size() ? partes[i] : partes.back();
        switch (e.Kinds[i]) {
        case 's':
            // no server name reaches the resolver: a closed loopback port answers at once
            args[i].s = e.Names[i] == "pServidor" ? "127.0.0.1:1" : parte.c_str();
            break;
        case 'b':
            buffers.push_back(std::make_unique<char[]>(kBuffer));
            std::memset(buffers.back().get(), '~', kBuffer);
            args[i].b = buffers.back().get();
            break;
        case 'i':
            args[i].i = Numero(parte);
            break;
        case 'p':
            numeros[i] = Numero(parte);
            args[i].p = &numeros[i];
            break;
        }
    }

    void* f = b.Libs.at(e.Library)->Get<void>(e.Name);
    const ExportResult r = e.Call(f, args.data());
    const std::string quem = e.Library + " " + e.Name;
    for (const auto& buffer : buffers) {
        bool tocado = false;
        for (size_t i = 0; i < kBuffer && !tocado; ++i)
            tocado = buffer[i] != '~';
        Check(!tocado || std::memchr(buffer.get(), '\0', kBuffer) != nullptr, quem + " left an unterminated answer");
    }
    if (e.Result == 's') {
        Check(r.Text != nullptr, quem + " answered a null text");
        const std::string t(r.Text);
        if (e.Library == "fiscora" && (t.find("ERRO") != std::string::npos || t.find("Erro ao ") != std::string::npos))
            Check(t.rfind("ERRO", 0) == 0 || t.rfind("Erro ao ", 0) == 0, quem + " hid an error: " + t);
    } else if (e.Result == 'o') {
        Check(r.Owned != nullptr, quem + " answered a null text");
        b.Libs.at("guardela")->Get<void(char*)>("DllStrFree")(r.Owned);
    } else if (e.Result == 'i' && e.Library == "cupomat") {
        Check(AllowedAnswer(e, r.Int), quem + " answered " + std::to_string(r.Int));
    }
    return 0;
}
