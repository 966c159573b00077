// Item rows of the DAV screen: the filling of an item from a product, the start of a new item, the
// replacement of a stored item by a new one, the display positions, the gift-list link, the stock check on
// entry and the tint manufacturing of an item.
#include "sales/dav/KVFPEDIX.h"

#include "sales/dav/CamposLinha.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/dialogs/TSequence.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUPosicaoEstoque.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <fmt/format.h>

#include <map>
#include <memory>
#include <string>

namespace {

using campos_linha::Numero;
using campos_linha::R4;
using campos_linha::Texto;

// The write puts the dataset into edit state first, so callers need no EnsureEditing of their own,
// even after a step that may have posted the row.
void Escreve(TDataSet& d, const char* campo, const Variant& valor) {
    EnsureEditing(d);
    EscreveCampo(d, campo, valor);
}

// Empty text is stored as null, not as an empty string, so blank parameters such as pNumLot end up
// as null columns. Text made of spaces is not empty and is written as it is.
void Escreve(TDataSet& d, const char* campo, const std::string& valor) {
    Escreve(d, campo, valor.empty() ? Variant::Null() : Variant(valor));
}

// Literals go through the string overload, so "" would also be stored as null.
void Escreve(TDataSet& d, const char* campo, const char* valor) {
    Escreve(d, campo, std::string(valor));
}

void Escreve(TDataSet& d, const char* campo, double valor) {
    Escreve(d, campo, Variant(valor));
}

// The detail's value of a column into the item's column of the same name.
void Copia(TDataSet& item, TDataSet& detalhe, const char* campo) {
    // The value passes over as a Variant, with no detour through text or number, so the null rule
    // of the text overload plays no part here.
    Escreve(item, campo, detalhe.FieldByName(campo).Value());
}

// The detail columns copied into the item after its descriptions, in this order.
constexpr const char* kCopiadosDetalhe[] = {"DESMAR", "UNIMED", "DECIMA", "NOMDIV", "NOMITDIV", "NOMSUB", "NOMITSUB",
                                            "REFPRO", "MONTAR", "PODEMT", "REFBAS", "PTOQTD",   "PERCOM", "CUSREP",
                                            "DESMAX", "DESIDE", "PERLUC", "NUMEXT", "BRINDE",   "LUCSUB", "LOCALI",
                                            "SUBTRI", "DESECF", "TIPPRO", "RESICM"};
// Written after PERIPI, which stands between the two lists because its source column has another
// name, IPI_RESIPI.
constexpr const char* kCopiadosDetalhe2[] = {"VALCON", "MINQTD", "CONTRA", "CODMOE", "CONTRO", "CONAPL", "OBSERV"};

} // namespace

// Fills the current item row from the chosen product and returns true if the row stays. The
// helpers return little: they pass their results on through the columns of qr_Item, so the order
// of the numbered steps matters. A refusal before Inicializa cancels the edit, while a later one
// deletes the row and takes its numbers back.
bool TfrmPedix::AtualizaGridItens(const std::string& pCodigo, const std::string& pFilMat, const std::string& pCodMat,
                                  int pCodCor, int pCodTam, const std::string& pFilPre, const std::string& pCodPre,
                                  double pQuantidade, bool pTinta, double pValorTinta, double pPesoBrutoTinta,
                                  double pPesoLiquidoTinta, const std::string& pDesMatTinta,
                                  const std::string& pEspMatTinta, const std::string& pFilTin,
                                  const std::string& pSeqTin, const std::string& pNumLot, const std::string& pFilIli,
                                  const std::string& pSeqIli, const std::string& pNumIli) {
    EscreveLogPedido("AtualizaGridItens", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TDataSet& cabecalho = dm.qr_Pedido;
    TDbDataSet& detalhe = dm.qr_Detalhe;
    // 1.
    std::string filmat = pFilMat, codmat = pCodMat, cor = std::to_string(pCodCor), tam = std::to_string(pCodTam);
    // From here on the steps use these local copies of the key, not the parameters, so the detail
    // query, the checks and the item work with the same four values.
    TfrmAchaGra::ObtemPKGrade(pCodigo, filmat, codmat, cor, tam);
    // Held by a unique_ptr so that it can be released before the end of the method, at step 25. On
    // an early return the destructor releases it.
    auto congelado = std::make_unique<TControlesDesligados>(itens);
    // Filled for ordinary products too, but handed on only when pTinta is set. CopiaDetalheNoItem
    // takes a null pointer as "not a tint".
    TDadosTinta tinta;
    tinta.CODFIL = pFilTin;
    tinta.SEQUEN = pSeqTin;
    tinta.DESMAT = pDesMatTinta;
    tinta.ESPMAT = pEspMatTinta;
    tinta.PESBRU = pPesoBrutoTinta;
    tinta.PESLIQ = pPesoLiquidoTinta;

    // A refusal before the row took its numbers: its changes are dropped.
    auto cancela = [&] {
        // Cancel is skipped when the row is not in edit state, since the refusals of steps 3 to 7
        // come before this method's own EnsureEditing.
        if (IsEditing(itens))
            itens.Cancel();
        return false;
    };
    // A refusal after: the row goes and the next item reuses its numbers.
    auto remove = [&] {
        // The two counters must step back together with the row. With both at 5, they return to 4,
        // and the item number and the display order stay in step.
        itens.Delete();
        numeroItem_->Define(numeroItem_->Atual() - 1);
        ordemItem_->Define(ordemItem_->Atual() - 1);
        gd_Item->update();
        return false;
    };

    // 2.
    const std::string filial = EditFilial->Value();
    // Opens the detail that the steps below read, up to the PRECOV passed to AtualizaPreco at step
    // 24. It must stay open on this product until then.
    AbreDetalheProduto(filmat, codmat, cor, tam, pFilPre, pCodPre, filial, itens.FieldByName("CODMUL").AsInteger());
    // 3. to 7.
    if (!ConfereDetalheItem(filmat, codmat, cor, tam, pQuantidade, pTinta, pFilTin, pSeqTin))
        return cancela();
    // Kept in a local because it is needed again at step 28.1, after the price and total
    // calculations, and so does not depend on where the detail stands by then.
    const bool loteIndividual = Texto(detalhe, "PRO_LOTONL") == "T";
    // 8.
    if (itens.FieldByName("NUMITE").IsNull())
        Inicializa();
    EnsureEditing(itens);
    // 9. to 12.
    CopiaDetalheNoItem(pCodigo, filmat, codmat, cor, tam, pTinta ? &tinta : nullptr);
    // 13. to 15.
    ClassificaItem(pFilPre, pCodPre, filial);
    // 16.
    if (!Trim(pFilIli).empty())
        VinculaItemListaPresente(true, pFilIli, pSeqIli, pNumIli);
    // 17.
    AtualizaAtributosFiscaisItem(itens, detalhe);
    // 18.
    if (FaltaPesoParaFrete())
        return remove();
    // 19. and 20.
    AjustaEntregaItem();
    // 21.
    if (Trim(Texto(detalhe, "TIPPRO")) != "1")
        VerificaEstoque();
    // 22.
    EnsureEditing(itens);
    // Replaces the provisional AUX_QTDITE of 1 written by CopiaDetalheNoItem. With a pQuantidade
    // of 3, the three columns hold 3.
    for (const char* c : {"QTDITE", "OLD_QTDITE", "AUX_QTDITE"})
        Escreve(itens, c, pQuantidade);
    for (const char* c :
         {"UNIEMB", "UNIAPL", "QTDEMB", "CONAPL", "APLICACAO", "EMBALAGEM", "UNIVEND", "PRECOV", "FLGSER"})
        Copia(itens, detalhe, c);
    // Both amounts start at zero, so a discount or surcharge left in the row does not carry over
    // to the new product.
    Escreve(itens, "VLRDES_ACRE", 0.0);
    Escreve(itens, "VLRDES_DESC", 0.0);
    if (itens.FieldByName("CODMUL").IsNull())
        Escreve(itens, "CODMUL", Variant(0));
    // 23.
    EnsureEditing(cabecalho);
    // This changes the order header, not the item. A refusal in a later step removes the item row
    // but leaves this mark set.
    EscreveCampo(cabecalho, "EXPIROU", Variant(std::string("T")));
    // 24.
    if (pTinta) {
        // A tint brings its own price, so AtualizaPreco is not called for it, and PROMOC is forced
        // to N whatever the row held before.
        for (const char* c : {"VLRITE", "VLRENT", "OLD_VLRITE"})
            Escreve(itens, c, pValorTinta);
        Escreve(itens, "PROMOC", "N");
    } else {
        // Most arguments are read back from the item, so this must follow CopiaDetalheNoItem,
        // which writes the product key and DESIDE, and the ListaPresente and delivery steps.
        AtualizaPreco(Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODCOR"), Texto(itens, "CODTAM"),
                      pFilPre, pCodPre, Texto(cabecalho, "FILPGT"), Texto(cabecalho, "CODPGT"),
                      Texto(cabecalho, "CODFIL"), Numero(detalhe, "PRECOV"), Texto(itens, "PROMOC"),
                      Texto(itens, "FILLOT"), Texto(itens, "SEQLOT"), ArredondaValor(Numero(itens, "DESIDE"), 4),
                      ArredondaValor(Numero(cabecalho, "PLA_INDDES"), 4), false, Texto(itens, "FILTIN"),
                      Texto(itens, "SEQTIN"), false, pQuantidade);
        // Taken after AtualizaPreco, so that OLD_VLRITE starts out equal to the price the item now
        // has.
        Escreve(itens, "OLD_VLRITE", Numero(itens, "VLRITE"));
    }
    // 25.
    Escreve(itens, "NUMLOT", pNumLot);
    // Released here, not at the end of the method, so that the total, the questions to the user
    // and a possible removal of the row run without it.
    congelado.reset();
    // 26.
    bool repetido = false;
    CalculeTotal(pCodigo, repetido);
    // The answer of CalculeTotal is also kept in the member, where it outlives this call. The
    // local drives steps 27 and 28.1.
    ReferenciaRepetida = repetido;
    // 27. An empty default reference never matches.
    if (ConfigLogico("Config", "ProdutoDuplicado") && repetido && !EhReferenciaPadraoTinta(pCodigo) &&
        ExibeMensagem("Este produto já foi informado.\r\nRepete mesmo assim?", "Confirmação", TTipoMensagem::SimNao) ==
            idNo)
        return remove();
    // 28.1.
    if (loteIndividual && repetido) {
        // An item with zero quantity is compared by LoteEntregue instead of its own NUMLOT. This
        // step is reached only for a repeated reference, and after the user has accepted the
        // repetition if the configuration asks for it.
        const std::string lote = R4(Numero(itens, "QTDITE")) == 0 ? LoteEntregue : Texto(itens, "NUMLOT");
        if (LoteRepetido(Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODCOR"), Texto(itens, "CODTAM"),
                         lote, itens)) {
            ExibeMensagem("Produto com \"Lote Individualizado (DNA)\" não pode ser duplicado.", "Aviso",
                          TTipoMensagem::Aviso);
            return remove();
        }
    }
    // 28.2.
    if (R4(Numero(itens, "QTDITE")) == 0)
        ItemSemQuantidade = Texto(itens, "ORDITE");
    // 28.3.
    FPlanoPendente = true;
    // 28.4.
    if (R4(Numero(itens, "VLRITE")) == 0) {
        // The test comes after both price branches, so a tint with a pValorTinta of 0 is refused
        // just like a product without a price.
        ExibeMensagem("Este produto está com preço zerado ou não informado.", "Aviso", TTipoMensagem::Aviso);
        // Step 28.2 may just have stored this row's ORDITE. Without the clearing, the member would
        // point to an item that is about to be deleted.
        ItemSemQuantidade.clear();
        return remove();
    }
    SugereServicosAdicionaisItem();
    // Written only when the item is accepted. A "1" in the log without its "2" means that the
    // entry was refused or broken off by an exception.
    EscreveLogPedido("AtualizaGridItens", "2");
    return true;
}

// 3. to 7. Whether the grade cell of the open detail can be sold here, with the message when it cannot.
bool TfrmPedix::ConfereDetalheItem(const std::string& filmat, const std::string& codmat, const std::string& cor,
                                   const std::string& tam, double pQuantidade, bool pTinta, const std::string& pFilTin,
                                   const std::string& pSeqTin) {
    // The checks run in a fixed order and stop at the first refusal, so the user sees one message.
    // Nothing is written to the item here, which lets the caller simply cancel.
    TdmPedix& dm = dmPedix();
    TDbDataSet& detalhe = dm.qr_Detalhe;
    // 3. A cell the detail does not return cannot be sold either.
    if (detalhe.IsEmpty() || Texto(detalhe, "GRAATI") == "F") {
        ExibeMensagem("Este item de grade encontra-se desativado.", "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    // 4.
    if (Texto(detalhe, "FLGEST") == "F") {
        // Only an explicit F blocks the sale. An empty FLGEST passes.
        ExibeMensagem("Produto está com o preço desativado nesta tabela. Operação cancelada.", "Aviso",
                      TTipoMensagem::Erro);
        return false;
    }
    // 5.
    if (AbreComponentesItem(filmat, codmat, false, pSeqTin, pFilTin, tam, cor)) {
        // CODEXT is read into a local before the query closes, since the decision and the message
        // come after the Close. Components with a blank CODEXT do not count as a formula, so they
        // pass even when TintasNaFila is set.
        const bool formula = !Trim(Texto(dm.qr_KITXGRA, "CODEXT")).empty();
        dm.qr_KITXGRA.Close();
        if (formula && TintasNaFila) {
            ExibeMensagem("Não é permitido incluir uma tinta quando as tintas do DAV já foram enviadas para Fila de "
                          "Dispensa.",
                          "Aviso", TTipoMensagem::Aviso);
            return false;
        }
    }
    // Covers the path where AbreComponentesItem returned false and the block above did not close
    // the query.
    dm.qr_KITXGRA.Close();
    // 6.
    if (EhProdutoPadraoTinta(filmat, codmat, cor, tam) && !pTinta) {
        ExibeMensagem("Não é permitido incluir o produto padrão de tinta manualmente. Utilize o botão \"Incluir "
                      "tinta\"",
                      "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    // 7.
    if (Texto(detalhe, "PRO_LOTONL") == "T") {
        // A positive QTDMUL is the upper limit, otherwise the limit is 1. With QTDMUL 2.5, a
        // quantity of 2.5 passes and 3 is refused. With QTDMUL 0, 1 passes and 2 is refused.
        const double multiplo = R4(Numero(detalhe, "QTDMUL")), quantidade = R4(pQuantidade);
        if (multiplo > 0 && quantidade > multiplo) {
            ExibeMensagem("Quantidade deve ser " + FormatFloat("###,##0.0000", multiplo) +
                              " para produto com \"Lote Individualizado (DNA)\".",
                          "Aviso", TTipoMensagem::Informacao);
            return false;
        }
        if (multiplo <= 0 && quantidade > 1) {
            ExibeMensagem("Quantidade deve ser 1 para produto com \"Lote Individualizado (DNA)\".", "Aviso",
                          TTipoMensagem::Aviso);
            return false;
        }
    }
    return true;
}

// 9. to 12. The product, its descriptions, delivery kind and weights from the detail (or the tint) into the item.
void TfrmPedix::CopiaDetalheNoItem(const std::string& pCodigo, const std::string& filmat, const std::string& codmat,
                                   const std::string& cor, const std::string& tam, const TDadosTinta* pTinta) {
    // Later steps depend on columns written here: TIPENT, TIPPRO, VALEST, PESBRU and RGC_FLGENC
    // are read back from the item by the classification, weight, delivery and stock steps.
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TDbDataSet& detalhe = dm.qr_Detalhe;
    // 9.
    Escreve(itens, "REFPRO", pCodigo);
    Escreve(itens, "NOMIMG", TextoFigura);
    DefineProdutoAtual(pCodigo);
    // Keeps the code as it was passed in. REFPRO itself is written again further down from the
    // detail, as it is in kCopiadosDetalhe, so the two can differ.
    Escreve(itens, "OLD_REFPRO", pCodigo);
    Escreve(itens, "AUX_QTDITE", 1.0);
    Escreve(itens, "FILMAT", filmat);
    Escreve(itens, "CODMAT", codmat);
    Escreve(itens, "CODCOR", cor);
    Escreve(itens, "CODTAM", tam);
    for (const char* c : {"ESTOQUE", "QTDEST", "RESERV", "USALOT"})
        Copia(itens, detalhe, c);
    gd_Item->update();
    EnsureEditing(itens);
    // 10.
    const std::string desmat = pTinta ? pTinta->DESMAT : Texto(detalhe, "DESMAT");
    // For a tint, the description comes from the mixture and not from the base product. It
    // survives the copying below because DESMAT is in neither list.
    for (const char* c : {"DESMAT", "OLD_DESMAT", "DESCRI"})
        Escreve(itens, c, desmat);
    if (pTinta) {
        Escreve(itens, "ESPMAT", pTinta->ESPMAT);
        Escreve(itens, "FILTIN", pTinta->CODFIL);
        Escreve(itens, "SEQTIN", pTinta->SEQUEN);
    } else
        Copia(itens, detalhe, "ESPMAT");
    for (const char* c : kCopiadosDetalhe)
        Copia(itens, detalhe, c);
    Escreve(itens, "PERIPI", detalhe.FieldByName("IPI_RESIPI").Value());
    for (const char* c : kCopiadosDetalhe2)
        Copia(itens, detalhe, c);
    // 11.
    Escreve(itens, "TIPENT", cb_Transpor->Value());
    Copia(itens, detalhe, "VALEST");
    // 12.
    if (pTinta) {
        // A tint's weights come from the caller, since the detail describes the base product.
        // FaltaPesoParaFrete later tests the PESBRU set here.
        Escreve(itens, "PESBRU", pTinta->PESBRU);
        Escreve(itens, "PESLIQ", pTinta->PESLIQ);
        Escreve(itens, "TIPDET", "T");
    } else {
        Copia(itens, detalhe, "PESBRU");
        Copia(itens, detalhe, "PESLIQ");
        // Clears a mark left from an earlier product in the row. ClassificaItem may still set it
        // to K, so it has to run after this.
        Escreve(itens, "TIPDET", Variant::Null());
    }
    for (const char* c : {"QTDMUL", "CODRGC", "RGC_FLGENC", "DESFRE", "SUBFRE", "PRO_LOTONL"})
        Copia(itens, detalhe, c);
}

// 13. to 15. The item's tax substitution, operating costs, classes, reserve branch and kit mark.
void TfrmPedix::ClassificaItem(const std::string& pFilPre, const std::string& pCodPre, const std::string& filial) {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TDataSet& cabecalho = dm.qr_Pedido;
    TDbDataSet& detalhe = dm.qr_Detalhe;
    // 13.
    Escreve(itens, "SUBTSF",
            PercentualSubstituicao(Texto(detalhe, "CLASS1"), Texto(detalhe, "CLASS2"), Texto(detalhe, "CLASS3"),
                                   Texto(detalhe, "CLASS4"), Texto(detalhe, "DEPART"), Texto(cabecalho, "CATEG1"),
                                   Texto(cabecalho, "CATEG2"), Texto(cabecalho, "CATEG3"), Texto(cabecalho, "CODFIL")));
    // The rates are looked up by price table, product classes, department and branch. The fixed
    // one goes into two columns, PEROPEFIX and PERFIX, which therefore start out equal.
    const auto [fixa, variavel] =
        ObtemDespesaOperacional(pFilPre, pCodPre, Texto(detalhe, "CLASS1"), Texto(detalhe, "CLASS2"),
                                Texto(detalhe, "CLASS3"), Texto(detalhe, "CLASS4"), Texto(detalhe, "DEPART"), filial);
    Escreve(itens, "PEROPEFIX", fixa);
    Escreve(itens, "PERFIX", fixa);
    Escreve(itens, "PERVAR", variavel);
    for (const char* c : {"CLASS1", "CLASS2", "CLASS3", "CLASS4", "DEPART"})
        Copia(itens, detalhe, c);
    // 14.
    if (TiposEntrega) {
        // Needs the TIPENT written by CopiaDetalheNoItem. If the type is not found, has a nonzero
        // EntregaFilial, or the detail has no FILRES, the item's FILRES stays as it was, and
        // VerificaEstoque falls back on Obtem_FilRes when it is blank.
        const TTipoEntrega* tipo = TiposEntrega->Localiza(Texto(itens, "TIPENT"));
        if (tipo && tipo->EntregaFilial == 0 && !detalhe.FieldByName("FILRES").IsNull())
            Copia(itens, detalhe, "FILRES");
    }
    // 15.
    Copia(itens, detalhe, "HEADER_KIT");
    // The kit mark wins over the T or null that CopiaDetalheNoItem put into TIPDET, which holds
    // for a tint as well.
    if (Texto(itens, "HEADER_KIT") == "T")
        Escreve(itens, "TIPDET", "K");
}

// 18. A product without weight under a freight policy that charges by region (the message shown).
bool TfrmPedix::FaltaPesoParaFrete() {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TDataSet& cabecalho = dm.qr_Pedido;
    // 18.
    if (R4(Numero(itens, "PESBRU")) == 0 && !Trim(Texto(cabecalho, "CODVEI")).empty()) {
        TDbDataSet& fretes = dm.qr_Dfre;
        // The guard closes the query on each way out of the block, including the return after the
        // message and an exception from Open.
        struct TFecha {
            TDbDataSet& q;
            ~TFecha() { q.Close(); }
        } fecha{fretes};
        fretes.Close();
        // A blank or non-numeric CODFRE becomes -1 instead of raising a conversion error. If the
        // query finds no row, the item is not refused.
        fretes.ParamByName("CODTAB").SetAsInteger(StrToIntDef(Trim(Texto(cabecalho, "CODFRE")), -1));
        fretes.Open();
        if (!fretes.IsEmpty() && Texto(fretes, "DFRE_TIPCOB") == "R") {
            ExibeMensagem("Para a política de frete \"Valor por Região\" usada no frete o produto necessita de peso. "
                          "\r\nEste produto está com peso zerado ou não informado.\r\nFavor cadastrar o peso no "
                          "Backoffice em \"Principal >> Produto >> Cadastro >>> Grade >>> Itens\"",
                          "Aviso", TTipoMensagem::Aviso);
            return true;
        }
    }
    return false;
}

// 19. and 20. The delivery kind and completion of a photo-shop item, and an item sold on order.
void TfrmPedix::AjustaEntregaItem() {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TDbDataSet& detalhe = dm.qr_Detalhe;
    // 19.
    if (Sessao().PAPHOTO) {
        // Fills in a default only when the delivery choice on the screen was blank. A type already
        // chosen is kept.
        if (Trim(Texto(itens, "TIPENT")).empty())
            Escreve(itens, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
        // The read-only flag belongs to the field, not to the row, so a lock set for one item is
        // still there for the next. Both branches therefore unlock before writing, and only the T
        // branch locks again.
        TField& conclu = itens.FieldByName("CONCLU");
        if (Texto(detalhe, "TIPPRO") != "0") {
            conclu.SetReadOnly(false);
            conclu.SetValue(Variant(std::string("F")));
        } else {
            conclu.SetReadOnly(false);
            conclu.SetValue(Variant(std::string("T")));
            conclu.SetReadOnly(true);
        }
    }
    // 20.
    if (Texto(itens, "RGC_FLGENC") == "T") {
        // Runs after the photo-shop step and overrides both its delivery type and the FILRES
        // copied by ClassificaItem. With this type, VerificaEstoque gives no stock warning.
        Escreve(itens, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda));
        Escreve(itens, "FILRES", Obtem_FilRes("7"));
    }
}

void TfrmPedix::VerificaEstoque() {
    // The check only warns. It returns nothing, and the caller goes on with the item whether or
    // not the message appeared.
    EscreveLogPedido("VerificaEstoque", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TDataSet& cabecalho = dm.qr_Pedido;
    const TSessao& sessao = Sessao();
    // 1.
    const std::string tipEnt = Texto(itens, "TIPENT"), tipPro = Trim(Texto(itens, "TIPPRO"));
    if (sessao.Permitido(Permissao::EntregaFuturaSemEstoque) &&
        tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura))
        return;
    // With VLDESTEXT on, the balance lookup below is also given NUMFOR, so an item without one is
    // left unchecked.
    if (sessao.VLDESTEXT && Trim(Texto(itens, "NUMFOR")).empty())
        return;
    // The caller has already skipped type 1, going by the detail. This test goes by the item's own
    // column and also leaves out type 2.
    if (tipPro == "1" || tipPro == "2")
        return;
    // 2.
    const int codmul = itens.FieldByName("CODMUL").AsInteger();
    const double necessario = QuantidadeOutrosItens(
        Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODCOR"), Texto(itens, "CODTAM"),
        Texto(itens, "FILRES"), codmul, itens.FieldByName("NUMITE").AsInteger(), Numero(itens, "QTDITE"), "", "");
    // 3.
    std::string filRes = Texto(itens, "FILRES");
    // A blank reserve branch is derived from the delivery type for the balance lookup. The result
    // stays in the local, and the item's FILRES is not changed.
    if (Trim(filRes).empty())
        filRes = Obtem_FilRes(tipEnt);
    // 4.
    const double disponivel = ObtemSaldoKit(
        dmPedix().SaldoKit(dmGeral().Db), Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), false, sessao.VLDESTEXT,
        Texto(cabecalho, "TIPPED"), Texto(cabecalho, "NUMPED"), Texto(cabecalho, "CODFIL"), Texto(itens, "NUMFOR"),
        filRes, Texto(itens, "CODTAM"), codmul, Texto(itens, "CODCOR"));
    // 5.
    if (R4(disponivel - necessario) >= 0)
        return;
    // Reached only when stock falls short: with 5 available and 5 needed the method has already
    // returned, with 6 needed it gets here. The warning still requires a reference, VALEST at T
    // and VALIDA_ESTOQUE_PEDIX on, and is dropped for sales on order and for the default tint
    // reference.
    if (Trim(Texto(itens, "REFPRO")).empty() || Texto(itens, "VALEST") != "T" ||
        tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) || !sessao.VALIDA_ESTOQUE_PEDIX ||
        EhReferenciaPadraoTinta(Texto(itens, "REFPRO")))
        return;
    // 6.
    ExibeMensagem("O estoque deste produto está zerado ou não foi informado.", "Aviso", TTipoMensagem::Aviso);
    // Logged only after a warning. A check that ends quietly leaves just the "1".
    EscreveLogPedido("VerificaEstoque", "2");
}
