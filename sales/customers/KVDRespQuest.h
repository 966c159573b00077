#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/TDateTime.h"
#include "sales/foundation/KVUUpSQL.h"

#include <string>

class TDbConnection;

// The contexts a questionnaire is asked in, each "T" or "F" (compared trimmed).
struct TContextosQuestionario {
    std::string REGMKT, REGPRE, REGVEN, REGCLI, REGSAC, REGWOR;
};

// The queries of the questionnaire: the customer, the questions offered, the options of one question and the
// answers of one run, kept as cached rows until they are written to KV_RES.
class TdmRespQuest {
public:
    // On pConexao, or on the program's main connection when null.
    explicit TdmRespQuest(TDbConnection* pConexao = nullptr);

    TDbConnection& Conexao() const { return *conexao_; }
    TDbDataSet qrCliente, qrMaxPer, qrDin_Perg, qrResp, qrRespCli;
    TKORVELUpdateSQL updRespCli;

    bool ClienteExiste(const std::string& pFilCli, const std::string& pCodCli);
    // MAXPER of KV_CFG; 0 when unset.
    int MaximoPerguntas();
    // The statement of the questions offered to the customer in the contexts, at most pMaximo rows.
    static std::string SQLPerguntas(const TContextosQuestionario& pContextos, int pMaximo);
    void AbrePerguntas(const std::string& pFilCli, const std::string& pCodCli,
                       const TContextosQuestionario& pContextos);
    void AbreOpcoes(const std::string& pFilPer, const std::string& pCodPer);
    void AbreRespostas(const std::string& pFilCli, const std::string& pCodCli, TDateTime pDatHor);
    // The cached answers in a transaction of the connection, committed; rolled back on an error, which goes on.
    void GravaRespostas();
    std::vector<TDataSet*> DataSets();

private:
    TDbConnection* conexao_;
};

TdmRespQuest& dmRespQuest();
void RegistraModuloRespQuest();
