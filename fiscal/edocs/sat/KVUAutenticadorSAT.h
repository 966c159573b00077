#pragma once

#include "fiscal/edocs/sat/KVURetornoSAT.h"
#include "fiscal/middleware/KVUCfgSAT.h"
#include "fiscal/middleware/KVUIniGuardaLocal.h"
#include "shared/base/KVUKorvelList.h"

#include <memory>
#include <string>
#include <vector>

class TConexaoMiddlewareBancoDAO;
class TControladorSAT;
class TDocEmitidoEletronico;
class TGuarda;
class TGuardaDAO;
class TPagamento;
class TTransacao;
class TUtilDAO;

// Authorises one sale of the checkout as a CF-e SAT on one of the active devices, recording it in the
// vault of the store that GuardaLocal names. One authoriser per call.
class TAutenticadorSAT {
public:
    TAutenticadorSAT();
    ~TAutenticadorSAT();
    TAutenticadorSAT(const TAutenticadorSAT&) = delete;
    TAutenticadorSAT& operator=(const TAutenticadorSAT&) = delete;

    std::string Codfil;
    std::string Numecf;
    std::string Codser;
    int Numnot = 0;
    // The checkout's "Transacoes" text with exactly one transaction; unread when Transacao is given.
    std::string XMLTransacao;
    std::string ErpVenda;
    // Borrowed from the caller.
    TTransacao* Transacao = nullptr;
    TIniGuardaLocal GuardaLocal;
    std::string EmailPara;

    // Keeps, in order, the active devices of the list; the devices stay the caller's.
    void SetListaCfgSAT(const TListaCfgSAT* pLista);

    TRetornoAutenticaSAT Autentica();

private:
    void Executa();
    void CarregaTransacao();
    bool JaExisteNaGuarda();
    void CarregaRetornoDaGuarda();
    void CriaGuarda();
    void DefineSAT();
    const TCfgSAT* SelecionaSAT();
    void GravaNaGuarda();
    void CriaXML();
    void EnviaXMLParaSAT();
    void RegistraEmail();
    std::string CNPJEmitente() const;

    std::vector<const TCfgSAT*> FListaCfgSATAtivos;
    std::unique_ptr<TConexaoMiddlewareBancoDAO> FConexao;
    std::unique_ptr<TGuardaDAO> FGuardaDAO;
    std::unique_ptr<TUtilDAO> FUtilDAO;
    std::unique_ptr<TKorvelList<TTransacao>> FTransacoes;
    TDocEmitidoEletronico* FDoc = nullptr;
    const TKorvelList<TPagamento>* FPagamentos = nullptr;
    std::unique_ptr<TGuarda> FGuarda;
    std::unique_ptr<TControladorSAT> FControlador;
    TRetornoAutenticaSAT FRetorno;
};
