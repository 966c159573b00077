/*
 * Runs the block threads of the register file and spreads the signature checks of price rows over
 * a thread pool. TDivisaoP2 gathers rows into TAssinaP2 workers and queues each full one in
 * TPoolAssinaturas, where it writes the result into the price records. TContadorAssinaturas counts
 * workers from creation until they have run or been dropped, which is what the waits rest on. For
 * each table call IniciaTabela, then Adiciona per row, then FinalizaTabela; call Aguarda after the
 * last table.
 */
#include "fiscal/paf/generator/KVURegistrosFiscora_assina.h"

#include "fiscal/dataaccess/signatures/KVUConfereAssinatura.h"

#include <algorithm>

TAssinaACBrPAF::TAssinaACBrPAF(char pBloco, std::function<void()> pExecute)
    : FBloco(pBloco), FExecute(std::move(pExecute)) {}

TAssinaACBrPAF::~TAssinaACBrPAF() {
    if (FThread.joinable())
        FThread.join();
}

// An exception leaving a std::thread function would terminate the process, hence the catch of
// everything. Read Erro only after WaitFor, since the join is what makes FErro visible to the
// caller.
void TAssinaACBrPAF::Resume() {
    FThread = std::thread([this] {
        try {
            FExecute();
        } catch (...) {
            // Held, and raised by the generator once every block thread has ended.
            FErro = std::current_exception();
        }
    });
}

void TAssinaACBrPAF::WaitFor() {
    if (FThread.joinable())
        FThread.join();
}

void TContadorAssinaturas::incContador() {
    std::lock_guard<std::mutex> trava(FTrava);
    FValor.fetch_add(1);
}

void TContadorAssinaturas::DeIncContador() {
    std::lock_guard<std::mutex> trava(FTrava);
    // fetch_sub returns the value before the subtraction, so 1 means the count is now zero. The
    // lock keeps the change from falling between a waiter's test and its sleep.
    if (FValor.fetch_sub(1) == 1)
        FZero.notify_all();
}

void TContadorAssinaturas::AguardaZero() {
    std::unique_lock<std::mutex> trava(FTrava);
    FZero.wait(trava, [this] { return FValor.load() <= 0; });
}

bool ConfereDadosP2(const TDadosP2& d) {
    if (!ConfereAssinaturaKV_PRO(d.UID_PRO, d.vPRO_ASSINA, d.vFILMAT, d.vCODMAT, d.vDESMAT, d.vARRTRU, d.vIIPTPR,
                                 d.vTIPPRO))
        return false;
    if (!ConfereAssinaturaKV_GRA(d.UID_GRA, d.vGRA_ASSINA, d.vFILMAT, d.vCODMAT, d.vCODCOR, d.vCODTAM, d.vREFPRO,
                                 d.vCODFIS))
        return false;
    if (!ConfereAssinaturaKV_PRE(d.UID_PRE, d.vPREASSINA, d.vFILPRE, d.vCODPRE, d.vPREFILMAT, d.vPRECODMAT,
                                 d.vPRECODCOR, d.vPRECODTAM, d.vPREPRECOV))
        return false;
    if (!ConfereAssinaturaTD_MED(d.UID_DMED, d.vDMEDASSINA, d.vDMEDUNIMED, d.vDMEDCODTAB))
        return false;
    // A nonzero type is a service, checked against city tax and service rate; zero means goods. An
    // empty vIMUFILMAT or vISSCODTABStr marks that row as absent and skips its check.
    if (d.vTIPPRO != 0) {
        if (!d.vIMUFILMAT.empty() &&
            !ConfereAssinaturaKV_IMU(d.UID_IMU, d.vIMUASSINA, d.vIMUFILMAT, d.vIMUCODMAT, d.vIMUCODCID, d.vIMURESISS))
            return false;
        return d.vISSCODTABStr.empty() || ConfereAssinaturaTD_ISS(d.UID_ISS, d.vISSASSINA, d.vISSCODTAB, d.vISSRESISS);
    }
    return ConfereAssinaturaKV_IUF(d.UID_IUF, d.vIUFASSINA, d.vIUFFILMAT, d.vIUFCODMAT, d.vESTADO, d.vREGESP, d.vSUBTRI,
                                   d.vIUF_RESICM) &&
           ConfereAssinaturaTD_ICM(d.UID_ICM, d.vICMASSINA, d.vCODTAB, d.vRESICM);
}

TPoolAssinaturas::TPoolAssinaturas(unsigned pThreads) {
    // hardware_concurrency may return 0, so at least one thread is made.
    if (pThreads == 0)
        pThreads = std::max(1u, std::thread::hardware_concurrency());
    FThreads.reserve(pThreads);
    try {
        for (unsigned i = 0; i < pThreads; ++i)
            FThreads.emplace_back([this] { Trabalha(); });
    } catch (...) {
        {
            // The destructor does not run when a constructor throws, and destroying a joinable
            // thread terminates the process, so the threads already started are ended and joined
            // here.
            std::lock_guard<std::mutex> trava(FTrava);
            FFim = true;
        }
        FTem.notify_all();
        for (std::thread& t : FThreads)
            t.join();
        throw;
    }
}

TPoolAssinaturas::~TPoolAssinaturas() {
    {
        std::lock_guard<std::mutex> trava(FTrava);
        FFim = true;
    }
    FTem.notify_all();
    for (std::thread& t : FThreads)
        t.join();
}

void TPoolAssinaturas::Executa(std::function<void()> pTarefa) {
    {
        std::lock_guard<std::mutex> trava(FTrava);
        FFila.push_back(std::move(pTarefa));
    }
    FTem.notify_one();
}

void TPoolAssinaturas::Trabalha() {
    for (;;) {
        std::function<void()> tarefa;
        {
            std::unique_lock<std::mutex> trava(FTrava);
            FTem.wait(trava, [this] { return FFim || !FFila.empty(); });
            // Reached with an empty queue only when FFim is set, so tasks still queued at shutdown
            // are run first.
            if (FFila.empty())
                return;
            tarefa = std::move(FFila.front());
            FFila.pop_front();
        }
        // Runs with the lock released, so other threads can take tasks meanwhile.
        tarefa();
    }
}

TAssinaP2::TAssinaP2(TContadorAssinaturas& pContador, TConfereP2 pConfere)
    : FContador(pContador), FConfere(std::move(pConfere)) {
    // Counted at creation rather than at start, so a wait cannot see zero while a worker is still
    // queued.
    FContador.incContador();
}

TAssinaP2::~TAssinaP2() {
    if (FContou)
        FContador.DeIncContador();
}

void TAssinaP2::add(std::unique_ptr<TDadosP2> pDadosP2) {
    ListDadosP2.push_back(std::move(pDadosP2));
}

void TAssinaP2::Execute() {
    size_t i = 0;
    try {
        for (; i < ListDadosP2.size(); ++i)
            ListDadosP2[i]->RegP2->RegistroValido = FConfere(*ListDadosP2[i]);
    } catch (const std::exception&) {
        // Goes on from the row that threw: if index 4 of 10 fails, rows 0 to 3 keep their results
        // and 4 to 9 become invalid.
        for (; i < ListDadosP2.size(); ++i)
            ListDadosP2[i]->RegP2->RegistroValido = false;
    }
    // Cleared so the destructor does not count down again. The count drops only after the last
    // write, because a waiter may then free the records.
    FContou = false;
    FContador.DeIncContador();
}

TDivisaoP2::TDivisaoP2(TConfereP2 pConfere, unsigned pThreads)
    : FConfere(std::move(pConfere)), FPool(std::make_unique<TPoolAssinaturas>(pThreads)) {}

TDivisaoP2::~TDivisaoP2() {
    // A worker never started still holds its count, and the wait below would not end without
    // dropping it.
    FAtual.reset();
    FContador.AguardaZero();
}

void TDivisaoP2::IniciaTabela(int pLinhas) {
    // For 50 rows the limit is about 2.08, so a worker starts at 3 rows: 16 full ones and a last
    // one of 2.
    FLimite = static_cast<double>(pLinhas) / 24.0;
    FAtual = std::make_unique<TAssinaP2>(FContador, FConfere);
}

void TDivisaoP2::Adiciona(std::unique_ptr<TDadosP2> pDados) {
    FAtual->add(std::move(pDados));
    if (FAtual->Count() > FLimite) {
        IniciaAtual();
        FAtual = std::make_unique<TAssinaP2>(FContador, FConfere);
    }
}

void TDivisaoP2::FinalizaTabela() {
    IniciaAtual();
}

// Call it after FinalizaTabela: a worker still being filled is counted and would keep this
// waiting.
void TDivisaoP2::Aguarda() {
    FContador.AguardaZero();
}

void TDivisaoP2::IniciaAtual() {
    if (OnInicia)
        OnInicia(FAtual->Count());
    // std::function needs a copyable callable, so ownership moves to a shared_ptr. FAtual is null
    // afterwards, and Adiciona needs a new worker in place first.
    std::shared_ptr<TAssinaP2> trabalhador(std::move(FAtual));
    FPool->Executa([trabalhador] { trabalhador->Execute(); });
}
