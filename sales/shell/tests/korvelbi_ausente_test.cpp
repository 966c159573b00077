// The BI binder with no module beside the program: the warning, the refused uses, and a module found only on
// the library search path left unloaded.
#include "sales/shell/BIObject.h"

#include "sales/shell/tests/AmbienteShell.h"

#include <QAction>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using korvel::test::TAmbienteShell;

const char* const kMarcaFilho = "KORVEL_BI_TESTE_FILHO";

void VerificaSemModulo(TAmbienteShell& pAmbiente) {
    QAction listar("Listar");
    TKorvelBI bi(nullptr);
    ASSERT_EQ(pAmbiente.Mensagens.size(), 1u);
    EXPECT_EQ(pAmbiente.Mensagens[0].Text,
              "Incapaz de carregar o Korvel BI na memória.\nArquivo KorvelBI.dll não foi encontrado.");
    EXPECT_EQ(pAmbiente.Mensagens[0].Icon, miWarning);
    EXPECT_FALSE(TKorvelBI::Vinculado());
    bi.SetMenuItem(&listar);
    bi.DirConsulta = "/tmp";
    bi.Modulo = bi.Usuario = bi.BCOAlias = bi.BCOUsuario = "X";
    EXPECT_EQ(bi.ValidaPropriedades(), "Arquivo KorvelBI.dll não foi encontrado!");
    EXPECT_THROW(bi.MontaMenu(), std::exception);
}

TEST(ModuloBIAusente, WarnsAndRefusesEveryUse) {
    TAmbienteShell ambiente;
    VerificaSemModulo(ambiente);
}

// Run by the test below in a child whose library search path holds the module.
TEST(ModuloBIAusente, FilhoComCaminhoDeBibliotecas) {
    if (!std::getenv(kMarcaFilho))
        GTEST_SKIP() << "run by ModuloBIAusente.AModuleOnTheSearchPathIsNotLoaded";
    // the search path does reach the module by its bare name
    void* h = dlopen("KorvelBI.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    dlclose(h);
    TAmbienteShell ambiente;
    VerificaSemModulo(ambiente);
}

TEST(ModuloBIAusente, AModuleOnTheSearchPathIsNotLoaded) {
    std::vector<std::string> ambiente = {std::string("LD_LIBRARY_PATH=") + KORVEL_BI_MODULO_DIR,
                                         std::string(kMarcaFilho) + "=1"};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("LD_LIBRARY_PATH=", 0) != 0)
            ambiente.push_back(*e);
    std::vector<char*> env;
    for (std::string& e : ambiente)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::string programa = "/proc/self/exe", filtro = "--gtest_filter=ModuloBIAusente.FilhoComCaminhoDeBibliotecas";
    char* argv[] = {programa.data(), filtro.data(), nullptr};
    pid_t filho = 0;
    ASSERT_EQ(posix_spawn(&filho, "/proc/self/exe", nullptr, nullptr, argv, env.data()), 0);
    int estado = 0;
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "the child's checks failed";
}

} // namespace
