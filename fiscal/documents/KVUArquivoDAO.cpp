/*
 * Stores a file from disk as one row of KV_AQV. PersisteArquivo checks name and path, draws the
 * identifier from SQAQV, reads the whole file into memory and inserts it; the insert runs last, so
 * a file that cannot be read leaves no row. A failure leaves as an exception, so a result that is
 * returned is tfOk.
 */
#include "fiscal/documents/KVUArquivoDAO.h"

#include "fiscal/dataaccess/KVULojaneUtilDAO.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"
#include "shared/db/KVUSQLAD.h"

// Text made only of blanks counts as missing. PersisteArquivo calls this inside its try, so these
// messages reach the caller behind its general prefix.
void TArquivoDAO::ValidaArquivo(const std::string& pNome, const std::string& pPathCompleto) {
    if (Trim(pNome).empty())
        throw TKorvelException("Nome do arquivo não informado");
    if (Trim(pPathCompleto).empty())
        throw TKorvelException("Path do arquivo não informado");
}

void TArquivoDAO::PreencheParametrosArquivo(TDbQuery& q, int64_t pId, const std::string& pNome,
                                            TEnumArquivoBDTipo pTipo, const std::string& pConteudo,
                                            const std::string& pContentType) {
    TSqlAdd sql(&q, false);
    sql.Add("INSERT INTO KV_AQV (ID_AQV, ARQNOM, ARQTIP, ARQBIN, CONTYP)");
    sql.Add(" VALUES (:ID_AQV, :ARQNOM, :ARQTIP, :ARQBIN, :CONTYP)");
    q.ParamByName("ID_AQV").SetAsLargeInt(pId);
    sql.SetParam("ARQNOM", pNome);
    sql.SetParam("ARQTIP", TEnum::ArquivoBDTipoToStr(pTipo));
    q.ParamByName("ARQBIN").SetAsBlob(pConteudo);
    sql.SetParam("CONTYP", pContentType);
}

TRetorno TArquivoDAO::PersisteArquivo(const std::string& pNome, TEnumArquivoBDTipo pTipo,
                                      const std::string& pPathCompleto, const std::string& pContentType, int64_t& pId) {
    // Step 1.
    TRetorno r{tfOk, {}};
    try {
        // Step 2.
        ValidaArquivo(pNome, pPathCompleto);
        // Step 3.
        const std::string proximo = Trim(GetLojaneUtilDAO(Controlador)->NextVal("SQAQV"));
        // An empty answer from the sequence gives identifier 0, while text that is not a number
        // raises and ends in the catch below.
        pId = proximo.empty() ? 0 : StrToInt64(proximo);
        // Steps 4 and 5.
        const std::string conteudo = ReadFileBytes(pPathCompleto);
        auto q = FDB->NewQuery();
        PreencheParametrosArquivo(*q, pId, pNome, pTipo, conteudo, pContentType);
        q->ExecSQL();
    } catch (const std::exception& e) {
        r = {tfErro, {}};
        throw TKorvelException("Ocorreu um erro ao salvar o arquivo no Banco de Dados: " + std::string(e.what()));
    }
    return r;
}
