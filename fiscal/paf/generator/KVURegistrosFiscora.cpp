/*
 * Collects the blocks of a PAF-ECF register file and writes them out as one file. The constructor
 * settles the period; GeraTXT_RegistrosFiscora then builds block U first, because several later
 * blocks read its U1 record, and runs the others on staggered threads that each fill their own
 * slot of ACBrPAF. TConexaoPropria gives a piece of work its own cloned session with an open
 * transaction, and PeriodoPAF and VerificaTabelas each use one. An error in a block thread
 * surfaces only after all of them have ended, and then no file is written.
 */
#include "fiscal/paf/generator/KVURegistrosFiscora.h"

#include "fiscal/dataaccess/signatures/KVUConfereAssinatura.h"
#include "fiscal/paf/generator/KVURegistrosFiscora_assina.h"
#include "fiscal/paf/generator/KVURegistrosFiscora_comum.h"
#include "platform/db/TDbStoredProc.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUHelperConexaoUni.h"

#include <array>

namespace {

// Indexed by the value of TTabelaEvidencia, so the order here must be the order of the enum. A new
// table needs an entry at the same place in both, and a higher QuantidadeTabelasEvidencia.
constexpr std::array<const char*, QuantidadeTabelasEvidencia> NomesEvidencia = {
    "TD_FIL", "KV_PRO", "KV_GRA", "KV_SAL", "KV_IUF", "TD_ICM", "KV_PRE", "TD_ECF", "TR_ECF",
    "KV_ECF", "KV_VEN", "KV_LID", "KV_IVE", "KV_IOR", "KV_ORC", "KV_CLI", "TD_MED", "TR_MOV",
    "KV_IMU", "TD_ISS", "KV_EST", "KV_ABA", "TD_TAN", "KV_OPE", "KV_CFG", "TR_CAI", "TL_IOR_PAF"};

TDateTime DataDoTexto(const std::string& pTexto) {
    return StrToDate(Trim(pTexto));
}

} // namespace

// A value cast from outside the enum makes at() throw std::out_of_range instead of reading past
// the array.
const char* NomeTabelaEvidencia(TTabelaEvidencia pTabela) {
    return NomesEvidencia.at(static_cast<size_t>(pTabela));
}

namespace registrosfiscora {

TConexaoPropria::TConexaoPropria(TConexaoLojaneBancoDAO* pDB) : Conn(TRegistrosFiscora::cloneConn(pDB)) {
    Conn->StartTransaction();
}

TConexaoPropria::~TConexaoPropria() {
    // Closing the session ends its read-only transaction too.
    Conn->Close();
}

// The query runs on this object's connection, so declare it after the TConexaoPropria: it is then
// destroyed first, before the session closes.
std::unique_ptr<TDbQuery> TConexaoPropria::Query() {
    return TFuncoesUniDAC::CriaQuery(Conn.get());
}

} // namespace registrosfiscora

using registrosfiscora::TConexaoPropria;

TRegistrosFiscora::TRegistrosFiscora(TConexaoLojaneBancoDAO* pDBLojane, const std::string& pPathArquivo,
                                     const std::string& pNomeArquivo, const std::string& pFilial,
                                     const std::string& pDatIni, const std::string& pDatFim, const std::string& pNumEcf,
                                     const std::string& pDesenvCnpj, const std::string& pDesenvIE,
                                     const std::string& pDesenvIM, const std::string& pDesenvNome,
                                     const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                                     const std::string& pFiscoraMD5, const std::string& pFiscoraVERSAOER)
    : fDBLojane(pDBLojane), fPathArquivo(pPathArquivo), fNomeArquivo(pNomeArquivo), fFilial(pFilial), fNumEcf(pNumEcf),
      fDesenvCnpj(pDesenvCnpj), fDesenvIE(pDesenvIE), fDesenvIM(pDesenvIM), fDesenvNome(pDesenvNome),
      fFiscoraNome(pFiscoraNome), fFiscoraVersao(pFiscoraVersao), fFiscoraMD5(pFiscoraMD5),
      fFiscoraVERSAOER(pFiscoraVERSAOER) {
    fDataInicial = DataDoTexto(pDatIni);
    // The test for "Z" comes before any parsing, because that text is not a date. With pDatIni
    // "05/03/2024" and pDatFim " z ", both ends of the period become 05/03/2024.
    fReducaoZ = UpperCase(Trim(pDatFim)) == "Z";
    fDataFinal = fReducaoZ ? fDataInicial : DataDoTexto(pDatFim);
    ACBrPAF = std::make_unique<TACBrPAF>();
    ACBrPAF->SetAssinarArquivo(false);
    ACBrPAF->SetPath(pPathArquivo);
}

TRegistrosFiscora::~TRegistrosFiscora() = default;

std::unique_ptr<TDbConnection> TRegistrosFiscora::cloneConn(TConexaoLojaneBancoDAO* pDB) {
    const TDbConnection& origem = *pDB->Conn();
    auto conn = std::make_unique<TDbConnection>();
    conn->SetProviderName(origem.ProviderName());
    conn->SetServer(origem.Server());
    conn->SetDatabase(origem.Database());
    conn->SetPort(origem.Port());
    conn->SetUsername(origem.Username());
    conn->SetPassword(origem.Password());
    // Cleared first, so that the list ends up with exactly the source's options.
    conn->SpecificOptions().Clear();
    conn->SpecificOptions().AddStrings(origem.SpecificOptions());
    conn->SetWaits(origem.Waits());
    conn->SetLoginPrompt(false);
    THelperConexaoUni::Conecta(*conn);
    return conn;
}

// DATPAF is read on a session of its own at each call, even for a reduction Z, so a missing KV_CFG
// row or a null date raises there too. pColuna goes into the SQL text as given and must be a valid
// column expression.
std::string TRegistrosFiscora::PeriodoPAF(const std::string& pColuna, TDateTime pDatIni, TDateTime pDatFim) {
    TDateTime datPAF;
    ComPrefixo("ERRO ao verificar Data do PAF-ECF:", [&] {
        TConexaoPropria clone(fDBLojane);
        auto q = clone.Query();
        q->SQL().Add("SELECT DATPAF FROM KV_CFG");
        q->Open();
        if (q->IsEmpty())
            throw Exception("Configuração do sistema (KV_CFG) não encontrada.");
        if (q->Fields(0).IsNull())
            throw Exception("Data do PAF-ECF (KV_CFG.DATPAF) não informada.");
        datPAF = DateOf(q->Fields(0).AsDateTime());
    });
    TDateTime ini = DateOf(pDatIni);
    TDateTime fim = DateOf(pDatFim);
    // With DATPAF 10/03/2024, a period of 01/03 to 20/03 becomes 10/03 to 20/03, while one of
    // 01/03 to 05/03 collapses to the single day 10/03. A reduction Z keeps its own day.
    if (!fReducaoZ) {
        if (ini < datPAF && fim < datPAF) {
            ini = datPAF;
            fim = datPAF;
        } else if (ini < datPAF) {
            ini = datPAF;
        }
    }
    // The bounds run from the first to the last second of the days, so rows with a time on the
    // final day are included. The dd/mm/yyyy text must keep matching the TO_DATE mask.
    return pColuna + " BETWEEN TO_DATE('" + FormatDateTime("dd/mm/yyyy", ini) +
           " 00:00:00','DD/MM/YYYY HH24:MI:SS') AND TO_DATE('" + FormatDateTime("dd/mm/yyyy", fim) +
           " 23:59:59','DD/MM/YYYY HH24:MI:SS')";
}

// Builds one SELECT per chosen table, joins them with UNION ALL and checks each returned signature
// against the table's current row count. It stops at the first mismatch.
bool TRegistrosFiscora::VerificaTabelas(const TTabelasEvidencia& pTabelas) {
    TConexaoPropria clone(fDBLojane);
    {
        auto q = clone.Query();
        q->SQL().Add("SELECT COUNT(*) FROM KV_FUN WHERE NOMFUN = :NOMFUN");
        q->ParamByName("NOMFUN").SetAsString("ASSINC");
        q->Open();
        if (q->Fields(0).AsInteger() > 0) {
            // The stored procedure brings the pending table signatures up to date first.
            TDbStoredProc proc(clone.Conn.get());
            proc.SetStoredProcName("AssinaturasPendentes");
            proc.ExecProc();
            // Commits what the procedure wrote, then opens a new transaction for the reads below.
            clone.Conn->Commit();
            clone.Conn->StartTransaction();
        }
    }
    std::string sql;
    std::vector<std::string> nomes;
    for (int i = 0; i < QuantidadeTabelasEvidencia; ++i) {
        if (!pTabelas.test(static_cast<size_t>(i)))
            continue;
        const std::string tabela = NomesEvidencia[static_cast<size_t>(i)];
        // Numbered by position among the chosen tables, not by enum value: with TD_FIL and KV_SAL
        // chosen, they get NOMTAB0 and NOMTAB1. The binding loop below relies on the same
        // numbering, and ORDEM keeps the rows in that order.
        const std::string parametro = "NOMTAB" + std::to_string(nomes.size());
        if (!sql.empty())
            sql += " UNION ALL ";
        // The table names come from the list above, never from outside.
        sql += "SELECT " + std::to_string(nomes.size()) + " AS ORDEM, (SELECT COUNT(*) FROM " + tabela +
               ") AS QTDREG, ASS.NOMTAB, ASS.CODUID AS ASS_CODUID, ASS.ASSINA AS ASS_ASSINA, UID_ASS.CODEMP,"
               " UID_ASS.ASSINA, UID_ASS.USEROS, UID_ASS.DATOPE, UID_ASS.NOMMAQ, UID_ASS.VERBAS, UID_ASS.VERSIS,"
               " UID_ASS.NOMSIS, UID_ASS.SESSION_ID FROM KV_ASS ASS LEFT JOIN KV_UID UID_ASS ON UID_ASS.CODUID ="
               " ASS.CODUID WHERE ASS.NOMTAB = :" +
               parametro;
        nomes.push_back(tabela);
    }
    // With no table chosen there would be no SELECT to run, only an ORDER BY.
    if (nomes.empty())
        return false;
    auto q = clone.Query();
    q->SQL().Add(sql + " ORDER BY ORDEM");
    for (size_t i = 0; i < nomes.size(); ++i)
        q->ParamByName("NOMTAB" + std::to_string(i)).SetAsString(nomes[i]);
    q->Open();
    for (; !q->Eof(); q->Next()) {
        TAcessoAssinatura acesso;
        acesso.CodUid = q->FieldByName("ASS_CODUID").AsInteger();
        acesso.UserOs = Trim(q->FieldByName("USEROS").AsString());
        acesso.DatOpe = q->FieldByName("DATOPE").AsDateTime();
        acesso.NomMaq = Trim(q->FieldByName("NOMMAQ").AsString());
        acesso.VerBas = q->FieldByName("VERBAS").AsInteger();
        acesso.VerSis = Trim(q->FieldByName("VERSIS").AsString());
        acesso.NomSis = Trim(q->FieldByName("NOMSIS").AsString());
        acesso.SessionId = q->FieldByName("SESSION_ID").AsInteger();
        acesso.CodEmp = Trim(q->FieldByName("CODEMP").AsString());
        acesso.Assina = Trim(q->FieldByName("ASSINA").AsString());
        // The LEFT JOIN lets a signature without its KV_UID row through to this check instead of
        // dropping it.
        if (!ConfereAssinaturaKV_ASS(acesso, Trim(q->FieldByName("ASS_ASSINA").AsString()),
                                     Trim(q->FieldByName("NOMTAB").AsString()), q->FieldByName("QTDREG").AsInteger()))
            return true;
    }
    return false;
}

void TRegistrosFiscora::Rastreia(const char* pEvento, char pBloco) const {
    if (OnTrace)
        OnTrace(std::string(pEvento) + " " + pBloco);
}

void TRegistrosFiscora::GeraTXT_RegistrosFiscora(std::string& pCNPJ, bool pGeraBlocoP, bool pGeraBlocoE,
                                                 bool pEvidencia_Tabelas_DAV, TKorvelList<TOrcamento>* pOrcamentos,
                                                 TKorvelList<TProdutoServico>* pProdutos) {
    try {
        // Without any budget in the list, the DAV evidence flag is forced off before block U is
        // built.
        if (!pOrcamentos || pOrcamentos->Count() == 0)
            pEvidencia_Tabelas_DAV = false;

        ACBrPAF->SetPAF_U(PAF_U(pCNPJ, pEvidencia_Tabelas_DAV));
        // The block threads hold this reference, so the U block must not be replaced until they
        // have ended.
        const TRegistroX1& u1 = ACBrPAF->PAF_U().RegistroU1();

        std::unique_ptr<TAssinaACBrPAF> a, p, d, e, b, c, r, j, h;
        // The holder is filled before the thread starts. If something throws further down, the
        // destructors of the holders join the threads already running.
        auto inicia = [this](std::unique_ptr<TAssinaACBrPAF>& pThread, char pBloco, std::function<void()> pWork) {
            pThread = std::make_unique<TAssinaACBrPAF>(pBloco, std::move(pWork));
            Rastreia("start", pBloco);
            pThread->Resume();
        };
        // Waiting does not raise the block's error; it stays in the thread object for the loop at
        // the end.
        auto termina = [this](TAssinaACBrPAF& pThread) {
            pThread.WaitFor();
            Rastreia("finish", pThread.Bloco());
        };

        // A and P run together, D follows A, E follows P, and B follows D, so at most two blocks
        // run at once up to here. The last group, with B still running, reaches five.
        inicia(a, 'A', [this] { ACBrPAF->SetPAF_A(PAF_A()); });
        if (pGeraBlocoP)
            inicia(p, 'P', [this, &u1] { ACBrPAF->SetPAF_P(PAF_P(u1)); });
        termina(*a);
        inicia(d, 'D', [this, &u1, pOrcamentos] { ACBrPAF->SetPAF_D(PAF_D(u1, pOrcamentos)); });
        // P and E are optional, and an empty holder means the block was not asked for.
        if (p)
            termina(*p);
        if (pGeraBlocoE)
            inicia(e, 'E', [this, &u1, pProdutos] {
                ACBrPAF->SetPAF_E(PAF_E(u1, pProdutos, fDataInicial, fDataFinal, fReducaoZ));
            });
        termina(*d);
        inicia(b, 'B', [this, &u1] { ACBrPAF->SetPAF_B(PAF_B(u1)); });
        if (e)
            termina(*e);
        inicia(c, 'C', [this, &u1] { ACBrPAF->SetPAF_C(PAF_C(u1)); });
        inicia(r, 'R', [this] { ACBrPAF->SetPAF_R(PAF_R()); });
        inicia(j, 'J', [this] { ACBrPAF->SetPAF_J(PAF_J()); });
        inicia(h, 'H', [this] { ACBrPAF->SetPAF_H(PAF_H()); });
        for (TAssinaACBrPAF* t : {b.get(), c.get(), r.get(), j.get(), h.get()})
            termina(*t);

        // Checked in starting order, so if both P and B failed, the error of P is the one raised.
        // Reading Erro is sound here because each thread has been joined.
        for (TAssinaACBrPAF* t : {a.get(), p.get(), d.get(), e.get(), b.get(), c.get(), r.get(), j.get(), h.get()})
            if (t && t->Erro())
                std::rethrow_exception(t->Erro());

        ACBrPAF->SaveToFile_RegistrosPAF(fNomeArquivo);
    } catch (const Exception& ex) {
        // An exception derived from Exception leaves as a plain Exception with the same message;
        // other types pass through unchanged.
        throw Exception(ex.Message());
    }
}
