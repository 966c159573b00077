// The DAV's save without a window: the save sequence (TGravacaoPedix) and its commit, the look-ups it asks, the
// supplier-order cancel of an item, the sale sequence number, the service-order tasks, and the rules of the save
// still built on the screen.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/RunWith.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/ItensGravados.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/LinhaItemPedido.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/ProximoNSU.h"
#include "sales/dav/Recusa.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/KVUUsuarios.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUFuncoesUniDAC.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using campos_linha::Escreve;
using campos_linha::R2;
using campos_linha::R4;
using verificacoes_pedix::Recusa;
using namespace itens_gravados;

// Quantities handed to the back office: a point as decimal separator.
TFormatSettings FormatoPonto() {
    // The separators are fixed here instead of taken from the station's regional settings, because
    // ChamaEncomenda splices the formatted number into the text of an SQL block. A comma there
    // would read as one more argument.
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = '\0';
    return fs;
}

// A flag column read as text: "T" or a true Boolean.
bool Verdadeiro(const std::string& pValor) {
    // "T" and "1" must match exactly, while "true" is accepted in any letter case. Any other text,
    // the empty one included, counts as false.
    return pValor == "T" || SameText(pValor, "true") || pValor == "1";
}

// The procedure's arguments: the four texts bound as parameters, then the item number and, for a quantity
// change, the quantity as written by the work list.
struct TEncomenda {
    // The field order is the order in which MarcaEncomendaItem joins the parts of its key, and
    // LeEncomenda fills the struct by position. A part added or moved in one place must move in
    // the others.
    std::string CodFil, FilPed, TipPed, NumPed, NumIte, Quantidade;
};

// Splits one work-list entry at its semicolons. "01;01;P;00000123;2" gives five parts and an empty
// Quantidade; the same text followed by ";3.5000" fills Quantidade too.
TEncomenda LeEncomenda(const std::string& pLinha) {
    std::vector<std::string> v;
    std::string resto = pLinha;
    // Each turn takes the text before the first semicolon and erases it with its separator, so two
    // semicolons in a row give an empty part and keep the later positions right.
    for (size_t p; (p = resto.find(';')) != std::string::npos; resto.erase(0, p + 1))
        v.push_back(resto.substr(0, p));
    // What remains after the last semicolon is a part of its own: the item number, or the quantity
    // in a six-part entry.
    v.push_back(resto);
    // Entries of PROCESSA_ENCOMENDA have only five parts. Resizing to six adds the empty quantity,
    // so that reading v[5] stays within the vector.
    v.resize(6);
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

// Runs one back-office procedure for one item on the connection of the save, so its effect is
// committed or rolled back with the DAV. With pQuantidade the entry must carry a quantity, because
// an empty one cannot be converted to a number.
void ChamaEncomenda(TDbConnection& pDb, const char* pProcedimento, const TEncomenda& e, bool pQuantidade) {
    // The item number goes into the SQL text itself and not into a parameter. The trip through
    // StrToInt and back lets nothing but an integer reach the text, and turns "007" into "7".
    std::string argumentos = ":CODFIL, :FILPED, :TIPPED, :NUMPED, " + IntToStr(StrToInt(e.NumIte));
    // The quantity is read and written with the same point format that MarcaEncomendaItem used, so
    // "2.5000" arrives as 2.5000 whatever the station's decimal separator is.
    if (pQuantidade)
        argumentos += ", " + FormatFloat("0.0000", StrToFloat(e.Quantidade, FormatoPonto()), FormatoPonto());
    TDbQuery q(&pDb);
    // The four texts are named as parameters inside the block built here, so the text must be set
    // before the ParamByName calls below can find them.
    q.SQL().SetText(vendalo::BlocoProcedimentoSQL(vendalo::IdentificadorBanco(pProcedimento), argumentos));
    q.ParamByName("CODFIL").SetAsString(e.CodFil);
    q.ParamByName("FILPED").SetAsString(e.FilPed);
    q.ParamByName("TIPPED").SetAsString(e.TipPed);
    q.ParamByName("NUMPED").SetAsString(e.NumPed);
    q.ExecSQL();
}

// The save of the DAV over its document: what its steps share (the datasets, the DAV's key, the dialog's answers,
// helpers over the items) and the steps, in their order; each says in its comment which steps of the sequence it
// holds. It asks its questions and dialogs of the document's screen.
class TGravacaoPedix {
public:
    // Only references are kept: the document, its screen and its data module must outlive this
    // object. GravaPedido ensures this by creating it as a local variable for one save.
    explicit TGravacaoPedix(TDocumentoPedix& pDocumento)
        : doc(pDocumento), vista(pDocumento.Tela()), dm(pDocumento.Dados()), cab(dm.qr_Pedido), itens(dm.qr_Item),
          db(dm.Conexao()), s(Sessao()) {}

    // 1. to 36.; the caller commits (37.) or rolls back.
    void Grava() {
        // The order matters because the steps hand results on through the fields.
        // ConfereItensAbertos sets apenasOrcamento for ConfereSerie, ConfereSerie sets televendas
        // for ConfereItensGravacao, and PedeAutorizacao sets resultado for AplicaAutorizacao. The
        // transaction is opened in ValidaTabelaECliente, so the database writes of the later steps
        // fall inside it.
        AplicaSugestoesEPromocoes();
        ValidaTabelaECliente();
        AjustaTiposEntrega();
        ConfereItensAbertos();
        ConfereQuantidades();
        ConfereSerie();
        DefineReserva();
        PedeAutorizacao();
        AplicaAutorizacao();
        ConfereIndicadorEServicos();
        GravaTudo();
    }
    // What the screen's work after the commit needs.
    TResultadoGravacao Resultado() const { return {codfil, tipped, numped, resultado, remota, enviaTintas, faturado}; }
    // Logs the step number under the name "GravaOrcamento". GravaPedido calls it as well for the
    // steps around the commit, so the last number in the log shows how far a failed save came.
    void passo(const char* pPasso) { doc.EscreveLogPedido("GravaOrcamento", pPasso); }

private:
    TDocumentoPedix& doc;
    TTelaPedix& vista;
    TdmPedix& dm;
    // Short names for the header and item datasets of the data module, not copies. What a step
    // writes through them is seen at once by the later steps and by the document's own methods.
    TDataSet &cab, &itens;
    TDbConnection& db;
    TSessao& s;
    // Each flag starts false and is set by one step for a later one or for the caller. The flag
    // televendas is read from the header column TELEVE, while DefineReserva asks the document's
    // own Televendas.
    bool remota = false, enviaTintas = false, faturado = false, apenasOrcamento = false, televendas = false;
    // The answer of the authorisation dialog: 1 lets its remote request and tint queue choices
    // count, 2 stops the save without a message, 3 gives the DAV up.
    int resultado = 0;
    // The DAV's key as read in step 2. It is empty before that, so no earlier step may use it.
    std::string codfil, tipped, numped;
    // Work lists filled per item in step 25 and run in step 31, once the items are written. The
    // first has a five-part key per marked item, the second adds the new quantity.
    std::vector<std::string> encomendas, alteracoes;

    std::string cfg(const char* pCampo) const { return TDocumentoPedix::Campo(dm.qr_CFG, pCampo); }
    std::string item(const char* pCampo) const { return TDocumentoPedix::Campo(itens, pCampo); }
    std::string cabecalho(const char* pCampo) const { return TDocumentoPedix::Campo(cab, pCampo); }
    std::string tipoItem() const { return item("TIPENT"); }
    // An empty DAV answers false, not true, so a rule of the kind "all items are collected by the
    // customer" does not change the header of a DAV without items. After the first failure f is
    // not called again.
    bool todosItens(const std::function<bool()>& f) {
        bool todos = !itens.IsEmpty();
        PercorreLinhas(itens, [&](int) { todos = todos && f(); });
        return todos;
    }
    // Answers false for an empty DAV. Once one row matched, f is no longer called, so it must be a
    // plain question without effects the caller relies on.
    bool algumItem(const std::function<bool()>& f) {
        bool algum = false;
        PercorreLinhas(itens, [&](int) { algum = algum || f(); });
        return algum;
    }
    // Runs f on each item row and posts what f changed, then returns to the row that was current.
    // A bare return inside f skips only the rest of that row's work; the post still happens.
    void paraCadaItem(const std::function<void()>& f) {
        TControlesDesligados desligados(itens);
        // The row is remembered by item number and not by position, because a post may reorder the
        // rows. An empty dataset has no number to read, hence the null.
        const Variant atual = itens.IsEmpty() ? Variant::Null() : itens.FieldByName("NUMITE").Value();
        for (itens.First(); !itens.Eof(); itens.Next()) {
            f();
            if (IsEditing(itens))
                itens.Post();
        }
        if (!atual.IsClear())
            itens.Locate("NUMITE", atual);
    }

    void AplicaSugestoesEPromocoes();
    void ValidaTabelaECliente();
    void AjustaTiposEntrega();
    void ConfereItensAbertos();
    void ConfereQuantidades();
    void ConfereSerie();
    void DefineReserva();
    void PedeAutorizacao();
    void AplicaAutorizacao();
    void ConfereIndicadorEServicos();
    void GravaTudo();
    void GravaSoEntrega();
    void ConfereItensGravacao();
    void MarcaEncomendaItem(const std::string& ordite);
    void DesmarcaEncomendaItem(const std::string& ordite, bool cabecalhoAtivo);
    void ConfereReservaELoteItem(const std::string& ordite, bool enviarEntrega);
    void GravaCabecalhoEItens();
    void GravaComplementos();
};

// 1. Product suggestions and the minimum-quantity promotions.
void TGravacaoPedix::AplicaSugestoesEPromocoes() {
    // Suggestions are offered during the save only with setting value 2 and when there is one to
    // offer. A setting that is blank or not a number counts as 0 and skips them.
    if (StrToIntDef(cfg("TIPSUGPRO"), 0) == 2 && doc.ExisteSugestao(0)) {
        const Variant atual = itens.IsEmpty() ? Variant::Null() : itens.FieldByName("NUMITE").Value();
        TControlesDesligados congelada(itens);
        ComFim(
            [&] {
                // SugereProdutos raises SugestaoIncluida when it added something. Only then are
                // the calculation steps for included suggestions run, as the totals are otherwise
                // unchanged.
                doc.SugereProdutos(0);
                if (doc.SugestaoIncluida)
                    doc.ExecutaParte(TGatilhoCalculo::GravaOrcamento, TCondicaoPasso::SugestaoIncluida,
                                     "GravaOrcamento");
            },
            [&] {
                if (!atual.IsClear() && itens.Active())
                    itens.Locate("NUMITE", atual);
                // Cleared at the end of the block so that a suggestion accepted in this save does
                // not count as included in the next one.
                doc.SugestaoIncluida = false;
            });
    }
    TDataSet& sav = dm.qr_SrvAdicionais;
    // Runs the calculation chain of the save. The first function applies the minimum-quantity
    // promotion where the chain calls for it, the second answers the conditions under which a step
    // runs.
    doc.ExecutaCadeia(
        TGatilhoCalculo::GravaOrcamento, "GravaOrcamento",
        [this](TPassoCalculo) { doc.Aplica_PromocaoQuantidadeMinima(); },
        [&](TCondicaoPasso pSe) {
            // Steps that depend on additional services run only when that dataset is open and has
            // changes not yet written. Of the other conditions, only AposSugestoes is answered
            // with true.
            if (pSe == TCondicaoPasso::ServicosPendentes)
                return sav.Active() && sav.UpdatesPending();
            return pSe == TCondicaoPasso::AposSugestoes;
        });
}

// 2. The transaction, the service-order rules, the price table against the customer.
void TGravacaoPedix::ValidaTabelaECliente() {
    // 2.
    passo("2");
    // A transaction already open is joined instead of nested. GravaPedido then ends that same
    // transaction with its commit or rollback, earlier writes in it included.
    if (!db.InTransaction())
        db.StartTransaction();
    // The key is copied out of the header here because the later statements, the tint look-ups and
    // the result handed to the screen all use it.
    codfil = cabecalho("CODFIL");
    tipped = cabecalho("TIPPED");
    numped = cabecalho("NUMPED");
    if (!doc.NovoPedido && doc.TipoEscolhido == "S")
        Recusa("Não é permitido editar uma Ordem de Serviço.");
    if (!s.Permitido(Permissao::ConcluirItemOS) && item("CONCLU") == "T")
        Recusa("Para concluir uma ordem de serviço, deve-se ter a permissão 218 - Concluir item de OS.");
    {
        // TabelaUtilizada fills the branch and code of the price table in use, and VerificaVarejo
        // turns them into its VAREJO value. Without a table the value stays empty and none of the
        // refusals below applies.
        std::string filpre, codpre, varejo;
        doc.TabelaUtilizada(filpre, codpre);
        doc.VerificaVarejo(filpre, codpre, varejo);
        // The customer is read again for the header's current key, since it may have changed on
        // the screen. The dataset stays open: step 12 takes the customer's document number from
        // it.
        TDbDataSet& cli = dm.qr_Cliente;
        cli.Close();
        cli.ParamByName("FILPAR").SetAsString(cabecalho("FILCLI"));
        cli.ParamByName("CODPAR").SetAsString(cabecalho("CODCLI"));
        cli.Open();
        // FLGTIP "0" marks a natural person. The wholesale and resale tables are both closed to
        // one; the resale table is also closed to a customer flagged ISENTO.
        const bool pessoa = TDocumentoPedix::Campo(cli, "FLGTIP") == "0";
        const bool isento = Verdadeiro(TDocumentoPedix::Campo(cli, "ISENTO"));
        std::string recusa;
        if (varejo == "1" && pessoa)
            recusa = "Tabela de atacado não pode ser utilizada para pessoa física.";
        else if (varejo == "3" && pessoa)
            recusa = "Tabela de Revenda não pode ser utilizada para pessoa física.";
        else if (varejo == "3" && isento)
            recusa = "Tabela de Revenda só pode ser utilizada para pessoa jurídica contribuinte.\r\n"
                     "(Cadastro de Parceiros -> Identificação -> Revenda - Contribuinte do ICMS)";
        // The page and the focus are set before Recusa, which ends the step. In the other order
        // the user would get the message without being taken to the field.
        if (!recusa.empty()) {
            vista.MostraPagina(TPaginaPedix::Dados);
            vista.Foca(TCampoPedix::Cliente);
            Recusa(recusa);
        }
    }
    vista.MostraPagina(TPaginaPedix::Destino);
}

// 3. and 4. The delivery kinds of the header and the items.
void TGravacaoPedix::AjustaTiposEntrega() {
    // 3. and 4.
    if (s.PAPHOTO) {
        if (!itens.IsEmpty() && R4(itens.FieldByName("QTDORI").AsFloat()) == 0)
            Escreve(itens, "QTDORI", itens.FieldByName("QTDITE").Value());
        // In this mode an unfinished item whose TIPPRO is not "0" can only be a quote, so its
        // delivery kind is forced, and the header follows at the first such item.
        paraCadaItem([&] {
            if (tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) && item("TIPPRO") != "0" &&
                item("CONCLU") == "F") {
                Escreve(itens, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
                if (cabecalho("TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento))
                    Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
            }
        });
        // True when no item has CONCLU "F", which includes a DAV without items. With items "T",
        // "T", "F" it is false and the quote kind is kept; with "T", "T", "T" the real delivery
        // kind is restored below.
        const bool concluidos = !algumItem([&] { return item("CONCLU") == "F"; });
        // Covers items that already were quote-only before the pass above and therefore did not
        // touch the header there.
        if (!concluidos &&
            algumItem([&] { return tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento); }))
            Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
        passo("3");
        if (concluidos) {
            // The station's default delivery kind. Text that is blank or not a number becomes "0",
            // so the items below always receive a numeric code.
            const std::string padrao = IntToStr(StrToIntDef(Trim(ConfigTexto("Config", "Transportadora")), 0));
            // Once everything is concluded, the quote kind no longer fits. Only the items that
            // still have it get the default; a kind chosen by hand stays.
            paraCadaItem([&] {
                if (tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento))
                    Escreve(itens, "TIPENT", padrao);
            });
            if (cabecalho("TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento))
                Escreve(cab, "TIPENT", padrao);
        }
    } else {
        passo("4");
        // The header takes a kind only when each item has it. With one item collected at the store
        // and one at the depot neither test holds, and the header keeps what it had.
        if (todosItens([&] { return tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva); }))
            Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva));
        else if (todosItens([&] { return tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito); }))
            Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito));
    }
}

// 5. The open items: delivery kinds, categories, instalments, supervisor permissions.
void TGravacaoPedix::ConfereItensAbertos() {
    // 5. Over the items that are not cancelled.
    apenasOrcamento = false;
    {
        // Cancelled items do not count in the checks of this step, so a cancelled quote-only item
        // does not block a DAV whose other items are delivered.
        const auto aberto = [&] { return item("FLGEST") != "C"; };
        // Outside the PAPHOTO mode quote-only items may not be mixed with delivered ones. Two
        // passes are needed: one finds an open quote-only item, the other an open item with a kind
        // in the delivered range.
        if (!s.PAPHOTO && algumItem([&] {
                return aberto() && tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento);
            }) &&
            algumItem([&] {
                // The range test compares codes as text, so it relies on the codes sorting as text
                // in the same order as the delivery kinds.
                return aberto() && tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
                       tipoItem() >= CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva) &&
                       tipoItem() <= CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda);
            }))
            Recusa("O tipo de entrega deve ser exclusivamente \"Não entrega (Apenas orçamento)\" ou demais "
                   "tipos de entrega!");
        // Kept for step 10, which spreads the quote kind to the header and the items. The refusal
        // above has already ruled out a mix with delivered kinds outside the PAPHOTO mode.
        apenasOrcamento = algumItem(
            [&] { return aberto() && tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento); });
        if (!itens.IsEmpty())
            EnsureEditing(itens);
        doc.ProdutosDuracao.clear();
        doc.CalculaPlano();
        doc.CheckPedido();
        TDataSet& tabelas = dm.qr_TabPre;
        // The categories are checked only when the current row of the price tables is the one the
        // header names. On any other row the comparison would judge the wrong table.
        if (tabelas.Active() && !tabelas.IsEmpty() &&
            TDocumentoPedix::Campo(tabelas, "CODFIL") == cabecalho("FILPRE") &&
            TDocumentoPedix::Campo(tabelas, "CODPRE") == cabecalho("CODPRE")) {
            for (int i = 1; i <= 3; ++i) {
                // Each of the three categories of the table is compared with the header's field of
                // the same number. An empty one sets no limit: CATEG1 empty and CATEG2 "B" require
                // only that TPRCT2 is "B".
                const std::string c = TDocumentoPedix::Campo(tabelas, ("CATEG" + IntToStr(i)).c_str());
                if (!c.empty() && c != cabecalho(("TPRCT" + IntToStr(i)).c_str()))
                    Recusa("A tabela de preços " + TDocumentoPedix::Campo(tabelas, "DESPRE") +
                           " selecionada, não pode ser usada para esta categoria de cliente. Verifique.");
            }
        }
        // The payment plan follows the same three-category rule against PLACT1 to PLACT3.
        // PlanoDoPedido may return null, and then there is nothing to check.
        if (TDataSet* plano = doc.PlanoDoPedido())
            for (int i = 1; i <= 3; ++i) {
                const std::string c = TDocumentoPedix::Campo(*plano, ("CATEG" + IntToStr(i)).c_str());
                if (!c.empty() && c != cabecalho(("PLACT" + IntToStr(i)).c_str()))
                    Recusa("O plano de pagamento " + TDocumentoPedix::Campo(*plano, "DESPGT") +
                           " selecionado, não pode ser usado para esta categoria de cliente. Verifique.");
            }
        if (doc.TabelaPrecoVisivel && doc.TabelaPrecoMostrada.empty())
            Recusa("Informe a Tabela de Preços.");
        // The instalments are compared with the total only for an editable DAV without services.
        // Both sides pass through R2, so the comparison is not made on the raw floating-point
        // sums.
        if (!doc.UsaServicos && doc.Editavel) {
            TSomaParcelas somas;
            doc.SomaParcelas(somas);
            if (R2(somas.ValorParcelas) != R2(cab.FieldByName("VLRTOT").AsFloat()))
                Recusa("Valor do Parcelamento difere do Total de Itens + Frete + Desconto/Acréscimo.");
        }
        // Asks on the screen for someone with the permission to authorise. A denial stops the save
        // with an empty message, since the user has just answered that dialog.
        const auto supervisor = [this](int pPermissao) {
            if (!vista.AutorizaPermissao(pPermissao))
                Recusa("");
        };
        // Branch and code are joined and compared with the pair held in Precos. The permission
        // matters only when the header's table differs from it, and a user who has it is not
        // asked.
        if (cabecalho("FILPRE") + cabecalho("CODPRE") != doc.Precos.FilialPrecoTela + doc.Precos.CodigoPrecoTela &&
            !s.Permitido(Permissao::AlterarTabelaPreco))
            supervisor(Permissao::AlterarTabelaPreco);
        if (algumItem([&] { return aberto() && item("CONTRO") == "T"; }) &&
            !s.Permitido(Permissao::VenderProdutoControlado))
            supervisor(Permissao::VenderProdutoControlado);
    }
    passo("5");
}

// 6. and 7. The typed total quantity against the items.
void TGravacaoPedix::ConfereQuantidades() {
    // 6. and 7.
    if (doc.Precos.ExigeQuantidadeGravacao) {
        // An empty field is refused apart from a wrong one, so the user learns whether the
        // quantity is missing or does not match.
        if (Trim(doc.QuantidadeTotalDigitada).empty()) {
            vista.MostraPagina(TPaginaPedix::Outros);
            vista.Foca(TCampoPedix::QuantidadeTotal);
            Recusa("Informe a quantidade total de itens do Orçamento.");
        }
        passo("6");
        // Cancelled items are left out of the sum. Items of 2, 3 and a cancelled 5 require a typed
        // total of 5, not 10.
        double soma = 0;
        PercorreLinhas(itens, [&](int) {
            if (item("FLGEST") != "C")
                soma += itens.FieldByName("QTDITE").AsFloat();
        });
        passo("7");
        // Typed text that is not a number counts as -1, which does not match an ordinary sum such
        // as 5, so it ends in the same refusal instead of a conversion error.
        if (R4(StrToFloatDef(doc.QuantidadeTotalDigitada, -1)) != R4(soma)) {
            vista.MostraPagina(TPaginaPedix::Outros);
            vista.Foca(TCampoPedix::QuantidadeTotal);
            Recusa("A quantidade total de itens do Orçamento não confere.");
        }
    }
}

// 8. to 12. The series and document model against the delivery kinds and the customer.
void TGravacaoPedix::ConfereSerie() {
    // 8. and 9.
    passo("8");
    // The flag is true when the setting is "F", that is, when store delivery is not allowed with
    // these series. Read it as "delivery demands another series", not as "delivery allowed".
    const bool entregaCF = cfg("ENTREGA_CF") == "F";
    televendas = cabecalho("TELEVE") == "T";
    // Future delivery and sale to order always demand another series. Store delivery does so only
    // for a tele-sale or under the setting above.
    const auto exigeOutraSerie = [&](const std::string& t) {
        return t == CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) ||
               t == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) ||
               (t == CodigoEntrega(TEnumTipoEntregaItemOrc::teLojaEntrega) && (televendas || entregaCF));
    };
    // The scan stops at the first item that sets either mark, so the marks describe that item and
    // not the whole DAV. The depot mark also needs its own blocking setting.
    bool marcaSerie = false, marcaDeposito = false;
    for (int n = 1; n <= itens.RecordCount() && !marcaSerie && !marcaDeposito; ++n)
        itens.ReadRecord(n, [&] {
            marcaSerie = exigeOutraSerie(tipoItem());
            marcaDeposito = !marcaSerie && tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito) &&
                            cfg("BLQ_CF_RETIRA_DEPOSITO") == "T";
        });
    passo("9");
    // The header's kind counts as well, even when no item was marked. If the scan found a depot
    // item, both marks are now set and the series message of step 11 takes precedence.
    if (exigeOutraSerie(cabecalho("TIPENT")))
        marcaSerie = true;

    // 10.
    passo("10");
    // A single open quote-only item makes the whole DAV a quote. The pass covers cancelled items
    // too, because paraCadaItem does not filter. It runs after the marks above were taken, so step
    // 11 still judges the kinds as they were before.
    if (!s.PAPHOTO && apenasOrcamento) {
        paraCadaItem([&] { Escreve(itens, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento)); });
        Escreve(cab, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
    }

    // 11.
    passo("11");
    const std::string modelo = Trim(cabecalho("MODNOT"));
    // A mark alone refuses nothing: the series must be "CF" or the document model 65 or 59. With
    // any other series the same delivery kinds pass.
    if ((marcaSerie || marcaDeposito) && (Trim(cabecalho("CODSER")) == "CF" || modelo == "65" || modelo == "59")) {
        vista.MostraPagina(TPaginaPedix::Outros);
        vista.Foca(TCampoPedix::Serie);
        if (marcaSerie)
            Recusa("Série: \"CF/CF-e/SAT\" inválida para os seguintes tipos de entrega:\r\n"
                   "- Loja Entrega com Televendas \r\n- Venda Sob Encomenda\r\n- Entrega Futura\r\n\r\n"
                   "Loja Entrega sem Televendas pode ser habilitada mediante configuração \"Permite Entrega p/ "
                   "CF, NFCe ou SAT?\", localizada no Korvel Config em:\r\nVenda >>> Checkout >>> Geral (guia "
                   "Opções)");
        // Reached only when the depot mark stands alone, since the message above ends the step.
        // The list of kinds or the entry may be missing, and then the message goes out without the
        // description.
        const TTipoEntrega* deposito =
            doc.TiposEntrega ? doc.TiposEntrega->Localiza(CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito))
                             : nullptr;
        Recusa("Não é permitido utilizar a Série \"CF/CF-e/SAT\" em item com tipo de entrega: \r\n - " +
               (deposito ? deposito->Descricao : std::string()));
    }

    // 12.
    passo("12");
    // Model 1 needs an identified customer: both halves of the key filled, not the store's default
    // consumer, and at least one of NUMDOC and DOCVIN present in the record opened in step 2.
    if (modelo == "1") {
        const std::string cliente = Trim(cabecalho("FILCLI") + cabecalho("CODCLI"));
        const bool documento = !TDocumentoPedix::Campo(dm.qr_Cliente, "NUMDOC").empty() ||
                               !TDocumentoPedix::Campo(dm.qr_Cliente, "DOCVIN").empty();
        if (cabecalho("FILCLI").empty() || cabecalho("CODCLI").empty() ||
            cliente == Trim(cfg("VC_FILCLI") + cfg("VC_CODCLI")) || !documento) {
            vista.MostraPagina(TPaginaPedix::Dados);
            vista.Foca(TCampoPedix::Cliente);
            Recusa("Para notas com série de modelo \"1\" deve-se informar um cliente com CPF válido e diferente "
                   "de venda ao consumidor.");
        }
    }
}

// 13. The advance payment and the reservation mark.
void TGravacaoPedix::DefineReserva() {
    // 13.
    passo("13");
    // In this mode the advance may equal the down payment but not exceed it: 100 against a SINAL
    // of 100 passes, 120 against 100 is refused.
    if (s.PAPHOTO && R4(cab.FieldByName("VLRADI").AsFloat()) > R4(cab.FieldByName("SINAL").AsFloat())) {
        vista.MostraPagina(TPaginaPedix::Dados);
        vista.Foca(TCampoPedix::Adiantamento);
        Recusa("O valor do adiantamento não pode ser maior que o valor da entrada.");
    }
    {
        // The header's own mark survives only when the station has SempreReserva on and the quote
        // exception does not apply. In both other cases it is cleared.
        std::string reservado = cabecalho("ESTA_RESERVADO");
        if (!ConfigLogico("Config", "SempreReserva"))
            reservado = "F";
        else if (cabecalho("TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
                 ConfigLogico("Config", "SempreReservaExcetoApenasOrcamento"))
            reservado = "F";
        // Tested last, so it overrides the settings above. A tele-sale is marked reserved even
        // with SempreReserva off, unless the header is a sale to order.
        if (doc.Televendas && cabecalho("TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda))
            reservado = "T";
        Escreve(cab, "ESTA_RESERVADO", reservado);
    }
}

// 14. The authorisation dialog.
void TGravacaoPedix::PedeAutorizacao() {
    // 14.
    passo("14");
    // Overdue instalments block only an editable DAV whose FLGECO is null. One that has a value
    // there may be saved with past due dates.
    if (!doc.ParcelasEmDia() && doc.Editavel && cab.FieldByName("FLGECO").IsNull())
        Recusa("Há parcelas com data de vencimento menor que a data atual. Verifique!");
    // The first look-up leaves cancelled items out, so the print question is asked only for tint
    // that is still being sold. The branch below repeats it with cancelled items, to fill
    // ImprimeTinta for the dialog without asking.
    doc.ImprimeTinta = doc.PossuiItemTinta(codfil, numped, tipped, 0, true);
    if (doc.ImprimeTinta) {
        // The question is skipped when option 15 is already chosen, which is the same option a
        // "yes" sets, and for a DAV that cannot be edited.
        if (doc.OpcaoSalvar != 15 && doc.Editavel &&
            vista.Pergunta("DAV/Pré-Venda possui produtos Tinta, deseja imprimir a Ordem de Tingimento?", "Aviso",
                           TTipoMensagem::SimNao) == idYes) {
            doc.OpcaoSalvar = 15;
            doc.TipoImpressao = 1;
        }
    } else
        doc.ImprimeTinta = doc.PossuiItemTinta(codfil, numped, tipped, 0, false);
    // The dialog gets plain values and answers with plain values, so it has no need to read the
    // datasets of the save.
    TPedidoAutorizacao pedido;
    pedido.PodeGravar = doc.Editavel;
    pedido.NovoPedido = doc.NovoPedido;
    pedido.ImprimeTinta = doc.ImprimeTinta;
    pedido.TintasNaFila = doc.TintasNaFila;
    TRespostaAutorizacao resposta;
    try {
        resposta = vista.PedeAutorizacao(pedido);
    } catch (...) {
        // When the dialog fails, the header is put back to the open state "A" before the error
        // goes on. The rollback would not undo a value written to the dataset in memory.
        Escreve(cab, "FLGEST", "A");
        throw;
    }
    resultado = resposta.Resultado;
    // A remote request counts only together with answer 1. With 2 or 3 the flag stays false,
    // whatever was ticked in the dialog.
    if (resultado == 1 && resposta.SolicitacaoRemota)
        remota = true;
    if (resultado == 1 && resposta.EnviarTintasFila)
        enviaTintas = true;
    doc.ReservaEscolhida = resposta.ReservaSolicitada;
    // Answer 3 marks the header "X", which AplicaAutorizacao reads as giving up. Any other answer
    // sets "A", also for 2, where the next step stops the save.
    Escreve(cab, "FLGEST", resultado == 3 ? "X" : "A");
}

// 15. to 18. The reservation or the giving up the dialog decided, and the lost sale.
void TGravacaoPedix::AplicaAutorizacao() {
    // 15. and 16.
    passo("15");
    // The user closed the dialog without saving. The empty refusal leaves through the same path as
    // an error, so GravaPedido rolls back what step 2 opened.
    if (resultado == 2)
        Recusa("");
    const bool desistencia = cabecalho("FLGEST") == "X";
    if (doc.ReservaEscolhida || desistencia) {
        // Items in state "C" or "E" are left as they are, both by the reservation and by the
        // giving up.
        paraCadaItem([&] {
            if (item("FLGEST") == "C" || item("FLGEST") == "E")
                return;
            // Future delivery and sale to order are not reserved here. Step 28 would refuse a
            // reserved item of those kinds when ENVIAR_ENTREGA is on and the item is not marked as
            // an order.
            if (doc.ReservaEscolhida && tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) &&
                tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda))
                Escreve(itens, "FLGEST", "R");
            // Written after the reservation, so "C" wins when both apply. An item in a closed load
            // is not cancelled, even though the rest of the DAV is given up.
            if (desistencia &&
                !doc.ItemEmCargaFechada(numped, tipped, codfil, itens.FieldByName("NUMITE").AsInteger())) {
                Escreve(itens, "FLGEST", "C");
                Escreve(itens, "DUMMY", "B");
            }
            Escreve(itens, "NOVO_ITEM", "F");
        });
        passo("16");
    }
    // Without a reservation from the dialog, the state of each item follows the RESERV flag found
    // for its CODRGC. This also reaches the items of a closed load that the giving up above left
    // alone.
    if (!doc.ReservaEscolhida) {
        TDbDataSet& rxf = dm.qr_RXF;
        paraCadaItem([&] {
            // Cancelled and "E" items keep their state, and so does a reserved item whose PROMOC
            // is not "N". A reserved item with PROMOC "N" is judged again and may return to "A".
            const std::string estado = item("FLGEST");
            if (estado == "C" || estado == "E" || (estado == "R" && item("PROMOC") != "N"))
                return;
            rxf.Close();
            // The parameters change with every item, so the query is closed and reopened for each
            // row. The branch is the document's FilialPedido, not the item's.
            rxf.ParamByName("CODFIL").SetAsString(doc.FilialPedido);
            rxf.ParamByName("CODRGC").SetAsInteger(StrToIntDef(item("CODRGC"), 0));
            rxf.Open();
            Escreve(itens, "FLGEST", TDocumentoPedix::Campo(rxf, "RESERV") == "T" ? "R" : "A");
            rxf.Close();
        });
    }
    if (desistencia)
        doc.CancelaTodosSrvAdicionais();

    // 17. and 18.
    passo("17");
    // The lost-sale dialog is shown only for APRCLI "2" or answer 3. Closing it without confirming
    // stops the save, because step 33 would record the lost sale.
    if ((cabecalho("APRCLI") == "2" || resultado == 3) && !vista.MostraVendasPerdidas())
        Recusa("");
    passo("18");
}

// 19. to 22. The copied DAV, the referrer, the service values, the customer relations.
void TGravacaoPedix::ConfereIndicadorEServicos() {
    // 19.
    passo("19");
    // Rows of KV_RDV that hang on the DAV this one was copied from are moved to the new number.
    // Only NUMPED changes. It runs inside the save's transaction, so a refusal in a later step
    // undoes it.
    if (Verdadeiro(cabecalho("COPIADO"))) {
        TDbQuery q(&db);
        q.SQL().SetText("UPDATE KV_RDV SET NUMPED = :NUMPED WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED"
                        " AND NUMPED = :ORIGEM");
        q.ParamByName("NUMPED").SetAsString(TDocumentoPedix::FormataNumPed(numped));
        q.ParamByName("CODFIL").SetAsString(cabecalho("CODFIL_COPIADO"));
        q.ParamByName("TIPPED").SetAsString(cabecalho("TIPPED_COPIADO"));
        q.ParamByName("ORIGEM").SetAsString(cabecalho("NUMPED_COPIADO"));
        q.ExecSQL();
    }

    // 20.
    passo("20");
    // The referrer is optional, but branch and code go together: both empty or both filled pass.
    // With only one filled, the focus goes to the empty one.
    const bool filGui = !Trim(cabecalho("FILGUI")).empty(), codGui = !Trim(cabecalho("CODGUI")).empty();
    if (filGui != codGui) {
        vista.MostraPagina(TPaginaPedix::Dados);
        vista.Foca(filGui ? TCampoPedix::CodigoIndicador : TCampoPedix::FilialIndicador);
        Recusa(filGui ? "O orçamento não pode ser concluído porque o código do indicador não está preenchido."
                      : "O orçamento não pode ser concluído porque a filial do indicador não está preenchida.");
    }

    // 21.
    passo("21");
    // Looks over all additional services before refusing, and treats zero and negative values
    // alike. A dataset that is not open means there are no services to check.
    if (TDataSet& sav = dm.qr_SrvAdicionais; sav.Active()) {
        bool semValor = false;
        PercorreLinhas(sav, [&](int) { semValor = semValor || R4(sav.FieldByName("VALSAD").AsFloat()) <= 0; });
        if (semValor)
            Recusa("Há serviços adicionais sem valor total. Verifique!");
    }

    // 22.
    passo("22");
    // The relatives and contacts are read again for the header's customer, as the key may have
    // changed since they were last opened.
    for (TDbDataSet* q : {&dm.qrParentes, &dm.qrContatos}) {
        q->Close();
        q->ParamByName("FILCLI").SetAsString(cabecalho("FILCLI"));
        q->ParamByName("CODCLI").SetAsString(cabecalho("CODCLI"));
        q->Open();
    }
}

// 23. to 35. What the save writes: the delivery of an invoiced DAV, or the whole DAV.
void TGravacaoPedix::GravaTudo() {
    // 23.
    passo("23");
    faturado = cabecalho("FLGEST") == "E" || doc.ModoAlteracaoEntrega;
    // The delivery-only path ends here: no item checks, orders, tasks, lost sales or sale number
    // follow for it.
    if (faturado) {
        GravaSoEntrega();
        return;
    }
    ConfereItensGravacao();
    GravaCabecalhoEItens();
    GravaComplementos();
}

// 23. Only the delivery changes: the changed and new items and the header, nothing else.
void TGravacaoPedix::GravaSoEntrega() {
    if (doc.ModoAlteracaoEntrega)
        passo("36");
    // Walks only the changed and new rows and sends each through the update object. Deleted rows
    // are outside the chosen types, so a removal made on the screen is not written on this path.
    if (itens.Active()) {
        TControlesDesligados desligados(itens);
        const TUpdateRecordTypes anteriores = itens.UpdateRecordTypes();
        itens.SetUpdateRecordTypes({rtModified, rtInserted});
        ComFim(
            [&] {
                // The status of the row picks the statement: a row added in this session is
                // inserted, any other row the filter lets through is modified.
                for (itens.First(); !itens.Eof(); itens.Next())
                    dm.upItem.Apply(itens, itens.UpdateStatus() == usInserted ? ukInsert : ukModify);
            },
            [&] { itens.SetUpdateRecordTypes(anteriores); });
    }
    // An edit still open is not yet a pending update. Without this post the test below could miss
    // a change to the header.
    if (IsEditing(cab))
        cab.Post();
    if (cab.UpdatesPending())
        dm.upPedido.Apply(cab, ukModify);
}

// 24. to 28. The items' orders, reservations, freight and lots before the write.
void TGravacaoPedix::ConfereItensGravacao() {
    if (Trim(cabecalho("FILPGT")).empty())
        Recusa("Plano de pagamento não informado.");

    // 24.
    passo("24");
    // Needs both the approval and the TELEVE mark read in step 8. Only then can items sold to
    // order be marked for the back office.
    const bool aprovadoTelevendas = cabecalho("APROVA") == "A" && televendas;
    // A cancelled or given-up header turns the marking off, and each item that is not in state "O"
    // then goes through DesmarcaEncomendaItem.
    const bool cabecalhoAtivo = cabecalho("FLGEST") != "C" && cabecalho("FLGEST") != "X";
    const bool enviarEntrega = cfg("ENVIAR_ENTREGA") == "T";
    paraCadaItem([&] {
        const std::string ordite = Trim(item("ORDITE"));
        // An item in state "O" skips the order handling but still passes the checks of step 28
        // below.
        if (item("FLGEST") != "O") {
            EnsureEditing(itens);
            passo("25");
            if (aprovadoTelevendas && tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) &&
                cabecalhoAtivo)
                MarcaEncomendaItem(ordite);
            else
                DesmarcaEncomendaItem(ordite, cabecalhoAtivo);
            // Posted before step 28, which may open the row again to fill the original freight.
            // That second edit is posted by paraCadaItem.
            if (IsEditing(itens))
                itens.Post();
        }
        ConfereReservaELoteItem(ordite, enviarEntrega);
    });
}

// 25. An item sold to order on an approved tele-sale: marked, its quantity change noted (never raised once a
// purchase order is linked).
void TGravacaoPedix::MarcaEncomendaItem(const std::string& ordite) {
    // CODFIL appears twice on purpose: the procedures take a branch and an order branch as
    // separate arguments, and LeEncomenda reads the parts by position.
    const std::string chave =
        item("CODFIL") + ";" + item("CODFIL") + ";" + item("TIPPED") + ";" + item("NUMPED") + ";" + item("NUMITE");
    Escreve(itens, "FLGENC", "T");
    encomendas.push_back(chave);
    // An item marked for the first time has no earlier quantity to compare, so it goes only to the
    // list of orders to process.
    if (item("OLD_FLGENC") != "T")
        return;
    const double nova = R4(itens.FieldByName("QTDITE").AsFloat());
    const double antiga = R4(itens.FieldByName("OLD_QTDITE").AsFloat());
    // Once a purchase order is linked the quantity may fall but not rise. Going from 2 to 3 is
    // refused; going from 3 to 2 adds an entry ending in ";2.0000" to the changes.
    if (nova > antiga && item("TEM_PEDIDO") == "T")
        Recusa("O item " + ordite + " não pode ter a quantidade aumentada porque está vinculado a um pedido.");
    if (nova != antiga)
        alteracoes.push_back(chave + ";" + FormatFloat("0.0000", nova, FormatoPonto()));
}

// 26. and 27. Any other item leaves the order: refused once the order was received, its order cancelled.
void TGravacaoPedix::DesmarcaEncomendaItem(const std::string& ordite, bool cabecalhoAtivo) {
    passo("26");
    // A received order locks the item while the header is active. For a DAV being given up the
    // check is passed over, so that the giving up is not blocked.
    if (item("RECEBEU_ENCOMENDA") == "T" && cabecalhoAtivo)
        Recusa("O item " + ordite + " não pode ser alterado porque está vinculado a um pedido que já foi recebido.");
    if (item("FLGEST") == "E")
        return;
    passo("27");
    // A reserved item whose PROMOC is not "N" keeps its mark and its order while the header is
    // active. With a given-up header it falls through and the order is cancelled.
    if (item("FLGEST") == "R" && item("PROMOC") != "N" && cabecalhoAtivo)
        return;
    Escreve(itens, "FLGENC", "F");
    // Without approval, a reserved item of these two kinds goes back to "A". This happens before
    // step 28, which would otherwise refuse the reservation.
    if (item("FLGEST") == "R" &&
        (tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) ||
         tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda)) &&
        cabecalho("APROVA") != "A")
        Escreve(itens, "FLGEST", "A");
    // Called for each item that gets this far, whether or not it had an order. The statement
    // touches only rows not yet cancelled, so a repeated save changes nothing more.
    doc.CancelaEncomendaItem(item("CODFIL"), item("TIPPED"), item("NUMPED"), item("NUMITE"));
}

// 28. A reserved future delivery or order, the freight without subsidy, the lot a lot product needs.
void TGravacaoPedix::ConfereReservaELoteItem(const std::string& ordite, bool enviarEntrega) {
    passo("28");
    if ((tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teEntregaFutura) ||
         tipoItem() == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda)) &&
        item("FLGEST") == "R" && item("FLGENC") != "T" && enviarEntrega)
        Recusa("Não é permitido reservar orçamento com entrega futura ou encomenda.");
    // Keeps the freight as it was before any later change to it: the original is filled only while
    // it is zero. With VLRFRE 30 and VLRFREORI 0 it becomes 30; once 30, it stays.
    if (R4(itens.FieldByName("VLRFREORI").AsFloat()) == 0 && R4(itens.FieldByName("VLRFRE").AsFloat()) != 0)
        Escreve(itens, "VLRFREORI", itens.FieldByName("VLRFRE").Value());
    // A lot is required only for goods that are handed over from stock: cancelled, quote-only and
    // sold-to-order items may go without one.
    if (item("USALOT") == "T" && Trim(item("FILLOT")).empty() && item("FLGEST") != "C" &&
        tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
        tipoItem() != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda))
        Recusa("Item: " + ordite + ". É obrigatório informar o número de lote, para produtos que usam lote.");
}

// 29. and 30. The header, tasks, services, instalments and items written.
void TGravacaoPedix::GravaCabecalhoEItens() {
    // 29.
    passo("29");
    if (doc.UsaServicos && dm.qr_Servicos.Active()) {
        TDbDataSet& srv = dm.qr_Servicos;
        // The filter is lifted so that service rows hidden on the screen also get the DAV's
        // number, then put back as it was. Rows that already have a number are not touched.
        const bool filtrado = srv.Filtered();
        srv.SetFiltered(false);
        ComFim(
            [&] {
                TControlesDesligados desligados(srv);
                for (srv.First(); !srv.Eof(); srv.Next())
                    if (Trim(TDocumentoPedix::Campo(srv, "NUMPED")).empty())
                        Escreve(srv, "NUMPED", numped);
                if (srv.State() == dsEdit)
                    srv.Post();
            },
            [&] { srv.SetFiltered(filtrado); });
    }
    EnsureEditing(cab);
    // The validity is today plus the session's number of days, but a DAV with additional services
    // is valid for today only. With 10 days, a DAV saved on the 5th is valid to the 15th.
    Escreve(
        cab, "DATVAL",
        Variant(TDateTime(Date().Val +
                          (dm.qr_SrvAdicionais.Active() && !dm.qr_SrvAdicionais.IsEmpty() ? 0 : s.ValidadeOrcamento))));
    Escreve(cab, "ATU_EM", Variant(Now()));
    // The approval date comes from the server's clock, while ATU_EM above takes the station's. The
    // query is made even when the DAV is not approved.
    const TDateTime agora = ObtemDataHoraServidor(db);
    if (cabecalho("APROVA") == "A")
        Escreve(cab, "DATAPR", Variant(agora));
    Escreve(cab, "DAV_GRAVAR", "T");
    // The choice not to send takes precedence over a typed document. When neither branch applies,
    // DOCNFP keeps its value.
    if (doc.NaoEnviaNfp)
        Escreve(cab, "DOCNFP", "00000000000000");
    else if (doc.EnviaNfp && !Trim(doc.DocumentoNfp).empty())
        Escreve(cab, "DOCNFP", doc.DocumentoNfp);
    // The service rows removed on the screen are deleted once, by GravaServicosItens below.

    // 30.
    passo("30");
    // The modified tasks are written row by row first. The record types are then switched only to
    // find out whether inserted or deleted rows remain, and the former types are restored even on
    // an error.
    if (TDbDataSet& tarefas = dm.qr_Tarefas; tarefas.Active()) {
        TControlesDesligados desligados(tarefas);
        const TUpdateRecordTypes anteriores = tarefas.UpdateRecordTypes();
        bool outros = false;
        ComFim(
            [&] {
                tarefas.SetUpdateRecordTypes({rtModified});
                for (tarefas.First(); !tarefas.Eof(); tarefas.Next())
                    dm.up_Tarefas.Apply(tarefas, ukModify);
                tarefas.SetUpdateRecordTypes({rtInserted, rtDeleted});
                outros = tarefas.RecordCount() > 0;
            },
            [&] { tarefas.SetUpdateRecordTypes(anteriores); });
        // Written: the task changes applied at step 32 must not write them again.
        if (!outros)
            tarefas.CommitUpdates();
    }
    doc.PersisteServicosAdicionais();
    // An open edit is posted before the cached changes are applied. When nothing is pending, the
    // instalments cause no traffic at all.
    if (TDbDataSet& parcelas = dm.qr_Parcelas; parcelas.Active() && parcelas.UpdatesPending()) {
        if (IsEditing(parcelas))
            parcelas.Post();
        parcelas.ApplyUpdates();
    }
    // The items go first: RegravaItens brings their watched previous values up to date, which
    // keeps GravaDavPreVenda from writing them a second time.
    doc.GravaItens();
    doc.GravaServicosItens();
    doc.GravaDavPreVenda("GravaOrcamento");
}

// 31. to 35. Orders, tasks, lost sales, authorisation complements and the sale number.
void TGravacaoPedix::GravaComplementos() {
    // 31.
    passo("31");
    // Run only after the items were written, in the same transaction. An error in either procedure
    // therefore undoes the items too.
    for (const std::string& e : encomendas)
        ChamaEncomenda(db, "PROCESSA_ENCOMENDA", LeEncomenda(e), false);
    for (const std::string& a : alteracoes)
        ChamaEncomenda(db, "ALTERA_ENCOMENDA_PEDIDO", LeEncomenda(a), true);

    // 32.
    passo("32");
    doc.GeraTarefas();

    // 33.
    passo("33");
    {
        const std::string aprcli = cabecalho("APRCLI"), estado = cabecalho("FLGEST");
        // Binds the same key to each of the three statements below. The number is padded by
        // FormataNumPed, while branch and type go as read in step 2.
        const auto chave = [&](TDbQuery& q) {
            q.ParamByName("CODFIL").SetAsString(codfil);
            q.ParamByName("TIPPED").SetAsString(tipped);
            q.ParamByName("NUMPED").SetAsString(TDocumentoPedix::FormataNumPed(numped));
        };
        // APRCLI "1" on a DAV that is not cancelled keeps its lost-sale rows but sets them to
        // STATUS 'R'. A cancelled DAV goes to the branch below even with APRCLI "1".
        if (aprcli == "1" && estado != "C") {
            TDbQuery q(&db);
            q.SQL().SetText("UPDATE KV_VPE SET STATUS = 'R' WHERE FILPED = :CODFIL AND TIPPED = :TIPPED"
                            " AND NUMPED = :NUMPED");
            chave(q);
            q.ExecSQL();
        } else if (aprcli == "2" || estado == "C") {
            // Old rows are deleted and written anew, so saving the same lost DAV twice does not
            // double them.
            TDbQuery apaga(&db);
            apaga.SQL().SetText("DELETE FROM KV_VPE WHERE FILPED = :CODFIL AND TIPPED = :TIPPED"
                                " AND NUMPED = :NUMPED");
            chave(apaga);
            apaga.ExecSQL();
            TDbQuery insere(&db);
            // Copies one row per item straight from the stored header and items, which is why it
            // must run after step 30. An item with quantity 4 gives one row with QTDPER 4.
            insere.SQL().SetText(R"(INSERT INTO KV_VPE (CODFIL, FILPED, TIPPED, NUMPED, FILCLI, CODCLI, FILVDD,
       CODVDD, CODVPE, OBSERV, FILMAT, CODMAT, CODCOR, CODTAM, QTDPER, DATVPE)
SELECT ORC.CODFIL, ORC.CODFIL, ORC.TIPPED, ORC.NUMPED, ORC.FILCLI, ORC.CODCLI, ORC.FILVEN, ORC.CODVEN, ORC.CODVPE,
       ORC.MSGVPE, IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM, IOR.QTDITE, AGORA()
  FROM KV_ORC ORC
  JOIN KV_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = ORC.NUMPED
 WHERE ORC.CODFIL = :CODFIL AND ORC.TIPPED = :TIPPED AND ORC.NUMPED = :NUMPED)");
            chave(insere);
            insere.ExecSQL();
        }
    }

    // 34.
    passo("34");
    doc.ComplementaAutorizacao();
    if (cfg("MULT_VENDEDORES") == "T")
        doc.ComplementaVendedores();

    // 35.
    passo("35");
    // Drawn last, so that a refusal or error in the steps before it does not take a sale number.
    doc.GravaNSU();
}

// The service-order tasks.
// Fixed values of a task that a DAV-OS item creates.
struct TValorTarefa {
    const char* campo;
    const char* valor;
};
constexpr TValorTarefa kValoresTarefa[] = {
    {"PRIORI", "2"},  {"MODULO", "0"}, {"CLATAR", "0"}, {"FATURA", "D"}, {"TIPTAR", "0"}, {"TIPCWS", "A"},
    {"VERSAO", "OS"}, {"CONCLU", "0"}, {"PRICLI", "2"}, {"TARREA", "0"}, {"TSTPRE", "0"}, {"TSTREA", "0"},
};

const std::string kLinhaTarefa(68, '-');

// Empty text is stored as null instead of an empty string, so the column reads as "not filled".
// Text of blanks only is not empty and is stored as it is.
void DefineTexto(TDataSet& d, const char* campo, const std::string& valor) {
    TField& f = d.FieldByName(campo);
    if (valor.empty())
        f.Clear();
    else
        f.SetAsString(valor);
}

// The technician of an item, by nickname or numeric external code; both empty when not found.
void DefineResponsavel(TDbConnection& pConexao, TDataSet& tarefa, const std::string& tecnico) {
    // The found flag is tested for each column, so a technician who is not found clears an earlier
    // one instead of leaving the former person on the task.
    const TUsuarioLocalizado u = LocalizaUsuario(pConexao, tecnico);
    DefineTexto(tarefa, "FILRES", u.Encontrado ? u.Filial : std::string());
    DefineTexto(tarefa, "CODRES", u.Encontrado ? u.Codigo : std::string());
}

// Only blank text is replaced by "0"; anything else is returned as it came, surrounding blanks
// included.
std::string ZeroSeVazio(const std::string& texto) {
    return Trim(texto).empty() ? std::string("0") : texto;
}

// The query comes back with its text set but not opened, and the caller owns it: it goes away when
// the caller's pointer does.
std::unique_ptr<TDbQuery> Consulta(TDbConnection& pConexao, const std::string& sql) {
    std::unique_ptr<TDbQuery> q = TFuncoesUniDAC::CriaQuery(&pConexao);
    q->SQL().SetText(sql);
    return q;
}

// The writes of the items.
// Savepoint of one item write, so that a refused item leaves the transaction's other writes intact.
const std::string kPontoItem = "kv_pedix_item";

} // namespace

// Saves the whole DAV in one transaction: it is either committed in full or rolled back, and the
// error goes on to the caller. A refusal or a closed dialog takes the same path. The rollback
// covers the database; values already written to the datasets in memory remain.
TResultadoGravacao TDocumentoPedix::GravaPedido() {
    TDbConnection& db = Dados().Conexao();
    EscreveLogPedido("GravaOrcamento", "1");
    // Cleared before the steps start, so that a reservation chosen in an earlier save that was
    // refused does not apply to this one.
    ReservaEscolhida = false;
    TGravacaoPedix g(*this);
    try {
        g.Grava();

        // 37.
        g.passo("37");
        if (db.InTransaction())
            db.Commit();
        g.passo("38");
    } catch (...) {
        // The transaction may already be gone: GravaItens rolls back by itself before passing its
        // error on. Hence the test.
        if (db.InTransaction())
            db.Rollback();
        throw;
    }
    return g.Resultado();
}

// The row version runs from 0 to 99999 and then starts again: 41 gives 42, and 99999 gives 0. Code
// that compares versions may therefore test for equality but not for greater.
int TDocumentoPedix::ProximoSignat(int Signat) {
    return (Signat + 1) % 100000;
}

// Gives the eight-character form in which the number is stored. "123" is padded to "0000000123",
// loses its first two characters and becomes "00000123"; "1234567890" becomes "34567890".
std::string TDocumentoPedix::FormataNumPed(const std::string& Texto) {
    // A longer text is not cut before the first two characters are dropped.
    const std::string dez = PreencheEsquerda(Trim(Texto), U'0', 10);
    return PreencheEsquerda(Copy(dez, 3, 10), U'0', 8);
}

// Tells whether the DAV has an item of the tint product named in KV_CFG, which is matched on all
// four product columns. With pNumIte above zero only that item is asked about.
bool TDocumentoPedix::PossuiItemTinta(const std::string& CodFil, const std::string& NumPed, const std::string& TipPed,
                                      int pNumIte, bool pSemCancelados) {
    try {
        TDbQuery q(&Dados().Conexao());
        q.SetAutoPrepare(true); // asked twice for every item change
        std::string sql = R"(SELECT COUNT(*) FROM KV_IOR IOR
  JOIN KV_CFG CFG ON CFG.FILMAT_TIN = IOR.FILMAT AND CFG.CODMAT_TIN = IOR.CODMAT AND CFG.CODCOR_TIN = IOR.CODCOR
                 AND CFG.CODTAM_TIN = IOR.CODTAM
 WHERE IOR.CODFIL = :CODFIL AND IOR.NUMPED = :NUMPED AND IOR.TIPPED = :TIPPED)";
        // The parameter exists only when this condition is added, so the assignment further down
        // must be guarded by the same test.
        if (pNumIte > 0)
            sql += " AND IOR.NUMITE = :NUMITE";
        // In SQL a null FLGEST is not "different from C", so an item without a state is left out
        // here together with the cancelled ones.
        if (pSemCancelados)
            sql += " AND IOR.FLGEST <> 'C'";
        q.SQL().SetText(sql);
        q.ParamByName("CODFIL").SetAsString(CodFil);
        q.ParamByName("NUMPED").SetAsString(NumPed);
        q.ParamByName("TIPPED").SetAsString(TipPed);
        if (pNumIte > 0)
            q.ParamByName("NUMITE").SetAsInteger(pNumIte);
        q.Open();
        return q.Fields(0).AsInteger() > 0;
    } catch (const std::exception&) {
        // A failed look-up counts as a DAV without tint items.
        return false;
    }
}

// Finds the tint system of the DAV's formulas that are not cancelled. The first system in the sort
// order is the answer; a DAV without formulas gets Nenhum.
TEnumTintometrico TDocumentoPedix::ObtemSistemaTintometrico(const std::string& CodFil, const std::string& NumPed,
                                                            const std::string& TipPed) {
    EscreveLogPedido("ObtemSistemaTintometrico", "1");
    // A general-purpose query shared with CancelaEncomendaItem and VerificaVarejo. It is closed
    // before its text is replaced, and the value is read out before it is closed again, as the
    // next user overwrites it.
    TDbDataSet& q = Dados().qr_UsoGeral;
    q.Close();
    // Sorted, so that a DAV with both systems always gets the same answer.
    q.SQL().SetText(R"(SELECT DISTINCT TIN.SISTIN
  FROM KV_BSC BSC
  JOIN KV_TIN TIN ON TIN.CODFIL = BSC.FILTIN AND TIN.SEQUEN = BSC.SEQTIN
 WHERE BSC.FLGORI = 'O' AND NVL(BSC.FLGEST, ' ') <> 'C'
   AND BSC.FILPED = :FILPED AND BSC.NUMPED = :NUMPED AND BSC.TIPPED = :TIPPED
 ORDER BY TIN.SISTIN)");
    q.ParamByName("FILPED").SetAsString(CodFil);
    q.ParamByName("NUMPED").SetAsString(NumPed);
    q.ParamByName("TIPPED").SetAsString(TipPed);
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        return TEnumTintometrico::TEnumTintometrico_Nenhum;
    }
    const int sistin = q.FieldByName("SISTIN").AsInteger();
    q.Close();
    return TEnum::TintometricoFromInt(sistin);
}

// Answers whether at least one row exists; the count itself is not returned.
bool TDocumentoPedix::ContaRdvPedido(const std::string& CodFil, const std::string& NumPed, const std::string& TipPed) {
    EscreveLogPedido("ContaRdvPedido", "1");
    TDbQuery q(&Dados().Conexao());
    q.SQL().SetText("SELECT COUNT(*) AS QTD FROM KV_RDV WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED"
                    " AND TIPPED = :TIPPED");
    q.ParamByName("CODFIL").SetAsString(CodFil);
    q.ParamByName("NUMPED").SetAsString(NumPed);
    q.ParamByName("TIPPED").SetAsString(TipPed);
    q.Open();
    return q.FieldByName("QTD").AsInteger() > 0;
}

// Cancels the item's supplier-order row by state; nothing is deleted. NVL lets rows without a
// state be cancelled too, as a plain comparison with null would skip them.
void TDocumentoPedix::CancelaEncomendaItem(const std::string& FilPed, const std::string& TipPed,
                                           const std::string& NumPed, const std::string& NumIte) {
    EscreveLogPedido("CancelaEncomendaItem", "1");
    TDbDataSet& q = Dados().qr_UsoGeral;
    q.Close();
    q.SQL().SetText("UPDATE KV_IVEXIPE SET FLGEST = 'C' WHERE CODFIL = :FILPED AND TIPPED = :TIPPED"
                    " AND NUMPED = :NUMPED AND NUMITE = CAST(:NUMITE AS INTEGER) AND NVL(FLGEST, ' ') <> 'C'");
    q.ParamByName("FILPED").SetAsString(FilPed);
    q.ParamByName("TIPPED").SetAsString(TipPed);
    q.ParamByName("NUMPED").SetAsString(FormataNumPed(NumPed));
    // The item number travels as text and is cast by the database, so the caller can pass the
    // field as read. It must hold an integer, or the statement fails.
    q.ParamByName("NUMITE").SetAsString(Trim(NumIte));
    q.ExecSQL();
}

// Returns the table's VAREJO value through the last parameter. It is emptied first, so a blank key
// or an unknown table gives empty text and not the value of an earlier call.
void TDocumentoPedix::VerificaVarejo(const std::string& CodFil, const std::string& CodPre, std::string& Varejo) {
    EscreveLogPedido("VerificaVarejo: " + CodFil + "|" + CodPre, "1");
    Varejo.clear();
    if (CodFil.empty() || CodPre.empty())
        return;
    TDbDataSet& q = Dados().qr_UsoGeral;
    q.Close();
    // Rows with a negative SIGNAT are left out, so such a price table gives the same empty answer
    // as one that does not exist.
    q.SQL().SetText("SELECT VAREJO FROM KV_TPR WHERE CODFIL = :CODFIL AND CODPRE = :CODPRE AND SIGNAT >= 0");
    q.ParamByName("CODFIL").SetAsString(CodFil);
    q.ParamByName("CODPRE").SetAsInteger(StrToIntDef(CodPre, 0));
    q.Open();
    if (!q.IsEmpty())
        Varejo = q.FieldByName("VAREJO").AsString();
    q.Close();
}

int TDocumentoPedix::ProximoNSU(const std::string& pFilial) {
    EscreveLogPedido("ProximoNSU " + pFilial, "1");
    // The leading colons are required: without them the name would resolve to this method and not
    // to the free function that draws the number.
    return ::ProximoNSU(Dados().Conexao(), pFilial);
}

// Gives the DAV its sale number when one is pending and the header has none. The stored row is
// changed by a direct statement, and the dataset in memory is then brought into line with it.
void TDocumentoPedix::GravaNSU() {
    TDataSet& cab = Dados().qr_Pedido;
    if (NsuPendente && cab.Active() && !cab.IsEmpty() && Trim(Campo(cab, "CODSEQ")).empty()) {
        const std::string numero = IntToStr(ProximoNSU(Sessao().FilialAtual));
        auto q = TFuncoesUniDAC::CriaQuery(&Dados().Conexao());
        // The condition CODSEQ IS NULL keeps a number that another station stored in the meantime.
        // In that case no row is affected and the header in memory stays unchanged.
        q->SQL().SetText("UPDATE KV_ORC SET CODSEQ = :CODSEQ, SIGNAT = :SIGNAT WHERE CODFIL = :CODFIL"
                         " AND TIPPED = :TIPPED AND NUMPED = :NUMPED AND CODSEQ IS NULL");
        q->ParamByName("CODSEQ").SetAsString(numero);
        q->ParamByName("SIGNAT").SetAsInteger(cab.FieldByName("SIGNAT").AsInteger());
        q->ParamByName("CODFIL").SetAsString(Campo(cab, "CODFIL"));
        q->ParamByName("TIPPED").SetAsString(Campo(cab, "TIPPED"));
        q->ParamByName("NUMPED").SetAsString(FormataNumPed(Campo(cab, "NUMPED")));
        q->ExecSQL();
        // The stored version moved only when a row took the number.
        if (q->RowsAffected() > 0) {
            // Without raising SIGNAT here, the header in memory would stay one version behind its
            // row. A version of 7 in memory becomes 8.
            EnsureEditing(cab);
            TField& signat = cab.FieldByName("SIGNAT");
            signat.SetAsInteger(ProximoSignat(signat.AsInteger()));
            if (TField* codseq = cab.FindField("CODSEQ"); codseq && !codseq->ReadOnly())
                codseq->SetAsString(numero);
        }
    }
    // Cleared even when no number was needed, so the request does not stay open for a later save.
    NsuPendente = false;
}

// True when no instalment falls due before today, which includes a DAV without instalments. The
// time of day is cut off, so one due today counts as in time at any hour.
bool TDocumentoPedix::ParcelasEmDia() {
    TDataSet& p = Dados().qr_Parcelas;
    const TDateTime hoje = Date();
    bool emDia = true;
    PercorreLinhas(p, [&](int) {
        if (DateOf(p.FieldByName("DATVEN").AsDateTime()) < hoje)
            emDia = false;
    });
    return emDia;
}

// Updates or creates the service-order tasks from the items, then writes them together at the end.
// It works in the transaction of the save, so its refusal for a missing project undoes the whole
// DAV.
void TDocumentoPedix::GeraTarefas() {
    EscreveLogPedido("GeraTarefas", "1");
    TdmPedix& dm = Dados();
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
    const std::string cliente = Campo(cab, "FILCLI") + Campo(cab, "CODCLI");
    if (Campo(cab, "TIPPED") != "S" || !itens.Active())
        return;
    auto cfg = Consulta(dm.Conexao(), "SELECT VC_FILCLI, VC_CODCLI, FILPRJ, SEQPRJ FROM KV_CFG");
    cfg->Open();
    // A missing configuration row reads as empty text, so the comparisons below need no separate
    // test for it.
    const auto config = [&](const char* c) { return cfg->IsEmpty() ? std::string() : cfg->FieldByName(c).AsString(); };
    // No tasks for the default consumer, nor for a customer key of three characters or fewer once
    // branch and code are joined: "01" with an empty code has two.
    if (cliente == config("VC_FILCLI") + config("VC_CODCLI") || Length(cliente) <= 3)
        return;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (Campo(itens, "FLGSER") != "E")
            continue;
        const std::string acao = Campo(itens, "INSTAR");
        // Action "U" changes the task tied to the item by ITEPED. If there is no such task nothing
        // happens, and none is created in its place.
        if (acao == "U") {
            TDataSet& tarefas = dm.qr_Tarefas;
            if (tarefas.Active() && tarefas.Locate("ITEPED", Variant(itens.FieldByName("NUMITE").AsInteger()))) {
                tarefas.Edit();
                tarefas.FieldByName("TARPRE").SetAsString(ZeroSeVazio(Campo(itens, "TARPRE")));
                tarefas.FieldByName("COBRAR").SetAsString(ZeroSeVazio(Campo(itens, "COBRAR")));
                DefineResponsavel(dm.Conexao(), tarefas, Campo(itens, "TECEQP"));
                tarefas.Post();
            }
        } else if (acao == "T") {
            // Refused only when both project columns are empty. The check comes per item, so an
            // order without new tasks can be saved with no default project set.
            if (config("FILPRJ").empty() && config("SEQPRJ").empty())
                throw TKorvelException("É necessário informar um projeto padrão nas configurações\r\n"
                                       "para que crie-se uma tarefa a partir de uma Ordem de Serviço.");
            InsereTarefa();
        }
    }
    // The edits and inserts above live only in the cache until this call. It also applies task
    // changes still pending from earlier.
    if (dm.qr_Tarefas.Active())
        dm.qr_Tarefas.ApplyUpdates();
    EscreveLogPedido("GeraTarefas", "2");
}

// Adds a task for the item on which GeraTarefas currently stands, so the item dataset must be on
// that row. The task is only posted to the dataset; GeraTarefas writes it to the database.
void TDocumentoPedix::InsereTarefa() {
    EscreveLogPedido("InsereTarefa: ", "1");
    TdmPedix& dm = Dados();
    TDataSet &cab = dm.qr_Pedido, &item = dm.qr_Item, &tarefa = dm.qr_Tarefas;
    if (!tarefa.Active())
        return;
    auto cfg = Consulta(dm.Conexao(), "SELECT FILPRJ, SEQPRJ FROM KV_CFG");
    cfg->Open();
    const TSessao& s = Sessao();
    const std::string codfil = Campo(cab, "CODFIL"), numped = Campo(cab, "NUMPED");

    std::string texto = "Ordem de Serviço: " + codfil + "/" + numped + "\n\nDados \n" + kLinhaTarefa + "\n";
    // The equipment line appears only when the item names one. The product, customer, address and
    // phone lines are always there, even with empty values.
    if (!Trim(Campo(item, "CODEQP")).empty())
        texto += "Equipamento: " + Campo(item, "CODEQP") + " - " + Campo(item, "SEREQP") + " - " +
                 Campo(item, "DESEQP") + "\n";
    texto += "Produto: " + Campo(item, "REFPRO") + " - " + Campo(item, "DESMAT") + "\n";
    texto += "Cliente: " + Campo(cab, "FILCLI") + "/" + Campo(cab, "CODCLI") + " - " + Campo(cab, "NOMCLI") + "\n";
    texto += "Endereço: " + Campo(cab, "EENT_ENDERE") + " " + Campo(cab, "EENT_COMPLE") + " " +
             Campo(cab, "EENT_BAIRRO") + ". " + Campo(cab, "EENT_NOMCID") + " - " + Campo(cab, "EENT_SIGEST") + "\n";
    texto += "Telefone: " + Campo(cab, "EENT_CODDDD") + " " + Campo(cab, "EENT_NUMFON") + "\n";
    texto += kLinhaTarefa;

    tarefa.Append();
    DefineTexto(tarefa, "CODFIL", s.FilialAtual);
    DefineTexto(tarefa, "FILPED", codfil);
    DefineTexto(tarefa, "TIPPED", Campo(cab, "TIPPED"));
    DefineTexto(tarefa, "NUMPED", numped);
    // This link lets a later save with action "U" find the task again.
    tarefa.FieldByName("ITEPED").SetAsInteger(item.FieldByName("NUMITE").AsInteger());
    DefineTexto(tarefa, "FILPRJ", cfg->IsEmpty() ? std::string() : cfg->FieldByName("FILPRJ").AsString());
    DefineTexto(tarefa, "SEQPRJ", cfg->IsEmpty() ? std::string() : cfg->FieldByName("SEQPRJ").AsString());
    DefineResponsavel(dm.Conexao(), tarefa, Campo(item, "TECEQP"));
    // The current user is entered in both pairs of columns, as TST and as REG, first the branches
    // and then the codes.
    for (const char* c : {"FILTST", "FILREG"})
        DefineTexto(tarefa, c, s.UsuarioFilial);
    for (const char* c : {"CODTST", "CODREG"})
        DefineTexto(tarefa, c, s.UsuarioCodigo);
    tarefa.FieldByName("DATREG").SetAsDateTime(ObtemDataHoraServidor(dm.Conexao()));
    for (const TValorTarefa& v : kValoresTarefa)
        tarefa.FieldByName(v.campo).SetAsString(v.valor);
    // Blank values are stored as "0", the same way action "U" updates them, so a new task and an
    // updated one look alike.
    tarefa.FieldByName("TARPRE").SetAsString(ZeroSeVazio(Campo(item, "TARPRE")));
    tarefa.FieldByName("COBRAR").SetAsString(ZeroSeVazio(Campo(item, "COBRAR")));
    DefineTexto(tarefa, "FILCLI", Campo(cab, "FILCLI"));
    DefineTexto(tarefa, "CODCLI", Campo(cab, "CODCLI"));
    DefineTexto(tarefa, "FLGSIT", Campo(item, "FLGSIT"));
    DefineTexto(tarefa, "DESTAR", "Ordem de Serviço " + codfil + "/" + numped);
    tarefa.FieldByName("TAREFA").SetAsString(texto);
    tarefa.Post();
}

// The services of the current row's choice: those never written are removed, the others cancelled with the
// given SOMTOT; back on the first row.
void TDocumentoPedix::CancelaServicos(TDataSet& q, const char* pSomtot, const std::function<bool()>& pEscolhido) {
    // Works in two passes because the two cases treat the cursor differently: the first removes
    // rows and must not step past the one that moves up, the second only edits.
    TControlesDesligados desligados(q);
    if (IsEditing(q))
        q.Post();
    // The loop header has no step of its own. After a delete the following row becomes current,
    // and a Next there would skip it: of rows A, B, C, deleting A leaves B to be tested.
    for (q.First(); !q.Eof();) {
        if (pEscolhido() && campos_linha::Texto(q, "OLD_FLGEST").empty())
            q.Delete();
        else
            q.Next();
    }
    // Rows already cancelled keep their SOMTOT, since the new value is written only together with
    // the change of state.
    for (q.First(); !q.Eof(); q.Next())
        if (pEscolhido() && campos_linha::Texto(q, "FLGEST") != "C") {
            Escreve(q, "FLGEST", "C");
            Escreve(q, "SOMTOT", pSomtot);
            q.Post();
        }
    q.First();
}

void TDocumentoPedix::CancelaTodosSrvAdicionais() {
    TDataSet& q = Dados().qr_SrvAdicionais;
    // Every row is chosen, and the cancelled ones get SOMTOT "T". It changes only the dataset; in
    // a save, PersisteServicosAdicionais is called later.
    if (q.Active())
        CancelaServicos(q, "T", [] { return true; });
}

// Rewrites the stored row of the current item. A failure does not leave as an exception: the user
// is told, the text goes to pErro when given, and false comes back, so the caller must test the
// result.
bool TDocumentoPedix::PersisteItem(TDataSet& pItens, std::string* pErro) {
    EscreveLogPedido("PersisteItem", "1");
    TdmPedix& dm = Dados();
    TDbConnection& db = dm.Conexao();
    bool gravado = false;
    // A refused statement aborts a PostgreSQL transaction: the savepoint keeps the rest of it.
    const bool ponto = db.InTransaction();
    try {
        std::unique_ptr<TDbQuery> propria;
        TDbQuery* q = &linha_item::Regravacao(dm.upItem, ukModify, pItens, db, propria);
        if (ponto)
            db.Savepoint(kPontoItem);
        try {
            q->ExecSQL();
        } catch (...) {
            // Goes back to just before this item's statement. The transaction stays usable, and
            // the inner error moves on to the outer handler, which builds the message.
            if (ponto)
                db.RollbackToSavepoint(kPontoItem);
            throw;
        }
        // Left to the commit, which releases it: one round trip less per item.
        EnsureEditing(pItens);
        // The version in memory follows the stored one after a write, or the next save would send
        // an outdated one. In the ModoRentabilidade mode it is left alone.
        if (!ModoRentabilidade)
            EscreveCampo(pItens, "SIGNAT", Variant(ProximoSignat(pItens.FieldByName("SIGNAT").AsInteger())));
        gravado = true;
    } catch (const std::exception& e) {
        const std::string texto =
            "Erro ao persistir item:" + pItens.FieldByName("NUMITE").AsString() + ".\r\n" + e.what();
        if (pErro)
            *pErro = texto;
        EnsureEditing(pItens);
        // The row mark is cleared on failure as well as on success, so a mark set for this write
        // does not remain on the item.
        EscreveCampo(pItens, "DUMMY", Variant::Null());
        Tela().Informa(texto, "Erro.", TTipoMensagem::Erro);
        EscreveLogPedido("PersisteItem", "2");
        return false;
    }
    EnsureEditing(pItens);
    EscreveCampo(pItens, "DUMMY", Variant::Null());
    EscreveLogPedido("PersisteItem", "2");
    return gravado;
}

// Writes all items and can also be called outside GravaPedido, opening a transaction when there is
// none. It does not commit: on success the transaction stays open for the caller.
void TDocumentoPedix::GravaItens() {
    EscreveLogPedido("GravaItens", "1");
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    TDbConnection& db = dm.Conexao();
    if (!db.InTransaction())
        db.StartTransaction();
    try {
        {
            TControlesDesligados desligados(itens);
            ComFim([&] { RegravaItens(); },
                   [&] {
                       if (itens.Active())
                           itens.First();
                   });
        }
    } catch (...) {
        // Ends the whole transaction and not just the items, including one the caller had opened.
        // GravaPedido therefore finds none left when the error reaches it.
        if (db.InTransaction())
            db.Rollback();
        throw;
    }
    EscreveLogPedido("GravaItens", "2");
}

void TDocumentoPedix::RegravaItens() {
    TDataSet& itens = Dados().qr_Item;
    // Rows are visited by number, with the position set anew on every turn, so the posts and edits
    // in the body cannot lose the place as a First and Next loop might.
    for (int n = 1; n <= itens.RecordCount(); ++n) {
        itens.SetRecNo(n);
        EnsureEditing(itens);
        if (ModoRentabilidade)
            EscreveCampo(itens, "DUMMY", Variant(std::string("L")));
        std::string erro;
        // PersisteItem has already shown the error. Throwing here stops at the first refused item
        // and makes GravaItens roll back those before it.
        if (!PersisteItem(itens, &erro))
            throw TKorvelException(erro);
        // Written as it stands now: the pass of GravaDavPreVenda that may follow does not write it again.
        for (const TValorVigiado& v : kVigiados)
            EscreveCampo(itens, v.anterior, itens.FieldByName(v.campo).Value());
        // An item with a detail type also has its detail row changed. The item is posted first, so
        // the arguments are read from the finished row.
        if (!Campo(itens, "TIPDET").empty()) {
            itens.Post();
            const TArgumentosDetalhe a = ArgumentosDetalhe(itens);
            ModificaDetalheItem(a.CodFil, a.NumPed, a.TipPed, a.NumIte, a.FilMat, a.CodMat, a.CodCor, a.CodTam,
                                a.FilTin, a.SeqTin, a.VlrDes, a.DesRat, a.VlrFre, a.VlrSeg, a.VlrCus, a.VlrEnt);
        }
    }
    PersisteDetalheItem();
}

// Applies the cached item details, then opens them again for the DAV's key and the price table in
// use. Nothing happens when the dataset is not open.
void TDocumentoPedix::PersisteDetalheItem() {
    TdmPedix& dm = Dados();
    TDataSet& q = dm.qr_IORXDET;
    if (!q.Active())
        return;
    // The details must be written together with the items. Without an open transaction they would
    // be stored on their own and survive a failed save, hence the error.
    if (!dmGeral().Db.InTransaction())
        throw Exception("Erro ao persistir detalhes do itens. Transação não está aberta.");
    {
        TControlesDesligados desligados(q);
        q.ApplyUpdates();
    }
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    dm.AbreQueryDetalheItem(Campo(dm.qr_Pedido, "CODFIL"), Campo(dm.qr_Pedido, "TIPPED"), StrToIntDef(Trim(codPre), 0),
                            filPre, FilialPedido, Campo(dm.qr_Pedido, "NUMPED"));
}

// Writes the changed, new and deleted service rows, each with the statement its status calls for.
// Without the use of services it returns at once.
void TDocumentoPedix::PersisteServicos() {
    if (!UsaServicos)
        return;
    TdmPedix& dm = Dados();
    TDbDataSet& q = dm.qr_Servicos;
    const bool filtrado = q.Filtered();
    // Rows deleted on the screen live only in the cache: they are written here with the others.
    q.SetFiltered(false);
    // Deleted rows are visible to the loop only while their type is in this set. The filter is
    // lifted as well, so that hidden rows are not left unwritten.
    q.SetUpdateRecordTypes({rtModified, rtInserted, rtDeleted});
    try {
        for (q.First(); !q.Eof(); q.Next()) {
            switch (q.UpdateStatus()) {
            case usModified:
                dm.up_Servicos.Apply(q, ukModify);
                break;
            case usInserted:
                dm.up_Servicos.Apply(q, ukInsert);
                break;
            case usDeleted:
                dm.up_Servicos.Apply(q, ukDelete);
                break;
            // An unchanged row needs no statement.
            default:
                break;
            }
        }
    } catch (...) {
        // Puts back the filter and the view without deleted rows before the error goes on, so the
        // screen does not show removed services. The record types return to a fixed set, not to
        // the one found on entry.
        q.SetUpdateRecordTypes({rtModified, rtInserted, rtUnmodified});
        q.SetFiltered(filtrado);
        throw;
    }
    q.SetUpdateRecordTypes({rtModified, rtInserted, rtUnmodified});
    q.SetFiltered(filtrado);
    q.First();
}
