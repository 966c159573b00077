/*
 * Builds the program's folder paths, writes the dated plain log, and packs files into Zip and
 * Base64 and back. Log paths start at the current folder, pass through Normaliza and gain the
 * day's subfolders, so GravaLog works out its file again at each call. ValidaPath reports through
 * that log and answers with a bool, whereas the Zip and Base64 functions raise on failure.
 * Encoding and decoding go through a temporary archive that is removed when the call ends, by
 * return or by exception.
 */
#include "shared/base/KVUFuncoes.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/rtl/Zip.h"

#include <fstream>

namespace {

// Folder names of the business layer may come with Windows delimiters.
std::string Normaliza(std::string p) {
    for (char& c : p)
        if (c == '\\')
            c = '/';
    // One pass may leave new pairs behind ("////" becomes "//"), so it repeats until none is left.
    // This lets callers join parts without checking for a slash at the seam, as DiretorioLog does
    // with "/Logs".
    while (p.find("//") != std::string::npos)
        p = StringReplace(p, "//", "/", rfReplaceAll);
    return p;
}

} // namespace

std::string DiretorioAtual() {
    return GetCurrentDir();
}

std::string DiretorioAplicacao(const std::string& pSub) {
    return Normaliza(IncluiBarraDiretorio(IncluiBarraDiretorio(DiretorioAtual()) + pSub));
}

std::string DiretorioData(const std::string& pBase) {
    // In a date format "/" stands for the configured separator, so it is fixed here; another one
    // would break the year/month/day folder levels.
    return Normaliza(pBase + "/" + FormatDateTime("yyyy/mm/dd", Date(), TFormatSettings{.DateSeparator = '/'}) + "/");
}

std::string DiretorioLog(const std::string& pSub) {
    std::string base = DiretorioAplicacao("/Logs");
    if (!Trim(pSub).empty())
        base += pSub + "/";
    std::string dir = DiretorioData(base);
    ForceDirectories(dir);
    return dir;
}

std::string NomeArquivoLog() {
    return ChangeFileExt(NomeExecutavel(), ".log");
}
std::string NomeModuloExecutavel() {
    return ExecutableName();
}
std::string NomeExecutavel() {
    return ExecutableName();
}

void GravaLog(const std::string& pMensagem, bool pGrava) {
    if (!pGrava)
        return;
    try {
        // The path is worked out inside the try, so a failure to build the folder is swallowed as
        // well.
        std::string arquivo = DiretorioLog("") + NomeArquivoLog();
        std::ofstream out(arquivo, std::ios::binary | std::ios::app);
        out << Utf8ToWin1252("\r\n" + DateToStr(Now()) + " " + TimeToStr(Now()) + "\r\n" + pMensagem + "\r\n");
    } catch (const std::exception&) {
        // the plain log never stops its caller
    }
}

bool ValidaPath(const std::string& pDiretorio) {
    GravaLog("ValidaPath - Inicio", true);
    std::string erro;
    if (Trim(pDiretorio).empty()) {
        erro = "Diretório não definido.";
    } else if (!DirectoryExists(pDiretorio) && !ForceDirectories(pDiretorio)) {
        erro = "Diretório não encontrado.";
    } else {
        // An existing folder may still refuse writing, so a small file is written and deleted. One
        // left by an earlier run goes first, and failing to delete the new one also makes the
        // folder invalid.
        std::string teste = IncluiBarraDiretorio(pDiretorio) + "FileValidaPath.tmp";
        try {
            if (FileExists(teste))
                DeleteFile(teste);
            WriteFileBytes(teste, Utf8ToWin1252("Teste Gravação Diretório.\r\n"));
            if (!DeleteFile(teste))
                throw EInOutError("Não foi possível apagar " + teste);
        } catch (const std::exception& e) {
            erro = "Não foi possível realizar gravação no diretório.\r\n" + std::string(e.what());
        }
    }
    if (!erro.empty())
        GravaLog("ValidaPath - " + erro, true);
    GravaLog("ValidaPath - Fim", true);
    return erro.empty();
}

int CompactaArquivo(const std::string& pArquivoZip, const std::string& pArquivo) {
    TZipFile zip(pArquivoZip, TZipFile::Mode::Update);
    // The entry gets the bare file name, so the source folder is not stored in the archive.
    zip.AddFile(pArquivo, ExtractFileName(pArquivo));
    zip.Close();
    return 1;
}

int DescompactaArquivo(const std::string& pArquivoZip, const std::string& pDiretorio, TStringList& pLista,
                       const TZipLimits& pLimites) {
    if (!FileExists(pArquivoZip))
        throw Exception("Não encontrei: " + pArquivoZip);
    TZipFile zip(pArquivoZip, TZipFile::Mode::Read);
    // Names are appended to pLista without clearing it, and extracted paths that are not existing
    // files are left out.
    for (const std::string& arquivo : zip.ExtractAll(pDiretorio, pLimites))
        if (FileExists(arquivo))
            pLista.Add(arquivo);
    return 1;
}

std::string CodificaArquivoBase64(const std::string& pArquivo, bool pCompacta) {
    if (!pCompacta)
        return EncodeBase64(ReadFileBytes(pArquivo));
    std::string zip = ChangeFileExt(pArquivo, ".zip");
    // Deletes the archive on every way out, even when compaction raises halfway. It holds a
    // reference to zip, which must therefore be declared before it; the result is read before the
    // destructor runs.
    struct Apaga {
        const std::string& nome;
        ~Apaga() { DeleteFile(nome); }
    } apaga{zip};
    if (CompactaArquivo(zip, pArquivo) != 1)
        throw Exception("Erro ao compactar arquivo de retorno!");
    return CodificaArquivoBase64(zip, false);
}

std::string DecodificaArquivoBase64(const std::string& pBase64, const std::string& pExtensao, std::string& pNomeArquivo,
                                    const TZipLimits& pLimites) {
    TTempFile temporario("kvb64", ".zip");
    // a private folder: entry names come from outside and must not land on shared names
    TTempDirectory pasta("kvb64");
    WriteFileBytes(temporario.Path(), DecodeBase64(pBase64));
    TStringList extraidos;
    if (DescompactaArquivo(temporario.Path(), pasta.Path(), extraidos, pLimites) != 1)
        throw Exception("Erro ao descompactar arquivo!");
    if (extraidos.Count() == 0)
        throw Exception("Arquivo descompactado não retornou nenhum arquivo!");
    int escolhido = -1;
    // The first match in extraction order wins. pExtensao comes without its dot and case is
    // ignored, so "xml" accepts "NOTA.XML"; a blank one accepts the first file.
    for (int i = 0; i < extraidos.Count() && escolhido < 0; ++i)
        if (Trim(pExtensao).empty() || SameText(ExtractFileExt(extraidos[i]), "." + pExtensao))
            escolhido = i;
    if (escolhido < 0)
        throw Exception("Não encontrado arquivo com a extenção informada!");
    pNomeArquivo = extraidos[escolhido];
    // The content must be read here, while pasta still exists; afterwards pNomeArquivo serves only
    // as a name.
    return ReadFileBytes(pNomeArquivo);
}
