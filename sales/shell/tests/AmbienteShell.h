#pragma once

#include "platform/ui/MessageBox.h"
#include "platform/ui/tests/UiTestApp.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace korvel::test {

// A private folder used as the temporary, the configuration and the cache folder, the answers of the message boxes,
// a clean session (the schema owner of another test's database and the product and partner one screen handed to
// another forgotten) and an empty form registry for one test.
class TAmbienteShell {
public:
    // A fixed folder name survives the re-run of a test in a death-test child.
    explicit TAmbienteShell(const std::string& pNome = std::string()) {
        UiApp().setQuitOnLastWindowClosed(false);
        if (pNome.empty()) {
            char modelo[] = "/tmp/shelltestXXXXXX";
            if (!mkdtemp(modelo))
                throw std::runtime_error("mkdtemp");
            pasta_ = modelo;
        } else {
            pasta_ = KORVEL_BINARY_DIR "/sales/shell/tests_tmp/" + pNome;
            std::filesystem::remove_all(pasta_);
            std::filesystem::create_directories(pasta_);
        }
        for (const char* v : {"TMPDIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            const char* antes = std::getenv(v);
            antes_.push_back(antes ? antes : "");
            setenv(v, pasta_.c_str(), 1);
        }
        ReiniciaSessao();
        EsqueceValores();
        LimpaRegistroFormularios();
        previous_ = SetMessageAnswerer([this](const TMessageRequest& r) {
            Mensagens.push_back(r);
            if (Respostas.empty())
                return idOK;
            const int resposta = Respostas.front();
            Respostas.erase(Respostas.begin());
            return resposta;
        });
    }
    ~TAmbienteShell() {
        SetMessageAnswerer(std::move(previous_));
        LimpaRegistroFormularios();
        ReiniciaSessao();
        EsqueceValores();
        const char* nomes[] = {"TMPDIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"};
        for (size_t i = 0; i < std::size(nomes); ++i) {
            if (antes_[i].empty())
                unsetenv(nomes[i]);
            else
                setenv(nomes[i], antes_[i].c_str(), 1);
        }
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    const std::string& Pasta() const { return pasta_; }

    std::vector<TMessageRequest> Mensagens;
    std::vector<int> Respostas; // buttons returned in order; OK once they run out

private:
    static void EsqueceValores() {
        EsqueceDonoBanco();
        DefineProdutoAtual("");
        DefineParceiroAtual("", "");
        DefineClienteHistorico("", "");
    }

    std::string pasta_;
    std::vector<std::string> antes_;
    TMessageAnswerer previous_;
};

} // namespace korvel::test
