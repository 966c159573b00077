// The DAV document's freight: the calculation by the reference vehicle's policy, the typed freight spread over the
// items, the freight field's exit with the direct update of the header in KV_ORC, the weight-limit warning and the
// customer and delivery queries the freight reads.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "sales/dav/CabecalhoPedix.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX_Log.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TLinhaLembrada.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/foundation/KVUCalculadorFrete.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "shared/base/KVUFuncoes.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace {

using cabecalho::TemLinha;
using campos_linha::Numero;
using campos_linha::R2;
using campos_linha::R4;

void Grava(TDataSet& d, const char* campo, double valor) {
    EscreveCampo(d, campo, Variant(valor));
}

void GravaTexto(TDataSet& d, const char* campo, const std::string& valor) {
    // An empty text is stored as null, not as an empty string.
    EscreveCampo(d, campo, valor.empty() ? Variant::Null() : Variant(valor));
}

// Flags may be numeric or text: any nonzero number or exactly "T" is on, and null is off in both
// cases.
bool Ligado(TField& f) {
    return !f.IsNull() && (f.IsNumeric() ? f.AsFloat() != 0 : f.AsString() == "T");
}

// 'T' in EMIDES while the DAV carries freight.
void GravaEmides(TDataSet& cab, bool comFrete) {
    GravaTexto(cab, "EMIDES", comFrete ? "T" : "F");
}

} // namespace

bool TDocumentoPedix::EhClienteConsumidor() {
    EscreveLogPedido("EhClienteConsumidor", "1");
    TdmPedix& dm = Dados();
    // Branch and code must both match the customer set in the configuration, since the code by
    // itself does not identify the customer.
    return Campo(dm.qr_Pedido, "FILCLI") == Campo(dm.qr_CFG, "VC_FILCLI") &&
           Campo(dm.qr_Pedido, "CODCLI") == Campo(dm.qr_CFG, "VC_CODCLI");
}

bool TDocumentoPedix::EhApenasOrcamento() {
    // Either source is enough: the delivery kind chosen in the document or the one already in the
    // header.
    return TipoEntregaEscolhido == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) ||
           Campo(Dados().qr_Pedido, "TIPENT") == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento);
}

void TDocumentoPedix::LimpaAvisosFrete() {
    // Each of the two warnings is shown once and then held back by its flag. Clearing them lets
    // both appear again.
    AvisouLimitePeso = AvisouFreteParcelamento = false;
}

void TDocumentoPedix::ed_FreteExit() {
    // Recalculations come through here too. With pDigitado false the consumer rule still zeroes
    // the freight, but without the message meant for someone who typed it.
    SaiDoFrete(false);
}

void TDocumentoPedix::SaiDoFrete(bool pDigitado) {
    EscreveLogPedido("ed_FreteExit", "1");
    TDataSet& cab = Dados().qr_Pedido;
    // 1.
    if (!cab.Active() || !IsEditing(cab))
        return;
    // replaneja lets the conditional steps of the chain run and takes part in the decision to
    // spread; rateia forces the spread over the items by itself.
    bool replaneja = false, rateia = false;
    // Reads the header at every call, so the writes below change its answer. Differences up to
    // 0.001 count as equal: 10 against 10.0005 is no change.
    const auto diferem = [&] {
        return std::fabs(ArredondaValor(Numero(cab, "OLD_VLRFRE") - Numero(cab, "VLRFRE"), 4)) > 0.001;
    };
    // 2.
    const bool apenasOrcamento = ConfigLogico("Config", "FreteApenasOrcamento");
    // The consumer customer carries no freight, except on a quote-only document when
    // FreteApenasOrcamento allows it.
    if (EhClienteConsumidor() && !(EhApenasOrcamento() && apenasOrcamento)) {
        if (pDigitado && ArredondaValor(Numero(cab, "VLRFRE"), 4) > 0)
            Tela().Informa(apenasOrcamento ? "É permitido informar frete para cliente Venda ao Consumidor apenas para "
                                             "o tipo de entrega \"Apenas Orçamento\".\r\nO valor será zerado."
                                           : "Não é permitido informar frete para cliente Venda ao Consumidor.\r\nO "
                                             "valor será zerado.",
                           "Informação", TTipoMensagem::Informacao);
        Grava(cab, "VLRFRE", 0);
        Grava(cab, "VLRFRE_CALC", 0);
        GravaEmides(cab, false);
        // With the freight now zero, this is true only if the earlier one was not. Setting
        // OLD_VLRFRE to zero as well makes the next test find no difference, so the discount
        // question is skipped and only replaneja and rateia carry the change on.
        if (diferem()) {
            Grava(cab, "OLD_VLRFRE", 0);
            replaneja = rateia = true;
        }
    }
    // 3.
    bool aceito = false;
    double taxa = 0;
    if (diferem()) {
        // The rate is VLRDES over the items' total less TOTPRM and the ideal down payment. With
        // TOTITE 1000, PLA_PRIIDE 20, TOTPRM 100 and VLRDES 35, the down payment is 200, the
        // divisor 700 and the rate 5. PLA_JURTOT on leaves the down payment out, which makes the
        // divisor 900.
        const double totite = Numero(cab, "TOTITE"), priide = Numero(cab, "PLA_PRIIDE");
        const double entradaIdeal = Ligado(cab.FieldByName("PLA_JURTOT"))           ? 0
                                    : ArredondaValor(priide * totite / 100, 4) != 0 ? priide * totite / 100
                                                                                    : 0;
        const double divisor = totite - Numero(cab, "TOTPRM") - entradaIdeal;
        const double vlrdes = Numero(cab, "VLRDES");
        // A zero divisor gives rate 0 instead of a division by zero.
        taxa = ArredondaValor(vlrdes, 4) != 0 && divisor != 0 ? vlrdes * 100 / divisor : 0;
        // A negative freight is refused at once, with no question. Otherwise the user is asked
        // only when CheckDesconto does not accept the rate.
        aceito = ArredondaValor(Numero(cab, "VLRFRE"), 4) >= 0 &&
                 (CheckDesconto(taxa) || Tela().Pergunta("O valor do desconto/acréscimo (incluindo itens) \restá fora "
                                                         "dos limites para este plano, Continuar?",
                                                         "Confirmação", TTipoMensagem::SimNao) == idYes);
        if (aceito) {
            replaneja = true;
        } else {
            // Refusal puts the previous freight back, so the header no longer differs and
            // replaneja stays as it was.
            EnsureEditing(cab);
            Grava(cab, "VLRFRE", Numero(cab, "OLD_VLRFRE"));
        }
    }
    // The accepted freight: 3. the plan and the installments; 4. and 5. the freight spread over the items;
    // 6. the totals, the plan when the freight changed it, the taxes.
    const auto proprio = [&](TPassoCalculo pPasso) {
        // The chain decides which steps run and in what order; this function only supplies the
        // work of each. Whatever is not one of the two named steps ends in the default branch.
        switch (pPasso) {
        case TPassoCalculo::CalculeTotaisPlano:
            CalculeTotaisPlano(cab, false, false, cab.FieldByName("PLA_PRAIDE").AsInteger(),
                               cab.FieldByName("QTDPAR").AsInteger() + 1, Numero(cab, "PLA_PRIIDE"), taxa,
                               Ligado(cab.FieldByName("PLA_JURTOT")), Ligado(cab.FieldByName("PLA_ENTVLR")), "QTDPAR",
                               "SINAL", "DATPRI", "VLRPAR", "VLRDES", "TAXDES", "VLRDES_DESC", "VLRDES_ACRE", "VLRSAD",
                               Precos.FRecalcula, false, true, {});
            // The OLD_ fields take the values just calculated, so that later comparisons start
            // from them and do not take this calculation for a change by the user.
            EnsureEditing(cab);
            for (const char* c : {"SINAL", "VLRPAR", "VLRDES", "TAXDES"})
                EscreveCampo(cab, (std::string("OLD_") + c).c_str(), cab.FieldByName(c).Value());
            return;
        case TPassoCalculo::GeraParcelas: {
            EnsureEditing(cab);
            // Has to be tested before OLD_VLRFRE is overwritten below, since afterwards the change
            // from a positive freight to zero can no longer be seen. The items still hold their
            // shares and need a spread to lose them.
            if (ArredondaValor(Numero(cab, "VLRFRE"), 4) == 0 && ArredondaValor(Numero(cab, "OLD_VLRFRE"), 4) > 0)
                rateia = true;
            Grava(cab, "OLD_VLRFRE", Numero(cab, "VLRFRE"));
            const bool comFrete = ArredondaValor(Numero(cab, "VLRFRE"), 4) > 0;
            if (comFrete && !AvisouFreteParcelamento) {
                Tela().Informa("Frete incluído no parcelamento.", "Aviso", TTipoMensagem::Aviso);
                AvisouFreteParcelamento = true;
            }
            GravaEmides(cab, comFrete);
            GeraParcelas(true, false, false, false);
            return;
        }
        default: {
            // The header goes to the database before the items are touched.
            AtualizaCamposOrc();
            const double frete = ArredondaValor(Numero(cab, "VLRFRE"), 2),
                         calculado = ArredondaValor(Numero(cab, "VLRFRE_CALC"), 2);
            // A freight equal to the calculated one is not spread again, which keeps the values
            // per item that the policy gave. It is spread when the user changed it, when nothing
            // was calculated, or when it was removed. Both are compared at two decimals.
            if ((replaneja && frete != calculado) || calculado == 0 || rateia)
                RateiaFreteItens(true);
        }
        }
    };
    // The conditions are answered when the chain asks, from the variables above: FreteAceito looks
    // at aceito and any other condition at replaneja.
    ExecutaCadeia(TGatilhoCalculo::ed_FreteExit, "ed_FreteExit", proprio,
                  [&](TCondicaoPasso pSe) { return pSe == TCondicaoPasso::FreteAceito ? aceito : replaneja; });
    EscreveLogPedido("ed_FreteExit", "2");
}

TDocumentoPedix::TValoresCamposOrc TDocumentoPedix::ValoresCamposOrc() {
    TDataSet& h = Dados().qr_Pedido;
    // Null is kept apart from zero here; each reader decides what a missing value means.
    const auto valor = [&](const char* campo) -> std::optional<double> {
        TField& f = h.FieldByName(campo);
        return f.IsNull() ? std::nullopt : std::optional<double>(f.AsFloat());
    };
    return {valor("VLRDES_DESC"), valor("VLRDES_ACRE"), valor("VLRTOTPAR"), valor("VLRFRE")};
}

void TDocumentoPedix::AtualizaCamposOrc() {
    const TLogPedixLido log;
    EscreveLogPedido("AtualizaCamposOrc", "1");
    TDataSet& h = Dados().qr_Pedido;
    if (!h.Active())
        return;
    // As they are shown. The header's signed discount or surcharge: a surcharge in force is stored too.
    const TValoresCamposOrc v = ValoresCamposOrc();
    const double desconto = v.Desconto.value_or(0);
    const double acrescimo = v.Acrescimo.value_or(0);
    // One signed column holds both: a discount of 50 is stored as -50, and a surcharge of 30 as 30
    // when there is no discount. If both are filled, the discount wins.
    const double vlrdes = R4(desconto) != 0 ? -desconto : acrescimo;
    const std::optional<double> total = v.TotalParcelas;
    // With no installment total, or a zero one, VLRTOT is left out of the statement and the stored
    // total stays untouched. The parameter below must follow the same condition.
    const bool comTotal = total && R4(*total) != 0;
    const double frete = v.Frete.value_or(0);
    // Read once, before the update, because the same number goes into the statement and is the
    // starting point for the next version of the copy.
    const int signat = h.FieldByName("SIGNAT").AsInteger();

    TDbConnection& db = Dados().Conexao();
    // Inside a transaction opened by someone else the update only joins it: commit and rollback
    // stay with whoever started it.
    const bool propria = !db.InTransaction();
    if (propria)
        db.StartTransaction();
    bool gravou = false;
    try {
        TDbQuery q(&db);
        q.SQL().SetText(std::string("UPDATE KV_ORC SET VLRDES = :VLRDES") + (comTotal ? ", VLRTOT = :VLRTOT" : "") +
                        ", VLRFRE = :VLRFRE, EMIDES = :EMIDES, SIGNAT = :SIGNAT"
                        " WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED");
        q.ParamByName("VLRDES").SetAsFloat(R2(vlrdes));
        if (comTotal)
            q.ParamByName("VLRTOT").SetAsFloat(R2(*total));
        q.ParamByName("VLRFRE").SetAsFloat(R2(frete));
        // Anything other than "T", including null, is stored as "F".
        q.ParamByName("EMIDES").SetAsString(Campo(h, "EMIDES") == "T" ? "T" : "F");
        q.ParamByName("SIGNAT").SetAsInteger(signat);
        q.ParamByName("CODFIL").SetAsString(Campo(h, "CODFIL"));
        q.ParamByName("TIPPED").SetAsString(Campo(h, "TIPPED"));
        q.ParamByName("NUMPED").SetAsString(Campo(h, "NUMPED"));
        q.ExecSQL();
        // No row is affected when the DAV is not yet in the table. That is not an error, but the
        // copy then keeps its SIGNAT.
        gravou = q.RowsAffected() > 0;
        if (propria)
            db.Commit();
    } catch (...) {
        // The transaction may already be closed when the failure arrives, so it is checked again.
        // The exception goes on to the caller and SIGNAT in the copy is not advanced.
        if (propria && db.InTransaction())
            db.Rollback();
        throw;
    }
    // The database moved its version on; the copy follows only once the row was written.
    if (gravou) {
        // The header may have left edit mode by now. It is put back in edit and stays there, as
        // nothing is posted here.
        if (!IsEditing(h))
            h.Edit();
        EscreveCampo(h, "SIGNAT", Variant(ProximoSignat(signat)));
    }
    EscreveLogPedido("AtualizaCamposOrc", "2");
}

// Every path ends in one of three ways: freight forbidden and zeroed, no policy on the header, or
// the policy's calculation. pAplicaSaida false leaves the plan and installments as they are after
// a successful calculation, for a caller that handles them itself.
void TDocumentoPedix::CalculeFrete(bool pAplicaSaida, bool pPerguntaZerar) {
    EscreveLogPedido("CalculeFrete", "1");
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    // 1.
    if (!UsaFrete || !UsaEntrega || !TemLinha(cab) || !TemLinha(itens))
        return;
    const std::string flgest = Campo(cab, "FLGEST");
    if (flgest == "E" || flgest == "C")
        return;
    // 2.
    if (EhClienteConsumidor() && !EhApenasOrcamento()) {
        // Edit mode is needed both for the writes and for the exit, which would otherwise return
        // without carrying the zero to the plan and the items.
        EnsureEditing(cab);
        Grava(cab, "VLRFRE", 0);
        Grava(cab, "VLRFRE_CALC", 0);
        ed_FreteExit();
        return;
    }
    // 3.
    const std::string codfre = Trim(Campo(cab, "CODFRE"));
    // The policy code is blank when the vehicle has none, and the freight is then whatever the
    // header holds.
    if (codfre.empty()) {
        ZeraOuRateiaFrete(pPerguntaZerar);
        return;
    }
    // False means there is nothing to apply. In the case of a customer without a region, the exit
    // has already run inside.
    if (!CalculaFretePolitica(codfre))
        return;
    if (pAplicaSaida)
        ed_FreteExit();
    EscreveLogPedido("CalculeFrete", "2");
}

// 3. No freight policy: the freight zeroed when the user says so, and spread over the items.
void TDocumentoPedix::ZeraOuRateiaFrete(bool pPerguntaZerar) {
    TDataSet& cab = Dados().qr_Pedido;
    bool zera = false;
    // A freight that rounds to zero needs no question, and neither does a caller that did not ask
    // for one.
    if (pPerguntaZerar && ArredondaValor(Numero(cab, "VLRFRE"), 2) > 0) {
        zera = Tela().Pergunta("Veículo referência não possui política de frete. Deseja zerar o frete?",
                               Tela().Titulo(), TTipoMensagem::SimNao) == idYes;
        if (zera) {
            EnsureEditing(cab);
            Grava(cab, "VLRFRE", 0);
            Grava(cab, "VLRFRE_CALC", 0);
        }
    }
    // CODFRE is blank on this path, so the spread runs even when zera is false and hands out the
    // current freight. After a yes the header already holds zero, so the items are zeroed before
    // the exit updates the plan.
    RateiaFreteItens(zera);
    if (zera)
        ed_FreteExit();
}

// 4. to 10. The freight by the vehicle's policy; false when the policy is missing or the region stops it. The
// clean-up runs on every path once the policy is read.
bool TDocumentoPedix::CalculaFretePolitica(const std::string& codfre) {
    TdmPedix& dm = Dados();
    TDataSet& itens = dm.qr_Item;
    TDbDataSet& politicas = dm.qr_Dfre;
    // Declared before the clean-up object, which keeps a reference to it. Locals are destroyed in
    // reverse order, so the clean-up runs first, then the remembered row, and the controls of the
    // items last.
    std::unique_ptr<TCalculadorFrete> calculador;
    const TControlesDesligados desligados(itens);
    const TLinhaLembrada linha(itens);
    struct TLimpeza {
        TTelaPedix& tela;
        TDbDataSet& politicas;
        std::unique_ptr<TCalculadorFrete>& calculador;
        // Being a destructor, it also runs on the early returns and on exceptions, so the freight
        // field is enabled again whatever happens.
        ~TLimpeza() {
            tela.HabilitaEdicaoFrete();
            calculador.reset();
            politicas.Close();
        }
    } limpeza{Tela(), politicas, calculador};
    // The dataset is closed first so that it is read again with the new CODTAB and not left on an
    // earlier policy.
    politicas.Close();
    politicas.ParamByName("CODTAB").SetAsInteger(StrToIntDef(codfre, 0));
    politicas.Open();
    if (politicas.IsEmpty())
        return false;
    bool temFaixa = false;
    calculador = MontaCalculadorFrete(codfre, temFaixa);
    // Stops before anything is calculated. What the header should hold in that case has been
    // settled inside.
    if (!ConfereRegiaoFrete(*calculador, temFaixa))
        return false;
    AplicaFreteCalculado(*calculador);
    return true;
}

// 5. to 7. The delivery weight, the policy and the DAV's data, and the region's band for the weight.
std::unique_ptr<TCalculadorFrete> TDocumentoPedix::MontaCalculadorFrete(const std::string& codfre, bool& temFaixa) {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    TDbDataSet& politicas = dm.qr_Dfre;
    TDbDataSet& faixas = dm.qr_FRP;
    // 5.
    dm.CalculaPesoEntrega();
    // 6.
    auto politica = std::make_unique<vendalo::TPoliticaFrete>();
    politica->ValorPorPeso = Numero(politicas, "DFRE_VALPES");
    politica->ValorPorEntrega = Numero(politicas, "DFRE_VALENT");
    politica->ValorPorQuantidade = Numero(politicas, "DFRE_VALQTD");
    politica->PercentualVenda = Numero(politicas, "DFRE_PERVEN");
    politica->PercentualDesconto = Numero(politicas, "DFRE_PERDES");
    politica->MinimoDesconto = Numero(politicas, "DFRE_MINDES");
    politica->FreteMinimo = Numero(politicas, "DFRE_FREMIN");
    politica->Codigo = politicas.FieldByName("CODTAB").AsInteger();
    politica->Descricao = Campo(politicas, "DESFRE");
    politica->TipoCobranca = vendalo::TPoliticaFrete::TipoPoliticaDeTexto(Campo(politicas, "DFRE_TIPCOB"));
    politica->Ativo = Campo(politicas, "FREATI");
    auto dados = std::make_unique<TDadosFrete>();
    dados->QuantidadeTotalItens = Numero(cab, "TOTQTDITE");
    dados->PesoMaximoVeiculo = Numero(cab, "PESMAX");
    dados->QtdEntrega = Numero(cab, "QTDENT");
    dados->Regiao = cab.FieldByName("EENT_REGIAO").AsInteger();
    dados->CodigoFrete = StrToIntDef(codfre, 0);
    dados->TipoControle = 0;
    // Cancelled items stay out, so they add no weight, value or quantity to the freight.
    for (itens.First(); !itens.Eof(); itens.Next())
        if (Campo(itens, "FLGEST") != "C")
            dados->AdicionaItem(Campo(itens, "NUMITE"), Trim(Campo(itens, "TIPENT")), Trim(Campo(itens, "TIPPRO")),
                                Numero(itens, "QTDITE"), Numero(itens, "SUBFRE"), Numero(itens, "SUBTSF"),
                                Numero(itens, "VLRITE"), Numero(itens, "PESBRU"), Numero(itens, "DESFRE"),
                                Numero(itens, "QTDENT"), Numero(itens, "ISEICM"));
    // 7.
    const double peso = Numero(cab, "PESBRU_ENT");
    // Copied now because dados is handed over to the calculator further down, while the region is
    // still needed for the query and the log.
    const int regiao = dados->Regiao;
    faixas.Close();
    faixas.ParamByName("REGIAO").SetAsInteger(regiao);
    faixas.ParamByName("CODFRE").SetAsInteger(dados->CodigoFrete);
    faixas.ParamByName("PESO").SetAsFloat(peso);
    faixas.Open();
    EscreveLogPedido("qr_FPV", "PESO -> " + FloatToStr(peso) + " | " + "REGIAO -> " + IntToStr(regiao) + " | " +
                                   "CODFRE -> " + codfre);
    // Has to be taken while the query is open: it feeds both the value below and the region check
    // that comes after the rows are gone.
    temFaixa = !faixas.IsEmpty();
    auto calculador = std::make_unique<TCalculadorFrete>();
    // The calculator becomes the owner of the policy and of the data. After these two moves the
    // local pointers are empty.
    calculador->PoliticaFrete = std::move(politica);
    calculador->DadosFrete = std::move(dados);
    // Zero without a band. The flag is returned separately because zero alone would not tell a
    // missing band from one that charges nothing.
    calculador->ValorFreteRegiao = temFaixa ? Numero(faixas, "VLRFRE") : 0;
    faixas.Close();
    return calculador;
}

// 8. A policy by region needs the customer's region and a band for it; false stops the calculation.
bool TDocumentoPedix::ConfereRegiaoFrete(const TCalculadorFrete& calculador, bool temFaixa) {
    TDataSet& cab = Dados().qr_Pedido;
    const int regiao = calculador.DadosFrete->Regiao;
    if (calculador.PoliticaFrete->TipoCobranca == vendalo::tcfPorRegiao) {
        // Without a region the vehicle cannot be charged, so it is taken off the document along
        // with its freight. The consumer customer gets the same treatment without the message.
        if (regiao == 0) {
            if (!EhClienteConsumidor())
                Tela().Informa("O veículo selecionado usa a política de frete \"Valor por Região\", e o cliente não "
                               "tem uma região cadastrada nesse endereço.\r\nFavor preencher a Região no Korvel "
                               "Lojane Backoffice, em \"Principal >> Parceiro >> Cadastro >>> Endereços\".\r\nPara "
                               "calcular o frete, será necessário selecionar o veículo na aba \"Outros Dados\"",
                               "Aviso", TTipoMensagem::Aviso);
            EnsureEditing(cab);
            // Clearing CODFRE also matters for the spread, which otherwise holds back while a
            // policy is set.
            for (const char* c : {"CODVEI", "CODFRE", "PESMAX"})
                cab.FieldByName(c).Clear();
            Tela().LimpaVeiculo();
            // The current freight must be saved before it is zeroed. With 80 in the header the
            // exit then sees 80 against 0 and redoes the plan; with both at zero it would see no
            // change.
            Grava(cab, "OLD_VLRFRE", Numero(cab, "VLRFRE"));
            Grava(cab, "VLRFRE", 0);
            Grava(cab, "VLRFRE_CALC", 0);
            ed_FreteExit();
            return false;
        }
        // The region exists but no band fits it and the weight. The header keeps its freight and
        // vehicle, and the user is taken to the vehicle to choose another.
        if (!temFaixa) {
            Tela().Informa("O veículo selecionado usa política de frete de \"Valor por Região\", mas não foram "
                           "encontradas faixas de frete para a região do cliente.\r\nFavor cadastrar no Korvel "
                           "Lojaner Backoffice em \"Principal >> Tabelas >> Fretes por Região e Peso\".",
                           "Aviso", TTipoMensagem::Aviso);
            Tela().Foca(TCampoPedix::Veiculo);
            return false;
        }
    }
    return true;
}

// 9. and 10. The calculated freight written into the header and spread over the items, or the validation shown.
void TDocumentoPedix::AplicaFreteCalculado(TCalculadorFrete& calculador) {
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    EscreveLogPedido("CalculeFrete do pedido -> ",
                     "Pedido: " + Campo(cab, "CODFIL") + " | " + Campo(cab, "TIPPED") + " | " + Campo(cab, "NUMPED"));
    EscreveLogPedido("CalculeFrete Chamada", FloatToStr(calculador.ValorFreteRegiao));
    // The calculator leaves its results in the same DadosFrete it was given. When it returns false
    // the header and the items are not touched and its messages are shown.
    if (calculador.CalculeFrete(ConfigLogico("Config", "GravaLog"))) {
        const TDadosFrete& resultado = *calculador.DadosFrete;
        EnsureEditing(cab);
        // Keeps the previous freight so that the exit, if it runs, can tell that the value
        // changed.
        Grava(cab, "OLD_VLRFRE", Numero(cab, "VLRFRE"));
        Grava(cab, "VLRFRE", resultado.ValorTotalFrete);
        GravaTexto(cab, "EMIDES", ArredondaValor(Numero(cab, "VLRFRE"), 4) > 0 ? "T" : "F");
        // Equal to VLRFRE at this point. The exit relies on that equality to leave the policy's
        // values per item alone, until someone types another freight.
        Grava(cab, "VLRFRE_CALC", resultado.ValorTotalFrete);
        // The calculator works with a fractional number and the header takes the nearest integer.
        // It is written before the weight warning, which reads it back from the header.
        EscreveCampo(cab, "QTDENT", Variant(static_cast<int>(std::lround(resultado.QtdEntrega))));
        AvisaLimitePeso();
        for (itens.First(); !itens.Eof(); itens.Next()) {
            // NUMITE is the key under which the items were handed to the calculator, so it must be
            // used again to fetch each one's result.
            const std::string chave = Campo(itens, "NUMITE");
            EnsureEditing(itens);
            Grava(itens, "VLRFRE", resultado.ValorFreteItem(chave));
            Grava(itens, "VLRFREORI", resultado.ValorFreteSemSubsidioItem(chave));
            itens.Post();
        }
    } else {
        Tela().Informa(calculador.Mensagens->GetAllMessages(10, false), "Validação", TTipoMensagem::Aviso);
    }
}

void TDocumentoPedix::AvisaLimitePeso() {
    const int entregas = Dados().qr_Pedido.FieldByName("QTDENT").AsInteger();
    // One delivery or none is within the limit. The flag keeps the warning from coming back at
    // every recalculation of the same document.
    if (AvisouLimitePeso || entregas <= 1)
        return;
    Tela().Informa("Limite de peso para " + IntToStr(entregas) + " carga(s) atingido. Será necessário outro pedido.",
                   "Aviso", TTipoMensagem::Aviso);
    AvisouLimitePeso = true;
}

void TDocumentoPedix::RateiaFreteItens(bool pForca) {
    EscreveLogPedido("RateiaFreteItens", "1");
    TdmPedix& dm = Dados();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    // 1.
    const std::string flgest = Campo(cab, "FLGEST");
    // A header with a policy code is normally left alone, because its items carry the policy's own
    // values. pForca overrides that, for instance after the user typed another freight.
    if (!TemLinha(cab) || !TemLinha(itens) || flgest == "E" || flgest == "C" ||
        (!pForca && !Trim(Campo(cab, "CODFRE")).empty()))
        return;
    // 2.
    const bool consumidor = EhClienteConsumidor();
    const bool porItem = EnviarEntrega == "T";
    const auto cancelado = [&] { return Campo(itens, "FLGEST") == "C"; };
    // Looks at the current row, and both passes use it so that the base and the shares cover the
    // same items. An item shares when it is not cancelled, has TIPPRO "0" and a TIPENT other than
    // "0"; with porItem on, items collected at the deposit drop out too. Nothing shares for the
    // consumer customer.
    const auto compartilha = [&] {
        const std::string tipent = Trim(Campo(itens, "TIPENT"));
        return !cancelado() && !consumidor && Trim(Campo(itens, "TIPPRO")) == "0" && tipent != "0" &&
               !(porItem && tipent == CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito));
    };
    const auto zera = [&] {
        EnsureEditing(itens);
        Grava(itens, "VLRFRE", 0);
        Grava(itens, "VLRFREORI", 0);
        itens.Post();
    };
    const TControlesDesligados desligados(itens);
    const TLinhaLembrada linha(itens);
    double base = 0;
    bool algum = false;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        // These are zeroed already in the first pass, so that they lose an old share even if the
        // method returns below for lack of a base.
        if (cancelado() || Trim(Campo(itens, "TIPENT")) == CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva) ||
            consumidor)
            zera();
        if (compartilha()) {
            algum = true;
            base += Numero(itens, "VLRITE") * Numero(itens, "QTDITE");
        }
    }
    // 3.
    if (!algum || ArredondaValor(base, 4) == 0)
        return;
    // 4.
    const double frete = Numero(cab, "VLRFRE");
    double soma = 0;
    std::string primeiro;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (cancelado())
            continue;
        if (!compartilha()) {
            zera();
            continue;
        }
        // Each share is cut to two decimals rather than rounded, so cutting cannot push the sum
        // above the freight. A freight of 100 over three items worth 10 each, with ISEICM zero,
        // gives 100 / 30 * 10 = 33.33 for each, 99.99 in all. ISEICM lowers the item's value but
        // not the base.
        const double parte =
            ArredondaValor(frete, 4) == 0
                ? 0
                : TruncaValor(
                      frete / base * (Numero(itens, "VLRITE") * Numero(itens, "QTDITE") - Numero(itens, "ISEICM")), 2);
        EnsureEditing(itens);
        Grava(itens, "VLRFRE", parte);
        Grava(itens, "VLRFREORI", parte);
        itens.Post();
        soma += parte;
        // Remembers the first item that shares, which takes the remainder below.
        if (primeiro.empty())
            primeiro = Campo(itens, "NUMITE");
    }
    // 5.
    const double resto = ArredondaValor(frete - soma, 2);
    // Nothing was posted to an unknown item: the remainder is added only when the row is found
    // again by its number.
    if (resto != 0 && base > 0 && !primeiro.empty() && itens.Locate("NUMITE", Variant(StrToIntDef(primeiro, 0)))) {
        EnsureEditing(itens);
        Grava(itens, "VLRFRE", Numero(itens, "VLRFRE") + resto);
        Grava(itens, "VLRFREORI", Numero(itens, "VLRFREORI") + resto);
        itens.Post();
    }
    EscreveLogPedido("RateiaFreteItens", "2");
}

void TDocumentoPedix::DefineDataEntregaItem() {
    EscreveLogPedido("DefineDataEntregaItem", "1");
    TdmPedix& dm = Dados();
    TDataSet& item = dm.qr_Item;
    const std::string tipo = TemLinha(item) ? Trim(item.FieldByName("TIPENT").AsString()) : std::string();
    // A date already present is respected, and a row without a product or delivery kind is not
    // ready for one.
    if (!TemLinha(item) || Trim(Campo(item, "REFPRO")).empty() || !item.FieldByName("ENTREG").IsNull() || tipo.empty())
        return;
    // The day comes from the database server, so a wrong clock on the workstation does not shift
    // the delivery date.
    const TDateTime hoje = DateOf(ObtemDataHoraServidor(dm.Conexao()));
    const TDateTime previsao = DateOf(ChecaPrevisao(tipo, hoje));
    // Tested after ChecaPrevisao has run for this delivery kind. Without a term the item keeps an
    // empty date and the forecast is dropped.
    if (!TipoComPrazo)
        return;
    TControlesDesligados desligados(item);
    // A document being created counts the term from today.
    if (NovoPedido) {
        EnsureEditing(item);
        EscreveCampo(item, "ENTREG", Variant(previsao));
        return;
    }
    const TDateTime criacao = dm.qr_Pedido.FieldByName("PED_EM").AsDateTime();
    // An existing document gets a date only if it was created today or later by the server's day,
    // and the term then runs from its creation. On an older one the item stays without a date.
    if (DateOf(criacao).Val >= hoje.Val) {
        EnsureEditing(item);
        EscreveCampo(item, "ENTREG", Variant(DateOf(ChecaPrevisao(tipo, criacao))));
    }
}
