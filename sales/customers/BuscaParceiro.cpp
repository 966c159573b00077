/*
 * Sends the three partner searches through one replaceable function, each call carrying its kind.
 * When a function is installed it answers in place of the dialog; otherwise the kind picks the
 * dialog's search. The installed function is shared by the whole process and read or replaced
 * under one lock.
 */
#include "sales/customers/BuscaParceiro.h"

#include "sales/products/KVFLCPAR.h"

#include <mutex>

namespace {

bool BuscaPesquisa(TTipoBuscaParceiro pTipo, std::string& FilCli, std::string& CodCli, bool MostraNovo) {
    TfrmAchaPar& pesquisa = frmAchaPar();
    switch (pTipo) {
    case TTipoBuscaParceiro::Indicador:
        return pesquisa.PesquisaIndicador(FilCli, CodCli);
    case TTipoBuscaParceiro::Transportadora:
        return pesquisa.PesquisaTransportadora(FilCli, CodCli);
    case TTipoBuscaParceiro::Parceiro:
        break;
    }
    // MostraNovo counts for this kind alone; the other two searches drop it.
    return pesquisa.PesquisaParceiro(FilCli, CodCli, MostraNovo);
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
    // The function is copied under the lock and called after its release, so a search waiting for
    // the user blocks nobody, and a replacement may itself call DefineBuscaParceiro without
    // deadlock.
    TBuscaParceiro busca;
    {
        std::lock_guard<std::mutex> l(Trava());
        busca = Busca();
    }
    return busca ? busca(pTipo, FilCli, CodCli, MostraNovo) : BuscaPesquisa(pTipo, FilCli, CodCli, MostraNovo);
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
