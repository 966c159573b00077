// Tint formulas and manufacturings of the DAV screen: the manufacturing search of the tint machine and the formula
// search, and the items they add; the rows of KV_BSC and KV_CSC are linked to the items by the document.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TSaidaCodigoDesligada.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/dialogs/KVFSELFC.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUPosicaoEstoque.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFLCTIN.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "shared/base/KVUFuncoes.h"

#include <QLineEdit>

namespace {

using campos_linha::NumeroDaLinha;

// Gives an empty string for a closed dataset, an empty one or an unknown field, so callers can
// compare values without testing for a row first.
std::string Texto(TDataSet& pDados, const char* pCampo) {
    TField* f = pDados.Active() && !pDados.IsEmpty() ? pDados.FindField(pCampo) : nullptr;
    return f ? f->AsString() : std::string();
}

} // namespace

// Cuts a fixed-width line by starting column, counted from 1, and length. The columns touch: the
// price starts at 34 and takes 18, so the quantity starts at 52, and the last field ends at 82.
// Changing one width moves every start after it.
TfrmPedix::TRegSelfColor TfrmPedix::LeLinhaSelfColor(const std::string& pLinha) {
    auto campo = [&](int pInicio, int pTamanho) { return Trim(Copy(pLinha, pInicio, pTamanho)); };
    TRegSelfColor r;
    r.CODFIL = campo(1, 3);
    r.ID = campo(4, 10);
    r.REFPRO = campo(14, 20);
    r.PRECOV = StrToFloat(campo(34, 18));
    r.Quantidade = StrToFloat(campo(52, 18));
    r.FILPRE = campo(70, 3);
    r.CODPRE = campo(73, 5);
    const std::string numite = campo(78, 5);
    // A blank item number becomes 0 and is never given to StrToInt.
    r.NUMITE = numite.empty() ? 0 : StrToInt(numite);
    return r;
}

// Returns the text before the first semicolon and removes both from pLinha, so repeated calls walk
// along the line: "001;45;X" gives "001" and leaves "45;X". Without a semicolon the whole rest is
// returned and pLinha becomes empty; later calls then give empty strings, so a short line yields
// blank last fields.
std::string TfrmPedix::ProximoCampo(std::string& pLinha) {
    const std::string::size_type p = pLinha.find(';');
    std::string campo = pLinha.substr(0, p);
    pLinha = p == std::string::npos ? std::string() : pLinha.substr(p + 1);
    return campo;
}

bool TfrmPedix::SelecionaFabricacoesSelfColor(TStringList& pLinhas, const std::string& pFilial) {
    TfrmSelfColor pesquisa(this, &dmPedix().Conexao());
    return pesquisa.SelecionaFabricacoes(pLinhas, pFilial);
}

bool TfrmPedix::SelecionaTintas(TStringList& pReferencias, TStringList& pLinhas, TEnumTintometrico& pSistema,
                                const std::string& pQuantidade, const std::string& pFilPre,
                                const std::string& pCodPre) {
    return frmAchaTinta().SelecionaTintas(pReferencias, pLinhas, pSistema, pQuantidade, pFilPre, pCodPre);
}

// True means the search must stop and the user has already been told why; the caller adds no
// message of its own. The web store and bonus warnings may both appear, but of the later reasons
// only the first that applies is shown.
bool TfrmPedix::RecusaBuscaItem(bool pEcommerce) {
    TDataSet& itens = dmPedix().qr_Item;
    // a bonus DAV of the web store gets both warnings
    bool recusado = false;
    if (pEcommerce) {
        ExibeMensagem("Pedidos do e-commerce não podem ser alterados nesta tela.", "Aviso", TTipoMensagem::Aviso);
        recusado = true;
    }
    if (PedidoBonus) {
        ExibeMensagem("Pedidos de bônus não podem ser alterados.", "Aviso", TTipoMensagem::Aviso);
        recusado = true;
    }
    if (recusado)
        return true;
    // All four conditions are worked out when the table is built; the order of the rows decides
    // only which message wins. The quantity is rounded to 4 places, so 0.00004 still counts as a
    // row without quantity.
    const struct {
        bool Recusa;
        const char* Mensagem;
    } recusas[] = {
        {!Editavel, "Não é permitido alterar orçamento que contenha algum item Faturado/Vendido."},
        {DavImpresso, "Não é permitido alterar um item já impresso."},
        {Texto(itens, "FLGEST") == "C", "Não é permitido alterar um item cancelado."},
        {ArredondaValor(NumeroDaLinha(itens, "QTDITE"), 4) != 0, "Não é permitido alterar um item já inserido."},
    };
    for (const auto& r : recusas) {
        if (r.Recusa) {
            ExibeMensagem(r.Mensagem, "Aviso", TTipoMensagem::Aviso);
            return true;
        }
    }
    return false;
}

// Returns the warning text, or an empty string when there is nothing to warn about. It only builds
// the text: BtnSelfColorClick shows it and still saves the item.
std::string TfrmPedix::FaltaEstoqueItem() {
    TDataSet& itens = dmPedix().qr_Item;
    const std::string filMat = Texto(itens, "FILMAT"), codMat = Texto(itens, "CODMAT");
    const std::string codCor = Texto(itens, "CODCOR"), codTam = Texto(itens, "CODTAM");
    const bool componentes =
        AbreComponentesItem(filMat, codMat, true, Texto(itens, "SEQTIN"), Texto(itens, "FILTIN"), codTam, codCor);
    const bool externoSemLote = Texto(itens, "NUMFOR").empty() && Sessao().VLDESTEXT;
    // Three kinds of item skip the stock comparison: those with components, those of product type
    // "1", and those without NUMFOR while VLDESTEXT is on.
    if (componentes || externoSemLote || Texto(itens, "TIPPRO") == "1")
        return {};
    const int codMul = StrToIntDef(Texto(itens, "CODMUL"), 0);
    const double qtdItem = NumeroDaLinha(itens, "QTDITE");
    const double demandada = QuantidadeOutrosItens(filMat, codMat, codCor, codTam, Texto(itens, "FILRES"), codMul,
                                                   static_cast<int>(NumeroDaLinha(itens, "NUMITE")), qtdItem, "", "");
    const double disponivel = ObtemSaldoKit(dmPedix().SaldoKit(dmGeral().Db), filMat, codMat, false, Sessao().VLDESTEXT,
                                            Texto(itens, "TIPPED"), Texto(itens, "NUMPED"), Texto(itens, "CODFIL"),
                                            Texto(itens, "NUMFOR"), Texto(itens, "FILRES"), codTam, codMul, codCor);
    // With 10 available and 12.5 demanded the difference is -2.5, a shortage; -0.00003 rounds to 0
    // and passes. Even a real shortage is silent if the session does not validate stock, the
    // item's VALEST is not "T", it is sold on order, or it has no reservation branch.
    if (ArredondaValor(disponivel - demandada, 4) >= 0 || !Sessao().VALIDA_ESTOQUE_PEDIX ||
        Texto(itens, "VALEST") != "T" ||
        Texto(itens, "TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) ||
        Trim(Texto(itens, "FILRES")).empty())
        return {};
    return "Não existe estoque suficiente para Qtd. [" + FloatToStr(qtdItem) + "] no produto [" +
           Texto(itens, "DESMAT") + "]" + (codMul != 0 ? " em " + Texto(itens, "DESMUL") + "." : std::string("."));
}

// Adds one item for each manufacturing chosen, all within one transaction. RecusaBuscaItem runs
// before the search opens, so a refused DAV never gets as far as choosing.
void TfrmPedix::BtnSelfColorClick() {
    EscreveLogPedido("BtnSelfColorClick", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TDataSet& cab = dm.qr_Pedido;
    // 1.
    if (RecusaBuscaItem(PedidoComRdv))
        return;
    // 2.
    TSaidaCodigoDesligada desligada(SaidaCodigoDesligada);
    TStringList linhas;
    if (!SelecionaFabricacoesSelfColor(linhas, Obtem_FilRes(Texto(cab, "TIPENT"))) || linhas.Count() == 0)
        return;
    // 3.
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    TDbConnection& db = dm.Conexao();
    // A transaction is started, and later committed or rolled back, only if none was open. One
    // that was already open is left for its owner to end.
    const bool transacao = !db.InTransaction();
    if (transacao)
        db.StartTransaction();
    try {
        // 4.
        for (int i = 0; i < linhas.Count(); ++i) {
            const TRegSelfColor reg = LeLinhaSelfColor(linhas[i]);
            // The first line reuses the current row, which RecusaBuscaItem has just found to have
            // no quantity; a new row is appended only if there is none. Three lines on a blank row
            // therefore edit that row and append two more.
            if (i > 0 || (itens.IsEmpty() && itens.State() != dsInsert))
                itens.Append();
            else
                EnsureEditing(itens);
            // The DAV gets its number only when the first item really goes in, and before the
            // saves that need NUMPED. Clearing the flag keeps later lines from asking again.
            if (NumeroPendente) {
                PreencheNumPed();
                NumeroPendente = false;
            }
            IniciaItem();
            if (!AtualizaGridItens(reg.REFPRO, "", "", 0, 0, filPre, codPre, reg.Quantidade, false, 0, 0, 0, "", "", "",
                                   "", "", "", "", "")) {
                // A failure on the first line abandons the whole batch through the handler below;
                // on a later line only that one is skipped.
                if (i == 0)
                    throw Exception("Falha ao incluir a base.");
                continue;
            }
            const std::string falta = FaltaEstoqueItem();
            if (!falta.empty())
                ExibeMensagem(falta, "Aviso", TTipoMensagem::Aviso);
            GravaDavPreVenda("TfrmPedix.BtnSelfColorClick");
            // Comes after the save because the link is written with the item's number and the
            // DAV's key, read from the current row.
            GravaTinta(i > 0, reg.CODFIL, reg.NUMITE, static_cast<int>(NumeroDaLinha(itens, "NUMITE")),
                       Texto(itens, "TIPPED"), Texto(itens, "NUMPED"), Texto(itens, "CODFIL"), StrToInt(reg.ID));
        }
        // 5.
        if (!itens.IsEmpty()) {
            GravaDavPreVenda("TfrmPedix.BtnSelfColorClick");
            CalculaPlano();
        }
        // The state is asked again because the calls in between work with the same DAV and may
        // have ended the transaction.
        if (transacao && db.InTransaction())
            db.Commit();
        edReferencia->clear();
    } catch (const std::exception& e) {
        // 6.
        if (transacao && db.InTransaction())
            db.Rollback();
        ExibeMensagem(std::string("Erro ao incluir a fabricação SELFCOLOR no orçamento.\r\nO item de orçamento será "
                                  "excluído.\r\n") +
                          e.what(),
                      "Erro", TTipoMensagem::Erro);
        // The rollback acts on the database, while the failed row may still be in the grid's
        // dataset. The State test also covers a row that is still being inserted.
        if (itens.Active() && (itens.State() == dsInsert || !itens.IsEmpty()))
            RemoveItemEntrada(static_cast<int>(NumeroDaLinha(itens, "NUMITE")));
    }
    EscreveLogPedido("BtnSelfColorClick", "2");
}

// Every formula enters as the same standard product, ProdutoPadraoTinta, told apart by the
// description, price and weights from its line. Unlike BtnSelfColorClick, this method opens no
// transaction itself.
void TfrmPedix::btnInserirTintaClick() {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TDataSet& cab = dm.qr_Pedido;
    // 1.
    if (Trim(ProdutoPadraoTinta.REFPRO).empty()) {
        ExibeMensagem("O produto padrão para tinta não foi definido", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // 2.
    EscreveLogPedido("btnInserirTintaClick", "1");
    TStringList referencias, linhas;
    TEnumTintometrico sistema = TEnumTintometrico::TEnumTintometrico_Nenhum;
    if (!SelecionaTintas(referencias, linhas, sistema, "1", ConfigTexto("Preco", "FilialPreco"),
                         ConfigTexto("Preco", "CodigoPreco")) ||
        linhas.Count() == 0) {
        EscreveLogPedido("btnInserirTintaClick", "2");
        return;
    }
    // 3.
    const TEnumTintometrico sistemaDav =
        ObtemSistemaTintometrico(Texto(cab, "CODFIL"), Texto(cab, "NUMPED"), Texto(cab, "TIPPED"));
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    std::string recusadas;
    // 4.
    for (int i = 0; i < linhas.Count(); ++i) {
        itens.Append();
        std::string linha = linhas[i];
        // Each call consumes the next field, so these declarations must keep the order of the
        // line. Declarators run from left to right; passed directly as function arguments, the
        // calls would have no fixed order.
        const std::string codFil = ProximoCampo(linha), sequen = ProximoCampo(linha);
        const std::string desMat = ProximoCampo(linha), espMat = ProximoCampo(linha);
        std::string quantidade = Trim(ProximoCampo(linha));
        const std::string preco = ProximoCampo(linha), pesBru = ProximoCampo(linha), pesLiq = ProximoCampo(linha);
        // A DAV holds the tints of one system only, and Nenhum accepts whichever comes first.
        // Neither value changes inside the loop, so a selection is refused entirely or not at all.
        if (sistemaDav != TEnumTintometrico::TEnumTintometrico_Nenhum && sistemaDav != sistema) {
            recusadas += "- " + desMat + " " + espMat + "\r\n";
            // no empty row is left behind for a refused formula
            RemoveItemEntrada(0);
            continue;
        }
        if (NumeroPendente) {
            PreencheNumPed();
            NumeroPendente = false;
        }
        IniciaItem();
        // A blank or "0" quantity counts as one unit. The comparison is on text, before the
        // conversion.
        if (quantidade.empty() || quantidade == "0")
            quantidade = "1";
        auto numero = [](const std::string& t) { return Trim(t).empty() ? 0.0 : StrToFloat(Trim(t)); };
        const TProdutoPadraoTinta& p = ProdutoPadraoTinta;
        if (!AtualizaGridItens(p.REFPRO, p.FILMAT, p.CODMAT, StrToIntDef(p.CODCOR, 0), StrToIntDef(p.CODTAM, 0), filPre,
                               codPre, numero(quantidade), true, numero(preco), numero(pesBru), numero(pesLiq), desMat,
                               espMat, codFil, sequen, "", "", "", ""))
            continue;
        CalculaCalcFields();
        CalculeTotal();
        // The price is looked up again by the formula's own key and the price table in use, not
        // taken from the selected line.
        InsereProducaoTinta(ConsultaPrecoTinta(codFil, sequen, filPre, codPre));
    }
    // 5.
    if (!recusadas.empty())
        ExibeMensagem("As seguintes tintas selecionadas do " + TEnum::Tintometrico(sistema) +
                          " não foram inseridas pois já existem tintas do " + TEnum::Tintometrico(sistemaDav) +
                          " adicionadas: \r\n\r\n" + recusadas +
                          "\r\nDeverá ser feito um novo orçamento para utilizá-las.",
                      "Aviso", TTipoMensagem::Aviso);
    // 6.
    if (!itens.IsEmpty()) {
        // Runs once for the whole batch. It also runs when all formulas were refused, as long as
        // the DAV has items.
        CalculaPlano();
        GravaDavPreVenda("TfrmPedix.btnInserirTintaClick");
        CalculaImpostos();
        AplicaAtualizacoesTinta();
    }
    edReferencia->clear();
    EscreveLogPedido("btnInserirTintaClick", "2");
}
