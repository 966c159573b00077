#pragma once

#include "fiscal/paf/registers/ACBrPAF.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/domain/KVUOrcamento.h"
#include "shared/domain/KVUProdutoServico.h"

#include <bitset>
#include <functional>
#include <memory>
#include <string>

// The signed tables whose row counts the identification record vouches for, in the order they are checked.
enum class TTabelaEvidencia {
    TD_FIL,
    KV_PRO,
    KV_GRA,
    KV_SAL,
    KV_IUF,
    TD_ICM,
    KV_PRE,
    TD_ECF,
    TR_ECF,
    KV_ECF,
    KV_VEN,
    KV_LID,
    KV_IVE,
    KV_IOR,
    KV_ORC,
    KV_CLI,
    TD_MED,
    TR_MOV,
    KV_IMU,
    TD_ISS,
    KV_EST,
    KV_ABA,
    TD_TAN,
    KV_OPE,
    KV_CFG,
    TR_CAI,
    TL_IOR_PAF
};
inline constexpr int QuantidadeTabelasEvidencia = 27;
using TTabelasEvidencia = std::bitset<QuantidadeTabelasEvidencia>;
// The table's name as KV_ASS keeps it.
const char* NomeTabelaEvidencia(TTabelaEvidencia pTabela);

// The register file "Registros do PAF-ECF" of one branch and one ECF for a period, or for the day of one
// reduction Z. Block U is built on the calling thread; every other block on a thread of its own, each query on a
// connection of its own. The file is written unsigned.
class TRegistrosFiscora {
public:
    // pDatIni and pDatFim are dd/mm/yyyy; pDatFim "Z" (any case) makes the file of the one day pDatIni.
    TRegistrosFiscora(TConexaoLojaneBancoDAO* pDBLojane, const std::string& pPathArquivo,
                      const std::string& pNomeArquivo, const std::string& pFilial, const std::string& pDatIni,
                      const std::string& pDatFim, const std::string& pNumEcf, const std::string& pDesenvCnpj,
                      const std::string& pDesenvIE, const std::string& pDesenvIM, const std::string& pDesenvNome,
                      const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                      const std::string& pFiscoraMD5, const std::string& pFiscoraVERSAOER);
    virtual ~TRegistrosFiscora();
    TRegistrosFiscora(const TRegistrosFiscora&) = delete;
    TRegistrosFiscora& operator=(const TRegistrosFiscora&) = delete;

    // Builds every block and writes the file; pCNPJ receives the branch's CNPJ. The lists stay the caller's and
    // must not change while this runs.
    void GeraTXT_RegistrosFiscora(std::string& pCNPJ, bool pGeraBlocoP, bool pGeraBlocoE, bool pEvidencia_Tabelas_DAV,
                                  TKorvelList<TOrcamento>* pOrcamentos, TKorvelList<TProdutoServico>* pProdutos);

    // A new connection, opened, to the database of pDB with its provider, server, port, login and options; no
    // access row is written for it. The caller owns it.
    static std::unique_ptr<TDbConnection> cloneConn(TConexaoLojaneBancoDAO* pDB);
    // The SQL condition of the report period on pColuna: never before KV_CFG.DATPAF, except for a reduction Z.
    std::string PeriodoPAF(const std::string& pColuna, TDateTime pDatIni, TDateTime pDatFim);
    // True when the stored count signature of one of the tables does not check.
    bool VerificaTabelas(const TTabelasEvidencia& pTabelas);

    // Block methods: each returns its writer filled. P, E, C, R, J and H are built by the units that fill them.
    std::unique_ptr<TPAF_U> PAF_U(std::string& pCNPJ, bool pEvidencia_Tabelas_DAV);
    std::unique_ptr<TPAF_A> PAF_A();
    std::unique_ptr<TPAF_D> PAF_D(const TRegistroX1& pRegistroX1, TKorvelList<TOrcamento>* pOrcamentos);
    std::unique_ptr<TPAF_B> PAF_B(const TRegistroX1& pRegistroX1);
    virtual std::unique_ptr<TPAF_P> PAF_P(const TRegistroX1& pRegistroX1);
    virtual std::unique_ptr<TPAF_E> PAF_E(const TRegistroX1& pRegistroX1, TKorvelList<TProdutoServico>* pProdutos,
                                          TDateTime pDatIni, TDateTime pDatFim, bool pReducaoZ);
    virtual std::unique_ptr<TPAF_C> PAF_C(const TRegistroX1& pRegistroX1);
    virtual std::unique_ptr<TPAF_R> PAF_R();
    virtual std::unique_ptr<TPAF_J> PAF_J();
    virtual std::unique_ptr<TPAF_H> PAF_H();

    // Detail builders.
    TRegistroU1 PAF_U1(std::string& pCNPJ, bool pEvidencia_Tabelas_DAV);
    static TRegistroX1 PAF_X1(const TRegistroX1& pRegistroX1);
    void PAF_A2(TRegistroA2List& pLista);
    void PAF_B2(TRegistroB2List& pLista);
    void PAF_D2(TKorvelList<TOrcamento>* pOrcamentos, TRegistroD2List& pLista);
    static void PAF_D3(TOrcamento& pOrcamento, TRegistroD3List& pLista);
    static void PAF_D4(TOrcamento& pOrcamento, TRegistroD4List& pLista);

    // Blocks P, C, E and H: the price list, the fuellings, the stock and the change handed on. pNaThread: every
    // row check of the price list on the calling thread, none on the row-signing workers.
    void PAF_P2(TRegistroP2List& pLista, bool pNaThread = false);
    void PAF_C2(TRegistroC2List& pLista);
    void PAF_E2(TKorvelList<TProdutoServico>* pProdutos, TDateTime pDatIni, TDateTime pDatFim, bool pReducaoZ,
                TRegistroE2List& pLista);
    void PAF_E3(TDateTime pDatIni, TDateTime pDatFim, bool pReducaoZ, TRegistroE3& pRegistro);
    void PAF_H2(TRegistroH2List& pLista);
    // The price rows of one table (:CODFIL the branch, :FILPRE and :CODPRE the table).
    static std::string SqlPAF_P2();
    // The opening whose printer E3 names, the first row only by the database kind's form (:CODFIL, :DATFIM as
    // dd/mm/yyyy).
    static std::string SqlPAF_E3(bool pOracle);

    // Blocks J and R. The lower builders read their parent's current row (never moving it) and query on its
    // session; each returns a new list, the caller's.
    std::unique_ptr<TRegistroJ1List> PAF_J1();
    std::unique_ptr<TRegistroJ2List> PAF_J2(TDbQuery& pQuery);
    std::unique_ptr<TRegistroR01List> PAF_R01();
    std::unique_ptr<TRegistroR02List> PAF_R02(TDbQuery& pQuery, const std::string& pPeriodo);
    std::unique_ptr<TRegistroR03List> PAF_R03(TDbQuery& pQuery);
    std::unique_ptr<TRegistroR04List> PAF_R04(TDbQuery& pQuery, const std::string& pPeriodo);
    std::unique_ptr<TRegistroR05List> PAF_R05(TDbQuery& pQuery);
    std::unique_ptr<TRegistroR06List> PAF_R06(TDbQuery& pQuery, const std::string& pPeriodo);
    // Exactly one parent is given.
    std::unique_ptr<TRegistroR07List> PAF_R07(TDbQuery& pQuery, TRegistroR04* pRegR04, TRegistroR06* pRegR06);

    // Told "start X" and "finish X" as the calling thread starts and waits for the thread of block X.
    std::function<void(const std::string&)> OnTrace;

    const std::string& Filial() const { return fFilial; }
    const std::string& NumEcf() const { return fNumEcf; }
    TDateTime DataInicial() const { return fDataInicial; }
    TDateTime DataFinal() const { return fDataFinal; }
    bool ReducaoZ() const { return fReducaoZ; }
    const std::string& DesenvCnpj() const { return fDesenvCnpj; }
    const std::string& DesenvIE() const { return fDesenvIE; }
    const std::string& DesenvIM() const { return fDesenvIM; }
    const std::string& DesenvNome() const { return fDesenvNome; }
    const std::string& FiscoraNome() const { return fFiscoraNome; }
    const std::string& FiscoraVersao() const { return fFiscoraVersao; }
    const std::string& FiscoraMD5() const { return fFiscoraMD5; }
    const std::string& FiscoraVERSAOER() const { return fFiscoraVERSAOER; }
    TConexaoLojaneBancoDAO* DBLojane() const { return fDBLojane; }

    std::unique_ptr<TACBrPAF> ACBrPAF;

private:
    void Rastreia(const char* pEvento, char pBloco) const;

    TConexaoLojaneBancoDAO* fDBLojane;
    std::string fPathArquivo;
    std::string fNomeArquivo;
    std::string fFilial;
    TDateTime fDataInicial;
    TDateTime fDataFinal;
    bool fReducaoZ = false;
    std::string fNumEcf;
    std::string fDesenvCnpj;
    std::string fDesenvIE;
    std::string fDesenvIM;
    std::string fDesenvNome;
    std::string fFiscoraNome;
    std::string fFiscoraVersao;
    std::string fFiscoraMD5;
    std::string fFiscoraVERSAOER;
};
