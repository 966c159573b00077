#include "sales/customers/BuscaParceiro.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/ui/ListaEscolha.h"

#include <mutex>

namespace {

struct TVisao {
    const char* Nome;
    const char* Titulo;
};
constexpr TVisao kVisoes[] = {
    {"TV_PAR", "Pesquisa de Parceiros"},
    {"TV_IND", "Pesquisa de Indicadores"},
    {"TV_TRA", "Pesquisa de Transportadoras"},
};

bool BuscaLista(TTipoBuscaParceiro pTipo, std::string& FilCli, std::string& CodCli, bool) {
    const TVisao& visao = kVisoes[static_cast<int>(pTipo)];
    TDbDataSet q;
    q.SetConnection(&dmGeral().Db);
    if (!Trim(FilCli).empty() && !Trim(CodCli).empty()) {
        q.SQL().SetText(std::string("SELECT FILCLI, CODCLI FROM ") + visao.Nome +
                        " WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
        q.ParamByName("FILCLI").SetAsString(FilCli);
        q.ParamByName("CODCLI").SetAsString(CodCli);
        q.Open();
        if (!q.IsEmpty())
            return true;
        q.Close();
    }
    q.SQL().SetText(std::string("SELECT FILCLI, CODCLI, NOMCLI, ULTNOM FROM ") + visao.Nome +
                    " WHERE UPPER(NOMCLI) LIKE :NOME ORDER BY NOMCLI, FILCLI, CODCLI");
    TListaEscolha lista(
        visao.Titulo, q,
        {{"NOMCLI", "Nome"}, {"ULTNOM", "Sobrenome / Fantasia"}, {"FILCLI", "Filial"}, {"CODCLI", "Código"}},
        [&q](const std::string& pFiltro) {
            q.Close();
            q.ParamByName("NOME").SetAsString(UpperCase(Trim(pFiltro)) + "%");
            q.Open();
        });
    if (!lista.Executa() || !q.Active() || q.IsEmpty())
        return false;
    FilCli = q.FieldByName("FILCLI").AsString();
    CodCli = q.FieldByName("CODCLI").AsString();
    return true;
}

std::mutex& Trava() {
    static std::mutex trava;
    return trava;
}

TBuscaParceiro& Busca() {
    static TBuscaParceiro busca;
    return busca;
}

bool Pesquisa(TTipoBuscaParceiro pTipo, std::string& FilCli, std::string& CodCli, bool MostraNovo) {
    TBuscaParceiro busca;
    {
        std::lock_guard<std::mutex> l(Trava());
        busca = Busca();
    }
    return busca ? busca(pTipo, FilCli, CodCli, MostraNovo) : BuscaLista(pTipo, FilCli, CodCli, MostraNovo);
}

} // namespace

TBuscaParceiro DefineBuscaParceiro(TBuscaParceiro pBusca) {
    std::lock_guard<std::mutex> l(Trava());
    TBuscaParceiro antes = std::move(Busca());
    Busca() = std::move(pBusca);
    return antes;
}

bool PesquisaParceiro(std::string& FilCli, std::string& CodCli, bool MostraNovo) {
    return Pesquisa(TTipoBuscaParceiro::Parceiro, FilCli, CodCli, MostraNovo);
}

bool PesquisaIndicador(std::string& FilCli, std::string& CodCli) {
    return Pesquisa(TTipoBuscaParceiro::Indicador, FilCli, CodCli, false);
}

bool PesquisaTransportadora(std::string& FilCli, std::string& CodCli) {
    return Pesquisa(TTipoBuscaParceiro::Transportadora, FilCli, CodCli, false);
}
