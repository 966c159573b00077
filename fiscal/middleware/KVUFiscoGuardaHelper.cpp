/*
 * Turns the stored records into JSON and back, and makes new ones with their text key already set.
 * Each toJSON writes its record's own members and leaves the rest to ComumToJSON; each fromJSON
 * first makes the record from its key members and then calls ComumFromJSON. The prefix passed
 * along, fisred_ or fisest_, fits the shared code to either record. The toJSONChave forms are
 * shorter and name their key members differently, so fromJSON does not find the key in them.
 */
#include "fiscal/middleware/KVUFiscoGuardaHelper.h"

#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

namespace {

using J = TJSONUtil;

// The members both files share, after their own key members.
void ComumToJSON(TJSONValue& o, const TFiscoGuarda& f, const std::string& p) {
    // The identifier is not written here: each toJSON puts it in itself, while ComumFromJSON does
    // read it back.
    o[p + "conteudo"] = J::SetStr(f.XMLArquivo);
    o[p + "datenv"] = J::SetDateTime(f.DataEnvio);
    // This member carries no prefix, so it has the same name for both records and in the
    // toJSONChave forms.
    o["recibo"] = TReciboBlocoXHelper::toJSON(f.Recibo());
    o[p + "erro"] = J::SetStr(f.MensagemErro);
    o[p + "datinc"] = J::SetDateTime(f.DataInclusao);
    o[p + "atu_em"] = J::SetDateTime(f.DataAtualizacao);
}

// The receipt read replaces the record's own: none when "recibo" is missing.
void ComumFromJSON(const TJSONValue* o, TFiscoGuarda& f, const std::string& p) {
    f.Id = J::GetInt(o, p + "id");
    f.XMLArquivo = J::GetStr(o, p + "conteudo");
    f.DataEnvio = J::GetDateTime(o, p + "datenv");
    // After this Recibo() may be null, so code handling a record from JSON has to test it, unlike
    // one that has just been constructed.
    f.SetRecibo(TReciboBlocoXHelper::fromJSON(J::GetObj(o, "recibo")));
    f.MensagemErro = J::GetStr(o, p + "erro");
    f.DataInclusao = J::GetDateTime(o, p + "datinc");
    f.DataAtualizacao = J::GetDateTime(o, p + "atu_em");
}

} // namespace

std::unique_ptr<TFiscoReducaoZGuarda>
TFiscoReducaoZGuardaHelper::CriaFiscoReducaoZGuarda(const std::string& pFilial, const std::string& pNumeroECF,
                                                    int pContadorReducaoZ, int pContadorReinicioOperacao) {
    auto f = std::make_unique<TFiscoReducaoZGuarda>();
    f->Filial = pFilial;
    f->NumeroECF = pNumeroECF;
    f->ContadorReducaoZ = pContadorReducaoZ;
    f->ContadorReinicioOperacao = pContadorReinicioOperacao;
    // Computed once, from the four parts set above. Changing a part later does not renew Chave, so
    // the parts have to be in place before this line.
    f->Chave = f->ChaveReducaoZ();
    return f;
}

TJSONValue TFiscoReducaoZGuardaHelper::toJSON(const TFiscoReducaoZGuarda* pFisco) {
    if (!pFisco)
        return nullptr;
    const TFiscoReducaoZGuarda& f = *pFisco;
    TJSONValue o = TJSONValue::object();
    o["fisred_id"] = J::SetInt(f.Id);
    o["fisred_codfilial"] = J::SetStr(f.Filial);
    o["fisred_numecf"] = J::SetStr(f.NumeroECF);
    o["fisred_crz"] = J::SetInt(f.ContadorReducaoZ);
    o["fisred_cro"] = J::SetInt(f.ContadorReinicioOperacao);
    o["fisred_datareducaoz"] = J::SetDateTime(f.DataMovimentoReducaoZ);
    ComumToJSON(o, f, "fisred_");
    return o;
}

TJSONValue TFiscoReducaoZGuardaHelper::toJSONChave(const TFiscoReducaoZGuarda* pFisco) {
    if (!pFisco)
        return nullptr;
    const TFiscoReducaoZGuarda& f = *pFisco;
    // The short form leaves out the file's XML, the error text, the identifier and the inclusion
    // and update dates.
    TJSONValue o = TJSONValue::object();
    o["Filial"] = J::SetStr(f.Filial);
    o["NumeroECF"] = J::SetStr(f.NumeroECF);
    o["ContadorReducaoZ"] = J::SetInt(f.ContadorReducaoZ);
    o["ContadorReinicioOperacao"] = J::SetInt(f.ContadorReinicioOperacao);
    o["DataMovimentoReducaoZ"] = J::SetDateTime(f.DataMovimentoReducaoZ);
    o["DataEnvio"] = J::SetDateTime(f.DataEnvio);
    o["recibo"] = TReciboBlocoXHelper::toJSONChave(f.Recibo());
    return o;
}

std::unique_ptr<TFiscoReducaoZGuarda> TFiscoReducaoZGuardaHelper::fromJSON(const TJSONValue* o) {
    // A JSON value of another kind, such as an array or null, is treated like a missing one.
    if (!o || !o->is_object())
        return nullptr;
    // The key members go through the Cria function so that Chave is set; ComumFromJSON touches
    // none of them, and the key still fits afterwards.
    auto f = CriaFiscoReducaoZGuarda(J::GetStr(o, "fisred_codfilial"), J::GetStr(o, "fisred_numecf"),
                                     J::GetInt(o, "fisred_crz"), J::GetInt(o, "fisred_cro"));
    f->DataMovimentoReducaoZ = J::GetDateTime(o, "fisred_datareducaoz");
    ComumFromJSON(o, *f, "fisred_");
    return f;
}

std::unique_ptr<TFiscoEstoqueGuarda> TFiscoEstoqueGuardaHelper::CriaFiscoEstoqueGuarda(const std::string& pFilial,
                                                                                       TDateTime pDataEstoque) {
    auto f = std::make_unique<TFiscoEstoqueGuarda>();
    f->Filial = pFilial;
    f->DataEstoque = pDataEstoque;
    // The key takes only day, month and year, so two times on the same day give the same Chave,
    // while DataEstoque keeps the value passed.
    f->Chave = f->ChaveEstoque();
    return f;
}

TJSONValue TFiscoEstoqueGuardaHelper::toJSON(const TFiscoEstoqueGuarda* pFisco) {
    if (!pFisco)
        return nullptr;
    const TFiscoEstoqueGuarda& f = *pFisco;
    TJSONValue o = TJSONValue::object();
    o["fisest_id"] = J::SetInt(f.Id);
    o["fisest_codfilial"] = J::SetStr(f.Filial);
    o["fisest_dataestoque"] = J::SetDateTime(f.DataEstoque);
    ComumToJSON(o, f, "fisest_");
    return o;
}

TJSONValue TFiscoEstoqueGuardaHelper::toJSONChave(const TFiscoEstoqueGuarda* pFisco) {
    if (!pFisco)
        return nullptr;
    const TFiscoEstoqueGuarda& f = *pFisco;
    // As in the reduction Z short form, the receipt too is cut down by its own toJSONChave.
    TJSONValue o = TJSONValue::object();
    o["Filial"] = J::SetStr(f.Filial);
    o["DataEstoque"] = J::SetDateTime(f.DataEstoque);
    o["DataEnvio"] = J::SetDateTime(f.DataEnvio);
    o["recibo"] = TReciboBlocoXHelper::toJSONChave(f.Recibo());
    return o;
}

std::unique_ptr<TFiscoEstoqueGuarda> TFiscoEstoqueGuardaHelper::fromJSON(const TJSONValue* o) {
    if (!o || !o->is_object())
        return nullptr;
    // The stock date belongs to the key, so it is read here and not with the shared members.
    auto f = CriaFiscoEstoqueGuarda(J::GetStr(o, "fisest_codfilial"), J::GetDateTime(o, "fisest_dataestoque"));
    ComumFromJSON(o, *f, "fisest_");
    return f;
}
