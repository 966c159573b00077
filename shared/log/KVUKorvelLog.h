#pragma once

#include <string>
#include <thread>

// Levels of the levelled log, lowest first; nlNenhum is never written.
enum TEnumNivelLog { nlDepurar = 0, nlAviso = 1, nlErro = 2, nlNenhum = 3 };

// "nlDepurar", "nlAviso", "nlErro" or "nlNenhum".
std::string NomeNivelLog(TEnumNivelLog pNivel);

// Process-wide threshold; nlErro until someone changes it.
void SetNivelLog(TEnumNivelLog pNivel);
TEnumNivelLog GetNivelLog();

// Full path of the module (library or program) that holds this code.
std::string NomeModuloDLL();

// Writes one entry to the file in the temporary folder when the level is at or above the threshold
// and is not nlNenhum; an empty file name takes the module's name with ".LOG". Returns after the entry
// is written and never fails its caller.
void RegistraLog(const std::string& Msg, TEnumNivelLog Nivel, const std::string& FileName = std::string());

// The writer of one entry: starts at once; entries of concurrent writers are appended one at a time.
class TKorvelLog {
public:
    TKorvelLog(const std::string& pMsg, const std::string& pFilename, TEnumNivelLog pNivel);
    ~TKorvelLog();
    TKorvelLog(const TKorvelLog&) = delete;
    TKorvelLog& operator=(const TKorvelLog&) = delete;

    void WaitFor();

private:
    void Execute() noexcept;

    std::string fMsg;
    std::string fFileName;
    TEnumNivelLog fNivel;
    std::thread fThread;
};
