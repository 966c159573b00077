/*
 * Keeps identification data, the authorised ECFs with their ValorGT, and free parameters in an
 * enciphered INI file. SalvarArquivo builds the text, appends a CRC, enciphers and writes it;
 * AbrirArquivo goes the other way and fills FIdentPAF and FParams. The lookups and updates first
 * go through VerificaReCarregarArquivo, which reads the file again when it differs from the
 * version remembered in FVersaoArquivo. Such a reload replaces what is in memory, so changes have
 * to be made after it and saved. An FDtHrArquivo of 0 marks the file as invalid.
 */
#include "fiscal/paf/aac/ACBrAAC.h"

#include "platform/rtl/Crc16.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TIniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kSemNomeArquivo = "Nome do Arquivo não Informado em: ACBrAAC.NomeArquivoAux";

// Gives the fixed-width part of the list keys, so 7 becomes "0007" and the key "ECF_0007".
std::string Numero4(int n) {
    return PadLeft(IntToStr(n), 4, U'0');
}

// Blanks and control characters off both ends of the deciphered bytes.
std::string TrimBytes(const std::string& s) {
    size_t ini = 0;
    size_t fim = s.size();
    // The cast matters where char is signed: an accented letter in Windows-1252 would be negative,
    // compare below the blank and be cut off.
    while (ini < fim && static_cast<unsigned char>(s[ini]) <= ' ')
        ++ini;
    while (fim > ini && static_cast<unsigned char>(s[fim - 1]) <= ' ')
        --fim;
    return s.substr(ini, fim - ini);
}

// Takes the reason from errno, so callers must not let another system call overwrite it first.
[[noreturn]] void ErroArquivo(const std::string& acao, const std::string& arquivo) {
    throw EInOutError("Erro ao " + acao + " o arquivo \"" + arquivo + "\": " + std::strerror(errno));
}

// Writes the bytes, forcing them to disk when asked; the file is created or overwritten.
void GravaBytes(const std::string& arquivo, const std::string& bytes, bool forcaDisco) {
    const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        ErroArquivo("criar", arquivo);
    size_t escrito = 0;
    // write may accept fewer bytes than asked. If 600 of 1000 go out, the next round starts at
    // byte 600 with 400 left.
    while (escrito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + escrito, bytes.size() - escrito);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same part is tried
            // again.
            if (errno == EINTR)
                continue;
            // close can change errno, so the value is saved and put back for the message.
            const int erro = errno;
            ::close(fd);
            errno = erro;
            ErroArquivo("gravar", arquivo);
        }
        escrito += static_cast<size_t>(n);
    }
    // Has to happen before close, as fsync needs the open descriptor.
    if (forcaDisco && ::fsync(fd) != 0) {
        const int erro = errno;
        ::close(fd);
        errno = erro;
        ErroArquivo("gravar", arquivo);
    }
    // close can still report a write that failed late, so its result counts as well.
    if (::close(fd) != 0)
        ErroArquivo("fechar", arquivo);
}

// Returns 0 when the instant cannot be converted, which GuardaVersaoArquivo then stores as the
// mark of an invalid file.
TDateTime DataHoraLocal(const struct timespec& ts) {
    struct tm t {};
    const time_t segundos = ts.tv_sec;
    if (::localtime_r(&segundos, &t) == nullptr)
        return TDateTime(0);
    TDateTime r;
    // struct tm counts years from 1900 and months from 0. A leap second of 60 is lowered to 59,
    // and the nanoseconds are cut to milliseconds: 123456789 gives 123.
    if (!TryEncodeDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, std::min(t.tm_sec, 59),
                           static_cast<int>(ts.tv_nsec / 1000000), r))
        return TDateTime(0);
    return r;
}

// Expects an enumeration that runs without gaps from 0 to ultimo. With a last value of 3, 3 is
// kept while 4 and -1 become 0.
template <class E> E EnumeradoDe(int valor, E ultimo) {
    return valor >= 0 && valor <= static_cast<int>(ultimo) ? static_cast<E>(valor) : static_cast<E>(0);
}

} // namespace

TACBrAAC::TACBrAAC() : FIdentPAF(std::make_unique<TACBrECFIdentificacaoPAF>()) {}

TACBrAAC::~TACBrAAC() = default;

void TACBrAAC::SetNomeArquivoAux(const std::string& Value) {
    if (Value == FNomeArquivoAux)
        return;
    FNomeArquivoAux = Value;
    FNomeCompleto = Value;
    // A bare name is placed in the executable's directory. A name with a path delimiter is used as
    // given, so a relative path follows the current directory.
    if (!Value.empty() && std::none_of(Value.begin(), Value.end(), IsPathDelimiter))
        FNomeCompleto = ExecutableDirectory() + Value;
}

uint16_t TACBrAAC::CalcCRC16(const std::string& Texto) {
    // Calculated over Windows-1252 bytes, where an accented letter is one byte instead of the two
    // it takes in UTF-8; the encoding therefore changes the result.
    return Crc16Arc(Utf8ToWin1252(Texto));
}

// An empty ArqLOG turns the log off.
void TACBrAAC::GravaLog(const std::string& Texto) const {
    if (ArqLOG.empty())
        return;
    const std::string linha = Utf8ToWin1252(FormatDateTime("dd/mm hh:nn:ss:zzz", Now()) + " - " + Texto) + "\r\n";
    // The log never stops the work: a failed write is dropped.
    const int fd = ::open(ArqLOG.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // The line goes out in a single call on a descriptor opened for appending, so it is added at
    // the end of the file.
    [[maybe_unused]] const ssize_t n = ::write(fd, linha.data(), linha.size());
    ::close(fd);
}

// Asks the event again at each use; the class does not store the key.
std::string TACBrAAC::Chave() const {
    std::string chave;
    if (OnGetChave)
        OnGetChave(chave);
    // An empty key has to stop here because Cifra takes a remainder by the key's length.
    if (chave.empty())
        throw EACBrAAC_SemChave("Chave não informada ou Evento ACBrAAC.OnGetChave não programado");
    return chave;
}

// Combines each byte with the key, repeated as often as needed. 0x41 under key byte 0x61 becomes
// 0x20, and the second pass turns it back into 0x41. The text must hold no zero byte: it would
// become the key byte and stay that way.
std::string TACBrAAC::Cifra(const std::string& Bytes) const {
    const std::string chave = Utf8ToWin1252(Chave());
    std::string r = Bytes;
    // A byte equal to its key byte stays, so that no zero byte is made; the same pass deciphers.
    for (size_t i = 0; i < r.size(); ++i) {
        const char k = chave[i % chave.size()];
        if (r[i] != k)
            r[i] = static_cast<char>(r[i] ^ k);
    }
    return r;
}

// A handler replaces Cifra entirely, so OnGetChave is not asked. OnCrypt and OnDeCrypt belong
// together: with one of them missing, that direction falls back to Cifra.
std::string TACBrAAC::Criptografa(const std::string& Bytes) const {
    if (!OnCrypt)
        return Cifra(Bytes);
    std::string resposta;
    OnCrypt(Bytes, resposta);
    // An empty answer counts as a failed handler, which keeps SalvarArquivo from writing an empty
    // file.
    if (resposta.empty())
        throw EACBrAAC_SemResposta("Evento ACBrACC.OnCrypt não informou a resposta");
    return resposta;
}

std::string TACBrAAC::DesCriptografa(const std::string& Bytes) const {
    if (!OnDeCrypt)
        return Cifra(Bytes);
    std::string resposta;
    OnDeCrypt(Bytes, resposta);
    if (resposta.empty())
        throw EACBrAAC_SemResposta("Evento ACBrACC.OnDeCrypt não informou a resposta");
    return resposta;
}

// Modification time, size, inode and device together form the version, so a file replaced by
// another of the same size can still be told apart. On failure Versao is left untouched.
bool TACBrAAC::LeVersaoArquivo(const std::string& Arquivo, TVersaoArquivo& Versao) {
    struct stat st {};
    if (::stat(Arquivo.c_str(), &st) != 0)
        return false;
    Versao.MTimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    Versao.Tamanho = static_cast<int64_t>(st.st_size);
    Versao.Inode = static_cast<uint64_t>(st.st_ino);
    Versao.Dispositivo = static_cast<uint64_t>(st.st_dev);
    return true;
}

void TACBrAAC::GuardaVersaoArquivo() {
    if (!LeVersaoArquivo(FNomeCompleto, FVersaoArquivo)) {
        // Without a readable file the data counts as invalid, so the next check tries to open it
        // again.
        FDtHrArquivo = 0;
        return;
    }
    struct timespec ts {};
    // Splits the single nanosecond count back into seconds and remainder: 1700000000123456789
    // gives 1700000000 and 123456789.
    ts.tv_sec = static_cast<time_t>(FVersaoArquivo.MTimeNs / 1000000000);
    ts.tv_nsec = static_cast<long>(FVersaoArquivo.MTimeNs % 1000000000);
    FDtHrArquivo = DataHoraLocal(ts);
}

// Builds the plain text in UTF-8; SalvarArquivo converts it. Section and key names must match
// those read in AbrirArquivo.
std::string TACBrAAC::MontaTexto() {
    std::string t;
    const auto secao = [&](const char* nome) { t += std::string("[") + nome + "]\r\n"; };
    const auto chave = [&](const std::string& nome, const std::string& valor) { t += nome + "=" + valor + "\r\n"; };
    const auto fimSecao = [&] { t += "\r\n"; };

    TACBrECFEmpresa& sh = FIdentPAF->Empresa();
    TACBrECFInfoPaf& paf = FIdentPAF->Paf();
    if (GravarDadosSH) {
        secao("SH");
        chave("CNPJ", sh.CNPJ());
        chave("Nome", sh.RazaoSocial());
        chave("Cep", sh.Cep());
        chave("Cidade", sh.Cidade());
        chave("Contato", sh.Contato());
        chave("Email", sh.Email());
        chave("Endereco", sh.Endereco());
        chave("IE", sh.IE());
        chave("IM", sh.IM());
        chave("Telefone", sh.Telefone());
        chave("Uf", sh.Uf());
        fimSecao();
    }
    // Written even without GravarDadosPAF, because the configuration flags and the MD5 of the list
    // live in this section too.
    secao("PAF");
    if (GravarDadosPAF) {
        chave("Nome", paf.Nome);
        chave("Versao", paf.Versao());
        chave("Linguagem", paf.Linguagem);
        chave("BancoDados", paf.BancoDados);
        chave("SistemaOperacional", paf.SistemaOperacional);
        chave("NumeroLaudo", FIdentPAF->NumeroLaudo);
        chave("EmissaoLaudo", DateToStr(FIdentPAF->DataLaudo));
        chave("NumeroCredencimento", FIdentPAF->NumeroCredencimento);
        chave("VersaoER", FIdentPAF->VersaoER);
        chave("NomeExe", paf.PrincipalExe().Nome());
        chave("MD5Exe", paf.PrincipalExe().MD5());
        chave("TipoFuncionamento", IntToStr(static_cast<int>(paf.TipoFuncionamento)));
        chave("TipoDesenvolvimento", IntToStr(static_cast<int>(paf.TipoDesenvolvimento)));
        chave("IntegracaoFiscora", IntToStr(static_cast<int>(paf.IntegracaoFiscora)));
        chave("PerfilRequisitos", paf.PerfilRequisitos);
        chave("UFContribuinte", paf.UFContribuinte);
    }
    // Each table entry pairs a key name with a pointer to a bool member; AbrirArquivo walks the
    // same table, so a new entry is written and read without further code.
    if (GravarConfigApp)
        for (const TACBrChaveConfigApp& c : kChavesConfigApp)
            chave(c.Nome, paf.*c.Campo ? "1" : "0");
    chave("MD5", FIdentPAF->ArquivoListaAutenticados().MD5());
    fimSecao();

    const TACBrAACECFs& ecfs = FIdentPAF->ECFsAutorizados();
    if (ecfs.Count() > 0) {
        secao("ECFs");
        // Numbers run from 0 without gaps, as the reader stops at the first one missing.
        for (int i = 0; i < ecfs.Count(); ++i)
            chave("ECF_" + Numero4(i), ecfs.Objects(i).LinhaDados());
        fimSecao();
    }
    if (FParams.Count() > 0) {
        secao("Params");
        for (int i = 0; i < FParams.Count(); ++i)
            chave("L_" + Numero4(i), FParams[i]);
        fimSecao();
    }
    // Needs both groups, since the sum covers fields of each. AbrirArquivo does not read it; the
    // check made there uses the "CRC:" line at the end of the text.
    if (GravarDadosPAF && GravarDadosSH) {
        secao("CHK");
        chave("CRC16", IntToStr(CalcCRC16(sh.RazaoSocial() + sh.CNPJ() + sh.IE() + sh.IM() + paf.Nome + paf.Versao() +
                                          paf.PrincipalExe().MD5())));
        fimSecao();
    }
    return t;
}

void TACBrAAC::AbrirArquivo() {
    GravaLog("AbrirArquivo");
    // The handler can refuse. The method then returns without an exception, and callers go on with
    // the data already in memory.
    bool continua = true;
    if (OnAntesAbrirArquivo)
        OnAntesAbrirArquivo(continua);
    if (!continua) {
        GravaLog("AbrirArquivo abortado");
        return;
    }
    if (FNomeArquivoAux.empty())
        throw EACBrAAC_SemNomeArquivo(kSemNomeArquivo);
    if (!FileExists(FNomeCompleto))
        throw EACBrAAC_ArqNaoEncontrado("Arquivo Auxiliar Criptografado\r\n\"" + FNomeArquivoAux +
                                        "\"\r\nnão encontrado");

    // Taken before reading: a rewrite during the read shows as a change at the next check.
    GuardaVersaoArquivo();
    // The trimming also drops the line break after the CRC, leaving its digits at the very end.
    const std::string texto = TrimBytes(DesCriptografa(ReadFileBytes(FNomeCompleto)));
    // Searches from the end because the CRC line is the last one; the same letters inside a value
    // do not get in the way.
    const size_t posCRC = texto.empty() ? std::string::npos : texto.rfind("CRC:");
    if (posCRC != std::string::npos) {
        const int64_t lido = StrToInt64Def(texto.substr(posCRC + 4, 20), -999);
        // Keeps the low 16 bits, so a CRC written as a signed number still matches: -1 reads as
        // 65535. The sum covers the bytes before "CRC:", including the line break, just as
        // SalvarArquivo calculates it. A mismatch only marks the file here; the exception comes
        // further down.
        if ((static_cast<uint64_t>(lido) & 0xFFFF) != Crc16Arc(std::string_view(texto).substr(0, posCRC)))
            FDtHrArquivo = 0;
    }

    // Converted after the CRC check, which needs the original Windows-1252 bytes.
    const TIniFile ini = TIniFile::FromText(Win1252ToUtf8(texto));
    const auto le = [&](const char* secao, const std::string& nome) { return ini.ReadString(secao, nome, ""); };
    TACBrECFEmpresa& sh = FIdentPAF->Empresa();
    TACBrECFInfoPaf& paf = FIdentPAF->Paf();
    // The Gravar switches also decide what must be present, so a file has to be read with the
    // switches it was written with. A missing section marks the file invalid.
    if (GravarDadosSH) {
        if (!ini.SectionExists("SH")) {
            FDtHrArquivo = 0;
        } else {
            sh.SetCNPJ(le("SH", "CNPJ"));
            sh.SetRazaoSocial(le("SH", "Nome"));
            sh.SetCep(le("SH", "Cep"));
            sh.SetCidade(le("SH", "Cidade"));
            sh.SetContato(le("SH", "Contato"));
            sh.SetEmail(le("SH", "Email"));
            sh.SetEndereco(le("SH", "Endereco"));
            sh.SetIE(le("SH", "IE"));
            sh.SetIM(le("SH", "IM"));
            sh.SetTelefone(le("SH", "Telefone"));
            sh.SetUf(le("SH", "Uf"));
        }
    }
    // Skipped once the file is marked, so the PAF fields keep their values when the CRC or the SH
    // section has failed.
    if (!ArquivoInvalido() && GravarDadosPAF) {
        if (!ini.SectionExists("PAF")) {
            FDtHrArquivo = 0;
        } else {
            paf.Nome = le("PAF", "Nome");
            paf.SetVersao(le("PAF", "Versao"));
            paf.Linguagem = le("PAF", "Linguagem");
            paf.BancoDados = le("PAF", "BancoDados");
            paf.SistemaOperacional = le("PAF", "SistemaOperacional");
            FIdentPAF->NumeroLaudo = le("PAF", "NumeroLaudo");
            // A date that cannot be read becomes 0.
            FIdentPAF->DataLaudo = StrToDateDef(le("PAF", "EmissaoLaudo"), TDateTime(0));
            FIdentPAF->NumeroCredencimento = le("PAF", "NumeroCredencimento");
            FIdentPAF->VersaoER = le("PAF", "VersaoER");
            paf.PrincipalExe().SetNome(le("PAF", "NomeExe"));
            paf.PrincipalExe().SetMD5(le("PAF", "MD5Exe"));
            // A number outside an enumeration counts as not a number.
            paf.TipoFuncionamento = EnumeradoDe(ini.ReadInteger("PAF", "TipoFuncionamento", 0),
                                                TACBrPAFTipoFuncionamento::tpfParametrizavel);
            paf.TipoDesenvolvimento = EnumeradoDe(ini.ReadInteger("PAF", "TipoDesenvolvimento", 0),
                                                  TACBrPAFTipoDesenvolvimento::tpdExclusivoTerceirizado);
            paf.IntegracaoFiscora =
                EnumeradoDe(ini.ReadInteger("PAF", "IntegracaoFiscora", 0), TACBrPAFTipoIntegracao::tpiNaoIntegra);
            paf.PerfilRequisitos = le("PAF", "PerfilRequisitos");
            paf.UFContribuinte = le("PAF", "UFContribuinte");
        }
    }
    if (!ArquivoInvalido() && GravarConfigApp) {
        if (!ini.SectionExists("PAF")) {
            FDtHrArquivo = 0;
        } else {
            // A flag whose key is missing reads as 0 and is turned off.
            for (const TACBrChaveConfigApp& c : kChavesConfigApp)
                paf.*c.Campo = ini.ReadInteger("PAF", c.Nome, 0) != 0;
        }
    }
    // Gathers the earlier causes in one exception: a file version that could not be taken, a wrong
    // CRC or a missing section.
    if (ArquivoInvalido())
        throw EACBrAAC_ArquivoInvalido("Arquivo: " + FNomeArquivoAux + " inválido");

    FIdentPAF->ArquivoListaAutenticados().SetMD5(le("PAF", "MD5"));
    TACBrAACECFs& ecfs = FIdentPAF->ECFsAutorizados();
    // Cleared after the checks have passed, so a refused file leaves both lists as they were.
    // Pointers obtained earlier from AchaECF are no longer valid from here on.
    ecfs.Clear();
    // Ends at the first missing number or at a "*FIM*" line, whichever comes first.
    for (int n = 0;; ++n) {
        const std::string nome = "ECF_" + Numero4(n);
        if (!ini.ValueExists("ECFs", nome))
            break;
        const std::string linha = le("ECFs", nome);
        if (linha == "*FIM*")
            break;
        ecfs.New().SetLinhaDados(linha);
    }
    FParams.Clear();
    for (int n = 0;; ++n) {
        const std::string nome = "L_" + Numero4(n);
        if (!ini.ValueExists("Params", nome))
            break;
        const std::string linha = le("Params", nome);
        if (linha == "*FIM*")
            break;
        FParams.Add(linha);
    }
    // Runs last, when the handler can already see the complete data.
    if (OnDepoisAbrirArquivo)
        OnDepoisAbrirArquivo(*this);
}

// Nothing on disk changes until the text has been built and enciphered.
void TACBrAAC::SalvarArquivo() {
    GravaLog("GravarArqRegistro");
    bool continua = true;
    if (OnAntesGravarArquivo)
        OnAntesGravarArquivo(continua);
    // A refusal returns normally, so the caller gets no sign that nothing was written and its
    // changes stay in memory alone.
    if (!continua) {
        GravaLog("GravarArqRegistro abortado");
        return;
    }
    if (FNomeArquivoAux.empty())
        throw EACBrAAC_SemNomeArquivo(kSemNomeArquivo);
    TACBrECFEmpresa& sh = FIdentPAF->Empresa();
    TACBrECFInfoPaf& paf = FIdentPAF->Paf();
    if (GravarDadosSH && (sh.RazaoSocial().empty() || sh.CNPJ().empty()))
        throw EACBrAAC_ArquivoInvalido("SH_RazaoSocial e/ou SH_CNPJ não informados");
    if (GravarDadosPAF && (paf.Nome.empty() || paf.Versao().empty()))
        throw EACBrAAC_ArquivoInvalido("PAF_Nome e/ou PAF_Versao não informados");

    // Converted before the CRC is taken, so that the sum covers the same bytes AbrirArquivo will
    // check.
    std::string texto = Utf8ToWin1252(MontaTexto());
    texto += "CRC:" + IntToStr(Crc16Arc(texto)) + "\r\n";
    // Done before the backup and the write: a missing key or an empty handler answer throws while
    // the old file is still in place.
    const std::string cifrado = Criptografa(texto);

    if (CriarBAK) {
        const std::string bak = ChangeFileExt(FNomeCompleto, ".bak");
        // Deleting also fails when there is no backup yet; it is an error only if the backup still
        // exists afterwards.
        if (!DeleteFile(bak) && FileExists(bak))
            ErroArquivo("apagar", bak);
        // The current file becomes the backup and the write below creates a new one. On the first
        // save there is nothing to rename.
        if (FileExists(FNomeCompleto) && !RenameFile(FNomeCompleto, bak))
            ErroArquivo("renomear", FNomeCompleto);
    }
    GravaBytes(FNomeCompleto, cifrado, EfetuarFlush);
    // Remembers the version just written, so the next check does not take this save for an outside
    // change and reload.
    GuardaVersaoArquivo();
    if (OnDepoisGravarArquivo)
        OnDepoisGravarArquivo(*this);
}

void TACBrAAC::VerificaReCarregarArquivo() {
    TVersaoArquivo atual;
    // The order matters: atual is filled by LeVersaoArquivo before it is compared. A file that has
    // disappeared also leads to AbrirArquivo, which reports it.
    if (ArquivoInvalido() || !LeVersaoArquivo(FNomeCompleto, atual) || !(atual == FVersaoArquivo))
        AbrirArquivo();
}

// The pointer belongs to the list and holds until the list is cleared, which a later reload can
// do. Blanks around either number are ignored, and nullptr means not found.
TACBrAACECF* TACBrAAC::AchaECF(const std::string& NumSerie) {
    GravaLog("AchaECF( " + NumSerie + " )");
    VerificaReCarregarArquivo();
    const std::string alvo = Trim(NumSerie);
    for (const auto& ecf : FIdentPAF->ECFsAutorizados()) {
        if (Trim(ecf->NumeroSerie) == alvo) {
            GravaLog("  Ok");
            return ecf.get();
        }
    }
    GravaLog("  Falha");
    return nullptr;
}

// Compares the number exactly as given, without the trimming done in AchaECF, and returns -1 when
// there is no match.
int TACBrAAC::AchaIndiceECF(const std::string& NumeroSerie) {
    VerificaReCarregarArquivo();
    const TACBrAACECFs& ecfs = FIdentPAF->ECFsAutorizados();
    for (int i = 0; i < ecfs.Count(); ++i)
        if (ecfs.Objects(i).NumeroSerie == NumeroSerie)
            return i;
    return -1;
}

// Returns 0 when the totals agree or were recomposed, -2 when they differ and -1 when the ECF is
// unknown. On a difference ValorGT is overwritten with the stored total.
int TACBrAAC::VerificarGTECF(const std::string& NumeroSerie, double& ValorGT) {
    GravaLog("VerificarGTECF( " + NumeroSerie + ", " + FloatToStr(ValorGT) + " )");
    const TACBrECFInfoPaf& paf = FIdentPAF->Paf();
    TACBrAACECF* ecf = AchaECF(NumeroSerie);
    if (ecf != nullptr) {
        const double guardado = ecf->ValorGT();
        // Both sides are rounded first, since two doubles for the same amount can differ in their
        // last digits.
        if (ArredondaValorGT(guardado) == ArredondaValorGT(ValorGT))
            return 0;
        ValorGT = guardado;
        if (paf.RecompoeGT && VerificarRecomporValorGT) {
            GravaLog("  OnVerificarRecomporValorGT");
            // The handler starts from the stored total; leaving it unchanged means that nothing is
            // to be recomposed, and the result is -2.
            double recomposto = guardado;
            VerificarRecomporValorGT(NumeroSerie, recomposto);
            if (ArredondaValorGT(recomposto) != ArredondaValorGT(guardado)) {
                GravaLog("    Recompondo");
                // This looks the ECF up again and may reload or shrink the list, so ecf must not
                // be used after it.
                AtualizarValorGT(NumeroSerie, recomposto);
                return 0;
            }
        }
        return -2;
    }
    if (paf.RecompoeNumSerie && VerificarRecomporNumSerie) {
        GravaLog("  OnVerificarRecomporNumSerie");
        int cro = 0;
        int cni = 0;
        VerificarRecomporNumSerie(NumeroSerie, ValorGT, cro, cni);
        // The handler agrees by giving a cro above 0; with 0 the ECF stays unknown and the result
        // is -1.
        if (cro > 0) {
            GravaLog("    Recompondo");
            TACBrAACECF& novo = FIdentPAF->ECFsAutorizados().New();
            novo.NumeroSerie = NumeroSerie;
            novo.CRO = cro;
            novo.DtHrAtualizado = Now();
            novo.SetValorGT(ValorGT);
            novo.CNI = cni;
            SalvarArquivo();
            return 0;
        }
    }
    return -1;
}

void TACBrAAC::AtualizarValorGT(const std::string& NumeroSerie, double ValorGT) {
    TACBrAACECF* ecf = AchaECF(NumeroSerie);
    if (ecf == nullptr) {
        GravaLog("AtualizarGTECF - NumSerie: " + NumeroSerie + " - nao encontrado");
        throw EACBrAAC_NumSerieNaoEncontrado("Erro ao atualivar Valor do G.T.\r\n ECF: " + NumeroSerie +
                                             " não encontrado");
    }
    // An equal total after rounding returns without touching the file or the update time.
    if (ArredondaValorGT(ValorGT) == ArredondaValorGT(ecf->ValorGT()))
        return;
    GravaLog("AtualizarGTECF - NumSerie: " + NumeroSerie + " - De:" + FormatFloat("###,###,##0.00", ecf->ValorGT()) +
             " Para:" + FormatFloat("###,###,##0.00", ValorGT));
    ecf->SetValorGT(ValorGT);
    ecf->DtHrAtualizado = Now();
    TACBrAACECFs& ecfs = FIdentPAF->ECFsAutorizados();
    // Without GravarTodosECFs the file keeps just the ECF being updated, so a list of three
    // shrinks to one.
    if (!GravarTodosECFs && ecfs.Count() > 1) {
        // Copied before Clear, which destroys the object that ecf points to.
        auto copia = std::make_unique<TACBrAACECF>(*ecf);
        ecfs.Clear();
        ecfs.Add(std::move(copia));
    }
    SalvarArquivo();
}

void TACBrAAC::AtualizarMD5(const std::string& AMD5) {
    TACBrECFArquivo& lista = FIdentPAF->ArquivoListaAutenticados();
    GravaLog("AtualizarMD5 - De: " + lista.MD5() + " Para: " + AMD5);
    // Comes before the change, since a reload afterwards would put the file's old MD5 back. The
    // comparison below then uses the file's current value.
    VerificaReCarregarArquivo();
    if (AMD5 == lista.MD5())
        return;
    lista.SetMD5(AMD5);
    TACBrECFArquivo& exe = FIdentPAF->Paf().PrincipalExe();
    // When the list changes, the main executable's MD5 is taken from the entry of the same name in
    // OutrosArquivos, ignoring case. Without such an entry it keeps its value.
    if (!exe.Nome().empty()) {
        for (const auto& a : FIdentPAF->OutrosArquivos()) {
            if (SameText(a->Nome(), exe.Nome())) {
                exe.SetMD5(a->MD5());
                break;
            }
        }
    }
    SalvarArquivo();
}
