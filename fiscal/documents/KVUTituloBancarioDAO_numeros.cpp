// Bank numbers, the database's processing of titles and the documents whose titles cannot be registered.
#include "fiscal/dataaccess/KVUConsultaLojane.h"
#include "fiscal/documents/KVUPontoDeSalvamento.h"
#include "fiscal/documents/KVUTituloBancarioDAO.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/db/TDbScript.h"
#include "platform/db/TDbStoredProc.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

namespace {

// Obtains bank numbers for an account, starts the database's processing of titles, lists the
// documents whose data keeps their titles from being registered, and reopens titles in state 'I'.
// ListaNossoNumero reserves raw numbers through a stored procedure and sends each one through
// Formata_Nosso_Numero, at the cost of one query per number. The listing and the reopening share
// FiltroContaNaoEnviada, so both look at the account's titles with an unsent instruction. The
// numbering and formatting rules live in database routines; the code here supplies their
// parameters and interprets the answers.
constexpr int kBancoOracle = 0;

// The message is a parameter because the callers word it differently. The call must come before
// the account is dereferenced.
void ExigeConta(const TContaBancaria* pContaBancaria, const char* pMensagem) {
    if (pContaBancaria == nullptr)
        throw TKorvelException(pMensagem);
}

// The account's titles with an instruction not yet sent, of the branch when given.
void FiltroContaNaoEnviada(TSqlAdd& sql, const std::string& pFilial, const TContaBancaria& pConta) {
    // Starts with AND and uses the aliases TIT and IXT, so the caller must already have opened a
    // WHERE in a query that joins both tables.
    sql.Add("   AND TIT.CODBCO = :CODBCO AND TIT.NUMAGE = :NUMAGE AND TIT.CTACRR = :CTACRR AND TIT.CODCCB = :CODCCB");
    sql.Add("   AND IXT.DATENV IS NULL");
    // A blank branch leaves the condition out, which widens the statement to all branches of the
    // account.
    if (!Trim(pFilial).empty())
        sql.Add("   AND TIT.CODFIL = :CODFIL");
    sql.SetParam("CODBCO", pConta.CodigoBanco());
    sql.SetParam("NUMAGE", pConta.NumeroAgencia);
    sql.SetParam("CTACRR", pConta.ContaCorrente);
    sql.SetParam("CODCCB", pConta.CodigoCarteira);
    sql.SetParam("CODFIL", PreencheEsquerda(Trim(pFilial), U'0', 3));
}

} // namespace

// Returns each number both raw and formatted. The procedure reports its own failures as text in
// the same output that carries the numbers, so the answer has to be examined before it is split.
std::unique_ptr<TKorvelList<TRetornoTituloBancarioNossoNumero>>
TTituloBancarioDAO::ListaNossoNumero(const TContaBancaria* pContaBancaria, const std::string& pNumeroAgenciaFicticia,
                                     const std::string& pDigitoAgenciaFicticia, int pQuantidadeNumeros) {
    ExigeConta(pContaBancaria, "Conta Bancária não informado!");
    auto proc = FDB->NewStoredProcedure();
    {
        TSqlAdd sql(proc.get(), "SPAUX_PROCTIT_Nosso_Numero");
        // Parameters are declared by name and direction first and given values afterwards; a new
        // one needs both a declaration and a value.
        sql.NewParamIntegerIn("p_Quantidade");
        sql.NewParamStringIn("p_CODBCO");
        sql.NewParamStringIn("p_NUMAGE");
        sql.NewParamStringIn("p_CTACRR");
        sql.NewParamIntegerIn("p_CODCCB");
        sql.NewParamStringIn("p_STATUS2");
        sql.NewParamStringIn("p_DIGCRR");
        sql.NewParamStringIn("p_STATUS");
        sql.NewParamStringIn("p_DIGAGE");
        sql.NewParamStringIn("p_NUMAGE_NOSNUM");
        sql.NewParamStringIn("p_DIGAGE_NOSNUM");
        sql.NewParamStringOut("Retorno");
        sql.SetParam("p_Quantidade", pQuantidadeNumeros);
        sql.SetParam("p_CODBCO", pContaBancaria->CodigoBanco());
        sql.SetParam("p_NUMAGE", pContaBancaria->NumeroAgencia);
        sql.SetParam("p_CTACRR", pContaBancaria->ContaCorrente);
        sql.SetParam("p_CODCCB", pContaBancaria->CodigoCarteira);
        sql.SetParam("p_STATUS2", std::string());
        sql.SetParam("p_DIGCRR", pContaBancaria->DigitoContaCorrente);
        sql.SetParam("p_STATUS", "A");
        sql.SetParam("p_DIGAGE", pContaBancaria->DigitoAgencia);
        sql.SetParam("p_NUMAGE_NOSNUM", pNumeroAgenciaFicticia);
        sql.SetParam("p_DIGAGE_NOSNUM", pDigitoAgenciaFicticia);
    }
    proc->ExecProc();
    std::string retorno = proc->ParamByName("Retorno").AsString();
    // An empty answer is replaced by a message that begins with a letter, so the next test raises
    // it as an error. It also guarantees that there is a first character to read.
    if (Trim(retorno).empty())
        retorno = "Função \"SPAUX_PROCTIT_Nosso_Numero\" não retornou informações.";
    // The first character tells the two kinds of answer apart: "101,102" is a list of numbers,
    // while text starting with a letter from A to Z, in either case, is an error message.
    if (const char c = UpperCase(Copy(retorno, 1, 1))[0]; c >= 'A' && c <= 'Z')
        throw TKorvelException("Erro ao gerar Nosso Número: " + retorno);

    auto lista = std::make_unique<TKorvelList<TRetornoTituloBancarioNossoNumero>>();
    // The answer "101,102" gives two items, in the order in which the procedure returned them.
    for (const std::string& numero : SplitString(retorno, ",")) {
        auto item = std::make_unique<TRetornoTituloBancarioNossoNumero>();
        // The raw number is what the database function expects as input, so formatting starts from
        // it and the result goes into a separate field.
        item->NossoNumeroFormatado =
            Formata_Nosso_Numero(pContaBancaria, pNumeroAgenciaFicticia, pDigitoAgenciaFicticia, numero);
        item->NossoNumero = numero;
        lista->Add(std::move(item));
    }
    return lista;
}

// Leaves the whole layout to the database function, which receives the number together with the
// account's data. The agency passed for the number is separate from the account's own.
std::string TTituloBancarioDAO::Formata_Nosso_Numero(const TContaBancaria* pContaBancaria,
                                                     const std::string& pNumeroAgenciaFicticia,
                                                     const std::string& pDigitoAgenciaFicticia,
                                                     const std::string& pNossoNumero) {
    ExigeConta(pContaBancaria, "Conta Bancária não informado!");
    const TContaBancaria& c = *pContaBancaria;
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        sql.Add("SELECT AUX_PROCTIT_Formata_NosNum(:CODBCO, :NUMAGE, :DIGAGE, :CTACRR, :DIGCRR, :NUMAGE_NOSNUM,");
        sql.Add("       :DIGAGE_NOSNUM, :NOSSO_NUMERO, :CODIGO_CARTEIRA_BANCO, :CARCCB, :APECRB, :CODCNV, :CODCED,");
        sql.Add("       :CODMOD, :CODTRA, :CODGER) AS NOSSONUMERO FROM DUAL");
        sql.SetParam("CODBCO", c.CodigoBanco());
        sql.SetParam("NUMAGE", c.NumeroAgencia);
        sql.SetParam("DIGAGE", c.DigitoAgencia);
        sql.SetParam("CTACRR", c.ContaCorrente);
        sql.SetParam("DIGCRR", c.DigitoContaCorrente);
        sql.SetParam("NUMAGE_NOSNUM", pNumeroAgenciaFicticia);
        sql.SetParam("DIGAGE_NOSNUM", pDigitoAgenciaFicticia);
        sql.SetParam("NOSSO_NUMERO", pNossoNumero);
        // The bank's portfolio code is trimmed and zero-filled to three characters, so "17" is
        // sent as "017".
        sql.SetParam("CODIGO_CARTEIRA_BANCO", PreencheEsquerda(Trim(c.CodigoCarteiraBanco), U'0', 3));
        // The enumeration is sent as its number, so reordering or renumbering its members would
        // change what the database function receives.
        sql.SetParam("CARCCB", static_cast<int>(c.CaracteristicaCarteira));
        sql.SetParam("APECRB", c.ApelidoCarteira);
        // Punctuation is removed from the agreement code: "1234-5" is sent as "12345".
        sql.SetParam("CODCNV", OnlyDigits(c.CodigoConvenio));
        sql.SetParam("CODCED", c.CodigoCedente);
        sql.SetParam("CODMOD", c.CodigoModalidade);
        sql.SetParam("CODTRA", c.CodigoTransmissao);
        sql.SetParam("CODGER", c.CodigoGeracao);
    });
    // A query without rows gives an empty string instead of a read from a missing row.
    return q->IsEmpty() ? std::string() : q->FieldByName("NOSSONUMERO").AsString();
}

// Oracle gets an anonymous block that assigns the function's result to a variable, and other
// databases a plain SELECT. The result is not used in either case.
std::string TTituloBancarioDAO::ComandoProcessaTitulos(int pTipoBanco) {
    return pTipoBanco == kBancoOracle ? "DECLARE v varchar2(254); BEGIN v:= PROCESSATITULOS(); END;"
                                      : "SELECT PROCESSATITULOS();";
}

void TTituloBancarioDAO::ExecutaProcessaTitulos() {
    // The form of the command follows the configured database type, not the open connection, so
    // the two have to agree.
    const int tipo = GetMiddleware().Config()->BancodeDados->FTipo;
    TDbScript script(FDB->Conn());
    script.SQL().Add(ComandoProcessaTitulos(tipo));
    script.Execute();
}

// Finds sales behind the account's unsent titles that lack billing or customer data, and returns
// one entry with a message for each sale that has a known reason.
std::unique_ptr<TKorvelList<TChaveDocEmitidoInconsistente>>
TTituloBancarioDAO::ConsultaDocumentosInconsistente(const std::string& pFilial, const TContaBancaria* pContaBancaria) {
    ExigeConta(pContaBancaria, "Conta Bancária não informada!");
    auto q = AbreConsultaLojane(FDB, [&](TSqlAdd& sql) {
        // A sale with several instalments or instructions would come once for each of them.
        // DISTINCT reduces this to one row, since the selected columns belong to the sale and its
        // customer.
        sql.Add("SELECT DISTINCT VEN.CODFIL, VEN.SEQUEN, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, VEN.MODNOT,");
        // The first matching branch wins: a sale lacking both the billing branch and the
        // customer's document reports only the address.
        sql.Add("       CAST(CASE WHEN VEN.FILCOB IS NULL THEN 'Endereço de cobrança não informado na venda.'");
        sql.Add("                 WHEN CLI.NUMDOC IS NULL AND CLI.FILVIN IS NULL AND CLI.CODVIN IS NULL");
        // A null ESTRAN counts as 'F'. Customers with another value are not required to have a
        // document.
        sql.Add("                      AND COALESCE(CLI.ESTRAN,'F') = 'F' THEN 'Cliente sem documento cadastrado.'");
        sql.Add("                 ELSE NULL END AS VARCHAR(254)) AS DESERR");
        sql.Add("  FROM KV_TIT TIT");
        sql.Add("  JOIN KV_IXT IXT ON IXT.CODFIL = TIT.CODFIL AND IXT.SEQTIT = TIT.SEQUEN");
        sql.Add("  JOIN KV_REC REC ON REC.CODFIL = TIT.FILREC AND REC.SEQUEN = TIT.SEQREC");
        sql.Add("                 AND REC.NUMPAR = TIT.PARREC AND REC.SUBPAR = TIT.SUBREC");
        sql.Add("  JOIN KV_VEN VEN ON VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN");
        sql.Add("  JOIN KV_CLI CLI ON VEN.FILCLI = CLI.FILCLI AND VEN.CODCLI = CLI.CODCLI");
        // The outer join keeps customers that have no linked customer. Where there is one, its
        // document can stand in for the missing one in the condition below.
        sql.Add("  LEFT JOIN KV_CLI VIN ON VIN.FILCLI = CLI.FILVIN AND VIN.CODCLI = CLI.CODVIN");
        sql.Add(" WHERE TIT.FLGEST <> 'C'");
        FiltroContaNaoEnviada(sql, pFilial, *pContaBancaria);
        // The outer parentheses hold the alternatives together. Without them, the OR would let in
        // sales of other accounts and titles already sent.
        sql.Add("   AND (VEN.FILCOB IS NULL OR VEN.ENDCOB IS NULL");
        sql.Add("        OR ((ISNULL(COALESCE(CLI.NUMDOC, VIN.NUMDOC))='T') AND (COALESCE(CLI.ESTRAN,'F')='F')))");
        sql.Add(" ORDER BY VEN.CODFIL, VEN.SEQUEN DESC");
    });
    auto lista = std::make_unique<TKorvelList<TChaveDocEmitidoInconsistente>>();
    for (; !q->Eof(); q->Next()) {
        const std::string erro = q->FieldByName("DESERR").AsString();
        // The WHERE admits more than the CASE explains. A sale with FILCOB filled, ENDCOB null and
        // a customer with a document comes back without a message and is skipped.
        if (Trim(erro).empty())
            continue;
        auto chave = std::make_unique<TChaveDocEmitidoInconsistente>();
        chave->Filial = q->FieldByName("CODFIL").AsString();
        chave->Sequen = q->FieldByName("SEQUEN").AsString();
        chave->NumeroECF = q->FieldByName("NUMECF").AsString();
        chave->SerieInterna = q->FieldByName("CODSER").AsString();
        // A blank or non-numeric note number becomes 0 instead of raising an error.
        chave->NumeroNota = StrToIntDef(Trim(q->FieldByName("NUMNOT").AsString()), 0);
        chave->MensagemInconsistencia = erro;
        lista->Add(std::move(chave));
    }
    return lista;
}

// Moves titles from state 'I' to 'A', limited to those of the account that still have an unsent
// instruction. Titles in other states are untouched.
void TTituloBancarioDAO::ReabreTitulosInconsistentesNaoEnviados(const std::string& pFilial,
                                                                const TContaBancaria* pContaBancaria) {
    ExigeConta(pContaBancaria, "Conta Bancária não informada!");
    auto q = FDB->NewQuery();
    {
        TSqlAdd sql(q.get(), false);
        sql.Add("UPDATE KV_TIT SET FLGEST = 'A'");
        // Rows are matched by branch and sequence together. A title with several unsent
        // instructions appears repeatedly in the subquery but is still updated once.
        sql.Add(" WHERE (CODFIL, SEQUEN) IN (SELECT TIT.CODFIL, TIT.SEQUEN FROM KV_TIT TIT");
        sql.Add("                             JOIN KV_IXT IXT ON IXT.CODFIL = TIT.CODFIL AND IXT.SEQTIT = TIT.SEQUEN");
        sql.Add("                            WHERE TIT.FLGEST = 'I'");
        FiltroContaNaoEnviada(sql, pFilial, *pContaBancaria);
        // The parenthesis closes after the account filter, because the aliases TIT and IXT exist
        // only inside the subquery.
        sql.Add(")");
    }
    ExecutaSobPontoDeSalvamento(FDB->Conn(), *q);
}
