/*
 * Declares a quote's change-log entry and the helper that converts it to and from JSON. An entry
 * owns its product and user through unique pointers, so it can be moved around by pointer but not
 * copied, while its parent quote is only referenced.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUProdutoServico.h"
#include "shared/domain/KVUUsuario.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// One entry of a DAV's change log; it owns its product and user.
class TOrcamentoAlteracao : public TKorvelObject {
public:
    // pOrcamento must be a TOrcamento (or nullptr):
    // "TOrcamentoAlteracao.Create - Classe Inválida esperado TOrcamento".
    explicit TOrcamentoAlteracao(TKorvelObject* pOrcamento);

    // Not owned and possibly null, so the quote must outlive the entry. The class is checked only
    // in the constructor; code that assigns this member later has to keep it a TOrcamento itself.
    TKorvelObject* Orcamento;
    int NumeroItem = 0;
    TDateTime Data;
    TEnumTipoLogDAV TipoLog = TEnumTipoLogDAV::tlDAVInclusao;
    bool Cancelado = false;
    std::unique_ptr<TProdutoServico> ProdutoServico;
    Currency Quantidade;
    Currency ValorUnitario;
    Currency ValorTotal;
    Currency ValorDesconto;
    Currency ValorAcrescimo;
    std::unique_ptr<TUsuario> Usuario;
    int CasasDecimaisValor = 2;
    int CasasDecimaisQuantidade = 4;
    std::string Assinatura;
    bool RegistroValido = true;
    std::string ContadorRequisicaoExterna;
    TEnumOrigemRequisicaoExterna OrigemRequisicaoExterna =
        TEnumOrigemRequisicaoExterna::TEnumOrigemRequisicaoExterna_NaoDefinido;
};

class TOrcamentoAlteracaoHelper {
public:
    static std::unique_ptr<TOrcamentoAlteracao> fromJSON(const TJSONValue* pJsonObj, TKorvelObject* pOrcamento);
    static TJSONValue toJSON(const TOrcamentoAlteracao* pObject);
};
