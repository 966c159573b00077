// The DAV's pre-save checks: the start of a run (pending requests thrown away, decided ones kept as keys),
// the header, customer, address, value-limit, tint, transfer-cost, vehicle, carrier and observation rules, the
// plan and commercial rules, the completion of the request and seller rows just before they are written, and what
// the checks read: the plan's limits, payment means and average term, the customer's restriction and credit, the
// carrier's RNTC, the delivery forecast, the closed separation lists.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TrimView.h"
#include "sales/dav/CabecalhoPedix.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/Recusa.h"
#include "sales/dav/SolicitacoesAutorizacao.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TLinhaLembrada.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using cabecalho::TemLinha;
using campos_linha::Numero;
using campos_linha::R2;
using campos_linha::R4;
using campos_linha::Texto;
using verificacoes_pedix::Recusa;

using R = TRegraAutorizacao;

int Inteiro(TDataSet& d, const char* campo) {
    return d.FieldByName(campo).AsInteger();
}

// Ends the run by exception, so the checks after it are not reached. Used where the user declines
// to go on or the screen's observation check gives false.
[[noreturn]] void Para() {
    throw TKorvelException("");
}

// Any edit cancelled, reopened on the DAV's rows (pFilial names the branch parameter).
void ReabreDoPedido(TDbDataSet& d, const char* pFilial, TDataSet& pCabecalho) {
    if (d.Active() && IsEditing(d))
        d.Cancel();
    d.Close();
    const auto campo = [&pCabecalho](const char* c) {
        // A closed header or a field it lacks gives an empty parameter instead of an error, so the
        // query still opens.
        TField* f = pCabecalho.Active() ? pCabecalho.FindField(c) : nullptr;
        return f ? f->AsString() : std::string();
    };
    d.ParamByName(pFilial).SetAsString(campo("CODFIL"));
    d.ParamByName("TIPPED").SetAsString(campo("TIPPED"));
    d.ParamByName("NUMPED").SetAsString(campo("NUMPED"));
    d.Open();
}

} // namespace

// Completes the request rows and sends them with ApplyUpdates. AdicionaErro appends rows without
// the DAV's and customer's keys, so they are copied from the header here, and DATOPE is stamped on
// every row.
void TDocumentoPedix::ComplementaAutorizacao() {
    EscreveLogPedido("ComplementaAutorizacao", "1");
    TDataSet& cab = Dados().qr_Pedido;
    TDataSet& aut = Tela().LinhasAutorizacao().Solicitacoes;
    std::string filUsu, codUsu;
    Tela().UltimoAutorizador(filUsu, codUsu);
    aut.First();
    while (!aut.Eof()) {
        aut.Edit();
        aut.FieldByName("DATOPE").SetAsDateTime(Now());
        for (const char* c : {"CODFIL", "TIPPED", "NUMPED", "FILCLI", "CODCLI"})
            aut.FieldByName(c).SetAsString(Campo(cab, c));
        // Only rows still at 'P', the state AdicionaErro gives them, take the last authoriser's
        // user. Decided rows keep the user they already carry.
        if (aut.FieldByName("FLGEST").AsString() == "P") {
            aut.FieldByName("FILUSU").SetAsString(filUsu);
            aut.FieldByName("CODUSU").SetAsString(codUsu);
        }
        aut.Post();
        aut.Next();
    }
    aut.ApplyUpdates();
}

// Fills the DAV's keys in the seller rows whose FILPED is still empty, then sends them. Rows that
// already have a FILPED are passed over without being edited.
void TDocumentoPedix::ComplementaVendedores() {
    EscreveLogPedido("ComplementaVendedores", "1");
    TDataSet& cab = Dados().qr_Pedido;
    TDataSet& vdd = Tela().LinhasAutorizacao().Vendedores;
    {
        // Held in its own block so that it is released before ApplyUpdates runs.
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
void TDocumentoPedix::PreparaSolicitacoesPedido() {
    // Has to run before any rule that raises a request: it rebuilds the list AdicionaErro searches
    // and reopens the request rows, which would drop rows appended earlier in the run.
    TDataSet& cab = Dados().qr_Pedido;
    const TLinhasAutorizacao autorizacao = Tela().LinhasAutorizacao();
    TStringList& lista = AutorizacoesPedido;
    EscreveLogPedido("CheckPedido", "1");
    lista.Clear();
    // The authorisation's rows are read on its own connection.
    TDbConnection& conexaoAut = Tela().ConexaoAutorizacao();
    autorizacao.Solicitacoes.SetConnection(&conexaoAut);
    autorizacao.Vendedores.SetConnection(&conexaoAut);
    {
        // The delete comes before the reopening below, so the old pending rows are not read back.
        // Each run raises its pending requests afresh, and without the delete the earlier ones
        // would remain beside them.
        TDbQuery apaga(&conexaoAut);
        apaga.SQL().SetText("DELETE FROM KV_AUT WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED"
                            " AND FLGEST = 'P'");
        apaga.ParamByName("CODFIL").SetAsString(Campo(cab, "CODFIL"));
        apaga.ParamByName("TIPPED").SetAsString(Campo(cab, "TIPPED"));
        apaga.ParamByName("NUMPED").SetAsString(Campo(cab, "NUMPED"));
        apaga.ExecSQL();
    }
    TDbDataSet& aut = autorizacao.Solicitacoes;
    ReabreDoPedido(aut, "CODFIL", cab);
    EscreveLogPedido("CheckPedido", "2");
    // The key is TIPAUT, a bar and COMPLE, for example "12|text". AdicionaErro builds the same
    // form for its search, so the two must change together or decided requests will be raised
    // again.
    PercorreLinhas(aut, [&](int) { lista.Add(aut.FieldByName("TIPAUT").AsString() + "|" + Campo(aut, "COMPLE")); });
    EscreveLogPedido("CheckPedido", "3");
    ReabreDoPedido(autorizacao.Vendedores, "FILPED", cab);
}

// The addresses, except for the consumer-sale customer.
void TDocumentoPedix::ConfereEnderecosPedido() {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& cfg = dm.qr_CFG;
    if (!(Campo(cab, "FILCLI") == Campo(cfg, "VC_FILCLI") && Campo(cab, "CODCLI") == Campo(cfg, "VC_CODCLI"))) {
        struct TEndereco {
            const char *Numero, *Signat;
            TCampoPedix Caixa;
            const char *Vazio, *Desativado;
            TDataSet& Consulta;
            R Regra;
        };
        // The order of the rows sets which address is examined first, and with it which message
        // and which box the user gets when several are wrong.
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
        // The quote-only delivery type skips the blank and deactivated tests, but the
        // classification loop further down still runs for it.
        const bool apenasOrcamento = Campo(cab, "TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento);
        if (!apenasOrcamento) {
            // All three addresses are tested for a blank before any is tested for deactivation,
            // which a negative value in the SIGNAT field marks.
            for (const TEndereco& e : enderecos)
                if (Campo(cab, e.Numero).empty()) {
                    Tela().Foca(e.Caixa);
                    Recusa(e.Vazio);
                }
            for (const TEndereco& e : enderecos)
                if (Inteiro(cab, e.Signat) < 0)
                    Recusa(e.Desativado);
        }
        // The classification of the DAV's own address in each address query.
        for (const TEndereco& e : enderecos) {
            TDataSet& q = e.Consulta;
            if (!q.Active() || Campo(cab, e.Numero).empty())
                continue;
            // Locate moves the query's cursor, so the row is remembered around the search.
            TLinhaLembrada linha(q);
            // 'T' leaves the address unmarked, as the customer screen reads the mark
            if (q.Locate("FILCODEND", Variant(Campo(cab, e.Numero))) && !Campo(q, "TIPARC").empty() &&
                Campo(q, "TIPARC") != "T")
                Solicita(e.Regra, {Campo(q, "DESARC")});
        }
    }
}

void TDocumentoPedix::CheckPedido() {
    // The steps depend on their order. The request list must be ready before the rules that ask
    // for authorisation, and the plan found by ConferePlanoPedido, possibly null, is handed to the
    // table and balance check. An exception in one step leaves the later ones undone, the items
    // included.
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
void TDocumentoPedix::ConfereTintaETransferencia() {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    TDataSet& cfg = dm.qr_CFG;
    EscreveLogPedido("CheckPedido", "4");
    // The answer is kept in the member and also decides whether the item loop below runs at all.
    ImprimeTinta = PossuiItemTinta(Campo(cab, "CODFIL"), Campo(cab, "NUMPED"), Campo(cab, "TIPPED"), 0, true);
    const std::string filial = FilialPedido;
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
            const std::string filRes = Campo(itens, "FILRES"), tipEnt = Campo(itens, "TIPENT");
            // A reservation counts as foreign only when FILRES is filled and differs from the
            // DAV's branch. The tint lookup stands last, so it is made only for items that already
            // meet the other conditions.
            if (!filRes.empty() && filRes != filial && tinta())
                Recusa(produto() + " é uma tinta e não pode ser reservado em outra filial.");
            if (tipEnt != CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva) &&
                tipEnt != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) && enviaEntrega && tinta()) {
                const auto descricao = [this](const char* t) {
                    // Gives an empty description when the delivery types are not loaded or the
                    // code is not among them, so the message can still be built.
                    const TTipoEntrega* tipo = TiposEntrega ? TiposEntrega->Localiza(t) : nullptr;
                    return tipo ? tipo->Descricao : std::string();
                };
                Recusa("Para tintas são permitidos apenas os seguintes tipos de entrega: \r\n- " + descricao("0") +
                       "\r\n- " + descricao("6"));
            }
        }
    }
    const std::string transferencia = Campo(cfg, "VALORTRANSFERENCIA");
    // Other values of VALORTRANSFERENCIA skip the cost check. 'M' asks VerificaCustoMedio for "3"
    // and 'G' for "5".
    if (transferencia == "M" || transferencia == "G") {
        // A first pass looks for an item reserved in another branch. One is enough to switch the
        // cost check on; with none, no average cost is read.
        bool outraFilial = false;
        PercorreLinhas(itens, [&](int) {
            const std::string filRes = Campo(itens, "FILRES");
            outraFilial = outraFilial || (!filRes.empty() && filRes != filial);
        });
        if (outraFilial) {
            TControlesDesligados desligados(itens);
            for (itens.First(); !itens.Eof(); itens.Next()) {
                const std::string tipEnt = Campo(itens, "TIPENT");
                // Quote-only items, sales on order and items with a filled TIPDET need no average
                // cost. For the others a cost of exactly 0 is taken as undefined.
                if (tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) ||
                    tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) ||
                    !Campo(itens, "TIPDET").empty())
                    continue;
                if (VerificaCustoMedio(Campo(itens, "FILRES"), transferencia == "M" ? "3" : "5", Campo(itens, "FILMAT"),
                                       Campo(itens, "CODMAT"), Campo(itens, "CODCOR"), Campo(itens, "CODTAM")) == 0)
                    Recusa(produto() + " não possui custo médio unitário definido.");
            }
        }
    }
}

// Vehicle plate, carrier and observations.
void TDocumentoPedix::ConferePlacaETransportadora() {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& cfg = dm.qr_CFG;
    EscreveLogPedido("CheckPedido", "5");
    const std::string usaPlaca = Campo(cfg, "USA_PLACA_ORCAMENTO"), vinculo = Campo(cfg, "VINCULO_PLACA_ORCAMENTO");
    const std::string& placa = PlacaDigitada;
    // 'O' makes the plate compulsory. With other values an empty plate passes, and 'F' also turns
    // off the lookup of a plate that was typed.
    if (usaPlaca == "O" && placa.empty()) {
        Tela().MostraPagina(TPaginaPedix::Dados);
        Tela().MostraPagina(TPaginaPedix::Veiculo);
        Tela().Foca(TCampoPedix::Placas);
        Recusa("Informe a placa do veículo");
    }
    if (!placa.empty() && usaPlaca != "F") {
        TDbDataSet& veiculo = dm.qr_ValidaPlaca;
        veiculo.Close();
        veiculo.ParamByName("PLACAS").SetAsString(placa);
        veiculo.Open();
        const bool achou = !veiculo.IsEmpty();
        // The vehicle belongs to the customer only when both branch and code match, since a code
        // alone does not identify a customer.
        const bool doCliente = achou && Campo(veiculo, "FILCLI") == Campo(cab, "FILCLI") &&
                               Campo(veiculo, "CODCLI") == Campo(cab, "CODCLI");
        // The owner's name is copied out before the query is closed, as the message below still
        // needs it.
        const std::string dono = Campo(veiculo, "NOME");
        veiculo.Close();
        if (achou && !doCliente) {
            const std::string texto = "A placa não pertence ao cliente deste orçamento e sim ao cliente " + dono;
            // VINCULO_PLACA_ORCAMENTO at 'F' turns the refusal into a question, and any answer but
            // yes ends the run. Every other value refuses outright. The unregistered plate below
            // follows the same rule.
            if (vinculo != "F")
                Recusa(texto);
            if (Tela().Pergunta(texto + ". Deseja continuar mesmo assim?", "Aviso", TTipoMensagem::SimNao) != idYes)
                Para();
        } else if (!achou) {
            if (vinculo != "F") {
                // The plate is taken out of the header before the refusal, so the DAV does not
                // keep one that is not registered. The header must be in edit mode for this.
                EnsureEditing(cab);
                cab.FieldByName("PLACAS").Clear();
                Recusa("Placa não cadastrada");
            }
            if (Tela().Pergunta("Placa não cadastrada. Continuar mesmo assim?", "Aviso", TTipoMensagem::SimNao) !=
                idYes)
                Para();
        }
    }
    // The carrier's RNTC is demanded only when the header's PLACAT is filled.
    if (!Campo(cab, "PLACAT").empty() && !LeRntcTransportadora(Campo(cab, "FILTRA"), Campo(cab, "CODTRA")))
        Recusa(" Transportadora não possui RNTC cadastrado!\r\n"
               " Informe o RNTC da Transportadora no Korvel Lojane Backoffice \r\n"
               " em \"Principal >> Parceiro >> Cadastro >>> Identificação\"");
    if (!Tela().ConfereObservacoes())
        Para();
}

// Plan and commercial rules: validity, first instalment, discount, entry, instalments, the plan's own rules;
// gives the DAV's plan.
TDataSet* TDocumentoPedix::ConferePlanoPedido() {
    TDataSet& cab = Dados().qr_Pedido;
    const TSessao& sessao = Sessao();
    if (ValidadeRecusada)
        Solicita(R::ValidadeSemRecalculo);
    // Concerns only a DAV with an entry. Whole days are compared, so a first instalment dated
    // today still passes and yesterday's raises the request.
    if (R4(Numero(cab, "SINAL")) > 0 && Date() > DateOf(cab.FieldByName("DATPRI").AsDateTime()))
        Solicita(R::PrimeiraParcelaPassada);
    const double taxa = Numero(cab, "TAXDES");
    // A rate outside the plan's range is not enough by itself: VLRDES or the remainder must also
    // be non-zero at four decimals. With TOTITE 1000, TOTSUB 900, an ideal entry of 100 and the
    // other terms at 0, the remainder is 0, and nothing is asked if VLRDES is 0 too.
    if (!CheckDesconto(taxa)) {
        const double residuo = Numero(cab, "TOTITE") - Numero(cab, "TOTSUB") + Numero(cab, "VLRSAD") -
                               Numero(cab, "TOTPRM") - EntradaIdeal();
        if (R4(Numero(cab, "VLRDES")) != 0 || R4(residuo) != 0)
            Solicita(R::DescontoForaPlano, {Format("%10.2f", taxa)}, {}, R2(taxa));
    }
    // The split the plan itself gives is never refused by the plan's own limits.
    const bool ideal = DivisaoIdealDoPlano();
    if (!ideal && !CheckEntrada(Numero(cab, "SINAL")))
        Solicita(R::EntradaForaPlano);
    // A plan with a positive PLA_PRIIDE has both instalment limits lowered by one. With PLA_PARMIN
    // 2 and PLA_PARMAX 6, QTDPAR may then run from 1 to 5.
    const int d = R4(Numero(cab, "PLA_PRIIDE")) > 0 ? 1 : 0;
    const int parcelas = Inteiro(cab, "QTDPAR");
    if (!ideal && (parcelas < Inteiro(cab, "PLA_PARMIN") - d || parcelas > Inteiro(cab, "PLA_PARMAX") - d))
        Solicita(R::ParcelasForaPlano);
    if (TipoEntregaEscolhido == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) &&
        !sessao.Permitido(Permissao::VendaSobEncomenda))
        Solicita(R::VendaEncomendaSemPermissao);
    TDataSet* plano = PlanoDoPedido();
    if (plano) {
        // A telesales DAV refuses a plan with PRAIDE 0 or CODCOB -1, unless USAC_C is the only
        // means the plan accepts, which is what checaPagamento tests when called with true.
        if (Televendas && !checaPagamento(Campo(*plano, "FILPGT"), Campo(*plano, "CODPGT"), true) &&
            (Inteiro(*plano, "PRAIDE") == 0 || Inteiro(*plano, "CODCOB") == -1)) {
            Tela().MostraPagina(TPaginaPedix::Parcelas);
            Tela().Foca(TCampoPedix::Plano);
            Recusa("Não é permitido televendas com plano de pagamento que tenha valor à vista.");
        }
        const int nivel = Inteiro(*plano, "NIVUSU");
        // The plan's level must not be below the user's. For a user at level 3, a plan at 3
        // passes, one at 2 asks for NivelPlano and one at 0 for NivelPlanoAdministrador.
        if (nivel < sessao.UsuarioNivel)
            Solicita(nivel != 0 ? R::NivelPlano : R::NivelPlanoAdministrador, {Campo(*plano, "DES_NIVUSU")});
    }
    // Null when no plan was found, so the caller must test it before reading.
    return plano;
}

// The customer's default plan, the series, the price table's validity, the card plan and the customer's balance.
void TDocumentoPedix::ConfereTabelaESaldoPedido(TDataSet* plano) {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    TDataSet& cfg = dm.qr_CFG;
    const TSessao& sessao = Sessao();
    EscreveLogPedido("CheckPedido", "6");
    // The customer's default plan is compared by code only.
    const std::string planoCliente = Campo(dm.qr_Cliente, "CODPGT");
    // Codes are trimmed before comparing, and the header's own code stands in when there is no
    // plan row. A customer without a default plan, or a user with the permission, raises nothing.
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
        // A blank or non-numeric table code becomes -1 instead of failing in the conversion.
        tabela.ParamByName("CODPRE").SetAsInteger(StrToIntDef(Trim(codPre), -1));
        tabela.Open();
        // Only the end of validity is tested, against the server's clock and not the
        // workstation's. A table without DATMAX does not expire, and DATMIN serves only the text
        // of the request.
        if (!tabela.Eof() && !tabela.FieldByName("DATMAX").IsNull() &&
            ObtemDataHoraServidor(dm.Conexao()) > tabela.FieldByName("DATMAX").AsDateTime())
            Solicita(R::TabelaForaVigencia,
                     {tabela.FieldByName("DATMIN").AsString(), tabela.FieldByName("DATMAX").AsString()});
    }
    {
        // A card plan has CODCOB -1, accepts USATEF or USACRE and has 'F' in all the other means.
        // A null in one of those columns fails the comparison, so such a plan does not count as
        // card. The result exempts the DAV from the balance rule below.
        TDbQuery cartao(&dm.Conexao());
        cartao.SQL().SetText(R"(SELECT COUNT(*) FROM KV_PLA
 WHERE FILPGT = :FILPGT AND CODPGT = :CODPGT AND CODCOB = -1 AND (USATEF = 'T' OR USACRE = 'T')
   AND USACAM = 'F' AND USAOUT = 'F' AND USACHE = 'F' AND USADIN = 'F' AND USAC_C = 'F')");
        cartao.ParamByName("FILPGT").SetAsString(Campo(cab, "FILPGT"));
        cartao.ParamByName("CODPGT").SetAsString(Campo(cab, "CODPGT"));
        cartao.Open();
        PlanoCartao = cartao.Fields(0).AsInteger() > 0;
    }
    SaldoAtualCliente = SaldoCliente(Campo(cab, "CLI_NUMDOC"));
    // Reset on each run, as the member would otherwise keep the earlier answer. It stays false
    // when PAPHOTO is set, because the items are then not walked.
    ItensApenasOrcamento = false;
    if (!sessao.PAPHOTO)
        PercorreLinhas(itens, [&](int) {
            // One quote-only item whose FLGEST is not 'C' is enough to make this true, and that
            // lifts the balance rule for the whole DAV.
            ItensApenasOrcamento =
                ItensApenasOrcamento ||
                (Campo(itens, "FLGEST") != "C" &&
                 Campo(itens, "TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
        });
    Tela().LimpaRestricaoAutorizacao();
    if (Campo(cfg, "IMPEDE_ORC_MAIOR_LIMITE") == "T" && !Trim(Campo(cab, "CLI_NUMDOC")).empty() && !PlanoCartao &&
        !ItensApenasOrcamento) {
        const double compra = Numero(cab, "VLRTOTPAR");
        // An equal amount passes: with a balance of 500.00, a purchase of 500.00 raises nothing
        // and 500.01 does. The plan's means are looked up only when the balance falls short, and a
        // plan limited to USADIN, USACRE and USATEF is exempt.
        if (R4(SaldoAtualCliente) < R4(compra) && !checaPagamento(Campo(cab, "FILPGT"), Campo(cab, "CODPGT"), false))
            Solicita(R::CompraAcimaSaldo,
                     {FormatFloat("#,###,##0.00", compra), FormatFloat("#,###,##0.00", SaldoAtualCliente)});
    }
}

// The price table other than the one compared with, and a freight other than the calculated one.
void TDocumentoPedix::ConfereTabelaEFretePedido() {
    TDataSet& cab = Dados().qr_Pedido;
    EscreveLogPedido("CheckPedido", "7");
    // The table is compared only on a new DAV or after it was changed, so reopening an old DAV
    // does not raise the request by itself. The branch must match exactly, the code without its
    // outer blanks.
    if ((NovoPedido || Precos.TabelaAlterada) && Precos.ChecaTabelaPreco &&
        !(Campo(cab, "FILPRE") == Precos.FilialPrecoComparar &&
          Trim(Campo(cab, "CODPRE")) == Trim(Precos.CodigoPrecoComparar)))
        Solicita(R::TabelaDiferente);
    // A calculated freight of 0 means there is nothing to compare with. Both sides are rounded to
    // cents, so 25.004 against 25.00 is no difference.
    const double freteCalculado = R2(Numero(cab, "VLRFRE_CALC"));
    if (freteCalculado > 0 && R2(Numero(cab, "VLRFRE")) != freteCalculado)
        Solicita(R::FreteDivergente, {FormatFloat("#,###,##0.00", Numero(cab, "VLRFRE")),
                                      FormatFloat("#,###,##0.00", Numero(cab, "VLRFRE_CALC"))});
}

// Tells whether the DAV, or one item when NumIte is above 0, is in a separation list whose FLGEST
// is 'F'. A blank key answers false without a query.
bool TDocumentoPedix::ItemEmCargaFechada(const std::string& NumPed, const std::string& TipPed,
                                         const std::string& FilPed, int NumIte) {
    EscreveLogPedido("ItemEmCargaFechada", "1");
    if (IsBlank(FilPed) || IsBlank(NumPed) || IsBlank(TipPed))
        return false;
    TDbQuery UsoGeral(&Tela().ConexaoAutorizacao());
    // The first row decides; closed lists come first, so the answer does not hang on the server's row order.
    UsoGeral.SQL().SetText(std::string("SELECT ROM.FLGEST FROM KV_IVO IVO"
                                       "  JOIN KV_ROM ROM ON ROM.CODFIL = IVO.FILROM AND ROM.SEQUEN = IVO.SEQROM"
                                       " WHERE IVO.FILPED = :FILPED AND IVO.NUMPED = :NUMPED AND IVO.TIPPED = :TIPPED"
                                       "   AND IVO.FLGEST IN ('P', 'E', 'O', 'D')") +
                           (NumIte > 0 ? " AND IVO.NUMITE = :NUMITE" : "") +
                           " ORDER BY CASE WHEN ROM.FLGEST = 'F' THEN 0 ELSE 1 END, IVO.FILROM, IVO.SEQROM");
    UsoGeral.ParamByName("FILPED").SetAsString(FilPed);
    UsoGeral.ParamByName("NUMPED").SetAsString(FormataNumPed(NumPed));
    UsoGeral.ParamByName("TIPPED").SetAsString(TipPed);
    // The parameter exists only when the clause was added to the text, so this condition must stay
    // the same as the one above.
    if (NumIte > 0)
        UsoGeral.ParamByName("NUMITE").SetAsInteger(NumIte);
    UsoGeral.Open();
    return !UsoGeral.Eof() && UsoGeral.FieldByName("FLGEST").AsString() == "F";
}

// Gives the share of a value at four decimals: 7.5 percent of 200 is 15.
double TDocumentoPedix::CalculaPercentual(double Valor, double Percentual) {
    return ArredondaValor(Valor * Percentual / 100, 4);
}

// Tests the entry against the plan's limits, both ends included. The limits are amounts when
// PLA_ENTVLR is 'T', otherwise percentages of VLRTOTPAR: 10 and 50 on 300 allow from 30 to 150.
bool TDocumentoPedix::CheckEntrada(double pValor) {
    TDataSet& h = Dados().qr_Pedido;
    const double primin = Numero(h, "PLA_PRIMIN"), primax = Numero(h, "PLA_PRIMAX");
    // Both limits stay 0 when they are percentages and VLRTOT is 0, so only an entry of 0 is
    // accepted then.
    double minimo = 0, maximo = 0;
    if (Campo(h, "PLA_ENTVLR") == "T") {
        minimo = R2(primin);
        maximo = R2(primax);
    } else if (R4(Numero(h, "VLRTOT")) != 0) {
        const double vlrtotpar = Numero(h, "VLRTOTPAR");
        minimo = R4(primin) != 0 ? R2(primin / 100 * vlrtotpar) : 0;
        maximo = R4(primax) != 0 ? R2(primax / 100 * vlrtotpar) : 0;
    }
    return R2(minimo) <= R2(pValor) && R2(pValor) <= R2(maximo);
}

bool TDocumentoPedix::CheckDesconto(double Taxa) {
    // With PLA_DE1MIN 0 and PLA_DE1MAX 10 the accepted rates run from -0.02 to 10.02, so 10.03
    // fails. Rounding each side to four decimals keeps binary residue from deciding at the edge.
    TDataSet& h = Dados().qr_Pedido;
    // Two hundredths of a percentage point of tolerance on both sides.
    const double minimo = R4(R2(Numero(h, "PLA_DE1MIN")) - 0.02), maximo = R4(R2(Numero(h, "PLA_DE1MAX")) + 0.02);
    return minimo <= R4(Taxa) && R4(Taxa) <= maximo;
}

// Tests which means of payment a plan accepts. With Modo true USAC_C must be the only one; with
// false at least one of USADIN, USACRE and USATEF must be accepted and none of the other four. It
// replaces the text and rows of the shared qr_UsoGeral and closes it, so a caller must not be
// reading from that query.
bool TDocumentoPedix::checaPagamento(const std::string& FILPGT, const std::string& CODPGT, bool Modo) {
    EscreveLogPedido("checaPagamento", "1");
    TDbDataSet& q = Dados().qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT USADIN, USACAM, USACRE, USACHE, USATEF, USAC_C, USAOUT FROM KV_PLA"
                    " WHERE FILPGT = :FILPGT AND CODPGT = :CODPGT");
    q.ParamByName("FILPGT").SetAsString(FILPGT);
    q.ParamByName("CODPGT").SetAsString(CODPGT);
    q.Open();
    // Only an exact 'T' or 'F' counts; a plan without a row fails every test.
    const auto e = [&](const char* campo, const char* valor) { return !q.IsEmpty() && Campo(q, campo) == valor; };
    bool ok;
    if (Modo) {
        ok = e("USAC_C", "T");
        for (const char* campo : {"USADIN", "USACAM", "USACRE", "USACHE", "USATEF", "USAOUT"})
            ok = ok && e(campo, "F");
    } else {
        ok = e("USACAM", "F") && e("USACHE", "F") && e("USAC_C", "F") && e("USAOUT", "F");
        // Each of the three may be 'T' or 'F', but a blank or any other value fails the plan. The
        // flag is needed because a plan with all three at 'F' would otherwise pass.
        bool algum = false;
        for (const char* campo : {"USADIN", "USACRE", "USATEF"}) {
            ok = ok && (e(campo, "T") || e(campo, "F"));
            algum = algum || e(campo, "T");
        }
        ok = ok && algum;
    }
    q.Close();
    return ok;
}

// Averages the days to each due date, weighted by the instalment without its interest. Two
// instalments of 100 due in 30 and 60 days give (3000 + 6000) / 200 = 45.
double TDocumentoPedix::PrazoMedio() {
    EscreveLogPedido("PrazoMedio", "1");
    TdmPedix& dm = Dados();
    TSomaParcelas somas;
    SomaParcelas(somas);
    // Guards the final division, and with no principal there is no term to average.
    if (somas.ValorSemJuros == 0)
        return 0;
    TDataSet& p = dm.qr_Parcelas;
    const TDateTime hoje = ObtemDataHoraServidor(dm.Conexao());
    double soma = 0;
    PercorreLinhas(p, [&](int) {
        // The time of day is cut from both dates, so the count is in whole days whatever the hour
        // of the check. An instalment already overdue counts with negative days.
        soma += (Numero(p, "VLRPAR") - Numero(p, "JURPAR")) *
                std::lround(DateOf(p.FieldByName("DATVEN").AsDateTime()).Val - DateOf(hoje).Val);
    });
    return soma == 0 ? 0 : soma / somas.ValorSemJuros;
}

// The session's default consumer, matched by code and branch together, is not restricted. For
// everyone else the answer comes from the RESTRICAO_VINCULO setting alone.
bool TDocumentoPedix::RestricaoCliente(const std::string& FilCli, const std::string& CodCli) {
    EscreveLogPedido("RestricaoCliente", "1");
    const TSessao& s = Sessao();
    if (CodCli == s.ConsumidorCodigo && FilCli == s.ConsumidorFilial)
        return false;
    return Campo(Dados().qr_CFG, "RESTRICAO_VINCULO") == "T";
}

// Credit left is the limit less the debt. The limit in TV_CRE_001 wins over VALOR1, and a customer
// without a row there has no debt: VALOR1 1000 alone gives 1000, while a row with limit 800 and
// debt 300 gives 500. It uses the shared qr_UsoGeral, as checaPagamento does.
double TDocumentoPedix::SaldoCliente(const std::string& NumDoc) {
    EscreveLogPedido("SaldoCliente", "1");
    TDbDataSet& q = Dados().qr_UsoGeral;
    q.Close();
    q.SQL().SetText(R"(SELECT COALESCE(RES.LIMITE, CLI.LIMITE) - COALESCE(RES.DIVIDA, 0) AS SALDO
  FROM (SELECT NUMDOC, VALOR1 AS LIMITE FROM KV_CLI WHERE NUMDOC = :NUMDOC) CLI
  LEFT JOIN TV_CRE_001 RES ON RES.NUMDOC = CLI.NUMDOC)");
    q.ParamByName("NUMDOC").SetAsString(NumDoc);
    q.Open();
    // An unknown document gives 0, so in the balance rule any positive purchase is above it.
    const double saldo = q.IsEmpty() ? 0 : q.FieldByName("SALDO").AsFloat();
    q.Close();
    EscreveLogPedido("SaldoCliente", "2");
    return saldo;
}

// Only tells whether an RNTC is on record; the number itself is not returned. A carrier that is
// not found counts as having none.
bool TDocumentoPedix::LeRntcTransportadora(const std::string& FilCli, const std::string& CodCli) {
    TDbQuery q(&Dados().Conexao());
    q.SQL().SetText("SELECT COD_RNTC FROM KV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    q.ParamByName("FILCLI").SetAsString(FilCli);
    q.ParamByName("CODCLI").SetAsString(CodCli);
    q.Open();
    return !q.Eof() && !q.Fields(0).AsString().empty();
}

// Gives the delivery forecast and records in TipoComPrazo whether it came from the type's own
// term. A base of 10 May and a term of 3 days give 13 May.
TDateTime TDocumentoPedix::ChecaPrevisao(const std::string& TIPENT, TDateTime Base) {
    EscreveLogPedido("ChecaPrevisao", "1");
    const TTipoEntrega* tipo = TiposEntrega ? TiposEntrega->Localiza(TIPENT) : nullptr;
    // The term's text is tested, not its number, so a term of 0 days still counts as a term and
    // gives the base date.
    if (tipo && !tipo->PrazoTexto.empty()) {
        TipoComPrazo = true;
        return TDateTime(Base.Val + tipo->Prazo);
    }
    TipoComPrazo = false;
    TDataSet& item = Dados().qr_Item;
    // Without a term, the date already on the current item is kept. The base date serves only when
    // there is no item row or its ENTREG is null.
    if (TemLinha(item) && !item.FieldByName("ENTREG").IsNull())
        return item.FieldByName("ENTREG").AsDateTime();
    return Base;
}

// Appends one pending request to the open rows without sending it; ComplementaAutorizacao later
// fills the keys and applies the updates. Nothing is added when the DAV's FLGEST is 'E', when it
// is not editable, or when the message is blank.
void TDocumentoPedix::AdicionaErro(const std::string& pMensagem, const std::string& pFilMat, const std::string& pCodMat,
                                   const std::string& pCodCor, const std::string& pCodTam, int pTipAut,
                                   const TStringList& pAutorizacoes, double pTaxDes) {
    EscreveLogPedido("AdicionaErro", "1");
    // 1.
    if (Texto(Dados().qr_Pedido, "FLGEST") == "E" || !Editavel) {
        EscreveLogPedido("AdicionaErro", "2");
        return;
    }
    // 2. A request of the same kind and text was already decided for this DAV.
    if (pAutorizacoes.IndexOf(IntToStr(pTipAut) + "|" + pMensagem) >= 0)
        return;
    // 3.
    if (!Trim(pMensagem).empty()) {
        TDataSet& aut = Tela().LinhasAutorizacao().Solicitacoes;
        aut.Append();
        EscreveCampo(aut, "COMPLE", Variant(pMensagem));
        EscreveCampo(aut, "TIPAUT", Variant(pTipAut));
        EscreveCampo(aut, "MODULO", Variant(std::string("OR")));
        // 'P' is the mark by which ComplementaAutorizacao assigns the authoriser and
        // PreparaSolicitacoesPedido deletes the row on the next run.
        EscreveCampo(aut, "FLGEST", Variant(std::string("P")));
        EscreveCampo(aut, "FLGEST_NOVO", Variant(std::string("P")));
        // 4.
        if (!Trim(pFilMat).empty()) {
            // The four product fields go in together, and only when the request concerns a
            // product; FILMAT alone decides that.
            EscreveCampo(aut, "FILMAT", Variant(pFilMat));
            EscreveCampo(aut, "CODMAT", Variant(pCodMat));
            EscreveCampo(aut, "CODCOR", Variant(pCodCor));
            EscreveCampo(aut, "CODTAM", Variant(pCodTam));
        }
        // 5.
        if (pTaxDes != 0)
            EscreveCampo(aut, "TAXDES", Variant(pTaxDes));
        aut.Post();
    }
    EscreveLogPedido("AdicionaErro", "2");
}
