// Block D: the DAVs of the period with their items and change log, from the domain objects.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/paf/generator/KVURegistrosFiscora.h"
#include "fiscal/paf/generator/KVURegistrosFiscora_comum.h"
#include "platform/rtl/CurrencyAbs.h"
#include "platform/rtl/StrUtils.h"
#include "shared/enums/KVUEnumeradores.h"

namespace {

// Code, description, tax situation, rate and unit of the item's product.
void CamposProduto(TProdutoServico* pProduto, TRegistroD_Base& pRegistro) {
    // Without a product the five fields keep their initial values and the caller still fills the
    // rest of the record.
    if (!pProduto)
        return;
    pRegistro.COD_ITEM = pProduto->CodigoFiscal;
    pRegistro.DESC_ITEM = pProduto->Desmat;
    // The tax situation comes from two fields of the product together, the type of taxation and
    // CodFps.
    pRegistro.SIT_TRIB = TEnum::TipoTributacaoFiscoraToStr(pProduto->TipoTributacao, pProduto->CodFps);
    pRegistro.ALIQ = Abs(pProduto->PerIcm);
    // The unit is optional; a product without one leaves UNI_ITEM as it was.
    if (pProduto->Medida)
        pRegistro.UNI_ITEM = pProduto->Medida->UniMed;
}

} // namespace

// Works on the DAVs the caller hands in, or loads those of the branch and period when there are
// none, and writes one D2 record per DAV with its D3 and D4 records inside.
void TRegistrosFiscora::PAF_D2(TKorvelList<TOrcamento>* pOrcamentos, TRegistroD2List& pLista) {
    ComPrefixo("ERRO ao gerar relatório Registro D2:", [&] {
        // Owns a list loaded here. It is declared outside the test below because pOrcamentos
        // points into it until the loop ends.
        std::unique_ptr<TKorvelList<TOrcamento>> carregados;
        // An empty list counts the same as no list, so passing one leads to a load from the
        // database.
        if (!pOrcamentos || pOrcamentos->Count() == 0) {
            auto dao = TFabricaLojaneDAO::NewOrcamento(fDBLojane);
            carregados =
                dao->LoadListOrcamento(fFilial, fDataInicial, fDataFinal, TEnumTipoPedido::tpDAVNulo, true, true);
            pOrcamentos = carregados.get();
        }
        // True just when the load itself returned nothing; a list from the caller has passed the
        // test above.
        if (!pOrcamentos)
            return;
        for (const auto& orcamento : *pOrcamentos) {
            TOrcamento& o = *orcamento;
            TRegistroD2& d2 = pLista.New();
            const TECF* ecf = o.ECFImpressao();
            d2.NUM_FAB = ecf->NumeroFabricacao;
            d2.MF_ADICIONAL = ecf->MFAdicional;
            d2.TIPO_ECF = ecf->Tipo;
            d2.MARCA_ECF = ecf->Marca();
            d2.MODELO_ECF = ecf->Modelo;
            d2.COO = o.NumeroCOO;
            d2.NUM_DAV = o.NumeroDAV();
            d2.DT_DAV = o.PedidoEm;
            d2.TIT_DAV = TEnum::TipoPedidoFiscora(o.TipoPedido);
            d2.VLT_DAV = Abs(o.ValorTotalOrc);
            d2.COO_DFV = Trim(o.COOVendaDAV);
            d2.NUMERO_ECF = o.NumeroECFVendaDAV;
            // A customer made empty on first read is no customer.
            const TParceiro* cliente = o.ParceiroCliente();
            // A key or a name is enough to count as a customer. With neither, the name and
            // document fields are left as New made them.
            if (!cliente->Chave.empty() || !cliente->RazaoSocial.empty()) {
                d2.NOME_CLIENTE = cliente->RazaoSocial;
                // A natural person is listed as RazaoSocial, a blank and UltNom; other customers
                // by RazaoSocial alone.
                if (cliente->TipoPessoa == TEnumTipoParceiro::TEnumTipoParceiro_Fisica)
                    d2.NOME_CLIENTE += " " + cliente->UltNom;
                d2.CPF_CNPJ = cliente->Documento;
            }
            // The signature result is taken from the domain object; this builder checks none
            // itself.
            d2.RegistroValido = o.RegistroValido;
            // Both lists belong to d2, which is itself in pLista, so the children are written in
            // place.
            PAF_D3(o, d2.RegistroD3);
            PAF_D4(o, d2.RegistroD4);
        }
    });
}

void TRegistrosFiscora::PAF_D3(TOrcamento& pOrcamento, TRegistroD3List& pLista) {
    ComPrefixo("ERRO ao gerar relatório Registro D3:", [&] {
        for (const auto& item : *pOrcamento.Itens()) {
            TOrcamentoItem& i = *item;
            TRegistroD3& d3 = pLista.New();
            d3.DT_INCLUSAO = i.DataInclusao;
            d3.NUM_ITEM = i.NumeroItemPAF;
            CamposProduto(i.ProdutoServico(), d3);
            d3.QTDE_ITEM = i.QtdItem;
            // The unit value and the total lose their sign, while the quantity above keeps it.
            d3.VL_UNIT = Abs(i.vUnitario);
            // One signed amount: below zero a discount, above zero an increase.
            const Currency descAcresc = i.DescAcresc;
            // An amount of -2.50 gives a discount of 2.50 and an increase of 0; 1.20 gives 0 and
            // 1.20; zero leaves both at 0. One of the two is thus zero in each record, and neither
            // is negative.
            d3.VL_DESCTO = descAcresc < Currency() ? -descAcresc : Currency();
            d3.VL_ACRES = descAcresc > Currency() ? descAcresc : Currency();
            d3.VL_TOTAL = Abs(i.vTotalSemDesc);
            // Any situation other than soCancelado is written as "N".
            d3.IND_CANC = i.SituacaoItemOrcamentoPAF == TEnumSituacaoItemOrc::soCancelado ? "S" : "N";
            d3.DEC_QTDE_ITEM = i.CasasDecimaisQuantidade;
            d3.DEC_VL_UNIT = i.CasasDecimaisValor;
            d3.RegistroValido = i.RegistroValido;
        }
    });
}

void TRegistrosFiscora::PAF_D4(TOrcamento& pOrcamento, TRegistroD4List& pLista) {
    ComPrefixo("ERRO ao gerar relatório Registro D4:", [&] {
        for (const auto& alteracao : *pOrcamento.Alteracoes()) {
            const TOrcamentoAlteracao& a = *alteracao;
            // The change refers to its owner through a more general type. The cast gives null both
            // for a missing owner and for one that is not a TOrcamento.
            const auto* dono = dynamic_cast<const TOrcamento*>(a.Orcamento);
            TRegistroD4& d4 = pLista.New();
            // With no usable owner, the number comes from the DAV whose changes are being walked.
            d4.NUM_DAV = dono ? dono->NumeroDAV() : pOrcamento.NumeroDAV();
            d4.DT_ALT = a.Data;
            d4.TIP_ALT = TEnum::TipoLogDAVToStr(a.TipoLog);
            // The change holds its own product, which may be absent; CamposProduto then leaves the
            // product fields alone.
            CamposProduto(a.ProdutoServico.get(), d4);
            d4.QTDE_ITEM = a.Quantidade;
            d4.VL_UNIT = Abs(a.ValorUnitario);
            // As stored, with their signs.
            d4.VL_DESCTO = a.ValorDesconto;
            d4.VL_ACRES = a.ValorAcrescimo;
            d4.VL_TOTAL = Abs(a.ValorTotal);
            d4.IND_CANC = a.Cancelado ? "S" : "N";
            d4.DEC_QTDE_ITEM = a.CasasDecimaisQuantidade;
            d4.DEC_VL_UNIT = a.CasasDecimaisValor;
            d4.RegistroValido = a.RegistroValido;
        }
    });
}

std::unique_ptr<TPAF_D> TRegistrosFiscora::PAF_D(const TRegistroX1& pRegistroX1, TKorvelList<TOrcamento>* pOrcamentos) {
    return ComPrefixo("ERRO ao gerar relatório Bloco D:", [&] {
        auto w = std::make_unique<TPAF_D>();
        // Fills the shared header part of D1 through the base type, as PAF_B does for B1.
        static_cast<TRegistroX1&>(w->RegistroD1()) = PAF_X1(pRegistroX1);
        // A null or empty pOrcamentos is passed on as it is, since PAF_D2 decides whether to load.
        PAF_D2(pOrcamentos, w->RegistroD2());
        return w;
    });
}
