/*
 * Turns a vault record into JSON and back, using the same gua_ keys in both directions so that one
 * store can read what another wrote. The SAT and NFS-e parts are flattened into the same object
 * under their own key prefixes, while the message part is nested as an object of its own. Lists
 * are read by passing each array element through the single-record reader. A field added to one
 * direction must be added to the other, or it is lost on the way without an error.
 */
#include "fiscal/middleware/KVUGuardaHelper.h"

#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"
#include "shared/json/KVUMensagemJson.h"

TJSONValue TGuardaHelper::toJSON(TGuarda& g) {
    using J = TJSONUtil;
    TJSONValue o = TJSONValue::object();
    o["gua_id"] = J::SetInt(g.Id);
    o["gua_cnpj"] = J::SetStr(g.CNPJ);
    o["gua_codfil"] = J::SetStr(g.Codfil());
    o["gua_numecf"] = J::SetStr(g.Numecf());
    o["gua_codser"] = J::SetStr(g.Codser());
    o["gua_numnot"] = J::SetInt(g.Numnot);
    // The extra true has to agree with the true given to GetStr for the same key in fromJSON.
    // Changing it on one side only would make the reader interpret the text differently from how
    // it was written.
    o["gua_xml"] = J::SetStr(g.XMLSefaz, true);
    o["gua_datinc"] = J::SetDateTime(g.DataInclusao);
    o["gua_atu_em"] = J::SetDateTime(g.DataAtualizacao);
    o["gua_datcont"] = J::SetDateTime(g.DataContingencia);
    o["gua_datenv"] = J::SetDateTime(g.DataEnvio);
    // Enumerations travel as the text that TEnum gives them, and fromJSON reverses each with the
    // matching conversion. ModeloFiscal uses the code conversion, Situacao and Operacao the Str
    // one.
    o["gua_situacao"] = J::SetStr(TEnum::SituacaoGuardaToStr(g.Situacao));
    o["gua_msg"] = J::SetStr(g.Mensagem, true);
    o["gua_modfis"] = J::SetStr(TEnum::ModeloDocumentoToCodigo(g.ModeloFiscal));
    o["gua_operacao"] = J::SetStr(TEnum::OperacaoGuardaToStr(g.Operacao));
    o["gua_xmltrn"] = J::SetStr(g.XMLTransacao, true);
    o["gua_xml_canc"] = J::SetStr(g.XMLCancelamento, true);
    o["gua_chavea"] = J::SetStr(g.ChaveAcesso);
    o["gua_protocolo"] = J::SetStr(g.Protocolo);
    TGuardaSAT* sat = g.SAT();
    o["gua_satsessao"] = J::SetInt(sat->NumeroSessao());
    o["gua_satserie"] = J::SetInt(sat->NumeroSerie);
    o["gua_satcfe"] = J::SetInt(sat->NumeroCFe);
    o["gua_satrecibovenda"] = J::SetStr(sat->ReciboVenda, true);
    o["gua_satrecibocanc"] = J::SetStr(sat->ReciboCanc, true);
    o["gua_msgjson"] = TMensagemJsonHelper::toJSON(*g.MensagemJson());
    o["gua_export"] = J::SetBool(g.Exportado);
    o["gua_propria"] = J::SetBool(g.Propria);
    o["gua_xml_aux"] = J::SetStr(g.XMLSefazAuxiliar, true);
    // only a record with an earlier key in doubt carries these
    if (!g.ChaveDuvida.empty()) {
        // When these keys are absent, fromJSON leaves the three texts empty and SituacaoDuvida at
        // its default, which is how the receiver sees that no key is in doubt.
        o["gua_chaveduv"] = J::SetStr(g.ChaveDuvida);
        // The enumerator's value is itself a character code and travels as a one-letter string: a
        // value of 65 is written as "A".
        o["gua_sitduv"] = J::SetStr(std::string(1, static_cast<char>(g.SituacaoDuvida)));
        o["gua_xmlduv"] = J::SetStr(g.XMLDuvida, true);
        o["gua_xmlcancduv"] = J::SetStr(g.XMLCancelamentoDuvida, true);
    }
    o["gua_lock"] = J::SetInt(g.Lock);
    o["gua_canhoto"] = J::SetStr(g.Canhoto);
    o["gua_dataautorizacao"] = J::SetDateTime(g.DataAutorizacao);
    o["gua_protocolocanc"] = J::SetStr(g.ProtocoloCancelamento);
    o["gua_datacanc"] = J::SetDateTime(g.DataCancelamento);
    o["gua_impressaoautomatica"] = J::SetBool(g.ImpressaoAutomatica);
    o["gua_lote"] = J::SetStr(g.Lote);
    TGuardaNFSe* nfse = g.NFSe();
    // These texts are written without the extra true, the XML one included, and fromJSON reads
    // them the same way.
    o["gua_nfsenumero"] = J::SetStr(nfse->Numero);
    o["gua_nfsecodigoverificacao"] = J::SetStr(nfse->CodigoVerificacao);
    o["gua_nfsexmlconsulta"] = J::SetStr(nfse->XMLConsulta);
    o["gua_impressora"] = J::SetStr(g.Impressora());
    o["gua_exptabfis"] = J::SetBool(g.ExportadoTabFis);
    o["gua_emailpara"] = J::SetStr(g.EmailPara);
    o["gua_recibo"] = J::SetStr(g.Recibo);
    return o;
}

// Builds a new record that the caller owns. The parts are filled separately and then handed over,
// so the result has its own SAT and NFS-e objects even when their keys are missing.
std::unique_ptr<TGuarda> TGuardaHelper::fromJSON(const TJSONValue* o) {
    using J = TJSONUtil;
    auto g = std::make_unique<TGuarda>();
    g->Id = J::GetInt(o, "gua_id");
    g->CNPJ = J::GetStr(o, "gua_cnpj");
    g->SetCodfil(J::GetStr(o, "gua_codfil"));
    g->SetNumecf(J::GetStr(o, "gua_numecf"));
    g->SetCodser(J::GetStr(o, "gua_codser"));
    g->Numnot = J::GetInt(o, "gua_numnot");
    g->XMLSefaz = J::GetStr(o, "gua_xml", "", true);
    g->DataInclusao = J::GetDateTime(o, "gua_datinc");
    g->DataAtualizacao = J::GetDateTime(o, "gua_atu_em");
    g->DataContingencia = J::GetDateTime(o, "gua_datcont");
    g->DataEnvio = J::GetDateTime(o, "gua_datenv");
    g->Situacao = TEnum::SituacaoGuardaFromStr(J::GetStr(o, "gua_situacao"));
    g->Mensagem = J::GetStr(o, "gua_msg", "", true);
    g->ModeloFiscal = TEnum::ModeloDocumentoFromCodigo(J::GetStr(o, "gua_modfis"));
    g->Operacao = TEnum::OperacaoGuardaFromStr(J::GetStr(o, "gua_operacao"));
    g->XMLTransacao = J::GetStr(o, "gua_xmltrn", "", true);
    g->XMLCancelamento = J::GetStr(o, "gua_xml_canc", "", true);
    g->ChaveAcesso = J::GetStr(o, "gua_chavea");
    g->Protocolo = J::GetStr(o, "gua_protocolo");

    auto sat = std::make_unique<TGuardaSAT>();
    // The setter limits the range: a session of 1000000 or -1 in the JSON arrives as 0.
    sat->SetNumeroSessao(J::GetInt(o, "gua_satsessao"));
    sat->NumeroSerie = J::GetInt(o, "gua_satserie");
    sat->NumeroCFe = J::GetInt(o, "gua_satcfe");
    sat->ReciboVenda = J::GetStr(o, "gua_satrecibovenda", "", true);
    sat->ReciboCanc = J::GetStr(o, "gua_satrecibocanc", "", true);
    // Ownership moves to the record here, so sat must not be used after this line.
    g->SetObjSAT(std::move(sat));

    g->SetObjMensagemJson(TMensagemJsonHelper::fromJSON(J::GetObj(o, "gua_msgjson")));
    g->Exportado = J::GetBool(o, "gua_export");
    g->Propria = J::GetBool(o, "gua_propria");
    g->XMLSefazAuxiliar = J::GetStr(o, "gua_xml_aux", "", true);
    g->ChaveDuvida = J::GetStr(o, "gua_chaveduv");
    // Without the test for empty text, an absent key would set the state to character 0 instead of
    // leaving the record's default.
    if (const std::string duvida = J::GetStr(o, "gua_sitduv"); !duvida.empty())
        g->SituacaoDuvida = static_cast<TSituacaoChaveDuvida>(duvida[0]);
    g->XMLDuvida = J::GetStr(o, "gua_xmlduv", "", true);
    g->XMLCancelamentoDuvida = J::GetStr(o, "gua_xmlcancduv", "", true);
    g->Lock = J::GetInt(o, "gua_lock");
    g->Canhoto = J::GetStr(o, "gua_canhoto");
    g->DataAutorizacao = J::GetDateTime(o, "gua_dataautorizacao");
    g->ProtocoloCancelamento = J::GetStr(o, "gua_protocolocanc");
    g->DataCancelamento = J::GetDateTime(o, "gua_datacanc");
    g->ImpressaoAutomatica = J::GetBool(o, "gua_impressaoautomatica");
    g->Lote = J::GetStr(o, "gua_lote");

    auto nfse = std::make_unique<TGuardaNFSe>();
    nfse->Numero = J::GetStr(o, "gua_nfsenumero");
    nfse->CodigoVerificacao = J::GetStr(o, "gua_nfsecodigoverificacao");
    nfse->XMLConsulta = J::GetStr(o, "gua_nfsexmlconsulta");
    // As with the SAT part, the local pointer is empty after the move, so new NFS-e fields must be
    // read before it.
    g->SetObjNFSe(std::move(nfse));

    g->SetImpressora(J::GetStr(o, "gua_impressora"));
    g->ExportadoTabFis = J::GetBool(o, "gua_exptabfis");
    g->EmailPara = J::GetStr(o, "gua_emailpara");
    g->Recibo = J::GetStr(o, "gua_recibo");
    return g;
}

// The result is never null: a missing key or a value that is not an array gives an empty list, so
// callers can loop over it without a check.
std::unique_ptr<TListaGuarda> TGuardaHelper::fromJSON2List(const TJSONValue* pJsonObj) {
    auto lista = std::make_unique<TListaGuarda>();
    const TJSONValue* a = TJSONUtil::GetValue(pJsonObj, "ListaGuarda");
    if (a == nullptr || !a->is_array())
        return lista;
    // Each element becomes a record of its own, which is handed over to the list.
    for (const TJSONValue& e : *a)
        lista->Add(fromJSON(&e));
    return lista;
}
