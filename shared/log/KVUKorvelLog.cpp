/*
 * Writes levelled log entries, each on a thread of its own that the caller waits for. RegistraLog
 * filters by the process-wide threshold and settles the file name, then builds a TKorvelLog, whose
 * constructor starts Execute. Execute formats the entry and appends it in the temporary folder
 * under one lock shared by the writers.
 */
#include "shared/log/KVUKorvelLog.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TDateTime.h"

#include <dlfcn.h>

#include <atomic>
#include <fstream>
#include <mutex>

namespace {

std::atomic<int>& Limite() {
    static std::atomic<int> limite{nlErro};
    return limite;
}

// Serialises the appends of every writer of the process.
std::mutex& TravaEscrita() {
    static std::mutex trava;
    return trava;
}

} // namespace

std::string NomeNivelLog(TEnumNivelLog pNivel) {
    switch (pNivel) {
    case nlDepurar:
        return "nlDepurar";
    case nlAviso:
        return "nlAviso";
    case nlErro:
        return "nlErro";
    case nlNenhum:
        break;
    }
    return "nlNenhum";
}

void SetNivelLog(TEnumNivelLog pNivel) {
    Limite().store(pNivel);
}

TEnumNivelLog GetNivelLog() {
    return static_cast<TEnumNivelLog>(Limite().load());
}

std::string NomeModuloDLL() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&NomeModuloDLL), &info) && info.dli_fname && *info.dli_fname)
        return info.dli_fname;
    return ExecutableDirectory() + ExecutableName();
}

void RegistraLog(const std::string& Msg, TEnumNivelLog Nivel, const std::string& FileName) {
    // With the threshold at nlAviso (1), nlDepurar (0) is dropped and nlErro (2) passes. nlNenhum
    // needs its own test because, as 3, it would pass the comparison.
    if (Nivel == nlNenhum || Nivel < GetNivelLog())
        return;
    try {
        std::string nome = FileName.empty() ? ChangeFileExt(ExtractFileName(NomeModuloDLL()), ".LOG") : FileName;
        TKorvelLog writer(Msg, nome, Nivel);
        writer.WaitFor();
    } catch (const std::exception&) {
        // logging never fails its caller (a thread that cannot be started loses the entry)
    }
}

// The thread starts inside this list and reads the other fields at once, so fThread has to stay
// the last member declared.
TKorvelLog::TKorvelLog(const std::string& pMsg, const std::string& pFilename, TEnumNivelLog pNivel)
    : fMsg(pMsg), fFileName(pFilename), fNivel(pNivel), fThread([this] { Execute(); }) {}

TKorvelLog::~TKorvelLog() {
    WaitFor();
}

void TKorvelLog::WaitFor() {
    if (fThread.joinable())
        fThread.join();
}

void TKorvelLog::Execute() noexcept {
    try {
        const std::string caminho = TempDirectory() + (fFileName.empty() ? std::string("KorvelLog.log") : fFileName);
        const std::string entrada = "\r\n" + DateTimeToStr(Now()) + "-" + NomeNivelLog(fNivel) + "\r\n" + fMsg + "\r\n";
        // The lock is taken before the file is opened and, being declared first, is released only
        // after the stream has closed and flushed.
        std::lock_guard<std::mutex> guarda(TravaEscrita());
        std::ofstream out(caminho, std::ios::binary | std::ios::app);
        out << Utf8ToWin1252(entrada);
    } catch (const std::exception&) {
        // a file that cannot be written loses the entry
    }
}
