// The customer of the DAV on the document: the customer's change (its data, the tables and plans of its categories,
// the referrer, the seller, the default plan, the taxes of the destination), its debt and exempt-entity state, the
// item's payment kind and the customer's addresses chosen in the header.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/AtributosFiscaisItem.h"
#include "sales/dav/CabecalhoPedix.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TelaPedix.h"
#include "sales/dialogs/LeCampoUsuario.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/db/KVUSQLAD.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using cabecalho::Parametro;
using cabecalho::TemLinha;

namespace {

// The address fields of one kind: the prefix followed by each of these columns of the lists.
constexpr const char* kCamposEndereco[] = {"ENDCOB", "ENDCOR", "BAIRRO", "NUMDOC", "INSEST", "ENDERE",
                                           "COMPLE", "CODCEP", "CODDDD", "NUMFON", "NUMFAX", "LOCTRA",
                                           "REGIAO", "CODLOG", "FLGNAC", "ESTRAN", "CONTAT", "NUMERO",
                                           "NOMCID", "SIGEST", "CEPLOG", "FONFAX", "CIDEST", "DESREG"};

// The order in which DesabiliteEndereco resets the three address boxes.
constexpr TCampoPedix kEnderecos[] = {TCampoPedix::EnderecoDestino, TCampoPedix::EnderecoCobranca,
                                      TCampoPedix::EnderecoFatura};

// A missing or closed set counts as empty, so callers can pass a list that was never opened;
// IsEmpty is asked only of an open one.
bool Vazia(TDataSet* d) {
    return !d || !d->Active() || d->IsEmpty();
}

// A category of the plan filter: blank, or a whole number written into the filter as it stands.
std::string CategoriaFiltro(const std::string& pCategoria) {
    // " 12 " gives "12" and a blank gives an empty text, which filtra_categorias leaves out. "-1"
    // and "1.5" throw, as only the digits 0 to 9 pass.
    const std::string c = Trim(pCategoria);
    for (char ch : c)
        if (ch < '0' || ch > '9')
            throw Exception("Categoria de cliente inválida: \"" + pCategoria + "\". Informe um número inteiro.");
    return c;
}

// The text an address box shows for the current row of its list: its description.
std::string TextoEndereco(TDataSet& pLista) {
    // A list without DESEND gives an empty text, which the exit handlers treat as a box showing no
    // address.
    TField* f = pLista.FindField("DESEND");
    return f ? f->DisplayText() : std::string();
}

} // namespace

// Runs the whole change of customer, and only while the header is in edit or insert and the screen
// allows writing. The order matters: the customer's keys go into the header first because
// DoMudouCliente reads them back from there, and the customer's row is read before the steps that
// take referrer, seller and default plan from it.
void TDocumentoPedix::AtualizaParceiro(const std::string& FilCli, const std::string& CodCli) {
    EscreveLogPedido("AtualizaParceiro", "1");
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    if (!IsEditing(cab) || !Tela().GravacaoLiberada()) {
        EscreveLogPedido("AtualizaParceiro", "2");
        return;
    }
    TDataSet& itens = dm.qr_Item;
    // Settled once, before any step touches the items, and used both for clearing their addresses
    // and for the tax substitution at the end.
    const bool temItens = itens.Active() && !itens.IsEmpty();
    EscreveParceiroNoCabecalho(FilCli, CodCli, temItens);
    // One filter text from the customer's categories serves the price tables and the payment plans
    // alike.
    const std::string filtro = CopiaDadosCliente(FilCli, CodCli);
    FiltraTabelasCliente(filtro);
    FiltraPlanosCliente(filtro);
    AplicaIndicadorCliente();
    // 9.
    DoMudouCliente();
    // Runs the three address exits itself because DoMudouCliente leaves them out when the customer
    // has addresses and the header is in dsEdit. Without this, an existing DAV would not get the
    // new customer's address fields.
    AtualizaVendedorEEnderecos();
    // 12.
    VerificaDivida(FilCli, CodCli);
    // 13.
    LiberaTipoPagamento(Trim(FilCli + CodCli));
    // Asked before the destination's taxes are read, since that query takes the plan from the
    // header's FILPGT and CODPGT.
    OferecePlanoPadraoCliente();
    // 15.
    if (Campo(cab, "DFIL_UFLOJA") != Campo(cab, "EENT_SIGEST"))
        AtualizaImpostosDestino();
    // Needs the categories that CopiaDadosCliente put into the header, hence its place after it.
    if (temItens)
        RecalculaSubstituicaoItens();
    // 17.
    CalculeFrete(true, false);
    EscreveLogPedido("AtualizaParceiro", "2");
}

// 1. to 4. The customer in the boxes and the header, the items' addresses of the former one cleared, the customer's
// e-mail and address list.
void TDocumentoPedix::EscreveParceiroNoCabecalho(const std::string& FilCli, const std::string& CodCli, bool temItens) {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    // 1.
    Tela().MostraParceiro(FilCli, CodCli);
    cab.FieldByName("FILCLI").SetAsString(FilCli);
    cab.FieldByName("CODCLI").SetAsString(CodCli);
    // Joined from the header's own fields, so both must be written first: "01" and "123" give
    // "01123".
    cab.FieldByName("ORC_CHAVEPARCEIRO").SetAsString(Campo(cab, "FILCLI") + Campo(cab, "CODCLI"));
    // 2. The items' delivery addresses belonged to the former customer.
    if (temItens) {
        TControlesDesligados desligados(itens);
        for (itens.First(); !itens.Eof(); itens.Next()) {
            // Cancelled items are cleared too, as there is no test of FLGEST here. A field the
            // item set does not have is passed over.
            itens.Edit();
            for (const char* c : {"CHVEND", "FILEND", "NUMEND"})
                if (TField* f = itens.FindField(c))
                    f->Clear();
            itens.Post();
        }
    }
    // 3.
    std::string email;
    // The address is read through the shared qr_UsoGeral, which is closed again when the call
    // returns.
    GetEmailCli(FilCli, CodCli, email);
    cab.FieldByName("E_MAIL").SetAsString(email);
    // 4.
    dm.Enderecos.Close();
    dm.Enderecos.ParamByName("FILCLI").SetAsString(FilCli);
    dm.Enderecos.ParamByName("CODCLI").SetAsString(CodCli);
    dm.Enderecos.Open();
}

// 5. The customer read and copied into the header; gives the price-table filter of its categories.
std::string TDocumentoPedix::CopiaDadosCliente(const std::string& FilCli, const std::string& CodCli) {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDbDataSet& cliente = dm.qr_Cliente;
    // Closed to take the new parameters, then left open: the steps for referrer, seller, default
    // plan and exempt entity read the same row later.
    cliente.Close();
    cliente.ParamByName("FILPAR").SetAsString(FilCli);
    cliente.ParamByName("CODPAR").SetAsString(CodCli);
    cliente.Open();
    const auto copia = [&](const char* pDestino, const char* pOrigem) {
        // When the customer is not found, null goes into each copied field, so nothing of the
        // former customer stays behind.
        cab.FieldByName(pDestino).SetValue(cliente.IsEmpty() ? Variant::Null() : cliente.FieldByName(pOrigem).Value());
    };
    // Pairs of header field and customer column. INSEST goes into two header fields, and CATEG1 to
    // CATEG3 are what RecalculaSubstituicaoItens reads afterwards.
    for (auto [destino, origem] : std::initializer_list<std::pair<const char*, const char*>>{{"CLI_ISENTO", "ISENTO"},
                                                                                             {"CLI_INSEST", "INSEST"},
                                                                                             {"CLI_TIPDOC", "TIPDOC"},
                                                                                             {"NOMCLI", "NOMCLI"},
                                                                                             {"ULTNOM", "ULTNOM"},
                                                                                             {"CLI_FLGTIP", "FLGTIP"},
                                                                                             {"CLI_DETTIP", "DETTIP"},
                                                                                             {"CLI_NUMDOC", "NUMDOC"},
                                                                                             {"CLI_SIGNAT", "SIGNAT"},
                                                                                             {"CLI_SUFRAM", "SUFRAM"},
                                                                                             {"CATEG1", "CATEG1"},
                                                                                             {"CATEG2", "CATEG2"},
                                                                                             {"CATEG3", "CATEG3"},
                                                                                             {"SIMPLE", "SIMPLE"},
                                                                                             {"INSEST", "INSEST"}})
        copia(destino, origem);
    // Only "T" counts as true; a blank or any other value gives false.
    cab.FieldByName("CLI_ENTISE").SetAsBoolean(Campo(cliente, "ENTISE") == "T");
    // The last name is added only for FLGTIP "0": NOMCLI "A" and ULTNOM "B" give "A B", while for
    // other types the result is "A".
    cab.FieldByName("NOME_COMPLETO")
        .SetAsString(Campo(cliente, "FLGTIP") != "0" ? Campo(cliente, "NOMCLI")
                                                     : Campo(cliente, "NOMCLI") + " " + Campo(cliente, "ULTNOM"));
    std::string filtro;
    filtra_categorias(Campo(cliente, "CATEG1"), Campo(cliente, "CATEG2"), Campo(cliente, "CATEG3"), filtro);
    return filtro;
}

// 6. Price tables of the customer's categories.
void TDocumentoPedix::FiltraTabelasCliente(const std::string& filtro) {
    const TSessao& s = Sessao();
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDbDataSet& tabelas = dm.qr_TabPre;
    tabelas.Close();
    tabelas.ParamByName("CODFIL").SetAsString(s.FilialAtual);
    // The former customer's filter is switched off before opening, and the new text is set before
    // filtering is switched on again, so the old filter never acts on the new rows.
    tabelas.SetFiltered(false);
    tabelas.Open();
    tabelas.SetFilter(filtro);
    tabelas.SetFiltered(true);
    std::string descricao;
    Precos.TabelaPrecos(Campo(cab, "FILPRE"), Campo(cab, "CODPRE"), descricao);
    Tela().MostraTabelaPreco(descricao);
    // The header keeps its price table only if the filtered rows still contain it. Otherwise the
    // screen is given the descriptions of the tables left, and both key parts are cleared
    // together. A header without a table skips the search.
    if (!Campo(cab, "FILPRE").empty() && !Campo(cab, "CODPRE").empty() &&
        !tabelas.Locate("CODFIL;CODPRE", {Variant(Campo(cab, "FILPRE")), cab.FieldByName("CODPRE").Value()})) {
        std::vector<std::string> descricoes;
        // The filter is on by now, so the walk meets only tables open to this customer.
        for (tabelas.First(); !tabelas.Eof(); tabelas.Next())
            descricoes.push_back(tabelas.FieldByName("DESPRE").AsString());
        Tela().MostraTabelasPreco(descricoes);
        cab.FieldByName("FILPRE").Clear();
        cab.FieldByName("CODPRE").Clear();
    }
    // Read from the row the cursor stands on, which after a successful Locate is the header's own
    // table. Code that moves the cursor must therefore not come in between.
    for (const char* n : {"1", "2", "3"})
        cab.FieldByName(std::string("TPRCT") + n).SetAsString(Campo(tabelas, (std::string("CATEG") + n).c_str()));
}

// 7. Plans of the customer's categories; application 5 only on online-store DAVs.
void TDocumentoPedix::FiltraPlanosCliente(std::string filtro) {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDbDataSet& planos = dm.qr_Plano;
    planos.Close();
    planos.SetFiltered(false);
    planos.Open();
    // The text from filtra_categorias is enclosed in brackets as a whole, so the added AND applies
    // to all its OR parts and not just to the last. The parameter is taken by value, which keeps
    // the caller's text unchanged.
    if (Trim(Campo(cab, "FLGECO")).empty())
        filtro += " AND APLICA <> 5 ";
    planos.SetFilter(filtro);
    planos.SetFiltered(true);
    // A plan that the new filter no longer lets through is removed from the box and from both
    // header fields. When it is found, the cursor stays on it for the categories read below.
    if (!planos.Locate("FILPGT;CODPGT", {Variant(Campo(cab, "FILPGT")), Variant(Campo(cab, "CODPGT"))})) {
        Tela().LimpaPlano();
        cab.FieldByName("FILPGT").Clear();
        cab.FieldByName("CODPGT").Clear();
    }
    // With no plan left the three header categories become 0 instead of keeping earlier values.
    for (const char* n : {"1", "2", "3"})
        cab.FieldByName(std::string("PLACT") + n)
            .SetAsInteger(planos.IsEmpty() ? 0 : planos.FieldByName(std::string("CATEG") + n).AsInteger());
}

// 8. Referrer.
void TDocumentoPedix::AplicaIndicadorCliente() {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& cliente = dm.qr_Cliente;
    // A referrer already on the header is kept; only a blank FILGUI takes the customer's.
    if (Campo(cab, "FILGUI").empty()) {
        cab.FieldByName("FILGUI").SetAsString(Campo(cliente, "FILGUI"));
        cab.FieldByName("CODGUI").SetAsString(Campo(cliente, "CODGUI"));
        Tela().MostraNomeIndicador(Campo(cliente, "NOMGUI"));
    }
    // Tested after the copy, so it covers a referrer just taken over as well as one that was
    // already there. Both key parts are needed.
    if (!Campo(cab, "FILGUI").empty() && !Campo(cab, "CODGUI").empty())
        Tela().MostraIndicador(Campo(cab, "FILGUI"), Campo(cab, "CODGUI"));
}

// 10. and 11. The customer's seller, the addresses taken again.
void TDocumentoPedix::AtualizaVendedorEEnderecos() {
    // A customer without a complete seller key leaves VEND_APEUSU as it was.
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& cliente = dm.qr_Cliente;
    // 10.
    if (!Campo(cliente, "FILVEN").empty() && !Campo(cliente, "CODVEN").empty())
        cab.FieldByName("VEND_APEUSU")
            .SetAsString(LeCampoUsuario(Campo(cliente, "FILVEN"), Campo(cliente, "CODVEN"), "APEUSU", &dm.Conexao()));
    // 11.
    cb_EndDestinoExit();
    cb_EndCobrancaExit();
    cb_EndFaturaExit();
}

// 14. The customer's default plan, when the user takes it.
void TDocumentoPedix::OferecePlanoPadraoCliente() {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& cliente = dm.qr_Cliente;
    // The question is the last condition, so the user is asked only when the customer exists, has
    // a plan and that plan differs from the header's.
    if (!cliente.IsEmpty() && !cliente.FieldByName("PLANO").IsNull() &&
        Campo(cliente, "PLANO") != Campo(cab, "FILCODPLA") &&
        Tela().Pergunta("Deseja usar o plano padrão do cliente?", "Aviso", TTipoMensagem::SimNao) == idYes) {
        // The plan's key is in the header before AtualizaPlano is called.
        cab.FieldByName("FILCODPLA").SetAsString(Campo(cliente, "PLANO"));
        AtualizaPlano(true);
    }
}

// 16. The items' tax substitution of the new customer's categories.
void TDocumentoPedix::RecalculaSubstituicaoItens() {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    TControlesDesligados desligados(itens);
    for (itens.First(); !itens.Eof(); itens.Next()) {
        // Cancelled items are passed over and keep the percentage they had.
        if (Campo(itens, "FLGEST") == "C")
            continue;
        itens.Edit();
        // The percentage depends on the item's four classes and its department on one side, and on
        // the customer's three categories and the branch in the header on the other.
        EscreveCampo(
            itens, "SUBTSF",
            Variant(PercentualSubstituicao(Campo(itens, "CLASS1"), Campo(itens, "CLASS2"), Campo(itens, "CLASS3"),
                                           Campo(itens, "CLASS4"), Campo(itens, "DEPART"), Campo(cab, "CATEG1"),
                                           Campo(cab, "CATEG2"), Campo(cab, "CATEG3"), Campo(cab, "CODFIL"))));
        itens.Post();
    }
}

// qr_UsoGeral is shared with VerificaDivida and AtualizaImpostosDestino, each of which sets its
// own SQL. The result is therefore copied out before the query is closed, and nothing may be left
// in it between calls.
void TDocumentoPedix::GetEmailCli(const std::string& FilCli, const std::string& CodCli, std::string& EMail) {
    EscreveLogPedido("GetEmailCli", "1");
    TDbDataSet& q = Dados().qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT E_MAIL FROM KV_SPC WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    q.ParamByName("FILCLI").SetAsString(FilCli);
    q.ParamByName("CODCLI").SetAsString(CodCli);
    q.Open();
    EMail = Campo(q, "E_MAIL");
    q.Close();
    EscreveLogPedido("GetEmailCli", "2");
}

// Builds a filter that admits rows without any category plus those matching one of the customer's,
// each compared with the column of the same number. Categories "3", blank and "7" give the null
// test OR (CATEG1 = 3) OR (CATEG3 = 7). With three blanks only the null test remains.
void TDocumentoPedix::filtra_categorias(const std::string& c1, const std::string& c2, const std::string& c3,
                                        std::string& pFiltro) {
    EscreveLogPedido("filtra_categorias: " + c1 + "|" + c2 + "|" + c3, "1");
    // The customer's categories go into the filter text: only whole numbers are let in.
    const std::string categorias[] = {CategoriaFiltro(c1), CategoriaFiltro(c2), CategoriaFiltro(c3)};
    // Written only after the three categories have been checked, so an invalid one throws with
    // pFiltro still unchanged.
    pFiltro = "(CATEG1 IS NULL AND CATEG2 IS NULL AND CATEG3 IS NULL)";
    if (categorias[0].empty() && categorias[1].empty() && categorias[2].empty())
        return;
    // The outer bracket opened here and closed at the end lets callers append an AND, as
    // FiltraPlanosCliente does.
    pFiltro = "(" + pFiltro;
    for (int i = 0; i < 3; ++i)
        if (!categorias[i].empty())
            pFiltro += " OR (CATEG" + std::to_string(i + 1) + " = " + categorias[i] + ") ";
    pFiltro += ")";
}

// Needs both parts of the customer's key; with either blank it returns before the query and the
// debt display is not touched.
void TDocumentoPedix::VerificaDivida(const std::string& FilCli, const std::string& CodCli) {
    EscreveLogPedido("VerificaDivida", "1");
    if (Trim(FilCli).empty() || Trim(CodCli).empty())
        return;
    TDbDataSet& q = Dados().qr_UsoGeral;
    q.Close();
    q.SQL().SetText(R"(SELECT COUNT(*) AS CONTAR FROM KV_DEV DEV
 WHERE DEV.REGEXC IS NULL AND DEV.FILCLI = :FILCLI AND DEV.CODCLI = :CODCLI)");
    q.ParamByName("FILCLI").SetAsString(FilCli);
    q.ParamByName("CODCLI").SetAsString(CodCli);
    q.Open();
    // One row with a null REGEXC is enough to count as a debtor. The flag is read before the
    // shared query is closed.
    const bool devedor = q.FieldByName("CONTAR").AsInteger() > 0;
    q.Close();
    Tela().MostraDivida(devedor);
    EscreveLogPedido("VerificaDivida", "2");
}

// Depends on the current rows of qr_Cliente, qr_Endereco and qr_fil, so DoMudouCliente calls it
// only after the address list has been opened and positioned. With qr_Cliente closed, the earlier
// result stays.
void TDocumentoPedix::ChecaEntidade() {
    EscreveLogPedido("ChecaEntidade", "1");
    TdmPedix& dm = Dados();
    if (!dm.qr_Cliente.Active())
        return;
    // All conditions must hold, the last being that the delivery address lies in the branch's own
    // state: an address in "SP" with a branch in "RJ" is not exempt here.
    const bool isenta = Campo(dm.qr_Cliente, "FLGTIP") == "2" && Campo(dm.qr_Cliente, "DETTIP") == "E" &&
                        Campo(dm.qr_Cliente, "ENTISE") == "T" &&
                        Campo(dm.qr_Endereco, "SIGEST") == Campo(dm.qr_fil, "UFLOJA");
    EntidadeIsenta = isenta;
    Tela().MostraEntidadeIsenta(isenta);
}

// The payment-type cell editor offers its list only for such a customer.
void TDocumentoPedix::LiberaTipoPagamento(const std::string& pCliente) {
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    // The customer comes in as branch and code joined and trimmed, and the configured VC_ customer
    // is joined the same way, so the two compare directly. A blank customer or that configured one
    // gets no choice of payment type.
    const bool tipoPagamento =
        !pCliente.empty() && pCliente != Trim(Campo(dm.qr_CFG, "VC_FILCLI") + Campo(dm.qr_CFG, "VC_CODCLI"));
    // The field is locked only when the item set is open and has it; the screen is told in either
    // case.
    if (TField* f = itens.Active() ? itens.FindField("TIPPGT") : nullptr)
        f->SetReadOnly(!tipoPagamento);
    Tela().HabilitaTipoPagamento(tipoPagamento);
}

// Reads the taxes again for the delivery state in EENT_SIGEST: once per item and detail row into
// their _DEST columns, then the state's own row into the header. The address must be in the header
// before the call. qr_Detalhe is reused for each row and ends up on the last one read.
void TDocumentoPedix::AtualizaImpostosDestino() {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDbDataSet& detalhe = dm.qr_Detalhe;
    // 1.
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    const std::string filial = FilialPedido;
    const std::string uf = cab.FieldByName("EENT_SIGEST").AsString();
    // Reopens the detail query for one row and copies its result into that row. Price table,
    // branch and state are fixed before the loops; only the product fields and codmul change from
    // call to call.
    auto abreDetalhe = [&](TDataSet& linha, int codmul) {
        detalhe.Close();
        for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
            Parametro(detalhe, c, linha.FieldByName(c).AsString());
        detalhe.ParamByName("CODMUL").SetAsInteger(codmul);
        Parametro(detalhe, "FILPRE", filPre);
        // Text that is no number goes in as 0 here, whereas AbreDetalheProduto uses -1.
        detalhe.ParamByName("CODPRE").SetAsInteger(StrToIntDef(codPre, 0));
        Parametro(detalhe, "DCODFIL", filial);
        Parametro(detalhe, "CODFIL", filial);
        Parametro(detalhe, "UFCLIENTE", uf);
        Parametro(detalhe, "FILPGT", cab.FieldByName("FILPGT").AsString());
        Parametro(detalhe, "CODPGT", cab.FieldByName("CODPGT").AsString());
        detalhe.Open();
        EnsureEditing(linha);
        // Each name with "_DEST" added must exist in the query and in the row, as the same name is
        // used on both sides. A product that is not found gets nulls, so the former state's values
        // do not linger.
        for (const char* c : ConjuntoEstadual()) {
            const std::string destino = std::string(c) + "_DEST";
            linha.FieldByName(destino).SetValue(detalhe.IsEmpty() ? Variant::Null()
                                                                  : detalhe.FieldByName(destino).Value());
        }
    };
    {
        TControlesDesligados desligados(dm.qr_Item);
        // 2. Item rows, cancelled ones skipped.
        TDataSet& itens = dm.qr_Item;
        // A closed item set is skipped, and so is a closed detail set below; the header's part is
        // done regardless.
        if (itens.Active())
            for (itens.First(); !itens.Eof(); itens.Next())
                if (itens.FieldByName("FLGEST").AsString() != "C")
                    abreDetalhe(itens, itens.FieldByName("CODMUL").AsInteger());
        // 3. Every detail row, with no stock location.
        TDataSet& detalhes = dm.qr_IORXDET;
        if (detalhes.Active())
            for (detalhes.First(); !detalhes.Eof(); detalhes.Next())
                abreDetalhe(detalhes, 0);
        // 4. The delivery state's row into the DEST2_ columns; none leaves them empty.
        TDbDataSet& q = dm.qr_UsoGeral;
        q.Close();
        TSqlAdd sql(&q.Query(), false);
        sql.ClearSQL();
        sql.Add("SELECT PERICM, ICMINT, NORINT, ICMIMP, ESTADO, BASMAR FROM TD_EST WHERE ESTADO = :ESTADO");
        sql.SetParam("ESTADO", uf);
        q.Open();
        EnsureEditing(cab);
        // The same names serve as columns of the SELECT and, behind DEST2_, as header fields:
        // PERICM goes to DEST2_PERICM. A column added here has to be added to the SELECT as well.
        for (const char* c : {"PERICM", "ICMINT", "ICMIMP", "ESTADO", "NORINT", "BASMAR"}) {
            TField& f = cab.FieldByName(std::string("DEST2_") + c);
            if (q.IsEmpty())
                f.SetValue(Variant::Null());
            else
                f.SetAsString(q.FieldByName(c).AsString());
        }
    }
}

// Gives a reference, so callers change the stored choice directly. A value other than billing and
// invoice falls to the delivery slot, while ListaEndereco falls to the invoice lists; pass only
// the three address values, or choice and list would not match.
TDocumentoPedix::TEscolhaEndereco& TDocumentoPedix::EscolhaEndereco(TCampoPedix pCampo) {
    switch (pCampo) {
    case TCampoPedix::EnderecoCobranca:
        return escolhasEndereco_[1];
    case TCampoPedix::EnderecoFatura:
        return escolhasEndereco_[2];
    default:
        return escolhasEndereco_[0];
    }
}

// pTodos picks the second query of the kind, which DoMudouCliente opens only for a pure quotation
// whose customer has no row in the regular list.
TDataSet* TDocumentoPedix::ListaEndereco(TCampoPedix pCampo, bool pTodos) {
    TdmPedix& dm = Dados();
    if (pCampo == TCampoPedix::EnderecoDestino)
        return pTodos ? &dm.qr_Endereco_sem_usa_nf : &dm.qr_Endereco;
    if (pCampo == TCampoPedix::EnderecoCobranca)
        return pTodos ? &dm.qr_EndCob_sem_Usa_Nf : &dm.qr_endcob;
    return pTodos ? &dm.qr_EndFat_sem_Usa_Nf : &dm.qr_EndFat;
}

// Until a list has been recorded for the box, the regular list of its kind stands in, so the
// result is not null.
TDataSet* TDocumentoPedix::ListaOferecida(TCampoPedix pCampo) {
    TDataSet* lista = EscolhaEndereco(pCampo).Lista;
    return lista ? lista : ListaEndereco(pCampo, false);
}

void TDocumentoPedix::MostraEscolhaEndereco(TCampoPedix pCampo, bool pRecarrega) {
    TDataSet* lista = ListaOferecida(pCampo);
    const bool escolhido = EscolhaEndereco(pCampo).Escolhido && !Vazia(lista);
    // RecNo counts from 1 and the box from 0: the third row gives index 2. Without a chosen
    // address, or with an empty list, -1 is passed.
    Tela().MostraEndereco(pCampo, lista, escolhido ? lista->RecNo() - 1 : -1, pRecarrega);
}

TDataSet* TDocumentoPedix::ListaEscolhida(TCampoPedix pCampo) {
    TDataSet* propria = ListaEndereco(pCampo, false);
    TDataSet* todas = ListaEndereco(pCampo, true);
    // The wider list is used only when the regular one is empty, the document is a pure quotation
    // and the wider one has rows. In other cases the regular list is returned even if empty, so
    // callers still have to test it.
    TDataSet* lista = Vazia(propria) && EhApenasOrcamento() && !Vazia(todas) ? todas : propria;
    // Only a change of list resets the choice and reloads the box; otherwise the user's selection
    // is kept.
    if (ListaOferecida(pCampo) != lista) {
        EscolhaEndereco(pCampo) = {lista, !Vazia(lista)};
        MostraEscolhaEndereco(pCampo, true);
    }
    return lista;
}

// Copies the current row of the list into the header fields with the given prefix: "EENT_" and
// "SIGEST" fill EENT_SIGEST, which the tax queries use as the customer's state. A null, closed or
// empty list clears the whole group instead. The header must already be in edit or insert; callers
// see to that.
void TDocumentoPedix::PreenchaEndereco(const std::string& pPrefixo, TDataSet* pLista) {
    EscreveLogPedido("PreenchaEndereco", "1");
    TDataSet& cab = Dados().qr_Pedido;
    const bool copia = pLista && pLista->Active() && !pLista->IsEmpty();
    // REGIAO is the one field copied as an integer, with null staying null; the others are copied
    // as text.
    for (const char* c : kCamposEndereco) {
        TField& destino = cab.FieldByName(pPrefixo + c);
        if (!copia)
            destino.Clear();
        else if (std::string_view(c) == "REGIAO")
            destino.SetValue(pLista->FieldByName(c).IsNull() ? Variant::Null()
                                                             : Variant(pLista->FieldByName(c).AsInteger()));
        else
            destino.SetAsString(pLista->FieldByName(c).AsString());
    }
    Tela().MostraRegioesEndereco(copia);
    EscreveLogPedido("PreenchaEndereco", "2");
}

// Takes the addresses off the document: the header's keys first, then the lists opened for a blank
// customer, then the boxes and finally the copied address fields. A header without a row is not
// put into edit; only lists and screen are reset.
void TDocumentoPedix::DesabiliteEndereco() {
    EscreveLogPedido("DesabiliteEndereco", "1");
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    Tela().HabilitaEnderecos(false);
    if (TemLinha(cab)) {
        EnsureEditing(cab);
        for (const char* c : {"ENDENT", "ENDFAT", "ENDCOB"})
            cab.FieldByName(c).Clear();
    }
    dm.AbreQueryEndereco("", "");
    dm.AbreQueryEndCob("", "");
    dm.AbreQueryEndFat("", "");
    // The boxes read their lists again, each on its first row.
    for (TCampoPedix c : kEnderecos) {
        // The list recorded for the box is used again, so a box that was showing the wider list
        // stays on it.
        TDataSet* lista = ListaOferecida(c);
        EscolhaEndereco(c).Escolhido = !Vazia(lista);
        Tela().MostraEndereco(c, lista, Vazia(lista) ? -1 : 0, true);
    }
    // With a header row, PreenchaEndereco also tells the screen that there are no regions; without
    // one, that call has to be made separately.
    if (TemLinha(cab))
        for (const char* p : {"EENT_", "EFAT_", "ECOB_"})
            PreenchaEndereco(p, nullptr);
    else
        Tela().MostraRegioesEndereco(false);
    EscreveLogPedido("DesabiliteEndereco", "2");
}

// Takes the customer from the header, not from arguments, so FILCLI and CODCLI must be written
// there first. It opens the three address lists, settles the address of each, and fills the header
// through the exit handlers.
void TDocumentoPedix::DoMudouCliente() {
    EscreveLogPedido("DoMudouCliente", "1");
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    const std::string filCli = Campo(cab, "FILCLI"), codCli = Campo(cab, "CODCLI");
    // 1. to 3. Each list for the customer; the header keeps its address or takes the first one.
    const auto abre = [&](void (TdmPedix::*pAbre)(const std::string&, const std::string&), TDataSet& pLista,
                          TCampoPedix pCampo, const char* pChave) {
        (dm.*pAbre)(filCli, codCli);
        bool escolhido = !Vazia(&pLista);
        // A key already in the header is searched for and, if the list lacks it, stays in the
        // header while the box shows no choice. A blank key takes the first row, provided the
        // header has a row to write to.
        if (!Trim(Campo(cab, pChave)).empty()) {
            escolhido = escolhido && pLista.Locate("FILCODEND", Variant(Campo(cab, pChave)));
        } else if (TemLinha(cab) && !pLista.IsEmpty()) {
            pLista.First();
            EnsureEditing(cab);
            cab.FieldByName(pChave).SetAsString(pLista.FieldByName("FILCODEND").AsString());
        }
        // Recorded before the box is drawn, as MostraEscolhaEndereco reads list and choice from
        // here.
        EscolhaEndereco(pCampo) = {&pLista, escolhido};
        MostraEscolhaEndereco(pCampo, true);
    };
    abre(&TdmPedix::AbreQueryEndereco, dm.qr_Endereco, TCampoPedix::EnderecoDestino, "ENDENT");
    abre(&TdmPedix::AbreQueryEndCob, dm.qr_endcob, TCampoPedix::EnderecoCobranca, "ENDCOB");
    abre(&TdmPedix::AbreQueryEndFat, dm.qr_EndFat, TCampoPedix::EnderecoFatura, "ENDFAT");
    // 4.
    const auto saidas = [this] {
        cb_EndDestinoExit();
        cb_EndCobrancaExit();
        cb_EndFaturaExit();
    };
    // With addresses present, a header in state "E" gets neither enabled boxes nor the exits. In
    // dsEdit the exits are left to the caller, as AtualizaParceiro does. Without addresses, a pure
    // quotation tries the wider lists, and any other document loses its address fields.
    if (!dm.qr_Endereco.IsEmpty()) {
        if (Campo(cab, "FLGEST") != "E") {
            Tela().HabilitaEnderecos(true);
            if (cab.State() != dsEdit)
                saidas();
        }
    } else if (EhApenasOrcamento()) {
        // The three wider lists are opened before the exits run, because ListaEscolhida treats a
        // closed list as empty and would not switch to it.
        for (TDbDataSet* d : {&dm.qr_Endereco_sem_usa_nf, &dm.qr_EndCob_sem_Usa_Nf, &dm.qr_EndFat_sem_Usa_Nf}) {
            d->Close();
            d->ParamByName("FILCLI").SetAsString(filCli);
            d->ParamByName("CODCLI").SetAsString(codCli);
            d->Open();
        }
        // The delivery list alone decides: if it is empty, the addresses are disabled even when
        // the billing or invoice list has rows.
        if (dm.qr_Endereco_sem_usa_nf.IsEmpty())
            DesabiliteEndereco();
        else
            saidas();
    } else {
        DesabiliteEndereco();
    }
    // 5.
    EscreveLogPedido("DoMudouCliente", "2");
    // Comes after the lists are settled, since the exemption compares the state of the current
    // delivery address.
    ChecaEntidade();
    DefineParceiroAtual(filCli, codCli);
    EscreveLogPedido("DoMudouCliente", "3");
}

// Copies the chosen delivery address into the header. It does nothing unless the header is in edit
// or insert, and an empty list leaves the earlier address fields as they were.
void TDocumentoPedix::cb_EndDestinoExit() {
    EscreveLogPedido("cb_EndDestinoExit", "1");
    TDataSet& cab = Dados().qr_Pedido;
    if (!IsEditing(cab))
        return;
    TDataSet* lista = ListaEscolhida(TCampoPedix::EnderecoDestino);
    if (Vazia(lista)) {
        EscreveLogPedido("cb_EndDestinoExit", "2");
        return;
    }
    cab.FieldByName("FILENT").SetAsString(lista->FieldByName("FILEND").AsString());
    cab.FieldByName("NUMENT").SetAsInteger(lista->FieldByName("NUMEND").AsInteger());
    cab.FieldByName("ENDENT").SetAsString(lista->FieldByName("FILCODEND").AsString());
    cab.FieldByName("EENT_SIGNAT").SetValue(lista->FieldByName("SIGNAT").Value());
    // A row without a key clears the EENT_ fields instead of copying them.
    PreenchaEndereco("EENT_", lista->FieldByName("FILCODEND").AsString().empty() ? nullptr : lista);
    // The freight is calculated last, when the new delivery address is already in the header.
    CalculeFrete(true, false);
    EscreveLogPedido("cb_EndDestinoExit", "2");
}

void TDocumentoPedix::cb_EndCobrancaExit() {
    EscreveLogPedido("cb_EndCobrancaExit", "1");
    const TSessao& s = Sessao();
    TDataSet& cab = Dados().qr_Pedido;
    // Without a customer on the header, the session's default consumer is enough to go on; only
    // when both are blank does it stop here.
    if (Trim(Campo(cab, "FILCLI") + Campo(cab, "CODCLI")).empty() &&
        Trim(s.ConsumidorFilial + s.ConsumidorCodigo).empty())
        return;
    if (!IsEditing(cab))
        return;
    TDataSet* lista = ListaEscolhida(TCampoPedix::EnderecoCobranca);
    if (Vazia(lista)) {
        EscreveLogPedido("cb_EndCobrancaExit", "2");
        return;
    }
    cab.FieldByName("FILCOB").SetAsString(lista->FieldByName("FILEND").AsString());
    cab.FieldByName("NUMCOB").SetAsString(lista->FieldByName("NUMEND").AsString());
    cab.FieldByName("ENDCOB").SetAsString(lista->FieldByName("FILCODEND").AsString());
    cab.FieldByName("ECOB_SIGNAT").SetValue(lista->FieldByName("SIGNAT").Value());
    // Copied first and cleared again below if the box shows no address. Only the ECOB_ address
    // fields are cleared then: FILCOB, NUMCOB, ENDCOB and ECOB_SIGNAT keep the values just
    // written.
    PreenchaEndereco("ECOB_", lista);
    // the box shows no address
    if (!EscolhaEndereco(TCampoPedix::EnderecoCobranca).Escolhido || Trim(TextoEndereco(*lista)).empty())
        PreenchaEndereco("ECOB_", nullptr);
    EscreveLogPedido("cb_EndCobrancaExit", "2");
}

// Works like the billing exit, but without its test for a customer, and decides before copying, so
// the EFAT_ fields are written once.
void TDocumentoPedix::cb_EndFaturaExit() {
    EscreveLogPedido("cb_EndFaturaExit", "1");
    TDataSet& cab = Dados().qr_Pedido;
    if (!IsEditing(cab))
        return;
    TDataSet* lista = ListaEscolhida(TCampoPedix::EnderecoFatura);
    if (Vazia(lista)) {
        EscreveLogPedido("cb_EndFaturaExit", "2");
        return;
    }
    cab.FieldByName("FILFAT").SetAsString(lista->FieldByName("FILEND").AsString());
    cab.FieldByName("NUMFAT").SetAsString(lista->FieldByName("NUMEND").AsString());
    cab.FieldByName("ENDFAT").SetAsString(lista->FieldByName("FILCODEND").AsString());
    cab.FieldByName("EFAT_SIGNAT").SetValue(lista->FieldByName("SIGNAT").Value());
    // Both are needed: a recorded choice and a description that is not blank. Otherwise the EFAT_
    // address fields are cleared, while the key fields written above stay.
    const bool mostrado =
        EscolhaEndereco(TCampoPedix::EnderecoFatura).Escolhido && !Trim(TextoEndereco(*lista)).empty();
    PreenchaEndereco("EFAT_", mostrado ? lista : nullptr);
    EscreveLogPedido("cb_EndFaturaExit", "2");
}
