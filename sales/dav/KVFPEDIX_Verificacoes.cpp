// The DAV screen's pre-save checks: the start of a run (pending requests thrown away, decided ones kept as keys),
// the header, customer, address, value-limit, tint, transfer-cost, vehicle, carrier and observation rules, the
// plan and commercial rules, the series test of the products, and the completion of the request and seller rows
// just before they are written.
#include "sales/dav/KVFPEDIX.h"

#include "sales/dav/CamposLinha.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/SolicitacoesAutorizacao.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TLinhaLembrada.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/dav/VerificacoesPedix.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/dialogs/kvfautor.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <string>
#include <vector>

namespace {

using campos_linha::Numero;

using R = TRegraAutorizacao;
using namespace verificacoes_pedix;

// The field is used without a test for its presence, so callers may name just the columns that
// their dataset is sure to have.
int Inteiro(TDataSet& d, const char* campo) {
    return d.FieldByName(campo).AsInteger();
}

// The program's authorisation dialog runs on the main window's connection, as its own queries do.
TDbConnection& ConexaoAutorizacao(TfrmAutorizacao& pAut) {
    // Both of the dialog's datasets are moved to this connection before they are reopened. The
    // connection is also returned, so that the deletion of pending requests runs on the same one
    // that later reads the remaining rows.
    TDbConnection& c = frmMenu()->DBGeral;
    pAut.qrAUT.SetConnection(&c);
    pAut.qr_Vdd.SetConnection(&c);
    return c;
}

// Ends the run with an exception whose text is empty, used where a question was not answered with
// yes or an observation failed its test. CheckPedido catches nothing, so the checks after the
// failing one do not run.
[[noreturn]] void Para() {
    throw TKorvelException("");
}

// Any edit cancelled, reopened on the DAV's rows (pFilial names the branch parameter).
void ReabreDoPedido(TDbDataSet& d, const char* pFilial, TDataSet& pCabecalho) {
    // An edit left open is dropped first, so that no half-changed row is pending when the dataset
    // is closed to take new parameters.
    if (d.Active() && IsEditing(d))
        d.Cancel();
    d.Close();
    // A closed header or a missing column gives an empty text instead of an error, and the
    // parameter is then bound to that empty text.
    const auto campo = [&pCabecalho](const char* c) {
        TField* f = pCabecalho.Active() ? pCabecalho.FindField(c) : nullptr;
        return f ? f->AsString() : std::string();
    };
    // The branch parameter is the one whose name varies: CODFIL for the requests, FILPED for the
    // seller rows. TIPPED and NUMPED must exist under those names in both queries.
    d.ParamByName(pFilial).SetAsString(campo("CODFIL"));
    d.ParamByName("TIPPED").SetAsString(campo("TIPPED"));
    d.ParamByName("NUMPED").SetAsString(campo("NUMPED"));
    d.Open();
}

} // namespace

// Walks the request rows and copies the time, the DAV's key and its customer into each, whatever
// the row held before. The key is taken from the header as it stands, so the header must already
// have its final NUMPED when this runs.
void TfrmPedix::ComplementaAutorizacao() {
    EscreveLogPedido("ComplementaAutorizacao", "1");
    TDataSet& cab = dmPedix().qr_Pedido;
    TDataSet& aut = Autorizacao().qrAUT;
    const TEstadoAutorizacao& estado = TfrmAutorizacao::Estado();
    aut.First();
    while (!aut.Eof()) {
        aut.Edit();
        aut.FieldByName("DATOPE").SetAsDateTime(Now());
        for (const char* c : {"CODFIL", "TIPPED", "NUMPED", "FILCLI", "CODCLI"})
            aut.FieldByName(c).SetAsString(Campo(cab, c));
        // A pending request takes the branch and code of the last user kept in the dialog's state.
        // A row in another state keeps the FILUSU and CODUSU it already has, so whoever is
        // recorded on a decided request is not replaced.
        if (aut.FieldByName("FLGEST").AsString() == "P") {
            aut.FieldByName("FILUSU").SetAsString(estado.UltimoFilial);
            aut.FieldByName("CODUSU").SetAsString(estado.UltimoCodigo);
        }
        aut.Post();
        aut.Next();
    }
    // The rows posted in the walk are sent together, once the loop has gone through them all.
    aut.ApplyUpdates();
}

// Gives the DAV's key to the seller rows that have none. An empty FILPED is the mark of such a
// row: a row with FILPED filled is passed over, even if its TIPPED or NUMPED differs from the
// header's. As with the requests, the header's number must be final before the call.
void TfrmPedix::ComplementaVendedores() {
    EscreveLogPedido("ComplementaVendedores", "1");
    TDataSet& cab = dmPedix().qr_Pedido;
    TDataSet& vdd = Autorizacao().qr_Vdd;
    {
        // The guard lives in the inner block, so it has already ended when ApplyUpdates is called.
        TControlesDesligados desligados(vdd);
        vdd.First();
        while (!vdd.Eof()) {
            if (vdd.FieldByName("FILPED").AsString().empty()) {
                vdd.Edit();
                vdd.FieldByName("FILPED").SetAsString(Campo(cab, "CODFIL"));
                vdd.FieldByName("TIPPED").SetAsString(Campo(cab, "TIPPED"));
                vdd.FieldByName("NUMPED").SetAsString(Campo(cab, "NUMPED"));
                vdd.Post();
            }
            vdd.Next();
        }
    }
    vdd.ApplyUpdates();
}

// The pending requests of the DAV go, the decided ones become keys.
void TfrmPedix::PreparaSolicitacoesPedido() {
    TDataSet& cab = dmPedix().qr_Pedido;
    TfrmAutorizacao& autorizacao = Autorizacao();
    TStringList& lista = AutorizacoesPedido;
    EscreveLogPedido("CheckPedido", "1");
    // The list is a member that outlives the call, so without this the keys of an earlier run
    // would stay beside the new ones.
    lista.Clear();
    TDbConnection& conexaoAut = ConexaoAutorizacao(autorizacao);
    {
        // The deletion has to come before the reopening below; otherwise the pending rows would be
        // read back and turned into keys like the decided ones. FLGEST 'P' limits it to pending
        // rows of this DAV.
        TDbQuery apaga(&conexaoAut);
        apaga.SQL().SetText("DELETE FROM KV_AUT WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED"
                            " AND FLGEST = 'P'");
        apaga.ParamByName("CODFIL").SetAsString(Campo(cab, "CODFIL"));
        apaga.ParamByName("TIPPED").SetAsString(Campo(cab, "TIPPED"));
        apaga.ParamByName("NUMPED").SetAsString(Campo(cab, "NUMPED"));
        apaga.ExecSQL();
    }
    TDbDataSet& aut = autorizacao.qrAUT;
    ReabreDoPedido(aut, "CODFIL", cab);
    EscreveLogPedido("CheckPedido", "2");
    // A key is the request type, a bar and the complement: type 12 with complement ABC gives
    // "12|ABC", and with an empty complement "12|". Code that searches the list must build its
    // text in exactly this form.
    PercorreLinhas(aut, [&](int) { lista.Add(aut.FieldByName("TIPAUT").AsString() + "|" + Campo(aut, "COMPLE")); });
    EscreveLogPedido("CheckPedido", "3");
    // The seller rows are reopened from the same header, so requests and sellers both belong to
    // the DAV being checked.
    ReabreDoPedido(autorizacao.qr_Vdd, "FILPED", cab);
}

// The addresses, except for the consumer-sale customer.
void TfrmPedix::ConfereEnderecosPedido() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& cfg = dm.qr_CFG;
    // Branch and code must both match the configured customer for the exemption. A customer with
    // the same code in another branch still goes through the checks.
    if (!(Campo(cab, "FILCLI") == Campo(cfg, "VC_FILCLI") && Campo(cab, "CODCLI") == Campo(cfg, "VC_CODCLI"))) {
        // One entry for each address: its number and SIGNAT columns in the header, the box to
        // focus, the two refusal texts, the query that holds it and the rule asked for when it is
        // classified. A new kind of address needs a new entry, not new code in the loops.
        struct TEndereco {
            const char *Numero, *Signat;
            TCampoPedix Caixa;
            const char *Vazio, *Desativado;
            TDataSet& Consulta;
            R Regra;
        };
        const TEndereco enderecos[] = {
            {"ENDENT", "EENT_SIGNAT", TCampoPedix::EnderecoDestino, "O endereço de destino não foi informado.",
             "Não é possível registrar um orçamento com o endereço de destino desativado.", dm.qr_Endereco,
             R::EnderecoEntregaClassificado},
            {"ENDCOB", "ECOB_SIGNAT", TCampoPedix::EnderecoCobranca, "O endereço de cobrança não foi informado.",
             "Não é possível registrar um orçamento com o endereço de cobrança desativado.", dm.qr_endcob,
             R::EnderecoCobrancaClassificado},
            {"ENDFAT", "EFAT_SIGNAT", TCampoPedix::EnderecoFatura, "O endereço de faturamento não foi informado.",
             "Não é possível registrar um orçamento com o endereço de fatura desativado.", dm.qr_EndFat,
             R::EnderecoFaturaClassificado},
        };
        // A DAV that is just a quotation may lack addresses or have deactivated ones. The
        // classification loop further down still runs for it, which is why that loop has its own
        // test for an empty number.
        const bool apenasOrcamento = Campo(cab, "TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento);
        if (!apenasOrcamento) {
            // The missing addresses are looked for in a pass of their own, before the deactivated
            // ones. With a deactivated delivery address and no invoice address, the user hears
            // about the missing invoice address first.
            for (const TEndereco& e : enderecos)
                if (Campo(cab, e.Numero).empty()) {
                    // The focus is moved before the refusal, so that the user is left on the empty
                    // box.
                    Tela().Foca(e.Caixa);
                    Recusa(e.Vazio);
                }
            // A negative SIGNAT marks a deactivated address: -1 is refused, while 0 and above
            // pass.
            for (const TEndereco& e : enderecos)
                if (Inteiro(cab, e.Signat) < 0)
                    Recusa(e.Desativado);
        }
        // The classification of the DAV's own address in each address query.
        for (const TEndereco& e : enderecos) {
            TDataSet& q = e.Consulta;
            // A query that is not open, or an address with no number, is passed over without a
            // request; there is no row to read a classification from.
            if (!q.Active() || Campo(cab, e.Numero).empty())
                continue;
            // Built before Locate moves the cursor, because the query belongs to the data module
            // and goes on being used after this check.
            TLinhaLembrada linha(q);
            // 'T' leaves the address unmarked, as the customer screen reads the mark
            if (q.Locate("FILCODEND", Variant(Campo(cab, e.Numero))) && !Campo(q, "TIPARC").empty() &&
                Campo(q, "TIPARC") != "T")
                Solicita(e.Regra, {Campo(q, "DESARC")});
        }
    }
}

// Runs the checks in a fixed order. The old pending requests must be cleared before a rule can ask
// for new ones, and ConferePlanoPedido must run before ConfereTabelaESaldoPedido, which takes the
// plan it returns, possibly null. The items are checked last. An exception from one step leaves
// the later steps undone.
void TfrmPedix::CheckPedido() {
    PreparaSolicitacoesPedido();
    ConfereCabecalhoPedido();
    ConfereEnderecosPedido();
    ConfereCamposObrigatoriosPedido();
    ConfereTintaETransferencia();
    ConferePlacaETransportadora();
    TDataSet* plano = ConferePlanoPedido();
    ConfereTabelaESaldoPedido(plano);
    ConfereTabelaEFretePedido();
    CheckPedidoItens();
}

// Tints reserved in another branch or sent for delivery, and the average cost a transfer is valued at.
void TfrmPedix::ConfereTintaETransferencia() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    TDataSet& cfg = dm.qr_CFG;
    EscreveLogPedido("CheckPedido", "4");
    // The result stays in a member and also decides whether the item walk below is needed. Note
    // the order of the key here: branch, number, type, not the branch, type, number of the
    // queries.
    ImprimeTinta = PossuiItemTinta(Campo(cab, "CODFIL"), Campo(cab, "NUMPED"), Campo(cab, "TIPPED"), 0, true);
    // The comparison uses the branch chosen in the screen's box, not the header's CODFIL.
    const std::string filial = EditFilial->Value();
    // Both lambdas read the current item row, so they are meaningful only while the walk stands on
    // the item being judged.
    const auto tinta = [&] {
        return EhProdutoPadraoTinta(Campo(itens, "FILMAT"), Campo(itens, "CODMAT"), Campo(itens, "CODCOR"),
                                    Campo(itens, "CODTAM"));
    };
    const auto produto = [&] {
        return "O produto " + Trim(Campo(itens, "DESCRI")) + " (" + Campo(itens, "REFPRO") + ")";
    };
    if (ImprimeTinta) {
        TControlesDesligados desligados(itens);
        const bool enviaEntrega = Campo(cfg, "ENVIAR_ENTREGA") == "T";
        for (itens.First(); !itens.Eof(); itens.Next()) {
            // An item with an empty FILRES is not reserved elsewhere and passes. The tint test
            // comes last in both conditions, so the product is looked up only when the cheaper
            // comparisons already hold.
            const std::string filRes = Campo(itens, "FILRES"), tipEnt = Campo(itens, "TIPENT");
            if (!filRes.empty() && filRes != filial && tinta())
                Recusa(produto() + " é uma tinta e não pode ser reservado em outra filial.");
            if (tipEnt != CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva) &&
                tipEnt != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) && enviaEntrega && tinta()) {
                // The list of delivery types may be absent or lack the code; the description is
                // then empty and the refusal still appears. Codes 0 and 6 in the message are
                // literals, separate from the constants tested above, and a change to the allowed
                // types has to touch both.
                const auto descricao = [this](const char* t) {
                    const TTipoEntrega* tipo = TiposEntrega ? TiposEntrega->Localiza(t) : nullptr;
                    return tipo ? tipo->Descricao : std::string();
                };
                Recusa("Para tintas são permitidos apenas os seguintes tipos de entrega: \r\n- " + descricao("0") +
                       "\r\n- " + descricao("6"));
            }
        }
    }
    // The cost check runs for the settings 'M' and 'G' alone; with another value, items need no
    // average cost here.
    const std::string transferencia = Campo(cfg, "VALORTRANSFERENCIA");
    if (transferencia == "M" || transferencia == "G") {
        // One item reserved in another branch is enough to start the second walk. If all are in
        // the DAV's branch or have no FILRES, no cost is looked up.
        bool outraFilial = false;
        PercorreLinhas(itens, [&](int) {
            const std::string filRes = Campo(itens, "FILRES");
            outraFilial = outraFilial || (!filRes.empty() && filRes != filial);
        });
        if (outraFilial) {
            TControlesDesligados desligados(itens);
            for (itens.First(); !itens.Eof(); itens.Next()) {
                // Quotation-only items, items sold to order and items with TIPDET filled are
                // passed over and need no cost.
                const std::string tipEnt = Campo(itens, "TIPENT");
                if (tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) ||
                    tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) ||
                    !Campo(itens, "TIPDET").empty())
                    continue;
                // The setting picks the cost that is read: 'M' passes "3" and 'G' passes "5". A
                // result of exactly zero counts as undefined and refuses the DAV, naming the item.
                if (VerificaCustoMedio(Campo(itens, "FILRES"), transferencia == "M" ? "3" : "5", Campo(itens, "FILMAT"),
                                       Campo(itens, "CODMAT"), Campo(itens, "CODCOR"), Campo(itens, "CODTAM")) == 0)
                    Recusa(produto() + " não possui custo médio unitário definido.");
            }
        }
    }
}

// Vehicle plate, carrier and observations.
void TfrmPedix::ConferePlacaETransportadora() {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& cfg = dm.qr_CFG;
    EscreveLogPedido("CheckPedido", "5");
    // With USA_PLACA_ORCAMENTO at 'O' the plate is mandatory, at 'F' a typed plate is not looked
    // up, and with another value it is looked up only if typed. VINCULO_PLACA_ORCAMENTO at 'F'
    // turns the refusals about a plate's owner or registration into questions.
    const std::string usaPlaca = Campo(cfg, "USA_PLACA_ORCAMENTO"), vinculo = Campo(cfg, "VINCULO_PLACA_ORCAMENTO");
    // Taken from the box, not from the header's PLACAS, and trimmed, so a box with spaces alone
    // counts as empty.
    const std::string placa = Trim(ed_Placas->text().toStdString());
    if (usaPlaca == "O" && placa.empty()) {
        Tela().MostraPagina(TPaginaPedix::Dados);
        Tela().MostraPagina(TPaginaPedix::Veiculo);
        Tela().Foca(TCampoPedix::Placas);
        Recusa("Informe a placa do veículo");
    }
    if (!placa.empty() && usaPlaca != "F") {
        TDbDataSet& veiculo = dm.qr_ValidaPlaca;
        // The query is kept in the data module and reused, so it is closed before the new plate is
        // bound.
        veiculo.Close();
        veiculo.ParamByName("PLACAS").SetAsString(placa);
        veiculo.Open();
        const bool achou = !veiculo.IsEmpty();
        const bool doCliente = achou && Campo(veiculo, "FILCLI") == Campo(cab, "FILCLI") &&
                               Campo(veiculo, "CODCLI") == Campo(cab, "CODCLI");
        // The owner's name and the two flags are copied out before the query closes, since the
        // messages below are shown afterwards. The name is used only when a row was found.
        const std::string dono = Campo(veiculo, "NOME");
        veiculo.Close();
        if (achou && !doCliente) {
            const std::string texto = "A placa não pertence ao cliente deste orçamento e sim ao cliente " + dono;
            if (vinculo != "F")
                Recusa(texto);
            // Any answer other than yes stops the run, including one that merely dismisses the
            // question.
            if (ExibeMensagem(texto + ". Deseja continuar mesmo assim?", "Aviso", TTipoMensagem::SimNao) != idYes)
                Para();
        } else if (!achou) {
            if (vinculo != "F") {
                // The unregistered plate is removed from the header before the refusal, so it does
                // not stay there after the run stops. The row must be in edit for the field to be
                // written. In the question branch below the plate is kept.
                EnsureEditing(cab);
                cab.FieldByName("PLACAS").Clear();
                Recusa("Placa não cadastrada");
            }
            if (ExibeMensagem("Placa não cadastrada. Continuar mesmo assim?", "Aviso", TTipoMensagem::SimNao) != idYes)
                Para();
        }
    }
    // Depends on PLACAT, a different column from the PLACAS handled above; with it empty the
    // carrier's RNTC is not asked about.
    if (!Campo(cab, "PLACAT").empty() && !LeRntcTransportadora(Campo(cab, "FILTRA"), Campo(cab, "CODTRA")))
        Recusa(" Transportadora não possui RNTC cadastrado!\r\n"
               " Informe o RNTC da Transportadora no Korvel Lojane Backoffice \r\n"
               " em \"Principal >> Parceiro >> Cadastro >>> Identificação\"");
    // The first text that fails ends the run, so the second is not tested when the first is too
    // long.
    if (!CheckTamanhoObs(meObs) || !CheckTamanhoObs(meObsOrc))
        Para();
}

// Plan and commercial rules: validity, first instalment, discount, entry, instalments, the plan's own rules;
// gives the DAV's plan.
TDataSet* TfrmPedix::ConferePlanoPedido() {
    TDataSet& cab = dmPedix().qr_Pedido;
    const TSessao& sessao = Sessao();
    if (ValidadeRecusada)
        Solicita(R::ValidadeSemRecalculo);
    // Whole days are compared, so an instalment due today passes and one due yesterday raises the
    // request. Without a down payment in SINAL the date is not looked at.
    if (R4(Numero(cab, "SINAL")) > 0 && Date() > DateOf(cab.FieldByName("DATPRI").AsDateTime()))
        Solicita(R::PrimeiraParcelaPassada);
    const double taxa = Numero(cab, "TAXDES");
    if (!CheckDesconto(taxa)) {
        // What is left of the gap between items and subtotal once surcharge, promotion and the
        // plan's ideal entry are taken into account. With items 1000, subtotal 900, no surcharge
        // or promotion and an ideal entry of 100, the rest is 0, so a rate the plan rejects raises
        // nothing unless VLRDES is non-zero.
        const double residuo = Numero(cab, "TOTITE") - Numero(cab, "TOTSUB") + Numero(cab, "VLRSAD") -
                               Numero(cab, "TOTPRM") - EntradaIdeal();
        if (R4(Numero(cab, "VLRDES")) != 0 || R4(residuo) != 0)
            Solicita(R::DescontoForaPlano, {Format("%10.2f", taxa)}, {}, R2(taxa));
    }
    // The split the plan itself gives is never refused by the plan's own limits.
    const bool ideal = DivisaoIdealDoPlano();
    if (!ideal && !CheckEntrada(Numero(cab, "SINAL")))
        Solicita(R::EntradaForaPlano);
    // When PLA_PRIIDE is positive both limits drop by one. A plan of 2 to 6 instalments then
    // accepts 1 to 5 in QTDPAR.
    const int d = R4(Numero(cab, "PLA_PRIIDE")) > 0 ? 1 : 0;
    const int parcelas = Inteiro(cab, "QTDPAR");
    if (!ideal && (parcelas < Inteiro(cab, "PLA_PARMIN") - d || parcelas > Inteiro(cab, "PLA_PARMAX") - d))
        Solicita(R::ParcelasForaPlano);
    if (cb_Transpor->Value() == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) &&
        !sessao.Permitido(Permissao::VendaSobEncomenda))
        Solicita(R::VendaEncomendaSemPermissao);
    // May be null when there is no plan; the rules below are then skipped and the null goes back
    // to CheckPedido, whose next step copes with it.
    TDataSet* plano = PlanoDoPedido();
    if (plano) {
        // Unlike the plan's other rules this one refuses outright, with no request to authorise.
        // The checkbox is tested first, so the payment lookup runs for telesales only.
        if (ck_Televendas->isChecked() && !checaPagamento(Campo(*plano, "FILPGT"), Campo(*plano, "CODPGT"), true) &&
            (Inteiro(*plano, "PRAIDE") == 0 || Inteiro(*plano, "CODCOB") == -1)) {
            Tela().MostraPagina(TPaginaPedix::Parcelas);
            Tela().Foca(TCampoPedix::Plano);
            Recusa("Não é permitido televendas com plano de pagamento que tenha valor à vista.");
        }
        // A plan below the user's level needs a request, and level 0 has a rule of its own. For a
        // user of level 3, a plan of level 3 passes, level 2 asks for NivelPlano and level 0 for
        // NivelPlanoAdministrador.
        const int nivel = Inteiro(*plano, "NIVUSU");
        if (nivel < sessao.UsuarioNivel)
            Solicita(nivel != 0 ? R::NivelPlano : R::NivelPlanoAdministrador, {Campo(*plano, "DES_NIVUSU")});
    }
    return plano;
}

// The customer's default plan, the series, the price table's validity, the card plan and the customer's balance.
void TfrmPedix::ConfereTabelaESaldoPedido(TDataSet* plano) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    TDataSet& cfg = dm.qr_CFG;
    const TSessao& sessao = Sessao();
    TfrmAutorizacao& autorizacao = Autorizacao();
    EscreveLogPedido("CheckPedido", "6");
    // The customer's default plan is compared by code only.
    const std::string planoCliente = Campo(dm.qr_Cliente, "CODPGT");
    // Without a plan row, the header's CODPGT is compared instead. Trimming keeps padded codes
    // from counting as different, and a customer with no default plan raises nothing.
    if (dm.qr_Cliente.Active() && !Trim(planoCliente).empty() &&
        Trim(planoCliente) != Trim(plano ? Campo(*plano, "CODPGT") : Campo(cab, "CODPGT")) &&
        !sessao.Permitido(Permissao::AlterarPlanoPadraoCliente))
        Solicita(R::PlanoPadraoCliente);
    if (!Trim(Campo(cab, "CODSER")).empty() && !PermiteSerie())
        Solicita(R::SerieNaoPermitida);
    {
        std::string filPre, codPre;
        TabelaUtilizada(filPre, codPre);
        TDbQuery tabela(&dm.Conexao());
        tabela.SQL().SetText("SELECT DATMIN, DATMAX FROM KV_TPR WHERE CODFIL = :CODFIL AND CODPRE = :CODPRE");
        tabela.ParamByName("CODFIL").SetAsString(filPre);
        // A table code that is not a number becomes -1, so the query still runs instead of failing
        // on the conversion.
        tabela.ParamByName("CODPRE").SetAsInteger(StrToIntDef(Trim(codPre), -1));
        tabela.Open();
        // The server's clock decides, not the workstation's. A missing table row or an empty
        // DATMAX means no expiry; DATMIN is merely quoted in the request.
        if (!tabela.Eof() && !tabela.FieldByName("DATMAX").IsNull() &&
            ObtemDataHoraServidor(dm.Conexao()) > tabela.FieldByName("DATMAX").AsDateTime())
            Solicita(R::TabelaForaVigencia,
                     {tabela.FieldByName("DATMIN").AsString(), tabela.FieldByName("DATMAX").AsString()});
    }
    {
        TDbQuery cartao(&dm.Conexao());
        // Counts plan rows that take TEF or credit card and no other means in the same row. One
        // such row with CODCOB -1 makes the plan a card plan.
        cartao.SQL().SetText(R"(SELECT COUNT(*) FROM KV_PLA
 WHERE FILPGT = :FILPGT AND CODPGT = :CODPGT AND CODCOB = -1 AND (USATEF = 'T' OR USACRE = 'T')
   AND USACAM = 'F' AND USAOUT = 'F' AND USACHE = 'F' AND USADIN = 'F' AND USAC_C = 'F')");
        cartao.ParamByName("FILPGT").SetAsString(Campo(cab, "FILPGT"));
        cartao.ParamByName("CODPGT").SetAsString(Campo(cab, "CODPGT"));
        cartao.Open();
        // COUNT returns a row even when nothing matches, so the first field can be read without
        // testing for the end. The answer is kept in a member and switches off the balance rule
        // below.
        PlanoCartao = cartao.Fields(0).AsInteger() > 0;
    }
    SaldoAtualCliente = SaldoCliente(Campo(cab, "CLI_NUMDOC"));
    // Reset before the walk, because a session with PAPHOTO skips it and must be left with false,
    // not with the value of an earlier run.
    ItensApenasOrcamento = false;
    if (!sessao.PAPHOTO)
        PercorreLinhas(itens, [&](int) {
            // One quotation-only item whose FLGEST is not 'C' is enough to set the flag, and it
            // then lifts the balance rule for the whole DAV.
            ItensApenasOrcamento =
                ItensApenasOrcamento ||
                (Campo(itens, "FLGEST") != "C" &&
                 Campo(itens, "TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
        });
    autorizacao.lbRestricao->clear();
    if (Campo(cfg, "IMPEDE_ORC_MAIOR_LIMITE") == "T" && !Trim(Campo(cab, "CLI_NUMDOC")).empty() && !PlanoCartao &&
        !ItensApenasOrcamento) {
        // A purchase equal to the balance passes: with a balance of 500, a VLRTOTPAR of 500 raises
        // nothing and 500.01 asks for the request, unless checaPagamento accepts the payment.
        const double compra = Numero(cab, "VLRTOTPAR");
        if (R4(SaldoAtualCliente) < R4(compra) && !checaPagamento(Campo(cab, "FILPGT"), Campo(cab, "CODPGT"), false))
            Solicita(R::CompraAcimaSaldo,
                     {FormatFloat("#,###,##0.00", compra), FormatFloat("#,###,##0.00", SaldoAtualCliente)});
    }
}

// The price table other than the one compared with, and a freight other than the calculated one.
void TfrmPedix::ConfereTabelaEFretePedido() {
    TDataSet& cab = dmPedix().qr_Pedido;
    EscreveLogPedido("CheckPedido", "7");
    // Applies to a new DAV or one whose table was changed, so an existing DAV with its table
    // untouched is not questioned again. Branch and code must both agree with the compared table;
    // just the code is trimmed.
    if ((NovoPedido || Precos.TabelaAlterada) && Precos.ChecaTabelaPreco &&
        !(Campo(cab, "FILPRE") == Precos.FilialPrecoComparar &&
          Trim(Campo(cab, "CODPRE")) == Trim(Precos.CodigoPrecoComparar)))
        Solicita(R::TabelaDiferente);
    // A calculated freight of zero or less switches the rule off. Otherwise a difference in either
    // direction counts, so charging more than calculated also needs the request.
    const double freteCalculado = R2(Numero(cab, "VLRFRE_CALC"));
    if (freteCalculado > 0 && R2(Numero(cab, "VLRFRE")) != freteCalculado)
        Solicita(R::FreteDivergente, {FormatFloat("#,###,##0.00", Numero(cab, "VLRFRE")),
                                      FormatFloat("#,###,##0.00", Numero(cab, "VLRFRE_CALC"))});
}
