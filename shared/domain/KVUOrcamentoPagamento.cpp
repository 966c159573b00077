/*
 * Builds a payment line from JSON and writes one back, using the same key names in both
 * directions. Reading creates the object tied to the quote the caller passes, then fills its
 * fields one by one; writing takes a finished object and leaves the quote out of the result.
 * Because the two methods mirror each other, a field added or renamed in one has to be changed in
 * the other, with the same key and the matching conversion.
 */
#include "shared/domain/KVUOrcamentoPagamento.h"

#include "shared/domain/KVUJSONDominio.h"

// Stores the quote's address as given, null included, and takes no ownership of it.
TOrcamentoPagamento::TOrcamentoPagamento(TKorvelObject* pOrcamento, bool /*pDestruirObjetos*/,
                                         bool /*pCriaObjetosVinculados*/)
    : FOrcamento(pOrcamento) {}

std::unique_ptr<TOrcamentoPagamento> TOrcamentoPagamentoHelper::fromJSON(const TJSONValue* pJsonObj,
                                                                         TKorvelObject* pOrcamento) {
    const TJSONValue* o = jsondominio::Objeto(pJsonObj);
    // Input for which Objeto gives no object ends in a null pointer, so the caller must test the
    // result before using it.
    if (o == nullptr)
        return nullptr;
    auto p = std::make_unique<TOrcamentoPagamento>(pOrcamento);
    // The fallback is the text of the value the new object already holds, so the default is set in
    // one place, the class declaration.
    p->TipoDeRecebimento = TEnum::RecebimentoOrcFromStr(
        TJSONUtil::GetStr(o, "TipoDeRecebimento", TEnum::RecebimentoOrcToStr(p->TipoDeRecebimento)));
    p->DataDeVencimento = TJSONUtil::GetDateTime(o, "DataDeVencimento");
    p->ValorDocumento = TJSONUtil::GetCurr(o, "ValorDocumento");
    // Held as Currency, hence GetCurr here and SetCurr in toJSON.
    p->NumeroDeParcelas = TJSONUtil::GetCurr(o, "NumeroDeParcelas");
    p->ValorJuros = TJSONUtil::GetCurr(o, "ValorJuros");
    p->DataDePagamento = TJSONUtil::GetDateTime(o, "DataDePagamento");
    p->NumeroDeAutorizacao = TJSONUtil::GetInt(o, "NumeroDeAutorizacao");
    p->NumeroDoComprovanteDeVenda = TJSONUtil::GetInt(o, "NumeroDoComprovanteDeVenda");
    p->NumeroCartao = TJSONUtil::GetStr(o, "NumeroCartao");
    p->CodigoExternoCartao = TJSONUtil::GetStr(o, "CodigoExternoCartao");
    p->ValidadeCartao = TJSONUtil::GetStr(o, "ValidadeCartao");
    p->NossoNumeroBoleto = TJSONUtil::GetStr(o, "NossoNumeroBoleto");
    p->CodigoDaNacionalidadeDoEmissor = TJSONUtil::GetStr(o, "CodigoDaNacionalidadeDoEmissor");
    p->CodigoDoBancoEmissor = TJSONUtil::GetStr(o, "CodigoDoBancoEmissor");
    p->CidadeDoTitular = TJSONUtil::GetStr(o, "CidadeDoTitular");
    p->EnderecoDoTitular = TJSONUtil::GetStr(o, "EnderecoDoTitular");
    p->CepDoTitular = TJSONUtil::GetStr(o, "CepDoTitular");
    p->EstadoDoTitular = TJSONUtil::GetStr(o, "EstadoDoTitular");
    p->NumeroDaTransacao = TJSONUtil::GetStr(o, "NumeroDaTransacao");
    p->CodigoDeIdentificacaoDaTransacao = TJSONUtil::GetStr(o, "CodigoDeIdentificacaoDaTransacao");
    return p;
}

TJSONValue TOrcamentoPagamentoHelper::toJSON(const TOrcamentoPagamento* pObject) {
    // A null object gives a default-constructed value, not an object with empty fields.
    if (pObject == nullptr)
        return TJSONValue();
    const TOrcamentoPagamento& p = *pObject;
    TJSONValue o = TJSONValue::object();
    // Written as text because fromJSON parses it with RecebimentoOrcFromStr; a number here would
    // not match that reader.
    o["TipoDeRecebimento"] = TJSONUtil::SetStr(TEnum::RecebimentoOrcToStr(p.TipoDeRecebimento));
    o["DataDeVencimento"] = jsondominio::Data(p.DataDeVencimento);
    o["ValorDocumento"] = TJSONUtil::SetCurr(p.ValorDocumento);
    o["NumeroDeParcelas"] = TJSONUtil::SetCurr(p.NumeroDeParcelas);
    o["ValorJuros"] = TJSONUtil::SetCurr(p.ValorJuros);
    o["DataDePagamento"] = jsondominio::Data(p.DataDePagamento);
    o["NumeroDeAutorizacao"] = TJSONUtil::SetInt(p.NumeroDeAutorizacao);
    o["NumeroDoComprovanteDeVenda"] = TJSONUtil::SetInt(p.NumeroDoComprovanteDeVenda);
    o["NumeroCartao"] = TJSONUtil::SetStr(p.NumeroCartao);
    o["CodigoExternoCartao"] = TJSONUtil::SetStr(p.CodigoExternoCartao);
    o["ValidadeCartao"] = TJSONUtil::SetStr(p.ValidadeCartao);
    o["NossoNumeroBoleto"] = TJSONUtil::SetStr(p.NossoNumeroBoleto);
    o["CodigoDaNacionalidadeDoEmissor"] = TJSONUtil::SetStr(p.CodigoDaNacionalidadeDoEmissor);
    o["CodigoDoBancoEmissor"] = TJSONUtil::SetStr(p.CodigoDoBancoEmissor);
    o["CidadeDoTitular"] = TJSONUtil::SetStr(p.CidadeDoTitular);
    o["EnderecoDoTitular"] = TJSONUtil::SetStr(p.EnderecoDoTitular);
    o["CepDoTitular"] = TJSONUtil::SetStr(p.CepDoTitular);
    o["EstadoDoTitular"] = TJSONUtil::SetStr(p.EstadoDoTitular);
    o["NumeroDaTransacao"] = TJSONUtil::SetStr(p.NumeroDaTransacao);
    o["CodigoDeIdentificacaoDaTransacao"] = TJSONUtil::SetStr(p.CodigoDeIdentificacaoDaTransacao);
    return o;
}
