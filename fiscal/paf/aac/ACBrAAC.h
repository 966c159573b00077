#pragma once

#include "fiscal/paf/aac/ACBrPAFClass.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FreeNotifier.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TStringList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

KORVEL_EXCEPTION_CLASS(EACBrAAC, Exception);
KORVEL_EXCEPTION_CLASS(EACBrAAC_SemNomeArquivo, EACBrAAC);
KORVEL_EXCEPTION_CLASS(EACBrAAC_ArqNaoEncontrado, EACBrAAC);
KORVEL_EXCEPTION_CLASS(EACBrAAC_ArquivoInvalido, EACBrAAC);
KORVEL_EXCEPTION_CLASS(EACBrAAC_NumSerieNaoEncontrado, EACBrAAC);
KORVEL_EXCEPTION_CLASS(EACBrAAC_SemChave, EACBrAAC);
KORVEL_EXCEPTION_CLASS(EACBrAAC_SemResposta, EACBrAAC);
// For the fiscal-printer component: a grand total that does not agree with the file.
KORVEL_EXCEPTION_CLASS(EACBrAAC_ValorGTInvalido, EACBrAAC);

// The auxiliary enciphered file of the PAF-ECF rules: the identification of the installation and free parameter
// lines, kept as INI text closed by a CRC line and enciphered as a whole. The plain text exists in memory only.
class TACBrAAC : public TFreeNotifier {
public:
    // The cipher events work on Windows-1252 bytes.
    using TACBrAACOnCrypt = std::function<void(const std::string& ConteudoArquivo, std::string& Resposta)>;
    using TACBrAACOnDeCrypt = std::function<void(const std::string& ConteudoCriptografado, std::string& Resposta)>;
    using TACBrAACGetChave = std::function<void(std::string& Chave)>;
    using TACBrAACAntesArquivo = std::function<void(bool& Continua)>;
    using TNotifyEvent = std::function<void(TACBrAAC& Sender)>;
    using TACBrAACOnVerificarRecomporValorGT = std::function<void(const std::string& NumSerie, double& ValorGT)>;
    using TACBrAACOnVerificarRecomporNumSerie =
        std::function<void(const std::string& NumSerie, double ValorGT, int& CRO, int& CNI)>;

    TACBrAAC();
    ~TACBrAAC() override;
    TACBrAAC(const TACBrAAC&) = delete;
    TACBrAAC& operator=(const TACBrAAC&) = delete;

    const std::string& NomeArquivoAux() const { return FNomeArquivoAux; }
    // A name without a folder goes to the running program's folder.
    void SetNomeArquivoAux(const std::string& Value);
    const std::string& NomeCompleto() const { return FNomeCompleto; }

    bool CriarBAK = true;        // the previous file stays as ".bak"
    bool EfetuarFlush = true;    // the saved file is forced to disk
    bool GravarDadosSH = true;   // [SH] written and required
    bool GravarDadosPAF = true;  // identification keys of [PAF] written and required
    bool GravarTodosECFs = true; // false: a grand-total update keeps only that printer
    bool GravarConfigApp = true; // the 31 switches of [PAF] written and required
    std::string ArqLOG;          // empty: no log

    TACBrECFIdentificacaoPAF& IdentPAF() { return *FIdentPAF; }
    TStringList& Params() { return FParams; }
    void SetParams(const TStringList& Value) { FParams = Value; }

    TACBrAACOnCrypt OnCrypt;
    TACBrAACOnDeCrypt OnDeCrypt;
    TACBrAACGetChave OnGetChave;
    TACBrAACAntesArquivo OnAntesAbrirArquivo;
    TNotifyEvent OnDepoisAbrirArquivo;
    TACBrAACAntesArquivo OnAntesGravarArquivo;
    TNotifyEvent OnDepoisGravarArquivo;
    TACBrAACOnVerificarRecomporValorGT VerificarRecomporValorGT;
    TACBrAACOnVerificarRecomporNumSerie VerificarRecomporNumSerie;

    // The key of the built-in cipher, from OnGetChave.
    std::string Chave() const;
    // Modification time of the file when it was last opened or saved; 0 while invalid.
    TDateTime DtHrArquivo() const { return FDtHrArquivo; }
    bool ArquivoInvalido() const { return FDtHrArquivo <= 0; }

    void AbrirArquivo();
    void SalvarArquivo();
    // Opens the file again when it is invalid or another writer changed it.
    void VerificaReCarregarArquivo();
    // The printer whose trimmed serial equals the trimmed serial, or none.
    TACBrAACECF* AchaECF(const std::string& NumSerie);
    // Position of the printer whose serial equals it exactly, or -1.
    int AchaIndiceECF(const std::string& NumeroSerie);
    // 0 agrees (or was recomposed), -1 unknown printer, -2 another grand total (then ValorGT gets the stored one).
    int VerificarGTECF(const std::string& NumeroSerie, double& ValorGT);
    void AtualizarValorGT(const std::string& NumeroSerie, double ValorGT);
    void AtualizarMD5(const std::string& AMD5);

    // CRC-16/ARC of a text's Windows-1252 bytes.
    static uint16_t CalcCRC16(const std::string& Texto);

private:
    // What tells one version of the file from another: modification time in nanoseconds, size and inode.
    struct TVersaoArquivo {
        int64_t MTimeNs = 0;
        int64_t Tamanho = -1;
        uint64_t Inode = 0;
        uint64_t Dispositivo = 0;
        bool operator==(const TVersaoArquivo&) const = default;
    };

    static bool LeVersaoArquivo(const std::string& Arquivo, TVersaoArquivo& Versao);
    void GuardaVersaoArquivo();
    void GravaLog(const std::string& Texto) const;
    std::string Criptografa(const std::string& Bytes) const;
    std::string DesCriptografa(const std::string& Bytes) const;
    std::string Cifra(const std::string& Bytes) const;
    // The plain INI text of the file, without its CRC line (UTF-8).
    std::string MontaTexto();

    std::string FNomeArquivoAux;
    std::string FNomeCompleto;
    std::unique_ptr<TACBrECFIdentificacaoPAF> FIdentPAF;
    TStringList FParams;
    TDateTime FDtHrArquivo;
    TVersaoArquivo FVersaoArquivo;
};
