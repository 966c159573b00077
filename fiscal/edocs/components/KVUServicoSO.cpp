/*
 * Finds a usable printer for a requested name, with a default name as second choice. Each name is
 * looked up among the installed queues; a missing one is added from the configured print server
 * and polled until it shows up. The name found is finally refused if its device is a virtual port.
 * The checks and the installation log their exceptions and return false, so the selection works
 * with plain results. No state is kept between calls: queues and settings are read again when
 * needed.
 */
#include "fiscal/edocs/components/KVUServicoSO.h"

#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/system/KVUFuncoesWindows.h"

#include <chrono>
#include <exception>
#include <thread>

namespace {

const char* const Aspas = "\"";
const char* const QuebraLinha = "\r\n";

// [Impressao] of fiscora.ini.
struct TConfiguracaoImpressao {
    std::string ServidorImpressao; // host or host:port of the print server; empty: no installation
    // With both defaults, an installation waits up to 10 x 3000 ms, or 30 seconds, for the queue
    // to appear.
    int TentativasInstalacao = 10;
    int PausaInstalacaoMs = 3000;

    static TConfiguracaoImpressao Le() {
        const TIniFile ini(CaminhoConfiguracaoFiscora());
        TConfiguracaoImpressao c;
        c.ServidorImpressao = Trim(ini.ReadString("Impressao", "ServidorImpressao", ""));
        // The field's own initial value serves as the fallback, so each default is written in one
        // place, the declaration above.
        c.TentativasInstalacao = ini.ReadInteger("Impressao", "TentativasInstalacao", c.TentativasInstalacao);
        c.PausaInstalacaoMs = ini.ReadInteger("Impressao", "PausaInstalacaoMs", c.PausaInstalacaoMs);
        return c;
    }
};

// A queue name the print system takes as it is: no blank or control character, no "/", "#" or "\".
bool NomeFilaValido(const std::string& pNome) {
    constexpr std::size_t TamanhoMaximo = 127;
    if (pNome.empty() || pNome.size() > TamanhoMaximo) {
        return false;
    }
    // The unsigned type matters: where plain char is signed, bytes from 0x80 up would be negative
    // and fail the c <= ' ' test. As written, accented letters in UTF-8 pass.
    for (const unsigned char c : pNome) {
        if (c <= ' ' || c == 0x7f || c == '/' || c == '#' || c == '\\') {
            return false;
        }
    }
    return true;
}

// ipp://<server>/printers/<name>; the name was checked, so it needs no escaping.
std::string DispositivoRemoto(const std::string& pServidor, const std::string& pNome) {
    return "ipp://" + pServidor + "/printers/" + pNome;
}

// The device URI up to and including its first ":" (the scheme).
std::string Esquema(const std::string& pPorta) {
    const auto fim = pPorta.find(':');
    return fim == std::string::npos ? pPorta : pPorta.substr(0, fim + 1);
}

} // namespace

TListaImpressora TServicoSO::ConsultaImpressora() {
    TListaImpressora lista;
    for (const auto& nome : TFuncoesWindows::ImpressorasInstaladas()) {
        auto impressora = std::make_unique<TImpressora>();
        impressora->Nome = nome;
        lista.push_back(std::move(impressora));
    }
    return lista;
}

// Step 1: a printer name the system knows.
bool TServicoSO::ImpressoraValida(const std::string& pNomeImpressora) {
    // A blank name is refused without a log entry, since no printer was asked for.
    if (Trim(pNomeImpressora).empty()) {
        return false;
    }
    try {
        for (const auto& impressora : ConsultaImpressora()) {
            // Case is ignored but blanks are not: the name was trimmed just for the test above, so
            // " Caixa" does not match "Caixa".
            if (SameText(impressora->Nome, pNomeImpressora)) {
                return true;
            }
        }
        // The installation loop calls this method on each try, so a slow installation writes this
        // entry several times.
        GravaLog(std::string("Impressora: ") + Aspas + pNomeImpressora + Aspas + " não localizada!", true);
    } catch (const std::exception& e) {
        GravaLog("Erro ao validar impressora: " + pNomeImpressora + QuebraLinha + e.what(), true);
    }
    return false;
}

// Step 2.
bool TServicoSO::ImpressoraComPortaVirtual(const std::string& pNomeImpressora) {
    try {
        const std::string porta = Trim(Esquema(TFuncoesWindows::PortaUtilizadaImpressora(pNomeImpressora)));
        for (const auto& virtual_ : TEnum::PortaVirtualImpressoraGetList()) {
            // The scheme keeps its colon, so a listed value needs one too in order to match.
            // Unlike the printer name, this comparison respects case.
            if (Trim(virtual_.Valor) == porta) {
                GravaLog(std::string("Impressora ") + Aspas + pNomeImpressora + Aspas +
                             " está definida na porta Virtual " + Aspas + virtual_.Valor + " - " + virtual_.Descricao +
                             Aspas + ".",
                         true);
                return true;
            }
        }
    } catch (const std::exception& e) {
        GravaLog("Erro ao validar porta virtual da impressora: " + pNomeImpressora + QuebraLinha + e.what(), true);
    }
    // Also the answer when the port could not be read, so such a printer remains eligible.
    return false;
}

// Step 3: the queue is added from the configured print server only, through the print system's own
// request (no program is run and no driver installed).
bool TServicoSO::InstalarImpressora(const std::string& pNomeImpressora) {
    try {
        // The exceptions thrown in this block are early exits to the handler below, which logs the
        // reason and returns false.
        if (Trim(pNomeImpressora).empty()) {
            throw TKorvelException("Nome da impressora não informado!");
        }
        const TConfiguracaoImpressao cfg = TConfiguracaoImpressao::Le();
        if (cfg.ServidorImpressao.empty()) {
            throw TKorvelException("Servidor de impressão não configurado.");
        }
        // Has to precede the device address, which inserts the name without escaping.
        if (!NomeFilaValido(pNomeImpressora)) {
            throw TKorvelException("Nome de impressora inválido.");
        }
        TFuncoesWindows::AdicionaFilaImpressora(pNomeImpressora,
                                                DispositivoRemoto(cfg.ServidorImpressao, pNomeImpressora));
        bool instalada = false;
        // Each round waits before it looks, so even a queue that is ready at once costs one pause.
        // With a count of 0 or less the queue is still added, but no check is made and the result
        // is false.
        for (int tentativa = 0; tentativa < cfg.TentativasInstalacao && !instalada; ++tentativa) {
            std::this_thread::sleep_for(std::chrono::milliseconds(cfg.PausaInstalacaoMs));
            instalada = ImpressoraValida(pNomeImpressora);
        }
        return instalada;
    } catch (const std::exception& e) {
        GravaLog("Erro ao instalar impressora: " + pNomeImpressora + QuebraLinha + e.what(), true);
        return false;
    }
}

// Step 4.
std::string TServicoSO::ValidaOuInstalaImpressora(const std::string& pNomeImpressora) {
    if (Trim(pNomeImpressora).empty()) {
        return "";
    }
    // Installation is tried only if the lookup fails. The name comes back as the caller wrote it,
    // which may differ in case from the installed queue.
    if (ImpressoraValida(pNomeImpressora) || InstalarImpressora(pNomeImpressora)) {
        return pNomeImpressora;
    }
    return "";
}

// Step 5.
std::string TServicoSO::GetNomeImpressoraValida(const std::string& pNomeImpressora,
                                                const std::string& pNomeImpressoraDefault) {
    std::string resultado = ValidaOuInstalaImpressora(pNomeImpressora);
    if (Trim(resultado).empty()) {
        resultado = ValidaOuInstalaImpressora(pNomeImpressoraDefault);
    }
    // The port test comes after the choice between the two names. If the requested printer is
    // virtual, the result is empty and the default is not tried in its place.
    if (!Trim(resultado).empty() && ImpressoraComPortaVirtual(resultado)) {
        resultado.clear();
    }
    return resultado;
}
