#include "fiscal/interface/KVUNomeTemporario.h"

#include "fiscal/interface/KVUConexaoFiscora.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "shared/log/KVUKorvelLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <random>

namespace {

constexpr int MaiorNumero = 9999998;
constexpr int Tentativas = 501;

struct TSorteio {
    std::mutex Trava;
    TSorteioNomeTemporario Funcao;
};

TSorteio& Sorteio() {
    static TSorteio s;
    return s;
}

// The system's random device, not a clock-seeded generator: the names of files that hold customers'
// documents are not to be guessed.
int SorteioPadrao() {
    static std::mutex trava;
    static std::random_device origem;
    std::uniform_int_distribution<int> faixa(0, MaiorNumero);
    std::lock_guard<std::mutex> g(trava);
    return faixa(origem);
}

int Sorteia() {
    TSorteioNomeTemporario f;
    {
        TSorteio& s = Sorteio();
        std::lock_guard<std::mutex> g(s.Trava);
        f = s.Funcao;
    }
    return f ? f() : SorteioPadrao();
}

} // namespace

std::string NomeTemporario() {
    const std::string pasta = ObtemDiretorioTemp();
    for (int tentativa = 0; tentativa < Tentativas; ++tentativa) {
        const std::string nome = pasta + IntToStr(Sorteia()) + ".TMP";
        // O_EXCL also refuses a symbolic link of that name, dangling or not
        const int fd = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return nome;
        }
    }
    RegistraLog("NomeTemporario - Não foi possível criar o arquivo Temporário!", nlErro);
    throw Exception("Não foi possível criar o arquivo Temporário!");
}

void DefineSorteioNomeTemporario(TSorteioNomeTemporario pSorteio) {
    TSorteio& s = Sorteio();
    std::lock_guard<std::mutex> g(s.Trava);
    s.Funcao = std::move(pSorteio);
}
