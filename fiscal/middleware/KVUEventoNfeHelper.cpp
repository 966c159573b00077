/*
 * Assembles NF-e events from loose values and converts them to and from JSON. toJSON and fromJSON
 * must name the same eve_ keys, because a key changed on one side alone loses its field. Both
 * leave the vault record to TGuardaHelper. fromJSON2List passes each array element through
 * fromJSON without catching anything, so an element that raises ends the reading and no list is
 * returned.
 */
#include "fiscal/middleware/KVUEventoNfeHelper.h"

#include "fiscal/middleware/KVUGuardaHelper.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

// OK, MensagemErro, both dates and Lock are not parameters and keep the class defaults, so a new
// event has OK false and Lock 0 until the caller sets them.
std::unique_ptr<TEventoNfe> TEventoNfeHelper::CriaEventoNfe(int pId, int pIdReplicacao, int pCStat,
                                                            const std::string& pMotivo, const std::string& pCorrecao,
                                                            int pContagem, const std::string& pXMLEvento,
                                                            std::unique_ptr<TGuarda> pGuarda, bool pExportado,
                                                            bool pIsOwner) {
    auto e = std::make_unique<TEventoNfe>();
    e->Id = pId;
    e->IdReplicacao = pIdReplicacao;
    e->CStat = pCStat;
    e->Motivo = pMotivo;
    e->Correcao = pCorrecao;
    e->Contagem = pContagem;
    e->XMLEvento = pXMLEvento;
    // Ownership moves to the event and pGuarda is empty afterwards. A null pGuarda is accepted,
    // since Guarda() creates an empty record when one is first asked for.
    e->SetObjGuarda(std::move(pGuarda));
    e->Exportado = pExportado;
    e->IsOwner = pIsOwner;
    e->Replicacao = false;
    return e;
}

// The event is not const because Guarda() may create its vault record while the JSON is written.
// Contagem and Replicacao have no key, so an event with Contagem 3 comes back from fromJSON with
// 0.
TJSONValue TEventoNfeHelper::toJSON(TEventoNfe& e) {
    using J = TJSONUtil;
    TJSONValue o = TJSONValue::object();
    o["eve_id"] = J::SetInt(e.Id);
    o["eve_id_replicacao"] = J::SetInt(e.IdReplicacao);
    o["eve_datinc"] = J::SetDateTime(e.DataInclusao);
    o["eve_atu_em"] = J::SetDateTime(e.DataAtualizacao);
    o["eve_cstat"] = J::SetInt(e.CStat);
    o["eve_motivo"] = J::SetStr(e.Motivo);
    o["eve_msgerr"] = J::SetStr(e.MensagemErro);
    o["eve_ok"] = J::SetBool(e.OK);
    o["eve_correcao"] = J::SetStr(e.Correcao);
    o["eve_xmlevento"] = J::SetStr(e.XMLEvento);
    o["eve_guarda"] = TGuardaHelper::toJSON(*e.Guarda());
    o["eve_export"] = J::SetBool(e.Exportado);
    o["eve_isowner"] = J::SetBool(e.IsOwner);
    o["eve_lock"] = J::SetInt(e.Lock);
    return o;
}

std::unique_ptr<TEventoNfe> TEventoNfeHelper::fromJSON(const TJSONValue* o) {
    using J = TJSONUtil;
    auto e = std::make_unique<TEventoNfe>();
    e->Id = J::GetInt(o, "eve_id");
    e->IdReplicacao = J::GetInt(o, "eve_id_replicacao");
    e->DataInclusao = J::GetDateTime(o, "eve_datinc");
    e->DataAtualizacao = J::GetDateTime(o, "eve_atu_em");
    e->CStat = J::GetInt(o, "eve_cstat");
    e->Motivo = J::GetStr(o, "eve_motivo");
    e->MensagemErro = J::GetStr(o, "eve_msgerr");
    e->OK = J::GetBool(o, "eve_ok");
    e->Correcao = J::GetStr(o, "eve_correcao");
    e->XMLEvento = J::GetStr(o, "eve_xmlevento");
    // The record read becomes the event's own. If it is null, Guarda() fills the gap on first use.
    e->SetObjGuarda(TGuardaHelper::fromJSON(J::GetObj(o, "eve_guarda")));
    e->Exportado = J::GetBool(o, "eve_export");
    e->IsOwner = J::GetBool(o, "eve_isowner");
    e->Lock = J::GetInt(o, "eve_lock");
    return e;
}

std::unique_ptr<TListaEventoNfe> TEventoNfeHelper::fromJSON2List(const TJSONValue* pJsonObj) {
    auto lista = std::make_unique<TListaEventoNfe>();
    const TJSONValue* a = TJSONUtil::GetValue(pJsonObj, "ListaEventoNfe");
    // An absent key and a value that is not an array both give an empty list, so callers need no
    // null check.
    if (a == nullptr || !a->is_array())
        return lista;
    for (const TJSONValue& e : *a)
        lista->Add(fromJSON(&e));
    return lista;
}
