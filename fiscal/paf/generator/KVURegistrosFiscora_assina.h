#pragma once

#include "fiscal/dataaccess/signatures/KVUAssinaturaTabela.h"
#include "fiscal/paf/registers/ACBrPAF_P.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The threads of the register file: one per block, and the workers that check the stored signatures behind
// the records of the price list.

// A block thread: made stopped, started by Resume and waited for by WaitFor; an error of its work is kept
// until the generator raises it.
class TAssinaACBrPAF {
public:
    TAssinaACBrPAF(char pBloco, std::function<void()> pExecute);
    // Waits for a thread still running, so that nothing it uses goes before it.
    ~TAssinaACBrPAF();
    TAssinaACBrPAF(const TAssinaACBrPAF&) = delete;
    TAssinaACBrPAF& operator=(const TAssinaACBrPAF&) = delete;

    void Resume();
    void WaitFor();
    char Bloco() const { return FBloco; }
    std::exception_ptr Erro() const { return FErro; }

private:
    char FBloco;
    std::function<void()> FExecute;
    std::thread FThread;
    std::exception_ptr FErro;
};

// The count of running workers of one price-list build: changed and read atomically, and waited on until it
// comes to zero.
class TContadorAssinaturas {
public:
    void incContador();
    void DeIncContador();
    int Valor() const { return FValor.load(); }
    void AguardaZero();

private:
    std::atomic<int> FValor{0};
    std::mutex FTrava;
    std::condition_variable FZero;
};

// A copy of one row of the price-list query, so that a worker never touches the query: per signed table its
// access row, its stored signature and its fields.
class TDadosP2 {
public:
    TAcessoAssinatura UID_PRO;
    std::string vPRO_ASSINA, vFILMAT, vCODMAT, vDESMAT, vARRTRU, vIIPTPR;
    int vTIPPRO = 0;
    TAcessoAssinatura UID_GRA;
    std::string vGRA_ASSINA, vCODFIS, vREFPRO;
    int vCODCOR = 0, vCODTAM = 0;
    TAcessoAssinatura UID_PRE;
    std::string vPREASSINA, vFILPRE, vPREFILMAT, vPRECODMAT;
    int vCODPRE = 0, vPRECODCOR = 0, vPRECODTAM = 0;
    double vPREPRECOV = 0;
    TAcessoAssinatura UID_IUF;
    std::string vIUFASSINA, vIUFFILMAT, vIUFCODMAT, vESTADO, vSUBTRI;
    int vREGESP = 0, vIUF_RESICM = 0;
    TAcessoAssinatura UID_ICM;
    std::string vICMASSINA;
    int vCODTAB = 0;
    double vRESICM = 0;
    TAcessoAssinatura UID_IMU;
    std::string vIMUASSINA, vIMUFILMAT, vIMUCODMAT, vIMUCODCID;
    int vIMURESISS = 0;
    TAcessoAssinatura UID_ISS;
    std::string vISSASSINA;
    int vISSCODTAB = 0;
    std::string vISSCODTABStr;
    double vISSRESISS = 0;
    TAcessoAssinatura UID_DMED;
    std::string vDMEDASSINA, vDMEDUNIMED;
    int vDMEDCODTAB = 0;
    // The record made from the same row; not owned.
    TRegistroP2* RegP2 = nullptr;
};

// The validity of a price record: product, grade, price and unit, then for a service its city tax and service
// rate (each may be absent) or for goods its state tax and ICMS rate; the first failure decides.
bool ConfereDadosP2(const TDadosP2& pDados);
using TConfereP2 = std::function<bool(const TDadosP2&)>;

// A fixed set of threads that run the workers handed to them, in the order given.
class TPoolAssinaturas {
public:
    explicit TPoolAssinaturas(unsigned pThreads = 0); // 0: one per processor
    // Runs what was handed over, then ends the threads.
    ~TPoolAssinaturas();
    TPoolAssinaturas(const TPoolAssinaturas&) = delete;
    TPoolAssinaturas& operator=(const TPoolAssinaturas&) = delete;

    void Executa(std::function<void()> pTarefa);

private:
    void Trabalha();

    std::mutex FTrava;
    std::condition_variable FTem;
    std::deque<std::function<void()>> FFila;
    bool FFim = false;
    std::vector<std::thread> FThreads;
};

// A row-signing worker: its snapshots, checked in order when it runs. Made with the count plus one; the count
// goes down when it has run, or when it is freed without having run.
class TAssinaP2 {
public:
    TAssinaP2(TContadorAssinaturas& pContador, TConfereP2 pConfere);
    ~TAssinaP2();
    TAssinaP2(const TAssinaP2&) = delete;
    TAssinaP2& operator=(const TAssinaP2&) = delete;

    // Takes ownership.
    void add(std::unique_ptr<TDadosP2> pDadosP2);
    int Count() const { return static_cast<int>(ListDadosP2.size()); }
    // Sets each record's validity. A check that raises ends the worker; the records it did not check are
    // invalid, since nothing vouches for them.
    void Execute();

    std::vector<std::unique_ptr<TDadosP2>> ListDadosP2;

private:
    TContadorAssinaturas& FContador;
    TConfereP2 FConfere;
    bool FContou = true;
};

// Shares the rows of each price table among workers of floor(N / 24) + 1 rows, as the rows come, and waits
// for them. Freed before the price records, it waits for every worker already started, so that none writes
// into a record that is gone.
class TDivisaoP2 {
public:
    explicit TDivisaoP2(TConfereP2 pConfere = ConfereDadosP2, unsigned pThreads = 0);
    ~TDivisaoP2();
    TDivisaoP2(const TDivisaoP2&) = delete;
    TDivisaoP2& operator=(const TDivisaoP2&) = delete;

    // A price table of pLinhas rows, all fetched: its first worker.
    void IniciaTabela(int pLinhas);
    void Adiciona(std::unique_ptr<TDadosP2> pDados);
    // Starts the table's last worker, even an empty one.
    void FinalizaTabela();
    // Until every worker has run.
    void Aguarda();

    const TContadorAssinaturas& Contador() const { return FContador; }
    // Told the number of rows of each worker as it starts.
    std::function<void(int)> OnInicia;

private:
    void IniciaAtual();

    TContadorAssinaturas FContador;
    TConfereP2 FConfere;
    std::unique_ptr<TAssinaP2> FAtual;
    double FLimite = 0;
    // Last member: it goes first, after the workers handed to it have run.
    std::unique_ptr<TPoolAssinaturas> FPool;
};
