/*
 * Cancels an issued NF-e, or voids its number when there is no authorised note to cancel, over one
 * of two channels. CancelaDidizAZu trades files with the external emitter through FRetorno: it
 * writes a status query, reads the answer and lets that status choose between cancelling, voiding
 * and doing nothing. CancelaMiddleware needs no instance: it sends JSON to the branch's middleware
 * and turns to the head office's after cancelling and voiding have both failed at the branch. Both
 * channels refuse a short justification first and report failure by exception. The database
 * connection serves the file channel, for the branch's data and the voiding counter.
 */
#include "fiscal/edocs/exchange/KVUCancelaNFE.h"

#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "platform/db/DbError.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TrimView.h"
#include "platform/xml/TXMLGroupReader.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUFabricaConexaoUni.h"
#include "shared/db/KVUHelperConexaoUni.h"
#include "shared/json/KVUAPIResult.h"
#include "shared/json/KVUClientWS.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

#include <algorithm>

namespace {

// Status codes of the emitter's answers: step 5 compares the texts, step 6 the numbers.
constexpr const char* CStatTextoNaoAutorizada = "2";
constexpr const char* CStatCancelada = "3";
constexpr const char* CStatInutilizada = "4";
constexpr const char* CStatDenegada = "6";
constexpr int CStatAutorizada = 1;
constexpr int CStatNaoAutorizada = 2;
constexpr int CStatNaoEncontrada = 12;
// SEFAZ codes inside the emitter's motive.
constexpr int SefazInutilizada = 206;

// The same two service paths are called at the branch and at the head office; only the address in
// front of them differs.
constexpr const char* ServicoCancelamento = "TNFeAPI/CancelarNFeSefaz";
constexpr const char* ServicoInutilizacao = "TNFeAPI/InutilizaSEFAZ";
// Kept as a std::string so that the messages below can join it to literals, and to itself, with
// plus signs.
const std::string QuebraLinha = "\r\n";

constexpr int TamanhoMinimoJustificativa = 15;

// Blanks at either end do not count, so 14 letters padded with spaces are refused and exactly 15
// pass.
bool JustificativaCurta(const std::string& pJust) {
    return Length(Trim(pJust)) < TamanhoMinimoJustificativa;
}

// The issuing branch as the emitter's requests need it.
struct TFilialEmitente {
    // Identifies the branch when the emitter's files are created and read back.
    std::string CGCFIL;
    std::string ESTIBG; // IBGE state code: the first two digits of the city's code
    // Goes to every call of FRetorno that creates or reads a file, so that requests and answers
    // use the same setting.
    std::string PATNFE;
};

// Ends in a slash, while the service names start without one.
std::string EnderecoMiddleware(const std::string& pIp, const std::string& pPorta) {
    return "http://" + pIp + ":" + pPorta + "/middleware/rest/";
}

// One missing half is enough, since an address needs both the IP and the port.
bool EnderecoEmBranco(const std::string& pIp, const std::string& pPorta) {
    return IsBlank(pIp) || IsBlank(pPorta);
}

// One middleware call and its answer read with the content.
struct TChamada {
    // The raw answer is kept beside the parsed one because PassoProtocolo hands it to
    // GetProtocolo_DataEvento, which parses the text again for the event's XML.
    std::string Texto;
    std::unique_ptr<TAPIResult> Resultado;
};

// The connection id is passed on by reference, so a change made by the client reaches the caller
// and serves the next call to the same middleware.
TChamada Chama(const std::string& pEndereco, const char* pServico, int64_t& pIdConexao, const TJSONValue& pDados) {
    TChamada c;
    c.Texto = TClientWS::_ExecutaServico(pEndereco, pServico, pIdConexao, &pDados, true);
    c.Resultado = TClientWS::TrataRetorno(c.Texto, true);
    return c;
}

// An answer without content gives 0, which callers can tell from the -1 that CancelaMiddleware
// sets before any answer.
int64_t ConteudoInt(const TAPIResult& pResultado) {
    const TConteudo* conteudo = pResultado.ConteudoAtual();
    return conteudo ? conteudo->Int : 0;
}

// A number that was already voided counts as done even though the answer is flagged as an error,
// so repeating a voiding does not fail.
bool Inutilizou(TAPIResult& pResultado) {
    return !pResultado.Controle().Err ||
           pResultado.Controle().Cod == TEnumAPIResultCod::TEnumAPIResultCodNotaJaInutilizada;
}

// After a cancellation answer without error: the protocol and time of its event, unless the note needs none.
void PassoProtocolo(TChamada& pChamada, std::string& pNumeroProtocolo, TDateTime& pDataRegistro) {
    // The three codes below mean there is no cancellation event to read: the note was denied, is
    // unknown to SEFAZ or has its number voided. Looking for the event's XML would serve no
    // purpose, so both outputs are emptied instead.
    const TEnumAPIResultCod cod = pChamada.Resultado->Controle().Cod;
    if (cod == TEnumAPIResultCod::TEnumAPIResultCodNotaDenegada ||
        cod == TEnumAPIResultCod::TEnumAPIResultCodNotaNaoConstaNaSefaz ||
        cod == TEnumAPIResultCod::TEnumAPIResultCodNotaJaInutilizada) {
        pNumeroProtocolo.clear();
        pDataRegistro = TDateTime();
        return;
    }
    TCancelaNFE::GetProtocolo_DataEvento(pChamada.Texto, pNumeroProtocolo, pDataRegistro);
}

} // namespace

// FDB is only created in the initialiser list; the body opens it. If opening raises, the
// destructor does not run, but the unique_ptr still frees the connection object.
TCancelaNFE::TCancelaNFE(const std::string& pServidor, const std::string& pDataBase, const std::string& pServerType,
                         const std::string& pUserName, const std::string& pPassword)
    : FDB(TFabricaConexaoUni::GetNewConexao(pServidor, pDataBase, pServerType, pUserName, pPassword)),
      FRetorno(TConfiguracaoFiscora::Atual()->TentativasRetornoNFe(),
               TConfiguracaoFiscora::Atual()->PausaRetornoNFeMs()) {
    THelperConexaoUni::Conecta(*FDB);
}

// The connection is closed here, while FDB still owns it; the member is destroyed only after this
// body ends.
TCancelaNFE::~TCancelaNFE() {
    THelperConexaoUni::Desconecta(FDB.get());
}

// Steps 1 to 6 of the cancellation through the emitter.
void TCancelaNFE::CancelaDidizAZu(const std::string& pCodfilEmitente, const std::string& pSerext,
                                  const std::string& pNumnot, const std::string& pDataEmissao,
                                  const std::string& pJust) {
    // 1.
    if (JustificativaCurta(pJust))
        throw TKorvelException("Justificativa do cancelamento de NF-e precisa ter no mínimo 15 caracteres!");

    // 2.
    TFilialEmitente filial;
    {
        // The inner block ends the query before the file exchange starts, so it is not held open
        // while answers are awaited.
        TDbQuery q(FDB.get());
        // The state code is cut from the city's code: 3550308 gives "35". The join is an inner
        // one, so a branch whose city has no row in KV_MUN yields no record at all.
        q.SQL().Add("SELECT F.CGCFIL, SUBSTR(CAST(M.CODIBG AS VARCHAR(10)), 1, 2) AS ESTIBG, F.PATNFE");
        q.SQL().Add("  FROM TD_FIL F");
        q.SQL().Add("  JOIN KV_MUN M ON M.CODIGO = F.CODCID");
        q.SQL().Add(" WHERE F.CODFIL = :CODFIL");
        q.ParamByName("CODFIL").SetAsString(pCodfilEmitente);
        q.Open();
        // Covers both an unknown branch and a branch without a matching city, under the same
        // message.
        if (q.IsEmpty())
            throw TKorvelException("Não foi possível fazer consulta no banco!");
        filial.CGCFIL = q.FieldByName("CGCFIL").AsString();
        filial.ESTIBG = q.FieldByName("ESTIBG").AsString();
        filial.PATNFE = q.FieldByName("PATNFE").AsString();
    }

    // 3.
    try {
        // The query file must exist before step 4 reads the answer, which is looked up with the
        // same branch, series and number.
        FRetorno.CriaArquivoConsulta(filial.CGCFIL, pSerext, pNumnot, TEnumTipCon::tcDidizAZu, filial.PATNFE);
    } catch (const std::exception&) {
        // Replaces whatever went wrong with one general message; the original exception's text is
        // not carried along.
        throw TKorvelException("Não foi possível criar o arquivo de consulta!");
    }

    // 4.
    const auto consulta = FRetorno.LeArquivoConsulta(filial.CGCFIL, pSerext, pNumnot, filial.PATNFE);
    // No answer is an error and not a status, so nothing is cancelled or voided on a guess.
    if (!consulta)
        throw TKorvelException("Arquivo de consulta de status " +
                               FRetorno.NomeArquivoConsulta(filial.CGCFIL, pSerext, pNumnot) + " não encontrado!");

    // 5.
    if ((consulta->CStat == CStatTextoNaoAutorizada && consulta->GetCodigoSEFAZ() == SefazInutilizada) ||
        consulta->CStat == CStatDenegada || consulta->CStat == CStatCancelada)
        return;

    // 6.
    const int cstat = StrParaInt(consulta->CStat);
    // An authorised note is the one case that leads to a cancellation file. The request takes
    // CNPJ, series and number from the emitter's answer, while the reply is looked up by the
    // branch's CGCFIL and the caller's values, so both sets must describe the same note.
    if (cstat == CStatAutorizada) {
        FRetorno.CriaArquivoCancelamento(consulta->CNPJ, consulta->Serie, consulta->NNF, filial.PATNFE, pJust);
        const auto cancelamento = FRetorno.LeArquivoCancelamento(filial.CGCFIL, pSerext, pNumnot, filial.PATNFE);
        if (!cancelamento)
            throw TKorvelException("Arquivo de cancelamento não encontrado.");
        // Any status but "3" means the cancellation did not happen, and the emitter's own motive
        // becomes the message.
        if (cancelamento->CStat != CStatCancelada)
            throw TKorvelException(cancelamento->XMotivo);
        return;
    }
    // Without an authorised note there is nothing to cancel, so the number itself is voided. A
    // status of 2 gets here only when its SEFAZ code is not 206, as step 5 has already returned
    // for that one.
    if (cstat == CStatNaoAutorizada || cstat == CStatNaoEncontrada) {
        // The id ties the request to its answer: the file is created under it and read back by it.
        // It is used up even if the voiding then fails, because the counter commits on its own.
        const std::string id = IntToStr(ProximoCodigoInutilizacao());
        // Takes the last two digits of the year by 1-based position: "31/12/2024" gives "24". A
        // date in another layout would give wrong digits without an error.
        const std::string ano = Copy(pDataEmissao, 9, 2);
        // First and last number are the same, so exactly one number is voided.
        FRetorno.CriaArquivoInutilizacao(id, filial.ESTIBG, ano, consulta->CNPJ, consulta->Serie, pNumnot, pNumnot,
                                         pJust, filial.PATNFE);
        const auto inutilizacao = FRetorno.LeArquivoInutilizacao(filial.CGCFIL, id, filial.PATNFE);
        if (!inutilizacao)
            throw TKorvelException("Arquivo de inutilização não encontrado.");
        // Besides the voided status, a motive containing "563" or "256" is also accepted as
        // success; any other answer raises with its motive.
        if (inutilizacao->CStat != CStatInutilizada && !ContainsStr(inutilizacao->XMotivo, "563") &&
            !ContainsStr(inutilizacao->XMotivo, "256"))
            throw TKorvelException(inutilizacao->XMotivo);
        return;
    }
    // Every status not handled above ends here, so an unexpected answer is never taken for a
    // success.
    throw TKorvelException(consulta->XMotivo);
}

// The new value is read inside the transaction that moves it, so two voidings never share an id; the first
// row of two callers at once loses on ak_cod and is tried once more.
int TCancelaNFE::ProximoCodigoInutilizacao() {
    // The loop has no end condition of its own: it leaves by return or by throw, and goes round
    // again at most once.
    for (int tentativa = 0;; ++tentativa) {
        try {
            FDB->StartTransaction();
            int codigo = 0;
            bool achou = false;
            {
                // Scoped so that the reading query is gone before the update runs; the row lock
                // from FOR UPDATE belongs to the transaction and lasts until the commit.
                TDbQuery q(FDB.get());
                q.SQL().Add("SELECT ULTCOD FROM KV_COD WHERE CODTAB = 'INU' AND FILCOD = '001' FOR UPDATE");
                q.Open();
                // Takes the highest value should several rows match; achou tells an existing
                // counter of 0 from no counter at all.
                for (; !q.Eof(); q.Next()) {
                    achou = true;
                    codigo = std::max(codigo, q.FieldByName("ULTCOD").AsInteger());
                }
            }
            TDbQuery u(FDB.get());
            if (achou) {
                // The statement and the local variable move on together: a stored 41 becomes 42
                // and 42 is returned. The lock keeps another caller from reading 41 in between.
                u.SQL().Add("UPDATE KV_COD SET ULTCOD = ULTCOD + 1 WHERE CODTAB = 'INU' AND FILCOD = '001'");
                ++codigo;
            } else {
                // With no row there is nothing for FOR UPDATE to lock, so two first callers can
                // both arrive here; the constraint lets one insert through.
                u.SQL().Add("INSERT INTO KV_COD (CODTAB, FILCOD, ULTCOD) VALUES ('INU', '001', 1)");
                codigo = 1;
            }
            u.ExecSQL();
            // The id is returned only once its new value is committed, so a rollback cannot hand
            // the same number out again.
            FDB->Commit();
            return codigo;
        } catch (const EDbError& e) {
            // The error may come from StartTransaction itself or from a transaction already ended,
            // so the rollback is made only if one is open.
            if (FDB->InTransaction())
                FDB->Rollback();
            // Only a clash on ak_cod in the first round is retried. The second round then finds
            // the other caller's row and takes the update branch.
            if (tentativa == 0 && SameText(e.ConstraintName(), "ak_cod"))
                continue;
            throw;
        } catch (const std::exception&) {
            if (FDB->InTransaction())
                FDB->Rollback();
            throw;
        }
    }
}

// The internal series goes in as text and the date with its time, where NN stands for minutes. The
// key names are part of the exchange with the service and are spelled differently from those of
// the voiding request.
std::unique_ptr<TJSONValue> TCancelaNFE::MontaDadosCancelamento(const std::string& pCodfil, const std::string& pCnpj,
                                                                const std::string& pNumecf, const std::string& pCodser,
                                                                int pNumnot, TDateTime pData,
                                                                const std::string& pJust) {
    auto d = std::make_unique<TJSONValue>(TJSONValue::object());
    (*d)["FILIAL"] = TJSONUtil::SetStr(pCodfil);
    (*d)["CNPJ"] = TJSONUtil::SetStr(pCnpj);
    (*d)["SERIE"] = TJSONUtil::SetStr(pCodser);
    (*d)["NUMEROECF"] = TJSONUtil::SetStr(pNumecf);
    (*d)["NUMERONOTA"] = TJSONUtil::SetInt(pNumnot);
    (*d)["JUSTIFICATIVA"] = TJSONUtil::SetStr(pJust);
    (*d)["DATA"] = TJSONUtil::SetDateTime(pData, "DD/MM/YYYY HH:NN:SS");
    return d;
}

// Identifies a range by fiscal model and numeric fiscal series, unlike the cancellation, which
// uses the internal series. CancelaMiddleware passes the same number as both ends.
std::unique_ptr<TJSONValue> TCancelaNFE::MontaDadosInutilizacao(const std::string& pCnpj, const std::string& pJust,
                                                                TEnumModeloDocumento pModelo, int pNumeroInicial,
                                                                int pNumeroFinal, int pSerieFiscal) {
    auto d = std::make_unique<TJSONValue>(TJSONValue::object());
    (*d)["CNPJ"] = TJSONUtil::SetStr(pCnpj);
    (*d)["Justificativa"] = TJSONUtil::SetStr(pJust);
    (*d)["Serie"] = TJSONUtil::SetInt(pSerieFiscal);
    (*d)["NumeroInicial"] = TJSONUtil::SetInt(pNumeroInicial);
    (*d)["NumeroFinal"] = TJSONUtil::SetInt(pNumeroFinal);
    (*d)["ModeloFiscal"] = TJSONUtil::SetStr(TEnum::ModeloDocumentoToCodigo(pModelo));
    return d;
}

// Steps 1 to 8 of the cancellation through the middleware.
void TCancelaNFE::CancelaMiddleware(const std::string& pIpMiddleFilial, const std::string& pPortaMiddleFilial,
                                    const std::string& pIpMiddleMatriz, const std::string& pPortaMiddleMatriz,
                                    const std::string& pCodfil, const std::string& pCnpj, const std::string& pNumecf,
                                    const std::string& pCodser, int pSerieFiscal, int pNumnot, TDateTime pData,
                                    const std::string& pJust, TEnumModeloDocumento pModelo, int64_t& pIdConexaoFilial,
                                    int64_t& pIdConexaoMatriz, std::string& pNumeroProtocolo, TDateTime& pDataRegistro,
                                    TEnumAPIResultCod& pEnumAPIResultCod, int& pcStat) {
    // 1. to 3.
    pNumeroProtocolo.clear();
    // The outputs are reset ahead of the first check, so an exception cannot leave values of an
    // earlier call in them. pEnumAPIResultCod is not reset and keeps the caller's value until an
    // answer sets it.
    pDataRegistro = TDateTime();
    pcStat = -1;
    if (JustificativaCurta(pJust))
        throw Exception("Justificativa do cancelamento precisa ter no mínimo 15 caracteres!");
    // Only the branch's address is required up front; the head office's is checked in step 6, when
    // it is first needed.
    if (EnderecoEmBranco(pIpMiddleFilial, pPortaMiddleFilial))
        throw Exception(
            "IP e Porta do Middleware da Filial não informados [KVConfig >> Outros >> Filiais >> Middleware].");

    // Both requests are built once and sent unchanged to whichever middleware is asked.
    const auto cancelamento = MontaDadosCancelamento(pCodfil, pCnpj, pNumecf, pCodser, pNumnot, pData, pJust);
    const auto inutilizacao = MontaDadosInutilizacao(pCnpj, pJust, pModelo, pNumnot, pNumnot, pSerieFiscal);
    const std::string filial = EnderecoMiddleware(pIpMiddleFilial, pPortaMiddleFilial);
    // May be built from blank parts, which does no harm because step 6 raises before it is used.
    const std::string matriz = EnderecoMiddleware(pIpMiddleMatriz, pPortaMiddleMatriz);

    // 4.
    TChamada c = Chama(filial, ServicoCancelamento, pIdConexaoFilial, *cancelamento);
    // Set before the error test, so the caller has the status even when an exception follows.
    pcStat = static_cast<int>(ConteudoInt(*c.Resultado));
    if (!c.Resultado->Controle().Err) {
        pEnumAPIResultCod = c.Resultado->Controle().Cod;
        PassoProtocolo(c, pNumeroProtocolo, pDataRegistro);
        return;
    }
    // Only a note missing from the branch's vault goes on to voiding. Any other error stops here,
    // before a number could be voided for a note the branch does hold.
    if (c.Resultado->Controle().Cod != TEnumAPIResultCod::TEnumAPIResultCodGuardaNaoLocalizada)
        throw Exception("Erro ao cancelar nota no Middleware da Filial: " + c.Resultado->Controle().Msg);

    // 5.
    TChamada i = Chama(filial, ServicoInutilizacao, pIdConexaoFilial, *inutilizacao);
    // Kept because the messages of steps 6, 7 and 8 all quote why the branch could not void the
    // number.
    const std::string motivoFilial = i.Resultado->Controle().Msg;
    pEnumAPIResultCod = i.Resultado->Controle().Cod;
    // Success here leaves the protocol and time empty, and pcStat still holds the value from the
    // cancellation answer.
    if (Inutilizou(*i.Resultado))
        return;

    // 6.
    if (EnderecoEmBranco(pIpMiddleMatriz, pPortaMiddleMatriz))
        throw Exception("A Nota não foi encontrada na base do Middleware da Filial." + QuebraLinha +
                        "Também não foi possível inutilizar a numeração (Motivo: " + motivoFilial + ")" + QuebraLinha +
                        QuebraLinha + "Caso a nota tenha sido emitida pelo Middleware da Matriz, informe " +
                        "as configurações de IP e Porta no menu Configurações do Korvel Lojane Web e " +
                        "tente novamente.");

    // 7.
    TChamada m = Chama(matriz, ServicoCancelamento, pIdConexaoMatriz, *cancelamento);
    // Overwrites the branch's status, so from here on pcStat speaks for the head office.
    pcStat = static_cast<int>(ConteudoInt(*m.Resultado));
    if (!m.Resultado->Controle().Err) {
        pEnumAPIResultCod = m.Resultado->Controle().Cod;
        PassoProtocolo(m, pNumeroProtocolo, pDataRegistro);
        return;
    }
    // Built before the test because steps 7 and 8 share it: step 7 raises it as it is, step 8 adds
    // the head office's voiding failure.
    const std::string falhaMatriz =
        "- Nota não encontrada na base do Middleware da Filial." + QuebraLinha + QuebraLinha +
        "- Não foi possível inutilizar a numeração no Middleware da Filial: " + motivoFilial + QuebraLinha +
        QuebraLinha + "- Ocorreu um erro ao tentar cancelar pelo Middleware da Matriz: " + m.Resultado->Controle().Msg;
    if (m.Resultado->Controle().Cod != TEnumAPIResultCod::TEnumAPIResultCodGuardaNaoLocalizada)
        throw Exception(falhaMatriz);

    // 8.
    TChamada im = Chama(matriz, ServicoInutilizacao, pIdConexaoMatriz, *inutilizacao);
    pEnumAPIResultCod = im.Resultado->Controle().Cod;
    // The last way to succeed; past this point all four attempts have failed and the message lists
    // each of them.
    if (Inutilizou(*im.Resultado))
        return;
    throw Exception(
        falhaMatriz + QuebraLinha + QuebraLinha +
        "- Não foi possível inutilizar a numeração no Middleware da Matriz: " + im.Resultado->Controle().Msg);
}

void TCancelaNFE::GetProtocolo_DataEvento(const std::string& JSONRetorno, std::string& NumeroProtocolo,
                                          TDateTime& DataRegistro) {
    // 1.
    const TJSONValue doc = TJSONUtil::Analisa(JSONRetorno);
    // Walks down result, conteudo and livre; an answer that does not lead to livre is treated as
    // unreadable.
    const TJSONValue* livre =
        TJSONUtil::GetObj(TJSONUtil::GetObj(TJSONUtil::GetObj(&doc, "result"), "conteudo"), "livre");
    if (livre == nullptr)
        throw TKorvelException("Erro na leitura do Retorno!");

    // 2.
    const std::string xml = TJSONUtil::GetStr(livre, "XMLEVENTO");
    // Nothing to read is not an error. When called from CancelaMiddleware the outputs then stay
    // empty, as they were cleared at its start.
    if (Trim(xml).empty())
        return;

    // 3.
    if (!ContainsStr(xml, "procEventoNFe"))
        throw Exception("Tag \"procEventoNFe\" não encontrada no XML do Cancelamento.");
    TXMLGroupReader leitor(xml);
    // The order of the two searches matters: in the NF-e event layout the request part also has an
    // infEvento, whose nProt is the authorisation's. Going to retEvento first aims at SEFAZ's
    // answer, which carries the protocol of the event itself.
    if (!leitor.FindGroup("retEvento"))
        throw Exception("Tag \"retEvento\" não encontrada no XML do Cancelamento.");
    if (!leitor.FindGroup("infEvento"))
        throw Exception("Tag \"infEvento\" não encontrada no XML do Cancelamento.");

    // 4.
    NumeroProtocolo = leitor.ReadText("nProt");
    DataRegistro = leitor.ReadDateTime("dhRegEvento");
}
