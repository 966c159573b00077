/*
 * Converts BlocoX receipts between the answer objects of the web service, TReciboBlocoX and JSON.
 * Each answer is first checked for null, then its codes become enums and its texts UTF-8, with the
 * raw answer kept in XML. On the JSON side, toJSON and fromJSON use the same keys, and the list
 * forms are built on them. A new receipt field has to be added to each conversion that should
 * carry it.
 */
#include "fiscal/middleware/KVUReciboBlocoX.h"

#include "fiscal/middleware/pcnRetEnvBlocoX.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

namespace {

using J = TJSONUtil;

// The answers' texts are taken as they come when they are UTF-8 already, else as Windows-1252.
std::string Texto(const std::string& p8Bits) {
    // A lone byte E7, for instance, is not valid UTF-8 and so becomes "ç" from Windows-1252. Plain
    // ASCII comes out the same either way.
    return IsValidUtf8(p8Bits) ? p8Bits : Win1252ToUtf8(p8Bits);
}

TEnumCodigoProcessamentoBlocoX Processamento(int pCodigo) {
    return TEnum::CodigoProcessamentoBlocoXFromInt(pCodigo);
}

TEnumCodigoOperacaoBlocoX Operacao(int pCodigo) {
    return TEnum::CodigoOperacaoBlocoXFromInt(pCodigo);
}

// Lets the converters work on a reference: a missing answer raises with the text of the operation
// concerned before any field is touched.
template <class T> const T& Resposta(const T* pRet, const char* pErro) {
    if (!pRet)
        throw Exception(pErro);
    return *pRet;
}

// The query, cancellation and reprocessing answers share their fields.
std::unique_ptr<TReciboBlocoX> DeManutencao(const TRetManutencaoBlocoX& r) {
    // These answers also report on the operation itself, hence the second code and text. Versao,
    // Tipo and Mensagem are not filled and keep their initial values.
    auto recibo = std::make_unique<TReciboBlocoX>();
    recibo->CodigoProcessamento = Processamento(r.SituacaoProcCod);
    recibo->MensagemProcessamento = Texto(r.SituacaoProcStr);
    recibo->Numero = Texto(r.Recibo);
    recibo->CodigoOperacao = Operacao(r.SituacaoOperCod);
    recibo->MensagemOperacao = Texto(r.SituacaoOperStr);
    recibo->XML = Texto(r.Leitor.Arquivo());
    return recibo;
}

} // namespace

std::unique_ptr<TReciboBlocoX> TReciboBlocoXHelper::fromACBrRetEnvBlocoX(const TRetEnvBlocoX* pRet) {
    // Of the converters from answers, this one alone fills Versao and Tipo. The operation code and
    // text stay as the new receipt has them.
    const TRetEnvBlocoX& r = Resposta(pRet, "Erro ao criar Recibo de Envio do BlocoX!");
    auto recibo = std::make_unique<TReciboBlocoX>();
    recibo->Versao = Texto(r.Versao);
    recibo->CodigoProcessamento = Processamento(r.SituacaoProcCod);
    recibo->MensagemProcessamento = Texto(r.SituacaoProcStr);
    recibo->Mensagem = Texto(r.Mensagem);
    recibo->Numero = Texto(r.Recibo);
    recibo->Tipo = Texto(r.Tipo);
    recibo->XML = Texto(r.Leitor.Arquivo());
    return recibo;
}

// Differs from the sending answer in leaving Versao and Tipo unfilled.
std::unique_ptr<TReciboBlocoX> TReciboBlocoXHelper::fromACBrRetTransmitirBlocoX(const TRetTransmitirBlocoX* pRet) {
    const TRetTransmitirBlocoX& r = Resposta(pRet, "Erro ao criar Recibo de Transmissão do BlocoX!");
    auto recibo = std::make_unique<TReciboBlocoX>();
    recibo->CodigoProcessamento = Processamento(r.SituacaoProcCod);
    recibo->MensagemProcessamento = Texto(r.SituacaoProcStr);
    recibo->Mensagem = Texto(r.Mensagem);
    recibo->Numero = Texto(r.Recibo);
    recibo->XML = Texto(r.Leitor.Arquivo());
    return recibo;
}

std::unique_ptr<TReciboBlocoX>
TReciboBlocoXHelper::fromACBrRetConsultaArquivoBlocoX(const TRetConsultaArquivoBlocoX* pRet) {
    // The null test runs on the concrete answer type; the reference it returns then converts to
    // the common base that DeManutencao reads.
    return DeManutencao(Resposta(pRet, "Erro ao criar Recibo de Consulta de Arquivo do BlocoX!"));
}

std::unique_ptr<TReciboBlocoX> TReciboBlocoXHelper::fromACBrRetCancelarBlocoX(const TRetCancelarBlocoX* pRet) {
    return DeManutencao(Resposta(pRet, "Erro ao criar Recibo de Cancelamento do BlocoX!"));
}

std::unique_ptr<TReciboBlocoX> TReciboBlocoXHelper::fromACBrRetReprocessarBlocoX(const TRetReprocessarBlocoX* pRet) {
    return DeManutencao(Resposta(pRet, "Erro ao criar Recibo do Reprocessamento de Arquivo do BlocoX!"));
}

// Copies what the answers can fill. Filial, the ECF number, the two counters, the stock date and
// the FiscoReducaoZ and FiscoEstoque members are left alone, so a stored receipt can take over a
// new answer and keep what it belongs to. A null on either side changes nothing.
void TReciboBlocoXHelper::CopyDataReciboBlocoX(const TReciboBlocoX* pOrigem, TReciboBlocoX* pDestino) {
    if (!pOrigem || !pDestino)
        return;
    pDestino->Versao = pOrigem->Versao;
    pDestino->CodigoProcessamento = pOrigem->CodigoProcessamento;
    pDestino->MensagemProcessamento = pOrigem->MensagemProcessamento;
    pDestino->CodigoOperacao = pOrigem->CodigoOperacao;
    pDestino->MensagemOperacao = pOrigem->MensagemOperacao;
    pDestino->Mensagem = pOrigem->Mensagem;
    pDestino->Numero = pOrigem->Numero;
    pDestino->Tipo = pOrigem->Tipo;
    pDestino->XML = pOrigem->XML;
}

TJSONValue TReciboBlocoXHelper::toJSON(const TReciboBlocoX* pRecibo) {
    if (!pRecibo)
        return nullptr;
    const TReciboBlocoX& r = *pRecibo;
    TJSONValue o = TJSONValue::object();
    o["Numero"] = J::SetStr(r.Numero);
    o["CodigoProcessamento"] = J::SetInt(TEnum::CodigoProcessamentoBlocoXToInt(r.CodigoProcessamento));
    o["MensagemProcessamento"] = J::SetStr(r.MensagemProcessamento);
    o["Mensagem"] = J::SetStr(r.Mensagem);
    o["Tipo"] = J::SetStr(r.Tipo);
    o["Versao"] = J::SetStr(r.Versao);
    o["XML"] = J::SetStr(r.XML);
    o["CodigoOperacao"] = J::SetInt(TEnum::CodigoOperacaoBlocoXToInt(r.CodigoOperacao));
    o["MensagemOperacao"] = J::SetStr(r.MensagemOperacao);
    // The keys of this group exist only for a receipt tied to a FiscoReducaoZ, so a reader must
    // expect them to be absent.
    if (r.FiscoReducaoZ) {
        o["Filial"] = J::SetStr(r.Filial);
        o["NumeroECF"] = J::SetStr(r.NumeroECF);
        o["ContadorReducaoZ"] = J::SetInt(r.ContadorReducaoZ);
        o["ContadorReinicioOperacao"] = J::SetInt(r.ContadorReinicioOperacao);
    }
    // Should both members be set, "Filial" is assigned twice with the same value and still appears
    // once.
    if (r.FiscoEstoque) {
        o["Filial"] = J::SetStr(r.Filial);
        o["DataEstoque"] = J::SetDateTime(r.DataEstoque);
    }
    return o;
}

// Just the number, for places where the receipt has to be identified but not described.
TJSONValue TReciboBlocoXHelper::toJSONChave(const TReciboBlocoX* pRecibo) {
    if (!pRecibo)
        return nullptr;
    TJSONValue o = TJSONValue::object();
    o["Numero"] = J::SetStr(pRecibo->Numero);
    return o;
}

TJSONValue TReciboBlocoXHelper::toListJSON(const TListaReciboBlocoX* pLista) {
    if (!pLista)
        return nullptr;
    TJSONValue a = TJSONValue::array();
    // A null entry becomes a JSON null through toJSON, so the array has as many elements as the
    // list. The result is the bare array; ListaFromJSON expects it under the key "Recibos" of an
    // object.
    for (const auto& recibo : *pLista)
        a.push_back(toJSON(recibo.get()));
    return a;
}

// Null or anything but a JSON object gives nullptr. The branch, ECF and stock fields are read
// whatever kind of receipt it is, but FiscoReducaoZ and FiscoEstoque are not set, and toJSON
// writes those fields only when they are.
std::unique_ptr<TReciboBlocoX> TReciboBlocoXHelper::fromJSON(const TJSONValue* o) {
    if (!o || !o->is_object())
        return nullptr;
    auto r = std::make_unique<TReciboBlocoX>();
    r->Numero = J::GetStr(o, "Numero");
    r->CodigoProcessamento = Processamento(J::GetInt(o, "CodigoProcessamento"));
    r->MensagemProcessamento = J::GetStr(o, "MensagemProcessamento");
    r->Mensagem = J::GetStr(o, "Mensagem");
    r->Tipo = J::GetStr(o, "Tipo");
    r->Versao = J::GetStr(o, "Versao");
    r->XML = J::GetStr(o, "XML");
    r->Filial = J::GetStr(o, "Filial");
    r->NumeroECF = J::GetStr(o, "NumeroECF");
    r->ContadorReducaoZ = J::GetInt(o, "ContadorReducaoZ");
    r->ContadorReinicioOperacao = J::GetInt(o, "ContadorReinicioOperacao");
    r->DataEstoque = J::GetDateTime(o, "DataEstoque");
    r->CodigoOperacao = Operacao(J::GetInt(o, "CodigoOperacao"));
    r->MensagemOperacao = J::GetStr(o, "MensagemOperacao");
    return r;
}

std::unique_ptr<TListaReciboBlocoX> TReciboBlocoXHelper::ListaFromJSON(const TJSONValue* pJsonObj) {
    const TJSONValue* a = J::GetValue(pJsonObj, "Recibos");
    // A missing or wrongly typed "Recibos" gives nullptr, while an empty array gives an empty
    // list; callers must handle both.
    if (!a || !a->is_array())
        return nullptr;
    auto lista = std::make_unique<TListaReciboBlocoX>();
    // Elements that are not objects are skipped, so the list can be shorter than the array: two
    // receipts and a null give a list of two.
    for (const TJSONValue& e : *a)
        if (auto recibo = fromJSON(&e))
            lista->Add(std::move(recibo));
    return lista;
}
