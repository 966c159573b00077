// A stand-in for a SAT device's library, exporting the functions every SAT device library exports.
// It keeps nothing between loads: every call reads its scenario from the file KORVEL_SAT_CENARIO names
// (key=value lines) and appends its start and end to the file KORVEL_SAT_REGISTRO names.
//   venda, cancelamento, consulta, status       the return code (EEEEE) of each function
//   venda_erro, cancelamento_erro                 the error code (CCCC); 0000 when missing
//   venda_mensagem, cancelamento_mensagem, ...    the answer's message
//   cfe, cfecanc                                  files returned, base64-encoded, with a success
//   status_campos                                 the 23 status fields, "|"-separated
//   resposta_<function>                           an answer sent as it is, in place of all the above
//   demora_ms                                     time each call takes
//   dados                                         file that receives the data of the last call

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <string>
#include <thread>

namespace {

// The last answer handed to a caller. The library owns it, and the pointer stays valid only until
// the next call or the unloading of the library.
char* UltimaResposta = nullptr;

// Runs when the library is unloaded or the process ends, so the last answer does not outlive it.
__attribute__((destructor)) void Libera() {
    std::free(UltimaResposta);
    UltimaResposta = nullptr;
}

// A file that cannot be opened reads as empty, the same as an empty file. Binary mode and counted
// appends keep zero bytes intact.
std::string LeArquivo(const std::string& caminho) {
    std::string texto;
    if (FILE* f = std::fopen(caminho.c_str(), "rb")) {
        char bloco[8192];
        std::size_t n;
        while ((n = std::fread(bloco, 1, sizeof bloco, f)) > 0)
            texto.append(bloco, n);
        std::fclose(f);
    }
    return texto;
}

// Splits each line at its first "=", so a value may contain more of them: "a=b=c" gives key "a"
// and value "b=c". Lines without "=" are skipped, blanks are kept, and a repeated key takes its
// last value. Without the variable or the file the map is empty and the defaults apply.
std::map<std::string, std::string> Cenario() {
    std::map<std::string, std::string> valores;
    const char* caminho = std::getenv("KORVEL_SAT_CENARIO");
    if (caminho == nullptr)
        return valores;
    const std::string texto = LeArquivo(caminho);
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fim = texto.find('\n', inicio);
        // The last line may lack its line break; it then ends with the text.
        if (fim == std::string::npos)
            fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        const std::size_t igual = linha.find('=');
        if (igual != std::string::npos)
            valores[linha.substr(0, igual)] = linha.substr(igual + 1);
        inicio = fim + 1;
    }
    return valores;
}

// The default stands in only for a missing key. A key written with nothing after "=" gives an
// empty value, which lets a scenario send an empty field.
std::string Valor(const std::map<std::string, std::string>& c, const std::string& chave, const char* padrao) {
    const auto i = c.find(chave);
    return i == c.end() ? padrao : i->second;
}

// Looks up which loaded file contains the address of a function of this library, so the record
// tells apart copies installed under different paths. Any function defined here would serve.
std::string MinhaBiblioteca() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Libera), &info) != 0 && info.dli_fname != nullptr)
        return info.dli_fname;
    return "?";
}

void Registra(const std::string& linha) {
    const char* caminho = std::getenv("KORVEL_SAT_REGISTRO");
    if (caminho == nullptr)
        return;
    // Opened for each line in append mode and written with a single call, so lines from different
    // threads or processes add to the end without overwriting one another. A failure to record is
    // ignored and does not change the answer.
    const int fd = ::open(caminho, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return;
    const std::string texto = linha + "\n";
    const ssize_t escrito = ::write(fd, texto.data(), texto.size());
    (void)escrito;
    ::close(fd);
}

std::string Base64(const std::string& bytes) {
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes form 24 bits, cut into four groups of 6: "Man" becomes "TWFu". The casts to
        // unsigned char keep bytes above 127 from being sign-extended into the other groups.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        s += alfabeto[v >> 18];
        s += alfabeto[(v >> 12) & 63];
        s += alfabeto[(v >> 6) & 63];
        s += alfabeto[v & 63];
    }
    // One or two bytes left over are filled with zero bits and padded to four characters: "M"
    // gives "TQ==" and "Ma" gives "TWE=".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        s += alfabeto[v >> 18];
        s += alfabeto[(v >> 12) & 63];
        s += i + 1 < bytes.size() ? alfabeto[(v >> 6) & 63] : '=';
        s += '=';
    }
    return s;
}

// Pads to at least six digits, so 42 becomes "000042"; a longer number is not cut, and the buffer
// has room for any 32-bit int.
std::string Sessao(int numero) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%06d", numero);
    return texto;
}

// One call: its start recorded, the data kept, the answer built, the delay taken, its end recorded.
const char* Atende(const char* funcao, int sessao, const char* codigo, const char* chave, const char* dados,
                   std::string (*monta)(const std::map<std::string, std::string>&, int)) {
    // Read once, so the whole call follows one scenario even if the file changes during the delay.
    const auto c = Cenario();
    const std::string biblioteca = MinhaBiblioteca();
    // Null codes are recorded as empty. As this line is written before the delay and its
    // counterpart after it, calls that overlap show up as interleaved lines.
    Registra(std::string("inicio ") + biblioteca + " " + funcao + " " + Sessao(sessao) +
             " codigo=" + (codigo ? codigo : "") + " chave=" + (chave ? chave : ""));
    const std::string destino = Valor(c, "dados", "");
    if (!destino.empty()) {
        // Opening truncates the file, so it holds the data of this call alone; a function that
        // takes no data leaves it empty.
        if (FILE* f = std::fopen(destino.c_str(), "wb")) {
            std::fputs(dados ? dados : "", f);
            std::fclose(f);
        }
    }
    // The default is a text no ordinary scenario would contain, which separates a missing key from
    // an empty one: "resposta_ConsultarSAT=" really sends an empty answer.
    const std::string bruta = Valor(c, std::string("resposta_") + funcao, "\x01");
    const std::string resposta = bruta != "\x01" ? bruta : monta(c, sessao);
    const int demora = std::atoi(Valor(c, "demora_ms", "0").c_str());
    if (demora > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(demora));
    // The previous answer is released only now, once its replacement is ready; a caller must have
    // copied it before calling again.
    std::free(UltimaResposta);
    UltimaResposta = strdup(resposta.c_str());
    Registra(std::string("fim ") + biblioteca + " " + funcao + " " + Sessao(sessao));
    return UltimaResposta;
}

// Builds the answer shared by sale and cancellation: six fields, and six more on success, the last
// two of them empty. The name selects the scenario keys, so "venda" reads venda, venda_erro,
// venda_mensagem, venda_cod and venda_mensagemSEFAZ. A scenario without a code gets the success
// code.
std::string RespostaDocumento(const std::map<std::string, std::string>& c, int sessao, const std::string& nome,
                              const char* sucesso, const std::string& arquivo) {
    const std::string codigo = Valor(c, nome, sucesso);
    std::string r = Sessao(sessao) + "|" + codigo + "|" + Valor(c, nome + "_erro", "0000") + "|" +
                    Valor(c, nome + "_mensagem", "") + "|" + Valor(c, nome + "_cod", "") + "|" +
                    Valor(c, nome + "_mensagemSEFAZ", "");
    // Compared as numbers, so "6000" in a scenario succeeds just like "06000", though the answer
    // carries the code as written.
    if (std::atoi(codigo.c_str()) == std::atoi(sucesso)) {
        // The key holds the path of the file, not its content; the same key with _chave and _valor
        // supplies two of the later fields.
        const std::string cfe = LeArquivo(Valor(c, arquivo, ""));
        r += "|" + Base64(cfe) + "|20240315103005|" + Valor(c, arquivo + "_chave", "") + "|" +
             Valor(c, arquivo + "_valor", "") + "||";
    }
    return r;
}

} // namespace

// C linkage and default visibility let the loader find the function by its plain name. The lambda
// captures nothing, which is what allows it to be passed as a function pointer.
extern "C" __attribute__((visibility("default"))) const char*
EnviarDadosVenda(int numeroSessao, const char* codigoDeAtivacao, const char* dadosVenda) {
    return Atende("EnviarDadosVenda", numeroSessao, codigoDeAtivacao, nullptr, dadosVenda,
                  [](const std::map<std::string, std::string>& c, int s) {
                      return RespostaDocumento(c, s, "venda", "06000", "cfe");
                  });
}

// Differs from a sale in its scenario keys, its success code 07000 and the chave, which is only
// recorded and does not affect the answer.
extern "C" __attribute__((visibility("default"))) const char*
CancelarUltimaVenda(int numeroSessao, const char* codigoDeAtivacao, const char* chave, const char* dadosCancelamento) {
    return Atende("CancelarUltimaVenda", numeroSessao, codigoDeAtivacao, chave, dadosCancelamento,
                  [](const std::map<std::string, std::string>& c, int s) {
                      return RespostaDocumento(c, s, "cancelamento", "07000", "cfecanc");
                  });
}

// Takes no activation code, so the record shows an empty one. The answer has five fields, the last
// two empty.
extern "C" __attribute__((visibility("default"))) const char* ConsultarSAT(int numeroSessao) {
    return Atende("ConsultarSAT", numeroSessao, nullptr, nullptr, nullptr,
                  [](const std::map<std::string, std::string>& c, int s) {
                      return Sessao(s) + "|" + Valor(c, "consulta", "08000") + "|" +
                             Valor(c, "consulta_mensagem", "SAT em operação.") + "||";
                  });
}

extern "C" __attribute__((visibility("default"))) const char* ConsultarStatusOperacional(int numeroSessao,
                                                                                         const char* codigoDeAtivacao) {
    return Atende("ConsultarStatusOperacional", numeroSessao, codigoDeAtivacao, nullptr, nullptr,
                  [](const std::map<std::string, std::string>& c, int s) {
                      const std::string codigo = Valor(c, "status", "10000");
                      std::string r =
                          Sessao(s) + "|" + codigo + "|" + Valor(c, "status_mensagem", "Resposta com Sucesso.") + "||";
                      // Only a success carries the status fields. They are added as one text and
                      // not counted, so a scenario can send too few; without status_campos a
                      // single empty field follows.
                      if (std::atoi(codigo.c_str()) == 10000)
                          r += "|" + Valor(c, "status_campos", "");
                      return r;
                  });
}
