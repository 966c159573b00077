/*
 * Assembles queued mails from loose values and converts them to and from JSON. toJSON and fromJSON
 * must use the same ema_ keys, because a key changed in only one of them loses its field on the
 * way. Both hand the vault record to TGuardaHelper. fromJSON2List runs fromJSON on each element
 * and catches nothing, so one element that raises discards the whole list.
 */
#include "fiscal/middleware/KVUEmailGuardaHelper.h"

#include "fiscal/middleware/KVUGuardaHelper.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

// The identifiers, both dates and Lock are not parameters and keep their defaults, so a new mail
// has Id 0 and IdReplicacao 0.
std::unique_ptr<TEmailGuarda>
TEmailGuardaHelper::CriaEmail(const std::string& pCNPJ, const std::string& pDe, const std::string& pPara,
                              const std::string& pAssunto, const std::string& pMensagem,
                              const std::string& pMensagemErro, TEnumEmailSituacao pSituacao, const TGuarda* pGuarda,
                              bool pExportado, bool pIsOwner, const TListaEmailAnexo* pAnexos) {
    auto m = std::make_unique<TEmailGuarda>();
    m->CNPJ = pCNPJ;
    m->De = pDe;
    m->Para = pPara;
    m->Assunto = pAssunto;
    m->Mensagem = pMensagem;
    m->MensagemErro = pMensagemErro;
    m->Situacao = pSituacao;
    // The mail has no vault record yet; this first call to Guarda() creates it, so the Id can be
    // assigned at once.
    m->Guarda()->Id = pGuarda ? pGuarda->Id : 0;
    m->Exportado = pExportado;
    m->IsOwner = pIsOwner;
    // A null pAnexos leaves Anexos null, while an empty list gives a list whose Count() is 0. Code
    // that reads Anexos has to handle both.
    if (pAnexos) {
        m->Anexos = std::make_unique<TListaEmailAnexo>();
        for (TEmailAnexo* a : *pAnexos)
            m->Anexos->AddReferencia(*a);
    }
    return m;
}

// The mail is not const because Guarda() may create the missing record, so writing the JSON can
// change the mail. Replicacao has no key and is false in a mail read back.
TJSONValue TEmailGuardaHelper::toJSON(TEmailGuarda& m) {
    using J = TJSONUtil;
    TJSONValue o = TJSONValue::object();
    o["ema_id"] = J::SetInt(m.Id);
    o["ema_id_replicacao"] = J::SetInt(m.IdReplicacao);
    o["ema_cnpj"] = J::SetStr(m.CNPJ);
    o["ema_datinc"] = J::SetDateTime(m.DataInclusao);
    o["ema_atu_em"] = J::SetDateTime(m.DataAtualizacao);
    o["ema_de"] = J::SetStr(m.De);
    o["ema_para"] = J::SetStr(m.Para);
    o["ema_assunto"] = J::SetStr(m.Assunto);
    o["ema_msg"] = J::SetStr(m.Mensagem);
    o["ema_msgerro"] = J::SetStr(m.MensagemErro);
    o["ema_situacao"] = J::SetStr(TEnum::EmailSituacaoToStr(m.Situacao));
    o["ema_guarda"] = TGuardaHelper::toJSON(*m.Guarda());
    o["ema_export"] = J::SetBool(m.Exportado);
    o["ema_isowner"] = J::SetBool(m.IsOwner);
    o["ema_lock"] = J::SetInt(m.Lock);
    return o;
}

std::unique_ptr<TEmailGuarda> TEmailGuardaHelper::fromJSON(const TJSONValue* o) {
    using J = TJSONUtil;
    auto m = std::make_unique<TEmailGuarda>();
    m->Id = J::GetInt(o, "ema_id");
    m->IdReplicacao = J::GetInt(o, "ema_id_replicacao");
    m->CNPJ = J::GetStr(o, "ema_cnpj");
    m->DataInclusao = J::GetDateTime(o, "ema_datinc");
    m->DataAtualizacao = J::GetDateTime(o, "ema_atu_em");
    m->De = J::GetStr(o, "ema_de");
    m->Para = J::GetStr(o, "ema_para");
    m->Assunto = J::GetStr(o, "ema_assunto");
    m->Mensagem = J::GetStr(o, "ema_msg");
    m->MensagemErro = J::GetStr(o, "ema_msgerro");
    m->Situacao = TEnum::EmailSituacaoFromStr(J::GetStr(o, "ema_situacao"));
    // Replaces the whole record. If the helper gives null, the next call to Guarda() creates an
    // empty one.
    m->SetObjGuarda(TGuardaHelper::fromJSON(J::GetObj(o, "ema_guarda")));
    m->Exportado = J::GetBool(o, "ema_export");
    // The value read overrides the class default, which is true.
    m->IsOwner = J::GetBool(o, "ema_isowner");
    m->Lock = J::GetInt(o, "ema_lock");
    return m;
}

std::unique_ptr<TListaEmailGuarda> TEmailGuardaHelper::fromJSON2List(const TJSONValue* pJsonObj) {
    auto lista = std::make_unique<TListaEmailGuarda>();
    const TJSONValue* a = TJSONUtil::GetValue(pJsonObj, "ListaEmail");
    if (a == nullptr || !a->is_array())
        return lista;
    for (const TJSONValue& e : *a)
        lista->Add(fromJSON(&e));
    return lista;
}
