// The items' field rules of the DAV document: the rules run when a field of the current item changes, with their
// gates, quantity checks and closing step, the price, discount and plan rules, the assembly, reserve-branch, hour
// and technician rules; the look-ups they share (the item's separation, the other items' quantity, the reserve
// branch of a delivery kind) and the item services following the item's values.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/foundation/FuncoesDiversas.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUPosicaoEstoque.h"
#include "sales/foundation/KVUTipoEntrega.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

using namespace campos_linha;

namespace {

// The comparison is exact and case-sensitive, so the lists given must hold upper-case names;
// gd_ItemFieldChanged puts the field name in upper case once, before the first use.
bool Entre(const std::string& nome, std::initializer_list<const char*> nomes) {
    for (const char* n : nomes)
        if (nome == n)
            return true;
    return false;
}

// The pending change of the row is given up: the row goes back to its last posted values. The stock checks post
// the row being changed, so a typed quantity also goes back to the last accepted one.
void DesfazLinha(TDataSet& itens) {
    // Only a row in edit state is cancelled. For a row still being inserted, Cancel would drop the
    // whole row instead of bringing back earlier values.
    if (itens.State() == dsEdit)
        itens.Cancel();
    // Needed when a walk over the rows has already posted the typed quantity, since Cancel then
    // has nothing to give back. With 5 accepted and 8 typed and posted, the row still shows 8
    // after Cancel and AUX_QTDITE brings back 5. OLD_QTDITE at zero means that no quantity was
    // accepted yet, so there is none to return to.
    if (R4(Numero(itens, "QTDITE")) != R4(Numero(itens, "AUX_QTDITE")) && R4(Numero(itens, "OLD_QTDITE")) != 0)
        Escreve(itens, "QTDITE", Numero(itens, "AUX_QTDITE"));
}

// TAXDES from VLRITE and VLRENT.
void PercentualDoValor(TDataSet& itens) {
    // The sign tells the direction: VLRITE 90 over VLRENT 100 gives -10, a discount, and 110 gives
    // +10, a surcharge. A zero VLRENT gives 0, which avoids the division.
    const double vlrent = Numero(itens, "VLRENT");
    Escreve(itens, "TAXDES", R4(vlrent) == 0 ? 0.0 : Numero(itens, "VLRITE") / vlrent * 100 - 100);
}

} // namespace

// Runs in a fixed order: gates on the row and the document, quantity checks, the rules of the
// changed field, then a closing step that either takes the new values as accepted or puts the
// accepted ones back. A refusal returns at once, so the closing step, the TIPENT rules and the
// second log entry are skipped; whoever refuses must restore the row first.
void TDocumentoPedix::gd_ItemFieldChanged(TField& Field) {
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    const std::string nome = UpperCase(Field.FieldName());
    // 1.
    EscreveLogPedido("gd_ItemFieldChanged: " + nome, "1");
    // The field rules report a refusal through MensagemRegra, which the closing step reads. A text
    // left from an earlier change would undo this one.
    MensagemRegra.clear();
    bool abreObservacao = false;
    {
        // The guard lives in this inner block only, so it has ended before the TIPENT rules and
        // the observation window below.
        TControlesDesligados congelado(itens);
        // Returns nothing, so that a gate can tell the user, restore the row and leave this void
        // method in one return statement.
        auto recusa = [&](const std::string& pMensagem, TTipoMensagem pTipo) {
            Tela().Informa(pMensagem, "Aviso", pTipo);
            DesfazLinha(itens);
        };
        // 2.
        const std::string codFil = Texto(itens, "CODFIL"), numPed = Texto(itens, "NUMPED"),
                          tipPed = Texto(itens, "TIPPED");
        const std::string numIte = Texto(itens, "NUMITE");
        // The setting is tested first, so the queries of VerRegSepara run only where the setting
        // forbids the change.
        if (Texto(dm.qr_CFG, "ALTERA_PRECO_ORC_SEPARADO") == "F" && VerRegSepara(codFil, numPed, tipPed, numIte))
            return recusa("Não é permitido alterar um item com separação.", TTipoMensagem::Aviso);
        if (Texto(itens, "VINCULO_COMPRA") == "T")
            return recusa("Não é permitido alterar um item com encomenda recebida. Apenas é permitido cancela-lo.",
                          TTipoMensagem::Aviso);
        if (Texto(itens, "FLGEST") == "C")
            return recusa("Não é permitido alterar um item cancelado.", TTipoMensagem::Aviso);
        // DavImpresso and Editavel are states of the document, not of the row: either one blocks a
        // change in whichever item is current. They come after the row's own gates, so a cancelled
        // item is reported as cancelled even in a printed document.
        if (DavImpresso)
            return recusa("Não é permitido alterar um item já impresso.", TTipoMensagem::Aviso);
        if (!Editavel)
            return recusa("Não é permitido alterar orçamento que contenha algum item Faturado/Vendido.",
                          TTipoMensagem::Aviso);
        // 3.
        if (nome == "CHVEND" && IsEditing(itens) && Trim(Texto(itens, "CHVEND")).empty()) {
            // FILEND and NUMEND go with CHVEND; left filled, they would keep pointing at the
            // choice that has just been emptied.
            Escreve(itens, "FILEND", "");
            Escreve(itens, "NUMEND", "");
        }
        if (nome == "REPLICAR" && Texto(itens, "FLGEST") == "C")
            Escreve(itens, "REPLICAR", "F");
        // Applies whichever field changed: under PAPHOTO, a row with CONCLU "F" and a TIPPRO other
        // than "0" is put back to the quote-only delivery kind. The last test avoids writing a
        // value that is already there.
        if (Sessao().PAPHOTO && Texto(itens, "CONCLU") == "F" && Trim(Texto(itens, "TIPPRO")) != "0" &&
            Texto(itens, "TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento))
            Escreve(itens, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
        // Set before the checks below, so the plan stays pending even when the change is then
        // refused.
        if (Entre(nome, {"QTDITE", "VLRITE", "TAXDES", "VLRDES_DESC", "VLRDES_ACRE", "TOTDES", "VLRCUS"}))
            FPlanoPendente = true;
        // 4. and 5.
        if (nome == "QTDITE") {
            // The order matters: ConfereQuantidade may replace the typed quantity by a multiple,
            // and AplicaQuantidade reads the field again. When either gives false the row is
            // already restored, so the closing step must not run.
            if (!ConfereQuantidade(Field) || !AplicaQuantidade(abreObservacao))
                return;
        }
        // 6.
        if (Entre(nome, {"TAXDES", "VLRDES", "VLRITE", "VLRCUS", "TOTDES", "MONTAR", "FILRES", "TARPREVIR", "COBRARVIR",
                         "VLRDES_DESC", "VLRDES_ACRE", "NUMLOT"}) &&
            R4(Numero(itens, "QTDITE")) == 0)
            return recusa("É necessário informar primeiramente a quantidade do item.", TTipoMensagem::Informacao);
        // False comes only from the reserve-branch rule, which has already informed the user and
        // undone the row. The other rules refuse through MensagemRegra and still reach the closing
        // step.
        if (!RegrasCampoItem(nome))
            return;
        // 7.
        if (!MensagemRegra.empty()) {
            // AUX_QTDITE and OLD_VLRITE hold the last accepted pair. Both are written back before
            // the calculated fields are worked out again, so that these follow the restored
            // values.
            Tela().Informa(MensagemRegra, "", TTipoMensagem::Informacao);
            Escreve(itens, "QTDITE", Numero(itens, "AUX_QTDITE"));
            Escreve(itens, "VLRITE", Numero(itens, "OLD_VLRITE"));
            CalculaCalcFields();
            Tela().MostraItem();
            FPlanoPendente = true;
        } else if (R4(Numero(itens, "VLRITE")) != R4(Numero(itens, "OLD_VLRITE")) ||
                   R4(Numero(itens, "QTDITE")) != R4(Numero(itens, "AUX_QTDITE"))) {
            // The services follow the new values first; then the accepted pair moves forward. With
            // OLD_VLRITE 10 and VLRITE 9, the item is recalculated once and OLD_VLRITE becomes 9,
            // so the next change is compared with 9. Without that step each later change of any
            // field would recalculate the total again.
            if (UsaServicos)
                AjustaServicos(itens.FieldByName("NUMITE").AsInteger(), true);
            Escreve(itens, "AUX_QTDITE", Numero(itens, "QTDITE"));
            Escreve(itens, "OLD_VLRITE", Numero(itens, "VLRITE"));
            CalculaCalcFields();
            CalculeTotal();
            Tela().MostraItem();
            FPlanoPendente = true;
        }
    }
    if (nome == "TIPENT") {
        const std::string tipEnt = Texto(itens, "TIPENT");
        if (tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
            ConfigLogico("Config", "SempreReserva") && ConfigLogico("Config", "SempreReservaExcetoApenasOrcamento") &&
            Texto(itens, "FLGEST") == "R") {
            // A reserved item that becomes quote-only gives up its "R" status when both settings
            // are on. OLD_FLGEST is written too, so the remembered status does not differ from the
            // current one.
            Escreve(itens, "FLGEST", "A");
            Escreve(itens, "OLD_FLGEST", "A");
        }
        // TiposEntrega may be null, and Localiza may find nothing; in both cases the reserve
        // branch stays as it is.
        const TTipoEntrega* tipo = TiposEntrega ? TiposEntrega->Localiza(tipEnt) : nullptr;
        // A delivery kind with a nonzero EntregaFilial dictates the reserve branch, replacing a
        // branch chosen before.
        if (tipo && tipo->EntregaFilial != 0) {
            TControlesDesligados congelado(itens);
            Escreve(itens, "FILRES", Obtem_FilRes(tipEnt));
        }
    }
    // Waits until the values are settled and the guard is gone. Only the first quantity of an item
    // can set the flag, in AplicaQuantidade.
    if (abreObservacao)
        Tela().AbreObservacaoItem();
    EscreveLogPedido("gd_ItemFieldChanged: " + nome, "2");
}

// Decides whether the typed quantity may stand: tint queue first, then the multiple or the plain
// range checks, then stock. It can accept a quantity other than the typed one, when the user
// agrees to the suggested multiple. On false the quantity has already been put back.
bool TDocumentoPedix::ConfereQuantidade(TField& Field) {
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    const TSessao& sessao = Sessao();
    auto recusa = [&](const std::string& pMensagem, TTipoMensagem pTipo) {
        // An empty message is for a user who has just answered no to a question; a further notice
        // would tell nothing new.
        if (!pMensagem.empty())
            Tela().Informa(pMensagem, "Aviso", pTipo);
        DesfazLinha(itens);
        return false;
    };
    // 4.1
    ItemTinta = PossuiItemTinta(Texto(itens, "CODFIL"), Texto(itens, "NUMPED"), Texto(itens, "TIPPED"),
                                itens.FieldByName("NUMITE").AsInteger(), false);
    // The queue blocks only the tint items; the quantities of other items of the same DAV may
    // still change.
    if (ItemTinta && TintasNaFila)
        return recusa("Não é permitido alterar a quantidade de tintas quando as tintas do DAV já foram enviadas para "
                      "Fila de Dispensa.",
                      TTipoMensagem::Aviso);
    // 4.2
    double q = R4(Field.AsFloat());
    const double m = R4(Numero(itens, "QTDMUL"));
    // A zero or negative quantity goes to the other branch even for a product with a multiple, and
    // is refused there as not greater than zero.
    const bool multiplo = q > 0 && m > 0;
    if (multiplo) {
        // Working in whole hundredths makes the remainder exact. On doubles, 0.3 over 0.1 leaves a
        // rest through binary rounding; as 30 and 10 the rest is 0.
        const auto centesimos = [](double v) { return static_cast<long long>(ArredondaValor(v * 100, 0)); };
        const long long Q = centesimos(q), M = centesimos(m);
        const std::string textoMultiplo = itens.FieldByName("QTDMUL").DisplayText();
        // M becomes 0 for a multiple that rounds to no hundredth, such as 0.004. The test keeps
        // the remainder from dividing by zero.
        const bool foraMultiplo = M != 0 && Q % M != 0;
        if (Texto(dm.qr_CFG, "ARREDONDAM") == "T") {
            // The test q < m is not covered by the remainder: 2.996 with multiple 3 gives 300 and
            // 300, a clean remainder, yet the quantity is still below the multiple and 3 is
            // suggested.
            if (foraMultiplo || q < m) {
                // Integer division rounds up to the next multiple: for 7 with multiple 3, (700 +
                // 299) / 300 is 3, times 300 is 900, so 9 is suggested. For 1 it is 399 / 300 = 1,
                // so 3.
                const long long proposto = M == 0 ? Q : (Q + M - 1) / M * M;
                const double proposta = ArredondaValor(static_cast<double>(std::max(proposto, M)) / 100, 2);
                if (Tela().Pergunta("A quantidade inserida deve ser um número múltiplo do número: " + textoMultiplo +
                                        ".\r\nO sistema sugere " + FloatToStr(proposta) +
                                        ". Deseja adicionar essa quantidade ao item?",
                                    "Aviso", TTipoMensagem::SimNao) != idYes)
                    return recusa("", TTipoMensagem::Erro);
                // The local q is changed along with the field, because the lot check and the stock
                // check below must judge the quantity now in the row.
                Escreve(itens, "QTDITE", proposta);
                q = proposta;
            }
        } else if (q < m || foraMultiplo) {
            return recusa("A quantidade inserida deve ser um número múltiplo do número: " + textoMultiplo + ".",
                          TTipoMensagem::Aviso);
        }
        // With PRO_LOTONL "T" the line holds one multiple only: for a multiple of 6, a quantity of
        // 12 is on the multiple but is refused, while 6 passes.
        if (q > m && Texto(itens, "PRO_LOTONL") == "T")
            return recusa("Quantidade deve ser " + FormatFloat("###,##0.0000", m) +
                              " para produto com \"Lote Individualizado (DNA)\".",
                          TTipoMensagem::Informacao);
        // A quantity on the multiple still needs a price (the decimal and range checks do not apply to it).
        if (!(R4(Numero(itens, "VLRITE")) > 0))
            return recusa("Valor unitário deve ser maior que zero.", TTipoMensagem::Informacao);
    } else {
        // 4.3
        if (Trim(Texto(itens, "REFPRO")).empty())
            return recusa("Primeiro informe o produto.", TTipoMensagem::Informacao);
        // The catalogue gives DECIMA as a number (0 = no decimals); 'F' is the same flag as text.
        const std::string decima = Trim(Texto(itens, "DECIMA"));
        // The fractional part is what counts: 2.5 leaves 0.5 and is refused, 3 leaves 0 and
        // passes.
        if ((decima == "F" || decima == "0") && R4(q - std::trunc(q)) != 0)
            return recusa("Quantidade não aceita decimais.", TTipoMensagem::Informacao);
        // Written as a negated comparison, here and for the price, because a value that is not a
        // number compares false with everything and is refused too.
        if (!(q > 0))
            return recusa("Quantidade deve ser maior que zero.", TTipoMensagem::Informacao);
        if (q > 999999.9999)
            return recusa("Quantidade deve ser menor que 999.999,9999.", TTipoMensagem::Informacao);
        // Without a multiple, a PRO_LOTONL product takes exactly one unit per line, so 0.5 is
        // refused as well as 2.
        if (q != 1 && Texto(itens, "PRO_LOTONL") == "T")
            return recusa("Quantidade deve ser 1 para produto com \"Lote Individualizado (DNA)\".",
                          TTipoMensagem::Informacao);
        if (!(R4(Numero(itens, "VLRITE")) > 0))
            return recusa("Valor unitário deve ser maior que zero.", TTipoMensagem::Informacao);
    }
    // 4.4
    const std::string filMat = Texto(itens, "FILMAT"), codMat = Texto(itens, "CODMAT"), codCor = Texto(itens, "CODCOR"),
                      codTam = Texto(itens, "CODTAM");
    // Three kinds of item are accepted here without a stock look-up: those for which
    // AbreComponentesItem answers true, those without NUMFOR under VLDESTEXT, and those with
    // TIPPRO "1".
    if (AbreComponentesItem(filMat, codMat, true, Texto(itens, "SEQTIN"), Texto(itens, "FILTIN"), codTam, codCor) ||
        (Trim(Texto(itens, "NUMFOR")).empty() && sessao.VLDESTEXT) || Trim(Texto(itens, "TIPPRO")) == "1")
        return true;
    const std::string filRes = Texto(itens, "FILRES");
    const int codMul = itens.FieldByName("CODMUL").AsInteger();
    // The demand is q plus what the other rows ask of the same product at the same reserve branch.
    // With 10 available, 4 on another row and 7 typed, 10 - 11 is below zero and the user is
    // asked. The empty lot arguments leave rows that have a lot out of the sum.
    const double demandada = QuantidadeOutrosItens(filMat, codMat, codCor, codTam, filRes, codMul,
                                                   itens.FieldByName("NUMITE").AsInteger(), q, "", "");
    const double disponivel = ObtemSaldoKit(
        Dados().SaldoKit(Dados().Conexao()), filMat, codMat, false, sessao.VLDESTEXT, Texto(itens, "TIPPED"),
        Texto(itens, "NUMPED"), Texto(itens, "CODFIL"), Texto(itens, "NUMFOR"), filRes, codTam, codMul, codCor);
    if (R4(disponivel - demandada) < 0 && sessao.VALIDA_ESTOQUE_PEDIX && Texto(itens, "VALEST") == "T" &&
        Texto(itens, "TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda)) {
        // Starts as a refusal: without a reserve branch the user is only informed and the quantity
        // goes back. With one, the user may answer yes and keep a quantity beyond the stock.
        bool volta = true;
        if (!Trim(filRes).empty()) {
            const std::string pergunta =
                codMul != 0
                    ? "Não existe estoque suficiente para esta quantidade neste produto em " + Texto(itens, "DESMUL") +
                          ". Continuar?"
                    : std::string("Não existe estoque suficiente para esta quantidade neste produto. Continuar?");
            volta = Tela().Pergunta(pergunta, "Confirmação", TTipoMensagem::SimNao) != idYes;
        } else {
            Tela().Informa("É necessário escolher a filial de reserva para realizar o cálculo do estoque.", "Aviso",
                           TTipoMensagem::Informacao);
        }
        if (volta) {
            // Only the quantity is written back. The walk made by QuantidadeOutrosItens can have
            // posted the row, and then a Cancel would no longer remove the typed value.
            Escreve(itens, "QTDITE", Numero(itens, "AUX_QTDITE"));
            return false;
        }
    }
    return true;
}

namespace {

// Prices stay as they are when the document has status "C" or "X" or the item has status "C".
// AplicaQuantidade asks this before it prices an item that uses no lot.
bool PrecosLivres(TDataSet& itens, TDataSet& cabecalho) {
    const std::string estado = Texto(cabecalho, "FLGEST");
    return estado != "C" && estado != "X" && Texto(itens, "FLGEST") != "C";
}

} // namespace

// The same pricing runs at each step the chain calls; the step itself is ignored. pLote tells
// PrecificaItemAtual whether the item is priced as a lot item.
void TDocumentoPedix::PrecoDoCampo(bool pLote) {
    ExecutaCadeia(TGatilhoCalculo::CampoItemPreco, "TfrmPedix.gd_ItemFieldChanged",
                  [&](TPassoCalculo) { PrecificaItemAtual(pLote); });
}

// Carries out a quantity that ConfereQuantidade accepted. An item's first quantity completes the
// row with number, lot and price; a later one goes through the tint checks and then either
// replaces the item or adjusts it. False means that the row was restored and the caller must stop.
bool TDocumentoPedix::AplicaQuantidade(bool& pAbreObservacao) {
    TdmPedix& dm = Dados();
    TDataSet &itens = dm.qr_Item, &cabecalho = dm.qr_Pedido;
    const double q = R4(Numero(itens, "QTDITE"));
    const int numIte = itens.FieldByName("NUMITE").AsInteger();
    // The lot choice and the pricing that follow a new quantity.
    auto lotePreco = [&](bool pLoteEntregue) {
        // The lot is chosen before the pricing, so that the pricing finds the lot already in the
        // row. A lot delivered together with the item is not asked for again. A lot item is priced
        // even where PrecosLivres says no.
        const bool lote = ItemUsaLote(itens);
        if (lote && !pLoteEntregue)
            Tela().EscolheLoteItem(true);
        if (lote || PrecosLivres(itens, cabecalho))
            PrecoDoCampo(lote);
    };
    // The services of the item cancelled and summed again, before its values.
    const auto servicos = [&](TPassoCalculo pPasso) {
        // Any step other than the two named falls to Renumera, so a step added to this chain needs
        // its own branch here unless renumbering is what it should do.
        if (pPasso == TPassoCalculo::TotalServicos) {
            CancelaSrvAdicionalItem(numIte, "");
            TotalizaServicosAdicionais();
        } else if (pPasso == TPassoCalculo::IniciaItem) {
            CriaNovoItem();
        } else {
            Renumera();
        }
    };
    // OLD_QTDITE at zero marks a row that never had an accepted quantity. It is filled at once, so
    // the next change of this row takes the other branch.
    if (R4(Numero(itens, "OLD_QTDITE")) == 0) {
        // First quantity: 1.
        Escreve(itens, "OLD_QTDITE", Numero(itens, "QTDITE"));
        Escreve(itens, "REPLICAR", "F");
        // The document gets its number only when an item receives its first quantity, and the flag
        // is dropped so that this happens once.
        if (NumeroPendente) {
            PreencheNumPed();
            NumeroPendente = false;
        }
        // 2.
        ExecutaCadeia(TGatilhoCalculo::CampoItemQuantidade, "TfrmPedix.gd_ItemFieldChanged1",
                      [this](TPassoCalculo pPasso) {
                          if (pPasso == TPassoCalculo::IniciaItem)
                              IniciaItem();
                          else
                              Renumera();
                      });
        // 3.
        pAbreObservacao = Tela().MenuMarcado("MenuAbreObservacaoItem");
        // 4.
        const bool loteEntregue = Texto(itens, "USALOT") == "T" && !LoteEntregue.empty();
        // Needs both a product that uses lots and a lot handed over beforehand; otherwise
        // lotePreco asks for the lot.
        if (loteEntregue) {
            Escreve(itens, "NUMLOT", LoteEntregue);
            Escreve(itens, "LOT_FILFOR", LoteFilialFornecedor);
            Escreve(itens, "LOT_CODFOR", LoteCodigoFornecedor);
            const TTipoEntrega* tipo = TiposEntrega ? TiposEntrega->Localiza(Texto(itens, "TIPENT")) : nullptr;
            // The lot's reserve branch is taken only for a delivery kind whose EntregaFilial is
            // zero. For the others the kind itself decides the branch, as in the TIPENT rule of
            // gd_ItemFieldChanged.
            if (tipo && tipo->EntregaFilial == 0 && !LoteFilialReserva.empty())
                Escreve(itens, "FILRES", LoteFilialReserva);
            Tela().EscolheLoteItem(false);
        }
        // 5.
        lotePreco(loteEntregue);
        // 6.
        Tela().ItemComQuantidade();
        // Emptying ItemSemQuantidade frees the other items, whose quantity changes are refused
        // while it is filled. The delivered lot served this item only; if kept, it would be given
        // to the next item that uses lots.
        ItemSemQuantidade.clear();
        LoteEntregue.clear();
        LoteFilialFornecedor.clear();
        LoteCodigoFornecedor.clear();
        LoteFilialReserva.clear();
    } else {
        auto recusa = [&](const std::string& pMensagem, TTipoMensagem pTipo) {
            Tela().Informa(pMensagem, "Aviso", pTipo);
            DesfazLinha(itens);
            return false;
        };
        // Changed quantity: 1. to 4.
        if (q == 0) {
            DesfazLinha(itens);
            return false;
        }
        if (!ItemSemQuantidade.empty())
            return recusa("É necessário informar primeiramente a quantidade do item: " + ItemSemQuantidade,
                          TTipoMensagem::Informacao);
        TStringList itensTinta;
        const TRetChecaTinta tinta =
            ChecaTinta(Texto(itens, "CODFIL"), Texto(itens, "NUMPED"), Texto(itens, "TIPPED"), numIte, itensTinta);
        // The tint item itself follows its new quantity; a component of the tint may not change.
        const bool tintaDoItem = tinta.Encontrou && tinta.ITEPED == numIte;
        // For a tint on item 3 with a colourant on item 4, a new quantity on item 4 is refused
        // here, while item 3 goes on and has its manufacturing changed by ModificaTinta below.
        if (tinta.Encontrou && !tintaDoItem)
            return recusa("Item vinculado a uma produção de tinta. Não é permitido modificar a quantidade.",
                          TTipoMensagem::Aviso);
        // ItemTinta was read for this same row at 4.1 and nothing since has changed it.
        if (ItemTinta && TintasNaFila)
            return recusa("Não é permitido modificar a quantidade de uma tinta quando as tintas do DAV já foram "
                          "enviadas para Fila de Dispensa.",
                          TTipoMensagem::Aviso);
        if (TipoEscolhido == "P") {
            // 5.
            if (Tela().Pergunta(
                    "Não é permitido alterar a quantidade deste item.\n\rEste item será cancelado e um novo "
                    "item será criado com esta quantidade.",
                    "Confirmação", TTipoMensagem::SimNao) != idYes) {
                // This answer does not make the method return false: the row is restored, and the
                // service suggestion and the caller's closing step still run over it.
                DesfazLinha(itens);
            } else {
                Escreve(itens, "REPLICAR", "F");
                ExecutaCadeia(TGatilhoCalculo::CampoItemServicos, "TfrmPedix.gd_ItemFieldChanged2", servicos);
                if (EhReferenciaPadraoTinta(Texto(itens, "REFPRO")))
                    RefazProducaoTintaItem();
                lotePreco(false);
            }
        } else {
            // 6.
            ExecutaCadeia(TGatilhoCalculo::CampoItemServicos, "TfrmPedix.gd_ItemFieldChanged2(alt)", servicos,
                          [](TCondicaoPasso pSe) { return pSe != TCondicaoPasso::ItemDaPreVenda; });
            // The chain above left out the steps conditioned on ItemDaPreVenda. The tint is
            // changed before the pricing below.
            if (tintaDoItem)
                ModificaTinta(tinta.CODFIL, tinta.ID, Numero(itens, "QTDITE"));
            // Here the row keeps its lot, so the lot's stock is checked for the new quantity
            // instead of a lot being chosen again. The check comes before the pricing because a
            // refusal puts the old quantity back and clears the lot, and the price must follow
            // what remains.
            const bool lote = ItemUsaLote(itens);
            if (lote)
                VerificaEstoqueLote();
            if (lote || PrecosLivres(itens, cabecalho))
                PrecoDoCampo(lote);
        }
    }
    // Comes last because the suggestion is made for the quantity now in the row. Its result does
    // not affect the acceptance of the quantity.
    SugereServicosAdicionaisItem();
    return true;
}

// The tint manufacturing of the current tint row made again at the price table in use.
void TDocumentoPedix::RefazProducaoTintaItem() {
    // TabelaUtilizada fills the two table keys that the price look-up needs, and the price found
    // goes into the new manufacturing. The updates are applied only after it is inserted.
    TDataSet& itens = Dados().qr_Item;
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    InsereProducaoTinta(ConsultaPrecoTinta(Texto(itens, "FILTIN"), Texto(itens, "SEQTIN"), filPre, codPre));
    AplicaAtualizacoesTinta();
}

// Sends the changed field to its rule; a field without a rule passes. A false result stops the
// caller at once, while a filled MensagemRegra lets it go on to restore the accepted quantity and
// price.
bool TDocumentoPedix::RegrasCampoItem(const std::string& pCampo) {
    TDataSet& itens = Dados().qr_Item;
    if (Entre(pCampo, {"TAXDES", "VLRDES_ACRE", "VLRDES_DESC", "TOTDES", "VLRCUS", "VLRITE", "VLRDES", "NUMLOT"})) {
        // The price rule must come first: it brings VLRITE and TAXDES in line with the typed
        // field, and the plan rule judges those two. Its result tells the plan rule that an
        // agreement was completed by this change.
        const bool acordo = RegraPrecoItem(pCampo);
        RegraPlanoItem(acordo);
        // 11.
        CalculaCalcFields();
        // A refused change is neither taxed nor saved, as the closing step is about to put the
        // accepted values back.
        if (MensagemRegra.empty()) {
            CalculaImpostos();
            GravaDavPreVenda("TfrmPedix.gd_ItemFieldChanged");
        }
    } else if (pCampo == "MONTAR") {
        // 12.
        const std::string montar = Texto(itens, "MONTAR");
        // The refusal depends on the menu option: without it, "T" and "I" stay even on a product
        // with PODEMT "F".
        if (Tela().MenuMarcado("MenuPrefereUsaMontagem") && Texto(itens, "PODEMT") == "F" &&
            (montar == "T" || montar == "I")) {
            MensagemRegra = "Este Produto não aceita montagem.";
            Escreve(itens, "MONTAR", "F");
        }
    } else if (pCampo == "FILRES") {
        return RegraFilialReserva();
    } else if (pCampo == "TARPREVIR") {
        RegraHoraItem("TARPREVIR", "TARPRE", "Hora inválida no campo Horas Previstas.");
    } else if (pCampo == "COBRARVIR") {
        RegraHoraItem("COBRARVIR", "COBRAR", "Hora inválida no campo Horas Cobradas.");
    } else if (pCampo == "TECEQP") {
        // 15.
        if (Texto(itens, "INSTAR") != "T")
            Escreve(itens, "INSTAR", "U");
    }
    return true;
}

// The fields handled here are different ways to type the same price. Each branch derives VLRITE
// from the typed one, with VLRENT as the base, and brings the percentage in line; no discount may
// be smaller than the lot rebate. The result is true when PERDXC or VLRDXC was filled here, which
// spares the change the "M" and "F" plan rules.
bool TDocumentoPedix::RegraPrecoItem(const std::string& pCampo) {
    TDataSet& itens = Dados().qr_Item;
    EnsureEditing(itens);
    bool acordo = false;
    const double vlrent = Numero(itens, "VLRENT"), qtdite = Numero(itens, "QTDITE");
    const double vlraba = Numero(itens, "VLRABA"), uniVlraba = Numero(itens, "UNI_VLRABA");
    // The agreement's percentage follows a typed discount or surcharge value.
    auto acordoPercentual = [&] {
        // Completes only a half-filled pair: a percentage already present is never replaced, and
        // without a VLRDXC there is nothing to complete.
        if (R4(Numero(itens, "PERDXC")) == 0 && R4(Numero(itens, "VLRDXC")) != 0) {
            Escreve(itens, "PERDXC", Numero(itens, "TAXDES"));
            acordo = true;
        }
    };
    if (pCampo == "TAXDES") {
        // 1.
        if (R4(vlrent) != 0) {
            // With a lot rebate of 5, a typed +10 becomes 5, a typed -3 is raised to the rebate as
            // -5, and -8 stays because it already covers it. On a VLRENT of 200, -5 gives a VLRITE
            // of 190.
            double taxa = Numero(itens, "TAXDES");
            const double lote = Numero(itens, "LOT_PERABA");
            if (R4(taxa) >= 0)
                taxa -= lote;
            else if (R4(-taxa) < R4(lote))
                taxa = -lote;
            Escreve(itens, "TAXDES", taxa);
            Escreve(itens, "VLRITE", vlrent * (taxa + 100) / 100);
        }
        if (R4(Numero(itens, "VLRDXC")) == 0 && R4(Numero(itens, "PERDXC")) != 0) {
            Escreve(itens, "VLRDXC", Numero(itens, "VLRDES"));
            acordo = true;
        }
    } else if (pCampo == "VLRDES_ACRE") {
        // 2.
        const double acrescimo = Numero(itens, "VLRDES_ACRE");
        // A negative surcharge is set to zero and the price is left alone; a discount has its own
        // field.
        if (R4(acrescimo) < 0) {
            Escreve(itens, "VLRDES_ACRE", 0.0);
        } else {
            // With VLRENT 100, a surcharge of 10 and a unit rebate of 2, VLRDES becomes 8, VLRITE
            // 108 and TAXDES 8. The discount field is then emptied, since a line holds either a
            // surcharge or a discount.
            Escreve(itens, "VLRDES", acrescimo - uniVlraba);
            Escreve(itens, "VLRITE", vlrent + Numero(itens, "VLRDES"));
            PercentualDoValor(itens);
            Escreve(itens, "VLRDES_DESC", 0.0);
            acordoPercentual();
        }
    } else if (pCampo == "VLRDES_DESC") {
        // 3.
        double desconto = Numero(itens, "VLRDES_DESC");
        if (R4(desconto) < 0) {
            Escreve(itens, "VLRDES_DESC", 0.0);
        } else {
            // A typed discount of 1 under a unit rebate of 2 becomes 2, and the field shows the
            // raised value.
            if (R4(desconto) < R4(uniVlraba)) {
                desconto = uniVlraba;
                Escreve(itens, "VLRDES_DESC", desconto);
            }
            Escreve(itens, "VLRDES", -desconto);
            Escreve(itens, "VLRITE", vlrent - desconto);
            PercentualDoValor(itens);
            // A discount that eats up the price is dropped from its field, but VLRITE keeps the
            // result. For 120 off a VLRENT of 100 it stays at -20, and RegraPlanoItem refuses it
            // under plans other than "M" and "F".
            if (R4(Numero(itens, "VLRITE")) > 0) {
                Escreve(itens, "VLRDES_ACRE", 0.0);
            } else {
                Escreve(itens, "VLRDES_DESC", 0.0);
                Escreve(itens, "VLRDES", Numero(itens, "VLRDES_ACRE"));
            }
            acordoPercentual();
        }
    } else if (pCampo == "TOTDES") {
        // 4.
        double total = Numero(itens, "TOTDES");
        // TOTDES is the signed difference of the whole line. With VLRENT 100, quantity 5 and
        // VLRABA 10, a typed -4 becomes -10 and VLRITE 98; a typed 30 becomes 20 and VLRITE 104.
        if (R4(total) >= 0)
            total -= vlraba;
        else if (R4(-total) < R4(vlraba))
            total = -vlraba;
        Escreve(itens, "TOTDES", total);
        if (R4(qtdite) != 0)
            Escreve(itens, "VLRITE", vlrent + total / qtdite);
        PercentualDoValor(itens);
    } else if (pCampo == "VLRCUS") {
        // 5. Below the list value the line discount is at least the lot rebate: a smaller one becomes the rebate.
        if (R4(qtdite) != 0) {
            // VLRCUS is the value of the whole line. With VLRENT 100, quantity 5 and VLRABA 10, a
            // typed 520 is above the list and loses the rebate: 510, or 102 each. A typed 495
            // gives only 5 off, so it becomes 490, or 98 each. A typed 450 already covers the
            // rebate and stays, at 90 each.
            double linha = Numero(itens, "VLRCUS");
            if (R4(linha / qtdite) >= R4(vlrent))
                linha -= vlraba;
            else if (R4(vlraba) > 0 && R4(vlrent * qtdite - linha) < R4(vlraba))
                linha = vlrent * qtdite - vlraba;
            Escreve(itens, "VLRCUS", linha);
            Escreve(itens, "VLRITE", linha / qtdite);
            PercentualDoValor(itens);
        }
    } else if (pCampo == "VLRITE") {
        // 6.
        if (R4(uniVlraba) > 0 && R4(vlrent - Numero(itens, "VLRITE")) < R4(uniVlraba))
            Escreve(itens, "VLRITE", Numero(itens, "VLRITE") - uniVlraba);
        // While a price table is being changed the percentage is kept as it was, unless FIXDXC is
        // above zero; in that case it is worked out from the new price as usual.
        const bool fixo = R4(Numero(itens, "FIXDXC")) > 0;
        if (!(TrocandoTabela && !fixo))
            PercentualDoValor(itens);
        if (!(R4(Numero(itens, "PERDXC")) != 0 && R4(Numero(itens, "VLRDXC")) != 0) && fixo) {
            // Reached only with FIXDXC above zero and PERDXC or VLRDXC still at zero. For VLRENT
            // 100 and VLRITE 90 the percentage is -10 and VLRDXC is -10 * 90 / 100 = -9, taken on
            // the item's price and not on VLRENT.
            const double taxa = Numero(itens, "TAXDES");
            Escreve(itens, "PERDXC", taxa);
            Escreve(itens, "VLRDXC", ArredondaValor(taxa * Numero(itens, "VLRITE") / 100, 2));
            acordo = true;
        }
    } else if (pCampo == "NUMLOT") {
        // 8.
        Tela().EscolheLoteItem(false);
        {
            TSemEventoItens semEvento(Tela());
            PrecoDoCampo(true);
        }
        // NUMLOT is not among the fields for which gd_ItemFieldChanged marks the plan as pending,
        // yet the lot has just caused a new pricing.
        FPlanoPendente = true;
    }
    return acordo;
}

// Judges the price that RegraPrecoItem left in the row and changes no price itself; a refusal goes
// into MensagemRegra. Plan rule "M" forbids going below the reference price and "F" forbids any
// difference from it; with other values the promotion and maximum discount rules apply.
void TDocumentoPedix::RegraPlanoItem(bool pAcordo) {
    TdmPedix& dm = Dados();
    TDataSet &itens = dm.qr_Item, &cabecalho = dm.qr_Pedido;
    const std::string regra = Texto(cabecalho, "PLA_PREINF");
    const double vlrite = Numero(itens, "VLRITE"), vlrent = Numero(itens, "VLRENT");
    if (regra != "M" && regra != "F") {
        // 9.
        const bool promovido = Texto(itens, "PROMOC") != "N";
        // Any PROMOC other than "N" counts as a promotion, an empty one too.
        if (promovido) {
            if (R4(Numero(itens, "TAXDES")) < 0)
                MensagemRegra = "Produto em Promoção não aceita desconto.";
        } else if (R4(vlrite) > 0) {
            try {
                // A zero percentage may be one that was not worked out yet, as during a table
                // change, so it is derived from the price before the discount is judged.
                if (R4(Numero(itens, "TAXDES")) == 0)
                    PercentualDoValor(itens);
                if (R4(Numero(itens, "TAXDES")) < 0 && R4(vlrent) != 0) {
                    const double desconto = R4(std::fabs(vlrite / vlrent * 100 - 100));
                    const double perdxc = Numero(itens, "PERDXC");
                    // With DESMAX 5, a lot rebate of 2 and PERDXC -3 the limit is 10. A VLRITE of
                    // 88 over 100 is a discount of 12 and the user is asked; 90 gives exactly 10
                    // and passes. A positive PERDXC does not widen the limit.
                    const double limite = R4(Numero(itens, "DESMAX") + Numero(itens, "LOT_PERABA") +
                                             (perdxc < 0 ? std::fabs(perdxc) : 0));
                    if (desconto > limite &&
                        Tela().Pergunta("Desconto maior que o máximo permitido (" + FormatFloat("##0.00", limite) +
                                            "%).\r\nAceita desconto maior?",
                                        "Aviso.", TTipoMensagem::SimNao) != idYes)
                        MensagemRegra = "Alteração de valor será cancelada.";
                }
            } catch (const std::exception&) {
                // The limit check never stops the change.
            }
        } else {
            MensagemRegra = "Preço menor,ou igual a zero.";
        }
        return;
    }
    // 10.
    if (pAcordo)
        return;
    // The reference is PRECOV, except for the tint products recognised below, whose price is
    // looked up for their SEQTIN in the price table in use.
    double referencia = Numero(itens, "PRECOV");
    if (EhProdutoPadraoTinta(Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODCOR"),
                             Texto(itens, "CODTAM"))) {
        std::string filPre, codPre;
        TabelaUtilizada(filPre, codPre);
        referencia = ConsultaPrecoTinta(Texto(itens, "FILTIN"), Texto(itens, "SEQTIN"), filPre, codPre).PRECOV;
    }
    // The unit rebate is added back so that a lot rebate alone does not count as a discount:
    // VLRITE 98 plus 2 equals a reference of 100 and passes under both "M" and "F".
    const double s = R4(vlrite + Numero(itens, "UNI_VLRABA"));
    if (regra == "M" && s < R4(referencia))
        MensagemRegra = "Este plano não aceita descontos.";
    else if (regra == "F" && s != R4(referencia))
        MensagemRegra = "Este plano não aceita mudanças no preço.";
}

// Only a wholesale branch is refused, with the row undone and false returned. The missing
// permission and the lack of stock are told to the user, and the change goes on.
bool TDocumentoPedix::RegraFilialReserva() {
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    const TSessao& sessao = Sessao();
    const std::string filRes = Texto(itens, "FILRES");
    // 13.1
    if (!sessao.Permitido(Permissao::SelecionarFilialReserva) && filRes != Obtem_FilRes(Texto(itens, "TIPENT")))
        Tela().Informa("Usuário sem permissão [265] para selecionar filial para reserva.\n\rCaso necessite alterar, "
                       "será necessário a autorização do supervisor com esta permissão.",
                       "Aviso", TTipoMensagem::Informacao);
    // 13.2
    if (filRes != FilialPedido) {
        // The document's own branch is not looked up. The dataset is shared with other look-ups,
        // so the answer is copied into a local and the dataset closed before anything else runs. A
        // branch that is not found counts as not wholesale.
        TDbDataSet& q = dm.qr_UsoGeral;
        q.Close();
        q.SQL().SetText("SELECT TIPCOM FROM TD_FIL WHERE CODFIL = :CODFIL");
        q.ParamByName("CODFIL").SetAsString(filRes);
        q.Open();
        const bool atacado = !q.IsEmpty() && q.FieldByName("TIPCOM").AsString() == "A";
        q.Close();
        if (atacado) {
            Tela().Informa("Não é possível selecionar uma Filial Atacadista como Filial de Reserva.", "Aviso",
                           TTipoMensagem::Informacao);
            DesfazLinha(itens);
            return false;
        }
    }
    // 13.3
    const std::string filMat = Texto(itens, "FILMAT"), codMat = Texto(itens, "CODMAT"), codCor = Texto(itens, "CODCOR"),
                      codTam = Texto(itens, "CODTAM");
    // Items for which AbreComponentesItem answers true are not checked here, as in
    // ConfereQuantidade.
    if (!AbreComponentesItem(filMat, codMat, true, Texto(itens, "SEQTIN"), Texto(itens, "FILTIN"), codTam, codCor)) {
        const int codMul = itens.FieldByName("CODMUL").AsInteger();
        // The row already holds the new branch, so the sum takes the other rows that reserve at
        // that same branch, not those of the former one.
        const double demandada =
            QuantidadeOutrosItens(filMat, codMat, codCor, codTam, filRes, codMul,
                                  itens.FieldByName("NUMITE").AsInteger(), Numero(itens, "QTDITE"), "", "");
        const double disponivel = ObtemSaldoKit(
            Dados().SaldoKit(Dados().Conexao()), filMat, codMat, false, sessao.VLDESTEXT, Texto(itens, "TIPPED"),
            Texto(itens, "NUMPED"), Texto(itens, "CODFIL"), Texto(itens, "NUMFOR"), filRes, codTam, codMul, codCor);
        // Uses the same conditions as ConfereQuantidade, but here a shortage brings only a notice:
        // no question is asked and the quantity stays.
        if (R4(disponivel - demandada) < 0 && sessao.VALIDA_ESTOQUE_PEDIX && Texto(itens, "VALEST") == "T" &&
            Texto(itens, "TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda))
            Tela().Informa("Não existe estoque suficiente para este produto nesta filial (filial reserva).", "Aviso",
                           TTipoMensagem::Informacao);
    }
    // 13.4
    VerificaEstoqueLote();
    return true;
}

// Works on a pair of fields: the typed text in pCampo and its minutes in pMinutos. An invalid text
// is emptied and pMensagem left for the closing step of gd_ItemFieldChanged to show.
void TDocumentoPedix::RegraHoraItem(const char* pCampo, const char* pMinutos, const char* pMensagem) {
    TDataSet& itens = Dados().qr_Item;
    const std::string hora = Trim(Texto(itens, pCampo));
    if (hora.empty())
        return;
    if (!HoraValida(hora)) {
        Escreve(itens, pCampo, "");
        MensagemRegra = pMensagem;
        return;
    }
    // The text is stored in its normalised form and the minutes come from that same form, so the
    // two fields agree. A result that is not a number is stored as 0.
    Escreve(itens, pCampo, NormalizaHora(hora));
    Escreve(itens, pMinutos, Variant(StrToIntDef(HoraParaMinutos(NormalizaHora(hora)), 0)));
    if (Texto(itens, "INSTAR") != "T")
        Escreve(itens, "INSTAR", "U");
}

// Answers true at the first of two look-ups that finds a row. A blank key answers false without a
// query, and an item number of "0" asks about the whole document instead of one item.
bool TDocumentoPedix::VerRegSepara(const std::string& CodFil, const std::string& NumPed, const std::string& TipPed,
                                   const std::string& NumIte) {
    EscreveLogPedido("VerRegSepara", "1");
    if (Trim(CodFil).empty() || Trim(NumPed).empty() || Trim(TipPed).empty() || Trim(NumIte).empty())
        return false;
    const bool doItem = Trim(NumIte) != "0";
    // Separated as a DAV item, or as the sold item that the DAV item became.
    const std::string leituras[] = {
        "SELECT 1 FROM KV_IVO IVO WHERE IVO.FILPED = :FILPED AND IVO.NUMPED = :NUMPED AND IVO.TIPPED = :TIPPED"
        " AND IVO.FLGEST IN ('P', 'E', 'O', 'D')" +
            std::string(doItem ? " AND IVO.NUMITE = CAST(:NUMITE AS INTEGER)" : ""),
        "SELECT 1 FROM KV_IOR IOR"
        "  JOIN KV_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE"
        "  JOIN KV_IVO IVO ON IVO.FILIVE = IVE.CODFIL AND IVO.SEQIVE = IVE.SEQUEN AND IVO.NUMIVE = IVE.NUMITE"
        " WHERE IOR.CODFIL = :FILPED AND IOR.NUMPED = :NUMPED AND IOR.TIPPED = :TIPPED"
        "   AND IVO.FLGEST IN ('P', 'E', 'O', 'D')" +
            std::string(doItem ? " AND IOR.NUMITE = CAST(:NUMITE AS INTEGER)" : ""),
    };
    TDbDataSet& q = Dados().qr_UsoGeral;
    // Each pass closes the shared dataset before its statement is replaced, and again before a
    // possible return, so no look-up leaves it open.
    for (const std::string& sql : leituras) {
        q.Close();
        q.SQL().SetText(sql);
        q.ParamByName("FILPED").SetAsString(CodFil);
        q.ParamByName("NUMPED").SetAsString(FormataNumPed(NumPed));
        q.ParamByName("TIPPED").SetAsString(TipPed);
        // The statement has the NUMITE parameter only when one item is asked for, so it is bound
        // under the same condition. A text that is no number is bound as -1.
        if (doItem)
            q.ParamByName("NUMITE").SetAsString(IntToStr(StrToIntDef(Trim(NumIte), -1)));
        q.Open();
        const bool achou = !q.IsEmpty();
        q.Close();
        if (achou)
            return true;
    }
    return false;
}

// The result includes QTDITE itself, so it is the total demand to compare with a balance. A zero
// QTDITE, or a current row that is quote-only, returns at once without the other rows.
double TDocumentoPedix::QuantidadeOutrosItens(const std::string& FILMAT, const std::string& CODMAT,
                                              const std::string& CODCOR, const std::string& CODTAM,
                                              const std::string& FILRES, int CODMUL, int NUMITE, double QTDITE,
                                              const std::string& FILLOT, const std::string& SEQLOT) {
    TDataSet& itens = Dados().qr_Item;
    double quantidade = QTDITE;
    if (R4(QTDITE) == 0 || Texto(itens, "TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento))
        return quantidade;
    // Moving off a row in edit posts it, so the edit state is noted before the walk and opened
    // again after it. The posted values can then no longer be cancelled, which is why callers
    // restore from AUX_QTDITE.
    const bool editando = IsEditing(itens);
    TControlesDesligados congelado(itens);
    PercorreLinhas(itens, [&](int) {
        const std::string estado = Texto(itens, "FLGEST");
        // Only rows with status "A" or "R" count. Rows without a lot count for every lot, rows
        // with one only for the same lot: for a quantity of 4, a row without a lot of 3, one of
        // the same lot of 2 and one of another lot of 5, the result is 9.
        if (Texto(itens, "FILMAT") == FILMAT && Texto(itens, "CODMAT") == CODMAT &&
            Trim(Texto(itens, "CODCOR")) == Trim(CODCOR) && Trim(Texto(itens, "CODTAM")) == Trim(CODTAM) &&
            Texto(itens, "FILRES") == FILRES && itens.FieldByName("CODMUL").AsInteger() == CODMUL &&
            itens.FieldByName("NUMITE").AsInteger() != NUMITE &&
            Texto(itens, "TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
            (estado == "A" || estado == "R") &&
            (Trim(Texto(itens, "SEQLOT")).empty() ||
             (Texto(itens, "FILLOT") == FILLOT && Texto(itens, "SEQLOT") == SEQLOT)))
            quantidade += Numero(itens, "QTDITE");
    });
    if (editando)
        EnsureEditing(itens);
    return quantidade;
}

// Makes the service rows follow the item as percentages of its values. It does nothing when
// pAjusta is false, when the services are not open or when the item is not found.
void TDocumentoPedix::AjustaServicos(int pNumIte, bool pAjusta) {
    EscreveLogPedido("AjustaServicos", "1");
    TdmPedix& dm = Dados();
    TDataSet &servicos = dm.qr_Servicos, &itens = dm.qr_Item;
    TControlesDesligados congelado(itens);
    if (!pAjusta || !servicos.Active())
        return;
    // The cursor moves only when another item is current. gd_ItemFieldChanged passes the number of
    // the current row, so there the row stays.
    if (Texto(itens, "NUMITE") != std::to_string(pNumIte) && !itens.Locate("NUMITE", Variant(pNumIte)))
        return;
    const double vlrite = Numero(itens, "VLRITE"), vlrcus = Numero(itens, "VLRCUS");
    // With VLRITE 200, VLRCUS 1000 and PERSER 10, the service gets 20 and 100. Each row is posted
    // before moving on, and the cursor ends at the first service.
    for (servicos.First(); !servicos.Eof(); servicos.Next()) {
        const double perser = Numero(servicos, "PERSER");
        servicos.Edit();
        servicos.FieldByName("VLRITE").SetAsFloat(vlrite / 100 * perser);
        servicos.FieldByName("VLRCUS").SetAsFloat(vlrcus / 100 * perser);
        servicos.Post();
    }
    servicos.First();
}

// USALOT alone is not enough: an item sold on order is treated as one without a lot, so no lot is
// asked for and its pricing depends on PrecosLivres.
bool TDocumentoPedix::ItemUsaLote(TDataSet& pItem) {
    return Campo(pItem, "USALOT") == "T" &&
           Campo(pItem, "TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda);
}

// Returns true when there is nothing to suggest: a cancelled item, no quantity, or
// DigitacaoAtacado "T". Otherwise it returns the screen's answer, and services are inserted only
// when that is true and the list has entries.
bool TDocumentoPedix::SugereServicosAdicionaisItem() {
    TDataSet& itens = Dados().qr_Item;
    if (Texto(itens, "FLGEST") == "C" || !(R4(Numero(itens, "QTDITE")) > 0) || DigitacaoAtacado == "T")
        return true;
    std::vector<std::string> lista;
    const bool vinculados =
        Tela().SugestaoServicosAdicionais(Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODTAM"),
                                          Texto(itens, "CODCOR"), Texto(itens, "QTDITE"), lista);
    if (vinculados && !lista.empty())
        InsereServicosAdicionais(lista);
    return vinculados;
}

// An empty pServico selects the services of the whole item, as AplicaQuantidade does; otherwise
// only the given code is taken, compared without outer blanks.
void TDocumentoPedix::CancelaSrvAdicionalItem(int pNumIte, const std::string& pServico) {
    EscreveLogPedido("CancelaSrvAdicionalItem", "1");
    TDataSet& q = Dados().qr_SrvAdicionais;
    if (!q.Active())
        return;
    // Written ones are no longer counted.
    CancelaServicos(q, "F", [&] {
        return static_cast<int>(Numero(q, "NUMITE")) == pNumIte &&
               (pServico.empty() || Trim(Texto(q, "CODSAD")) == Trim(pServico));
    });
    EscreveLogPedido("CancelaSrvAdicionalItem", "2");
}

// Finds the tint manufacturing that an item belongs to, as colourant or as the tint itself, then
// lists the items tied to it in pItens and Produtos. Encontrou is set only on the final return;
// the earlier ones give back an untouched result, so a caller never sees a half-filled one.
TRetChecaTinta TDocumentoPedix::ChecaTinta(const std::string& CodFil, const std::string& NumPed,
                                           const std::string& TipPed, int NumIte, TStringList& pItens) {
    EscreveLogPedido("ChecaTinta", "1");
    TRetChecaTinta ret;
    pItens.Clear();
    TDbDataSet& q = Dados().qr_UsoGeral;
    // Asked on every item change: its statements are planned once per session, then the shared dataset is as it was.
    struct TFecha {
        // The destructor also runs on the early returns and on an exception. The former setting is
        // stored when the object is built, which must come before SetAutoPrepare(true).
        TDbDataSet& q;
        bool prepara;
        ~TFecha() {
            q.Close();
            q.SetAutoPrepare(prepara);
        }
    } fecha{q, q.AutoPrepare()};
    q.SetAutoPrepare(true);
    // The colourant search wins: an item of a machine manufacturing may hold both. One statement for both
    // searches, its first row.
    q.Close();
    // BUSCA puts the colourant match ahead and LIMIT 1 keeps only the first row. NVL is needed
    // because a null FLGEST compared with 'C' is neither true nor false in SQL, and the row would
    // be lost.
    q.SQL().SetText(R"(SELECT B.CODFIL, B.ID, B.FLGORI, B.FILPED, B.NUMPED, B.TIPPED, B.ITEPED, B.FLGEST
  FROM (SELECT 1 AS BUSCA, BSC.CODFIL, BSC.ID, BSC.FLGORI, BSC.FILPED, BSC.NUMPED, BSC.TIPPED, BSC.ITEPED,
               BSC.FLGEST
          FROM KV_CSC CSC
          JOIN KV_BSC BSC ON BSC.CODFIL = CSC.CODFIL AND BSC.ID = CSC.ID
         WHERE CSC.FILPED = :FILPED AND CSC.NUMPED = :NUMPED AND CSC.TIPPED = :TIPPED AND CSC.ITEPED = :ITEPED
           AND NVL(BSC.FLGEST, ' ') <> 'C'
        UNION ALL
        SELECT 2 AS BUSCA, BSC.CODFIL, BSC.ID, BSC.FLGORI, BSC.FILPED, BSC.NUMPED, BSC.TIPPED, BSC.ITEPED,
               BSC.FLGEST
          FROM KV_BSC BSC
         WHERE BSC.FILPED = :FILPED AND BSC.NUMPED = :NUMPED AND BSC.TIPPED = :TIPPED AND BSC.ITEPED = :ITEPED
           AND NVL(BSC.FLGEST, ' ') <> 'C') B
 ORDER BY B.BUSCA, B.CODFIL, B.ID
 LIMIT 1)");
    q.ParamByName("FILPED").SetAsString(CodFil);
    q.ParamByName("NUMPED").SetAsString(NumPed);
    q.ParamByName("TIPPED").SetAsString(TipPed);
    q.ParamByName("ITEPED").SetAsInteger(NumIte);
    q.Open();
    const bool achou = !q.IsEmpty();
    if (!achou)
        return ret;
    TRetChecaTinta m;
    // The values are copied out because the next statement runs on the same dataset, and closing
    // it drops the current row.
    m.CODFIL = Campo(q, "CODFIL");
    m.ID = q.FieldByName("ID").AsInteger();
    m.FLGORI = Campo(q, "FLGORI");
    m.FILPED = Campo(q, "FILPED");
    m.NUMPED = Campo(q, "NUMPED");
    m.TIPPED = Campo(q, "TIPPED");
    m.ITEPED = q.FieldByName("ITEPED").AsInteger();
    m.FLGEST = Campo(q, "FLGEST");
    q.Close();
    // The constant 0 as NUMITE puts the tint row ahead of the colourants of the same item. The
    // left join keeps a row whose product is not found, with an empty reference and description.
    q.SQL().SetText(R"(SELECT L.ITEPED, IPR.REFPRO, IPR.DESMAT
  FROM (SELECT BSC.ITEPED, 0 AS NUMITE, BSC.FILMAT, BSC.CODMAT, BSC.CODCOR, BSC.CODTAM
          FROM KV_BSC BSC
         WHERE BSC.CODFIL = :CODFIL AND BSC.ID = :ID
        UNION ALL
        SELECT CSC.ITEPED, CSC.NUMITE, CSC.FILMAT, CSC.CODMAT, CSC.CODCOR, CSC.CODTAM
          FROM KV_CSC CSC
         WHERE CSC.CODFIL = :CODFIL AND CSC.ID = :ID AND CSC.QTDITE > 0) L
  LEFT JOIN TV_IPR_FAST IPR ON IPR.FILMAT = L.FILMAT AND IPR.CODMAT = L.CODMAT AND IPR.CODCOR = L.CODCOR
                           AND IPR.CODTAM = L.CODTAM
 ORDER BY L.ITEPED, L.NUMITE)");
    q.ParamByName("CODFIL").SetAsString(m.CODFIL);
    q.ParamByName("ID").SetAsInteger(m.ID);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const std::string itePed = Campo(q, "ITEPED");
        pItens.Add(itePed);
        m.Produtos += PadLeft(itePed, 4) + ": " + PadLeft(Campo(q, "REFPRO"), 15) + " - " +
                      PadRight(Campo(q, "DESMAT"), 50) + "\r\n";
    }
    // Without any item listed the manufacturing counts as not found, although its key was read
    // above.
    if (pItens.Count() == 0)
        return ret;
    m.Encontrou = true;
    return m;
}

// Checks whether the row's lot covers the demand at its reserve branch; used after a new quantity
// and after a new reserve branch. When the conditions do not hold or no branch is chosen, nothing
// is refused and LOT_QTDEST receives the initial 0.
void TDocumentoPedix::VerificaEstoqueLote() {
    EscreveLogPedido("VerificaEstoqueLote", "1");
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    const TSessao& sessao = Sessao();
    double saldo = 0;
    bool recusada = false;
    // 1.
    if (!Trim(Texto(itens, "NUMLOT")).empty() && Texto(itens, "VALEST") == "T" && !sessao.VLDESTEXT &&
        sessao.VALIDA_ESTOQUE_PEDIX &&
        Texto(itens, "TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) &&
        Material(Texto(itens, "TIPPRO")) && sessao.SEMESTLOTE != 1 && !Trim(Texto(itens, "FILLOT")).empty() &&
        !Trim(Texto(itens, "SEQLOT")).empty()) {
        const std::string filRes = Texto(itens, "FILRES");
        if (Trim(filRes).empty()) {
            Tela().Informa("É necessário escolher a filial de reserva para realizar o cálculo do estoque.", "Aviso",
                           TTipoMensagem::Informacao);
        } else {
            const int codMul = itens.FieldByName("CODMUL").AsInteger();
            const std::string filLot = Texto(itens, "FILLOT"), seqLot = Texto(itens, "SEQLOT");
            saldo = ObtemSaldoLote(Dados().Conexao(), filRes, filLot, seqLot, codMul);
            // Passing the lot makes the sum take the other rows of the same lot as well as the
            // rows that have no lot yet, since those may still draw on it.
            const double necessario = QuantidadeOutrosItens(
                Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODCOR"), Texto(itens, "CODTAM"), filRes,
                codMul, itens.FieldByName("NUMITE").AsInteger(), Numero(itens, "QTDITE"), filLot, seqLot);
            if (R4(saldo - necessario) < 0) {
                const std::string pergunta =
                    codMul != 0 ? "Não existe estoque suficiente para esta quantidade neste lote em " +
                                      Texto(itens, "DESMUL") + ". Continuar?"
                                : std::string("Não existe estoque suficiente para esta quantidade neste lote. "
                                              "Continuar?");
                // Accepting the shortage keeps both the quantity and the lot; only a refusal leads
                // to the clearing below.
                recusada = Tela().Pergunta(pergunta, "Confirmação", TTipoMensagem::SimNao) != idYes;
            }
        }
    }
    if (!recusada) {
        // 2.
        Escreve(itens, "LOT_QTDEST", Variant(saldo));
    } else {
        // 3.
        Escreve(itens, "QTDITE", itens.FieldByName("AUX_QTDITE").Value());
        // The lot's fields are emptied together so that no part of it remains. LOT_PERABA in
        // particular would otherwise still act as the smallest discount in RegraPrecoItem and
        // widen the limit in RegraPlanoItem.
        for (const char* c : {"NUMLOT", "FLGPON", "FILLOT", "SEQLOT", "LOT_QTDEST", "LOT_FILFOR", "LOT_CODFOR",
                              "LOT_NOMFOR", "LOT_ULTNOM", "LOT_PERABA"})
            Escreve(itens, c, Variant::Null());
    }
    EscreveLogPedido("VerificaEstoqueLote", "2");
}
