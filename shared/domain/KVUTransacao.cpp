/*
 * Gives a transaction its type codes, takes over objects handed to it, and adds up its postings
 * and pending amounts. The codes come from one constant table searched by type. Each Assume method
 * stores the object in a private owner and then points the public plain pointer at it, so the rest
 * of the code reads one pointer whether the object is owned or borrowed. The totals are worked out
 * from the lists on each call and not stored.
 */
#include "shared/domain/KVUTransacao.h"

#include "shared/base/KVUFuncoes.h"

#include <array>
#include <string_view>

namespace {

// One row of the table. Codigo is not unique: "VEN" serves coupons, notes, receipts and returns
// alike, so a type cannot be found back from its code. An empty TipDoc means the type has no
// document kind.
struct TTipoTransacaoCodigos {
    TEnumTipoTransacao Tipo;
    std::string_view Codigo;
    std::string_view TipDoc;
};

// Type code and PAF document kind of each transaction type, in the enumeration's order.
constexpr std::array<TTipoTransacaoCodigos, 81> TiposTransacao{{
    {TEnumTipoTransacao::ttManutencao, "MAN_SUP", ""},
    {TEnumTipoTransacao::ttCarga, "CARGA", ""},
    {TEnumTipoTransacao::ttCargaInicial, "CARGA_INI", ""},
    {TEnumTipoTransacao::ttVazia, "VAZIA", ""},
    {TEnumTipoTransacao::ttEtiquetaCliente, "EXTRAS", ""},
    {TEnumTipoTransacao::ttEtiquetaVolumes, "EXTRAS", ""},
    {TEnumTipoTransacao::ttPreVenda, "PREVENDA", ""},
    {TEnumTipoTransacao::ttClienteViaPreVenda, "PREVEN_CLI", ""},
    {TEnumTipoTransacao::ttSolicitaCredito, "SOLIC_CRED", ""},
    {TEnumTipoTransacao::ttCancelaPreVenda, "PREVEN_CAN", ""},
    {TEnumTipoTransacao::ttDAVOS, "EXTRAS", ""},
    {TEnumTipoTransacao::ttAbreDia, "ABREECF", "RG"},
    {TEnumTipoTransacao::ttAbreCaixa, "CXABRE", "RG"},
    {TEnumTipoTransacao::ttCupomFiscal, "VEN", "RV"},
    {TEnumTipoTransacao::ttNotaFiscal, "VEN", "RV"},
    {TEnumTipoTransacao::ttNFCe, "VEN", "RV"},
    {TEnumTipoTransacao::ttSAT, "VEN", "RV"},
    {TEnumTipoTransacao::ttRecibo, "VEN", ""},
    {TEnumTipoTransacao::ttRPS, "VEN", "RV"},
    {TEnumTipoTransacao::ttBloqueiaCaixa, "CXBLOQ", ""},
    {TEnumTipoTransacao::ttPropagandaComBloqueio, "PROPAGANDA", ""},
    {TEnumTipoTransacao::ttPropagandaSemBloqueio, "PROPAGANDA", ""},
    {TEnumTipoTransacao::ttRetiradaDeCheques, "GRAVARETCH", "CN"},
    {TEnumTipoTransacao::ttAbreGaveta, "GAVETAABRE", ""},
    {TEnumTipoTransacao::ttReImprimeCaixa, "CXREIMP", "RG"},
    {TEnumTipoTransacao::ttFechaCaixa, "FECHACX", "RG"},
    {TEnumTipoTransacao::ttEstornoDeTransacao, "ESTORNO", "RG"},
    {TEnumTipoTransacao::ttDevolucao, "VEN", "RG"},
    {TEnumTipoTransacao::ttValePresente, "VALEPRE", "CN"},
    {TEnumTipoTransacao::ttRecargaValePresente, "VALEPRE_R", "CN"},
    {TEnumTipoTransacao::ttConsultaValePresente, "VALEPRE_C", ""},
    {TEnumTipoTransacao::ttServicosAdicionais, "SAD", ""},
    {TEnumTipoTransacao::ttValeGas, "VALEGAS", ""},
    {TEnumTipoTransacao::ttExtratoConsignacao, "EXTRATOCON", ""},
    {TEnumTipoTransacao::ttRecargaTelefone, "RECARGACEL", "RG"},
    {TEnumTipoTransacao::ttCopiaVenda, "VEN_COPIA", "RG"},
    {TEnumTipoTransacao::ttCancelamentoUltimoCF, "CAN", ""},
    {TEnumTipoTransacao::ttRecebimentoDeClientes, "RECDEBITO", "CN"},
    {TEnumTipoTransacao::ttRecebimentoTerceiros, "RECEBE", "CN"},
    {TEnumTipoTransacao::ttDepositoCCC, "GRAVASLDCC", "CN"},
    {TEnumTipoTransacao::ttRetiradaCCC, "GRAVASLDCC", "CN"},
    {TEnumTipoTransacao::ttExtratoCCC, "EXTRATOCC", "CN"},
    {TEnumTipoTransacao::ttRecebePendencia, "RECPEND", ""},
    {TEnumTipoTransacao::ttExtratoBonus, "EXTRATOBON", ""},
    {TEnumTipoTransacao::ttResgateBonus, "RESGATEBON", ""},
    {TEnumTipoTransacao::ttFiscalLeituraX, "MENUFISCAL", "RG"},
    {TEnumTipoTransacao::ttFiscalLMF, "MENUFISCAL", "RG"},
    {TEnumTipoTransacao::ttFiscalArquivoMF, "MENUFISCAL", ""},
    {TEnumTipoTransacao::ttFiscalArquivoMFD, "MENUFISCAL", ""},
    {TEnumTipoTransacao::ttFiscalEncerrantes, "MENUFISCAL", "RG"},
    {TEnumTipoTransacao::ttFiscalIdentificacaoPAF, "MENUFISCAL", "RG"},
    {TEnumTipoTransacao::ttFiscalAbastecimentosPendentes, "MENUFISCAL", "RG"},
    {TEnumTipoTransacao::ttFiscalVendasNoPeriodo, "MENUFISCAL", "RG"},
    {TEnumTipoTransacao::ttFiscalIndiceTecnicoProducao, "MENUFISCAL", "RG"},
    {TEnumTipoTransacao::ttFiscalParametros, "MENUFISCAL", "RG"},
    {TEnumTipoTransacao::ttFiscalRegistros, "MENUFISCAL", "RG"},
    {TEnumTipoTransacao::ttFiscalArquivoDF, "MENUFISCAL", "RG"},
    {TEnumTipoTransacao::ttReforco, "LAN_REFSAN", "CN"},
    {TEnumTipoTransacao::ttSangria, "LAN_REFSAN", "CN"},
    {TEnumTipoTransacao::ttCadastroDeClientes, "CLIENTE", ""},
    {TEnumTipoTransacao::ttMesclarDAV, "DAVMESCLA", ""},
    {TEnumTipoTransacao::ttImprimirDAV, "DAVIMP", "RG"},
    {TEnumTipoTransacao::ttTrocaSenha, "SENHA", ""},
    {TEnumTipoTransacao::ttPendenciasTEF, "TEFPEND", ""},
    {TEnumTipoTransacao::ttReImpressao, "EXTRAS", "RG"},
    {TEnumTipoTransacao::ttTEFAdministrativo, "TEFADM", ""},
    {TEnumTipoTransacao::ttLancamentoDeEstoque, "ESTOQUE", ""},
    {TEnumTipoTransacao::ttCargaPinPadForcada, "PINPADCARF", ""},
    {TEnumTipoTransacao::ttRessarcimentoDeVale, "VC_RESSARC", ""},
    {TEnumTipoTransacao::ttMostraAlertas, "ALERTAS", ""},
    {TEnumTipoTransacao::ttStatusSefaz, "STAT_SEFAZ", ""},
    {TEnumTipoTransacao::ttStatusServidor, "STAT_SRV", ""},
    {TEnumTipoTransacao::ttStatusTEF, "STAT_TEF", ""},
    {TEnumTipoTransacao::ttControleDeTransmissao, "CTRLTRANS", "RG"},
    {TEnumTipoTransacao::ttConfiguracoes, "CFGAMB", ""},
    {TEnumTipoTransacao::ttFormula, "FORMULA", ""},
    {TEnumTipoTransacao::ttExportacaoCadastral, "EXP_CADAST", ""},
    {TEnumTipoTransacao::ttImpressaoContexto, "CFGREL", "RG"},
    {TEnumTipoTransacao::tteMailNFCe, "EMAILNFCE", ""},
    {TEnumTipoTransacao::ttCargaPinPad, "PINPADCARG", ""},
    {TEnumTipoTransacao::ttFechaDia, "FECHAECF", ""},
}};

// Compares Tipo row by row, so the result does not depend on the order of the table, and a new
// type needs a row of its own to be found. The pointer leads into constant static data and stays
// valid; it is null for a type without a row.
const TTipoTransacaoCodigos* CodigosDe(TEnumTipoTransacao pTipo) {
    for (const auto& t : TiposTransacao)
        if (t.Tipo == pTipo)
            return &t;
    return nullptr;
}

} // namespace

TTransacao::~TTransacao() = default;

// The owner is a shared_ptr, so a holder that copied UsuarioCompartilhado() keeps the former user
// alive when another is assumed. Plain pointers to that user give no such protection.
void TTransacao::AssumeUsuario(std::unique_ptr<TUsuario> Value) {
    FUsuarioProprio = std::move(Value);
    // Taken from the new owner, since Value is empty after the move.
    Usuario = FUsuarioProprio.get();
}

// Shared in the same way as the user, through ParticipanteCompartilhado().
void TTransacao::AssumeParticipante(std::unique_ptr<TParceiro> Value) {
    FParticipanteProprio = std::move(Value);
    Participante = FParticipanteProprio.get();
}

// Sole ownership from here on: a document assumed earlier is destroyed, and copies of its pointer
// dangle. Passing null clears both the owner and DocEmitido.
void TTransacao::AssumeDocEmitido(std::unique_ptr<TDocEmitido> Value) {
    FDocEmitidoProprio = std::move(Value);
    DocEmitido = FDocEmitidoProprio.get();
}

// The reduction brings its list of totalisers along, as it owns them.
void TTransacao::AssumeReducaoZ(std::unique_ptr<TReducaoZ> Value) {
    FReducaoZPropria = std::move(Value);
    ReducaoZ = FReducaoZPropria.get();
}

// A posting in FinanceiroGerado comes along with the movement. The object itself does not move in
// memory, so a Financeiro pointing to that posting stays valid.
void TTransacao::AssumeSangriaOuReforco(std::unique_ptr<TSangriaOuReforco> Value) {
    FSangriaOuReforcoPropria = std::move(Value);
    SangriaOuReforco = FSangriaOuReforcoPropria.get();
}

void TTransacao::AssumeCancelamento(std::unique_ptr<TCancelamento> Value) {
    // Assigning the plain Cancelamento directly would leave this owner untouched, still holding
    // the object assumed before.
    FCancelamentoProprio = std::move(Value);
    Cancelamento = FCancelamentoProprio.get();
}

// Replaces and destroys an account entry assumed earlier; one that was merely pointed to is left
// to its owner.
void TTransacao::AssumeContaCorrente(std::unique_ptr<TContaCorrente> Value) {
    FContaCorrentePropria = std::move(Value);
    ContaCorrente = FContaCorrentePropria.get();
}

std::string TTransacao::GetTipoTransacaoStr() const {
    const auto* t = CodigosDe(Tipo);
    // The fallback is also the code of listed types such as ttDAVOS, so "EXTRAS" does not tell a
    // caller that the type was not found.
    return t ? std::string(t->Codigo) : std::string("EXTRAS");
}

std::string TTransacao::GetTipDocStr() const {
    const auto* t = CodigosDe(Tipo);
    // Empty both for a type without a row and for one whose row has no document kind.
    return t ? std::string(t->TipDoc) : std::string();
}

std::string TTransacao::CupFis() const {
    // Looks at the plain pointer, so a borrowed document counts as well as an assumed one. The six
    // dashes have the same width as a padded number: 42 gives four blanks and "42".
    if (!DocEmitido)
        return "------";
    return PreencheEsquerda(std::to_string(DocEmitido->GetDocumento()), U' ', 6);
}

// Change postings are skipped, not subtracted: net values of 60.00 and 50.00 beside a change
// posting of 10.00 give 110.00. The list must hold no null entries, as each one is dereferenced.
Currency TTransacao::ValorLiquidoLancamentos() const {
    Currency total;
    for (const auto& l : LancamentosFinanceiros)
        if (!l->Troco)
            total += l->ValorLiquido();
    return total;
}

Currency TTransacao::ValorPendencias() const {
    Currency total;
    // The list is optional and may never have been created; without it nothing is added.
    if (ListaPendencias)
        for (const auto& p : *ListaPendencias)
            total += p->Valor;
    return total;
}

std::string TTransacaoHelper::MontaChave(const std::string& pFilial, const std::string& pNumeroECF, int64_t pId) {
    // The id goes in without padding: "001", "002" and 15 give "00100215".
    return pFilial.empty() ? std::string() : pFilial + pNumeroECF + std::to_string(pId);
}
