/*
 * Builds change-log entries of a quote and carries them to and from JSON. The constructor accepts
 * a null parent or a TOrcamento, throws on another class, and gives the entry a product and a user
 * of its own. fromJSON starts from such an entry and overwrites its fields with the JSON values,
 * while toJSON writes the same keys back. The parent quote is not part of the JSON, so whoever
 * reads an entry has to supply it again.
 */
#include "shared/domain/KVUOrcamentoAlteracao.h"

#include "shared/base/KVUKorvelException.h"
#include "shared/domain/KVUJSONDominio.h"
#include "shared/domain/KVUOrcamento.h"

namespace {

// Null passes through, so an entry can exist without a quote. Orcamento is the first member the
// class declares, so a throw here comes before the product and user are allocated.
TKorvelObject* ValidaOrcamento(TKorvelObject* pOrcamento) {
    if (pOrcamento != nullptr && dynamic_cast<TOrcamento*>(pOrcamento) == nullptr)
        throw TKorvelException("TOrcamentoAlteracao.Create - Classe Inválida esperado TOrcamento");
    return pOrcamento;
}

} // namespace

TOrcamentoAlteracao::TOrcamentoAlteracao(TKorvelObject* pOrcamento)
    : Orcamento(ValidaOrcamento(pOrcamento)), ProdutoServico(std::make_unique<TProdutoServico>()),
      Usuario(std::make_unique<TUsuario>()) {}

std::unique_ptr<TOrcamentoAlteracao> TOrcamentoAlteracaoHelper::fromJSON(const TJSONValue* pJsonObj,
                                                                         TKorvelObject* pOrcamento) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    if (o == nullptr)
        return nullptr;
    // The class check on pOrcamento happens only here, after the JSON has been accepted: with no
    // usable JSON the caller gets nullptr even if pOrcamento is of the wrong class.
    auto a = std::make_unique<TOrcamentoAlteracao>(pOrcamento);
    a->NumeroItem = TJSONUtil::GetInt(o, "NumeroItem");
    a->Data = TJSONUtil::GetDateTime(o, "Data");
    // The text of the current value goes in as the fallback, so a JSON without this key keeps
    // tlDAVInclusao from the class.
    a->TipoLog = TEnum::TipoLogDAVFromStr(TJSONUtil::GetStr(o, "TipoLog", TEnum::TipoLogDAV(a->TipoLog)));
    // The helper's result replaces the product made by the constructor, which is destroyed at this
    // assignment; pointers taken from it earlier would dangle.
    a->ProdutoServico = TProdutoServicoHelper::fromJSON(TJSONUtil::GetObj(o, "ProdutoServico"));
    a->Quantidade = TJSONUtil::GetCurr(o, "Quantidade");
    a->ValorUnitario = TJSONUtil::GetCurr(o, "ValorUnitario");
    a->ValorTotal = TJSONUtil::GetCurr(o, "ValorTotal");
    a->ValorDesconto = TJSONUtil::GetCurr(o, "ValorDesconto");
    a->ValorAcrescimo = TJSONUtil::GetCurr(o, "ValorAcrescimo");
    a->Cancelado = TJSONUtil::GetBool(o, "Cancelado");
    a->Usuario = TUsuarioHelper::fromJSON(TJSONUtil::GetObj(o, "Usuario"));
    a->CasasDecimaisValor = TJSONUtil::GetInt(o, "CasasDecimaisValor");
    a->CasasDecimaisQuantidade = TJSONUtil::GetInt(o, "CasasDecimaisQuantidade");
    a->Assinatura = TJSONUtil::GetStr(o, "Assinatura");
    a->RegistroValido = TJSONUtil::GetBool(o, "RegistroValido");
    a->ContadorRequisicaoExterna = TJSONUtil::GetStr(o, "ContadorRequisicaoExterna");
    a->OrigemRequisicaoExterna = TEnum::OrigemRequisicaoExternaFromStr(TJSONUtil::GetStr(
        o, "OrigemRequisicaoExterna", TEnum::OrigemRequisicaoExternaToStr(a->OrigemRequisicaoExterna)));
    return a;
}

TJSONValue TOrcamentoAlteracaoHelper::toJSON(const TOrcamentoAlteracao* pObject) {
    if (pObject == nullptr)
        return TJSONValue();
    const TOrcamentoAlteracao& a = *pObject;
    TJSONValue o = TJSONValue::object();
    o["Data"] = jsondominio::Data(a.Data);
    o["NumeroItem"] = TJSONUtil::SetInt(a.NumeroItem);
    o["TipoLog"] = TJSONUtil::SetStr(TEnum::TipoLogDAV(a.TipoLog));
    jsondominio::Poe(o, "ProdutoServico", TProdutoServicoHelper::toJSON(a.ProdutoServico.get()));
    o["Quantidade"] = TJSONUtil::SetCurr(a.Quantidade);
    o["ValorUnitario"] = TJSONUtil::SetCurr(a.ValorUnitario);
    o["ValorTotal"] = TJSONUtil::SetCurr(a.ValorTotal);
    o["ValorDesconto"] = TJSONUtil::SetCurr(a.ValorDesconto);
    o["ValorAcrescimo"] = TJSONUtil::SetCurr(a.ValorAcrescimo);
    o["Cancelado"] = TJSONUtil::SetBool(a.Cancelado);
    jsondominio::Poe(o, "Usuario", TUsuarioHelper::toJSON(a.Usuario.get()));
    o["CasasDecimaisValor"] = TJSONUtil::SetInt(a.CasasDecimaisValor);
    o["CasasDecimaisQuantidade"] = TJSONUtil::SetInt(a.CasasDecimaisQuantidade);
    o["Assinatura"] = TJSONUtil::SetStr(a.Assinatura);
    o["RegistroValido"] = TJSONUtil::SetBool(a.RegistroValido);
    o["ContadorRequisicaoExterna"] = TJSONUtil::SetStr(a.ContadorRequisicaoExterna);
    o["OrigemRequisicaoExterna"] = TJSONUtil::SetStr(TEnum::OrigemRequisicaoExternaToStr(a.OrigemRequisicaoExterna));
    return o;
}
