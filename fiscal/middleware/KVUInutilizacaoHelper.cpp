/*
 * Translates voided ranges between objects and three outside forms: the full JSON with inu_ keys,
 * a shorter answer JSON with key names of its own, and the authority's XML, which is only read.
 * The full form nests the vault record through TGuardaHelper, and lists are arrays of that form.
 * The answer form carries neither the series and numbers nor the vault row, so it cannot stand in
 * for the full one. Writer and reader of each JSON form must keep the same keys and conversions.
 */
#include "fiscal/middleware/KVUInutilizacaoHelper.h"

#include "fiscal/middleware/KVUGuardaHelper.h"
#include "platform/dfe/NFeVoidingAnswer.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

#include <string>

// The range is not const because Guarda() may create the vault record; a range without one
// therefore still writes an inu_guarda object. Replicacao is not written, so it does not reach the
// receiver.
TJSONValue TInutilizacaoHelper::toJSON(TInutilizacao& i) {
    using J = TJSONUtil;
    TJSONValue o = TJSONValue::object();
    o["inu_id"] = J::SetInt(i.Id);
    o["inu_filial"] = J::SetStr(i.Filial);
    o["inu_cnpj"] = J::SetStr(i.CNPJ);
    o["inu_serie"] = J::SetInt(i.Serie);
    o["inu_numini"] = J::SetInt(i.NumIni);
    o["inu_numfim"] = J::SetInt(i.NumFim);
    o["inu_cstat"] = J::SetInt(i.CStat);
    o["inu_motivo"] = J::SetStr(i.Motivo);
    o["inu_justif"] = J::SetStr(i.Justificativa);
    o["inu_datinc"] = J::SetDateTime(i.DataInclusao);
    o["inu_atu_em"] = J::SetDateTime(i.DataAtualizacao);
    o["inu_datinu"] = J::SetDateTime(i.DataInutilizacao);
    o["inu_protocolo"] = J::SetStr(i.Protocolo);
    o["inu_filven"] = J::SetStr(i.FilialVenda);
    o["inu_seqven"] = J::SetStr(i.SequenVenda);
    o["inu_guarda"] = TGuardaHelper::toJSON(*i.Guarda());
    o["inu_contagem"] = J::SetInt(i.Contagem);
    o["inu_export"] = J::SetBool(i.Exportado);
    o["inu_isowner"] = J::SetBool(i.IsOwner);
    o["inu_lock"] = J::SetInt(i.Lock);
    // Uses the code conversion, while the answer form uses AmbienteSEFAZToInt. Each reader has to
    // reverse the one its writer used.
    o["inu_tipamb"] = J::SetInt(TEnum::AmbienteSEFAZToCodigo(i.AmbienteSEFAZ));
    o["inu_xml"] = J::SetStr(i.XML, true);
    o["inu_modfis"] = J::SetStr(TEnum::ModeloDocumentoToCodigo(i.ModeloFiscal));
    o["inu_explojane"] = J::SetBool(i.ExportadoLojane);
    return o;
}

// Replicacao stays false after reading, so whoever stores the record as a replica must set it
// first. IsOwner is taken from the JSON as sent.
std::unique_ptr<TInutilizacao> TInutilizacaoHelper::fromJSON(const TJSONValue* o) {
    using J = TJSONUtil;
    auto i = std::make_unique<TInutilizacao>();
    i->Id = J::GetInt(o, "inu_id");
    i->Filial = J::GetStr(o, "inu_filial");
    i->CNPJ = J::GetStr(o, "inu_cnpj");
    i->Serie = J::GetInt(o, "inu_serie");
    i->NumIni = J::GetInt(o, "inu_numini");
    i->NumFim = J::GetInt(o, "inu_numfim");
    i->CStat = J::GetInt(o, "inu_cstat");
    i->Motivo = J::GetStr(o, "inu_motivo");
    i->Justificativa = J::GetStr(o, "inu_justif");
    i->DataInclusao = J::GetDateTime(o, "inu_datinc");
    i->DataAtualizacao = J::GetDateTime(o, "inu_atu_em");
    i->DataInutilizacao = J::GetDateTime(o, "inu_datinu");
    i->Protocolo = J::GetStr(o, "inu_protocolo");
    i->FilialVenda = J::GetStr(o, "inu_filven");
    i->SequenVenda = J::GetStr(o, "inu_seqven");
    i->SetObjGuarda(TGuardaHelper::fromJSON(J::GetObj(o, "inu_guarda")));
    i->Contagem = J::GetInt(o, "inu_contagem");
    i->Exportado = J::GetBool(o, "inu_export");
    i->IsOwner = J::GetBool(o, "inu_isowner");
    i->Lock = J::GetInt(o, "inu_lock");
    i->AmbienteSEFAZ = TEnum::AmbienteSEFAZFromCodigo(J::GetInt(o, "inu_tipamb"));
    i->XML = J::GetStr(o, "inu_xml", "", true);
    i->ModeloFiscal = TEnum::ModeloDocumentoFromCodigo(J::GetStr(o, "inu_modfis"));
    i->ExportadoLojane = J::GetBool(o, "inu_explojane");
    return i;
}

// Gives an empty list, not null, when the array is missing or the value has another type.
std::unique_ptr<TListaInutilizacao> TInutilizacaoHelper::fromJSON2List(const TJSONValue* pJsonObj) {
    auto lista = std::make_unique<TListaInutilizacao>();
    const TJSONValue* a = TJSONUtil::GetValue(pJsonObj, "ListaInutilizacao");
    if (a == nullptr || !a->is_array())
        return lista;
    for (const TJSONValue& e : *a)
        lista->Add(fromJSON(&e));
    return lista;
}

// A null range gives an empty JSON value instead of an object, and fromJSONRetorno answers null
// for anything that is not an object.
TJSONValue TInutilizacaoHelper::toJSONRetorno(const TInutilizacao* i) {
    using J = TJSONUtil;
    if (i == nullptr)
        return TJSONValue();
    TJSONValue o = TJSONValue::object();
    o["CNPJ"] = J::SetStr(i->CNPJ);
    o["CStat"] = J::SetInt(i->CStat);
    o["Motivo"] = J::SetStr(i->Motivo);
    o["DataInclusao"] = J::SetDateTime(i->DataInclusao);
    o["DataInutilizacao"] = J::SetDateTime(i->DataInutilizacao);
    o["Protocolo"] = J::SetStr(i->Protocolo);
    o["AmbienteSEFAZ"] = J::SetInt(TEnum::AmbienteSEFAZToInt(i->AmbienteSEFAZ));
    o["ModeloFiscal"] = J::SetStr(TEnum::ModeloDocumentoToCodigo(i->ModeloFiscal));
    o["XMLInutilizacao"] = J::SetStr(i->XML, true);
    return o;
}

// Unlike fromJSON, returns null when there is no object, so callers must check. Serie, NumIni and
// NumFim stay 0, because this form does not carry them.
std::unique_ptr<TInutilizacao> TInutilizacaoHelper::fromJSONRetorno(const TJSONValue* o) {
    using J = TJSONUtil;
    if (o == nullptr || !o->is_object())
        return nullptr;
    auto i = std::make_unique<TInutilizacao>();
    i->CNPJ = J::GetStr(o, "CNPJ");
    i->CStat = J::GetInt(o, "CStat");
    i->Motivo = J::GetStr(o, "Motivo");
    i->DataInclusao = J::GetDateTime(o, "DataInclusao");
    i->DataInutilizacao = J::GetDateTime(o, "DataInutilizacao");
    i->Protocolo = J::GetStr(o, "Protocolo");
    i->AmbienteSEFAZ = TEnum::AmbienteSEFAZFromInt(J::GetInt(o, "AmbienteSEFAZ"));
    i->ModeloFiscal = TEnum::ModeloDocumentoFromCodigo(J::GetStr(o, "ModeloFiscal"));
    i->XML = J::GetStr(o, "XMLInutilizacao", "", true);
    return i;
}

// Returns null when the text cannot be loaded as an answer. Otherwise the record also keeps the
// whole text in XML, beside the values taken from it.
std::unique_ptr<TInutilizacao> TInutilizacaoHelper::fromXML(const std::string& pXML) {
    TNFeVoidingAnswer resposta;
    if (!resposta.LoadFromText(pXML))
        return nullptr;
    auto i = std::make_unique<TInutilizacao>(resposta.Protocol);
    i->Serie = resposta.Series;
    i->NumIni = resposta.FirstNumber;
    i->NumFim = resposta.LastNumber;
    i->Motivo = resposta.Reason;
    // The lookup takes text, so the number is converted first: model 55 becomes "55".
    i->ModeloFiscal = TEnum::ModeloDocumentoFromCodigo(std::to_string(resposta.Model));
    i->XML = pXML;
    i->Protocolo = resposta.Protocol;
    i->Justificativa = resposta.Justification;
    i->CStat = resposta.StatusCode;
    // The moment of reading, not a date taken from the answer.
    i->DataInclusao = Now();
    i->CNPJ = resposta.CNPJ;
    // Only "2" selects code 2; any other text, empty included, counts as 1.
    i->AmbienteSEFAZ = TEnum::AmbienteSEFAZFromCodigo(resposta.Environment == "2" ? 2 : 1);
    // Called for its effect: the vault record exists from here on, with its default values.
    i->Guarda();
    return i;
}
