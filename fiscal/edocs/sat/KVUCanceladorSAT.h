/*
 * Declares the cancellation of an authorised sale as a single call. The caller fills in the four
 * key fields, ListaCfgSAT and GuardaLocal and then runs Cancela, whose private steps share the
 * loaded record and the device controller.
 */
#pragma once

#include "fiscal/edocs/sat/KVURetornoSAT.h"
#include "fiscal/middleware/KVUCfgSAT.h"
#include "fiscal/middleware/KVUIniGuardaLocal.h"

#include <memory>
#include <string>

class TConexaoMiddlewareBancoDAO;
class TControladorSAT;
class TGuarda;
class TGuardaDAO;

// Cancels a CF-e SAT sale of the vault on the device that signed it, configured active or not.
class TCanceladorSAT {
public:
    TCanceladorSAT();
    ~TCanceladorSAT();
    TCanceladorSAT(const TCanceladorSAT&) = delete;
    TCanceladorSAT& operator=(const TCanceladorSAT&) = delete;

    std::string Codfil;
    std::string Numecf;
    std::string Codser;
    int Numnot = 0;
    // Borrowed: every configured device.
    const TListaCfgSAT* ListaCfgSAT = nullptr;
    TIniGuardaLocal GuardaLocal;

    TRetornoCancelaSAT Cancela();

private:
    void ConectaGuarda();
    void CarregaGuarda();
    void ConfiguraObjeto();
    void MoveXML();
    void CancelaVenda();
    void GravaNaGuarda();
    void RegistraEmail();

    // Serial that CarregaGuarda reads from the vault record and ConfiguraObjeto then looks for in
    // ListaCfgSAT.
    int FNumeroSerie = 0;
    std::unique_ptr<TConexaoMiddlewareBancoDAO> FConexao;
    std::unique_ptr<TGuardaDAO> FGuardaDAO;
    std::unique_ptr<TGuarda> FGuarda;
    std::unique_ptr<TControladorSAT> FControlador;
    TRetornoCancelaSAT FRetorno;
};
