#include "sales/foundation/KVUCalculadorFrete.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TDateTime.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVULogPedix.h"
#include "shared/base/KVUFuncoes.h"

#include <cassert>
#include <string>

using namespace vendalo;

namespace {

std::string Num(double valor) {
    return FloatToStr(valor);
}

double Arredonda(double valor) {
    return ArredondaValor(valor, 2);
}

// Delivery types 0 (customer carries) and 3 (collects at the warehouse) carry no freight.
bool Contado(const TItemFrete& item) {
    return item.TipoEntrega != 0 && item.TipoEntrega != 3;
}

bool Material(const TItemFrete& item) {
    return item.TipoProduto == 0;
}

void ZeraItem(TItemFrete& item) {
    item.SetValorFrete(0);
    item.ValorFreteSemSubsidio = 0;
    item.ValorSubsidioValorProduto = 0;
    item.ValorSubsidioCustoFrete = 0;
}

std::string Item(int posicao) {
    return "Item " + IntToStr(posicao);
}

void OrdenaPorValorFreteDecrescente(TItemFreteList& itens) {
    itens.Sort([](const TItemFrete& a, const TItemFrete& b) { return a.ValorFrete() > b.ValorFrete(); });
}

void OrdenaPorChave(TItemFreteList& itens) {
    itens.Sort([](const TItemFrete& a, const TItemFrete& b) { return StrToInt(a.Chave) < StrToInt(b.Chave); });
}

constexpr const char* cTagPolitica = "TCalculadorFrete.ValidaPoliticaFrete";
constexpr const char* cTagDados = "TCalculadorFrete.ValidaDadosFrete";
constexpr const char* cTagItem = "TItemFrete.Valida";

} // namespace

TCalculadorFrete::TCalculadorFrete() : Mensagens(std::make_unique<TMensagemValidacaoList>()) {}

TCalculadorFrete::~TCalculadorFrete() = default;

bool TCalculadorFrete::CalculeFrete(bool pGravaLog) {
    assert(PoliticaFrete && DadosFrete);
    FGravaLog = pGravaLog;
    GravaLog("CalculeFrete", "1");

    if (!ValidaPoliticaFrete()) {
        GravaLog("CalculeFrete", "Result := False porque ValidaPoliticaFrete retornou falso");
        return false;
    }
    if (!ValidaDadosFrete()) {
        GravaLog("CalculeFrete", "Result := False porque ValidaDadosFrete retornou falso");
        return false;
    }

    const auto passo = [this](const char* nome, void (TCalculadorFrete::*calcula)()) {
        GravaLog("CalculeFrete", std::string(nome) + " 1");
        (this->*calcula)();
        GravaLog("CalculeFrete", std::string(nome) + " 2");
    };
    passo("CalculaPesoTotal", &TCalculadorFrete::CalculaPesoTotal);
    passo("CalculaCapacidadeVeiculo", &TCalculadorFrete::CalculaCapacidadeVeiculo);
    passo("CalculaValorTotalFrete", &TCalculadorFrete::CalculaValorTotalFrete);
    passo("CalculaFreteMinimo", &TCalculadorFrete::CalculaFreteMinimo);
    passo("CalculaDescontoMinimo", &TCalculadorFrete::CalculaDescontoMinimo);

    if (!ValidaItensFrete()) {
        GravaLog("CalculeFrete", "Result := False porque ValidaItensFrete retornou falso");
        return false;
    }

    passo("CalculaValorTotalItens", &TCalculadorFrete::CalculaValorTotalItens);
    passo("CalculaRateioItensFrete", &TCalculadorFrete::CalculaRateioItensFrete);
    return true;
}

bool TCalculadorFrete::ValidaPoliticaFrete() {
    const TPoliticaFrete& politica = *PoliticaFrete;
    bool valido = true;
    const auto aviso = [&](const std::string& texto) {
        Mensagens->AddNew(tpAviso, cTagPolitica, texto);
        valido = false;
    };
    if (politica.TipoCobranca == tcfPorPeso && !(politica.ValorPorPeso > 0))
        aviso("É obrigatório informar a coluna DFRE_VALPES para politica de frete \"Valor por Peso\".");
    if (politica.TipoCobranca == tcfPorEntrega && !(politica.ValorPorEntrega > 0))
        aviso("É obrigatório informar a coluna DFRE_VALENT para politica de frete \"Valor por Entrega\".");
    if (politica.TipoCobranca == tcfValorVenda && !(politica.PercentualVenda > 0))
        aviso("Cálculo por valor da venda ainda não implementado.");
    if (politica.TipoCobranca == tcfPorQuantidade && !(politica.ValorPorQuantidade > 0))
        aviso("É obrigatório informar a coluna DFRE_VALQTD para politica de frete \"Valor por Quantidade\".");
    if (politica.TipoCobranca == tcfPorRegiao && !(ValorFreteRegiao > 0))
        aviso("O veículo selecionado usa política de frete de \"Valor por Região\", mas não foram encontradas "
              "faixas de frete para a região do cliente.\n\r"
              "Favor cadastrar no Korvel Lojaner Backoffice em \"Principal >> Tabelas >> Fretes por Região e Peso\".");
    return valido;
}

bool TCalculadorFrete::ValidaDadosFrete() {
    const TDadosFrete& dados = *DadosFrete;
    bool valido = true;
    if (dados.Regiao == 0 && PoliticaFrete->TipoCobranca == tcfPorRegiao) {
        Mensagens->AddNew(tpAviso, cTagDados,
                          "O veículo selecionado usa a política de frete \"Valor por Região\", e o cliente não tem "
                          "uma região cadastrada.\n\r"
                          "Favor preencher a Região no Korvel Lojane Backoffice, em \"Principal >> Parceiro >> "
                          "Cadastro >>> Endereços\".");
        valido = false;
    }
    if (!(dados.QuantidadeTotalItens > 0)) {
        Mensagens->AddNew(tpErro, cTagDados, "É obrigatório informar a quantidade total de itens.");
        valido = false;
    }
    return valido;
}

bool TCalculadorFrete::ValidaItensFrete() {
    const TDadosFrete& dados = *DadosFrete;
    bool valido = true;
    for (int i = 0; i < dados.Itens.Count(); ++i) {
        const TItemFrete& item = dados.Itens[i];
        const auto mensagem = [&](TEnumTipMsg tipo, const char* texto) {
            Mensagens->AddNew(tipo, cTagItem, "Item: " + item.Chave + texto);
            valido = false;
        };
        if (item.Chave.empty())
            mensagem(tpErro, " É obrigatório informar a Chave do Item.");
        if (!(item.Quantidade > 0))
            mensagem(tpErro, " É obrigatório informar a Quantidade do Item.");
        if (!(item.ValorItem > 0))
            mensagem(tpErro, " É obrigatório informar o Valor do Item.");
        if (PoliticaFrete->TipoCobranca == tcfPorPeso && !(item.Peso > 0) &&
            (dados.TipoControle == 1 || dados.TipoControle == 2))
            mensagem(tpAviso, " O produto usa a politica de frete \"Valor por Peso\", mas o produto não tem peso "
                              "cadastrado, favor informa-lo em:\r\n"
                              "Principal >> Produto >> Cadastro >>> Grade >>> Itens.");
    }
    return valido;
}

void TCalculadorFrete::CalculaPesoTotal() {
    TDadosFrete& dados = *DadosFrete;
    for (int i = 0; i < dados.Itens.Count(); ++i) {
        const TItemFrete& item = dados.Itens[i];
        if (!Contado(item))
            continue;
        dados.PesoBruto += item.Quantidade * item.Peso;
        GravaLog("CalculaPesoTotal", "DadosFrete.PesoBruto = " + Num(dados.PesoBruto));
    }
}

void TCalculadorFrete::CalculaCapacidadeVeiculo() {
    TDadosFrete& dados = *DadosFrete;
    if (dados.PesoMaximoVeiculo == 0) {
        dados.QtdEntrega = 1;
        GravaLog("CalculaCapacidadeVeiculo", "QtdEntrega = 1  peso max = 0");
        return;
    }
    const double cargas = dados.PesoBruto / dados.PesoMaximoVeiculo;
    const double inteiras = TruncaValor(cargas, 0);
    if (inteiras < 1) {
        dados.QtdEntrega = 1;
        GravaLog("CalculaCapacidadeVeiculo", "QtdEntrega = 1  DadosFrete.PesoBruto / DadosFrete.PesoMaximoVeiculo < 1");
        return;
    }
    dados.QtdEntrega = inteiras + (ArredondaValor(cargas, 2) > inteiras ? 1 : 0);
    GravaLog("CalculaCapacidadeVeiculo", "QtdEntrega = " + Num(dados.QtdEntrega));
}

void TCalculadorFrete::CalculaValorTotalFrete() {
    const TPoliticaFrete& politica = *PoliticaFrete;
    TDadosFrete& dados = *DadosFrete;
    switch (politica.TipoCobranca) {
    case tcfPorEntrega:
        dados.ValorTotalFrete = (dados.TipoControle == 1 || dados.TipoControle == 2)
                                    ? politica.ValorPorEntrega
                                    : politica.ValorPorEntrega * dados.QtdEntrega;
        GravaLog("CalculaValorTotalFrete", "Por quantidade de entrega = " + Num(dados.ValorTotalFrete));
        break;
    case tcfPorPeso:
        dados.ValorTotalFrete = politica.ValorPorPeso * dados.PesoBruto;
        GravaLog("CalculaValorTotalFrete", "Por peso = " + Num(dados.ValorTotalFrete));
        break;
    case tcfPorQuantidade:
        dados.ValorTotalFrete = politica.ValorPorQuantidade * dados.QuantidadeTotalItens;
        GravaLog("CalculaValorTotalFrete", "Por quantidade = " + Num(dados.ValorTotalFrete));
        break;
    case tcfPorRegiao:
        dados.ValorTotalFrete = ValorFreteRegiao;
        GravaLog("CalculaValorTotalFrete", "Por região = " + Num(dados.ValorTotalFrete));
        break;
    case tcfValorVenda:
        break;
    }
}

void TCalculadorFrete::CalculaFreteMinimo() {
    const TPoliticaFrete& politica = *PoliticaFrete;
    TDadosFrete& dados = *DadosFrete;
    if (politica.TipoCobranca == tcfPorRegiao)
        return;
    if (politica.FreteMinimo > 0 && dados.ValorTotalFrete < politica.FreteMinimo) {
        dados.ValorTotalFrete = politica.FreteMinimo;
        GravaLog("CalculaFreteMinimo", "DadosFrete.ValorTotalFrete = " + Num(dados.ValorTotalFrete));
    }
}

void TCalculadorFrete::CalculaDescontoMinimo() {
    const TPoliticaFrete& politica = *PoliticaFrete;
    TDadosFrete& dados = *DadosFrete;
    if (politica.TipoCobranca == tcfPorRegiao)
        return;
    if (politica.PercentualDesconto > 0 &&
        (politica.MinimoDesconto == 0 || dados.ValorTotalFrete >= politica.MinimoDesconto)) {
        dados.ValorTotalFrete = Arredonda((1 - politica.PercentualDesconto / 100) * dados.ValorTotalFrete);
        GravaLog("CalculaDescontoMinimo", "DadosFrete.ValorTotalFrete = " + Num(dados.ValorTotalFrete));
    }
}

void TCalculadorFrete::CalculaValorTotalItens() {
    TDadosFrete& dados = *DadosFrete;
    // The original traces this step under the name of the total-freight step.
    constexpr const char* passo = "CalculaValorTotalFrete";
    for (int i = 0; i < dados.Itens.Count(); ++i) {
        TItemFrete& item = dados.Itens[i];
        if (!Contado(item) || !Material(item))
            continue;
        dados.ValorTotalItens += item.ValorItem * item.Quantidade;
        GravaLog(passo, Item(i) + Num(dados.ValorTotalItens));
        if (item.PercentualSubsidioValorProduto > 0) {
            item.ValorSubsidioValorProduto =
                Arredonda(item.ValorItem * item.Quantidade * item.PercentualSubsidioValorProduto / 100);
            dados.ValorTotalSubsidioValorProduto += item.ValorSubsidioValorProduto;
        } else {
            item.ValorSubsidioValorProduto = 0;
        }
        GravaLog(passo, Item(i) + " -> ValorSubsidioValorProduto = " + Num(item.ValorSubsidioValorProduto));
        GravaLog(passo, Item(i) + " -> ValorTotalSubsidioValorProduto = " + Num(dados.ValorTotalSubsidioValorProduto));
    }
}

void TCalculadorFrete::CalculaRateioItensFrete() {
    const TPoliticaFrete& politica = *PoliticaFrete;
    TDadosFrete& dados = *DadosFrete;
    constexpr const char* passo = "CalculaRateioItensFrete";
    const double totalFrete = dados.ValorTotalFrete;
    double somaFrete = 0;
    double somaSemSubsidio = 0;
    double somaSubsidioCusto = 0;

    for (int i = 0; i < dados.Itens.Count(); ++i) {
        TItemFrete& item = dados.Itens[i];
        const std::string prefixo = Item(i);
        const auto log = [&](const std::string& texto) { GravaLog(passo, prefixo + texto); };
        const auto subsidiosEFrete = [&] {
            item.ValorSubsidioCustoFrete =
                Arredonda(item.PercentualSubsidioCustoFrete / 100 * item.ValorFreteSemSubsidio);
            item.SetValorFrete(item.ValorFreteSemSubsidio -
                               (item.ValorSubsidioValorProduto + item.ValorSubsidioCustoFrete));
        };
        const auto logResultados = [&] {
            log("ValorFreteSemSubsidio ->  = " + Num(item.ValorFreteSemSubsidio));
            log("ValorSubsidioCustoFrete ->  = " + Num(item.ValorSubsidioCustoFrete));
            log(" -> Valor Frete = " + Num(item.ValorFrete()));
        };
        const auto rateioPorPeso = [&] {
            const double rateado = Arredonda(totalFrete / dados.PesoBruto * (item.Peso * item.Quantidade));
            log("nValorFreteRateado ->  = " + Num(rateado));
            item.ValorFreteSemSubsidio = Arredonda((item.PercentualAcrescimoFrete / 100 + 1) * rateado);
            subsidiosEFrete();
            logResultados();
        };

        if (!Material(item) || !Contado(item)) {
            ZeraItem(item);
            log(" -> Zera Frete, produto não é material e tipo de entrega é cliente leva ou retira no depósito");
        } else if (totalFrete == 0) {
            ZeraItem(item);
            log(" -> Zera Frete, frete total = 0");
        } else {
            switch (politica.TipoCobranca) {
            case tcfPorPeso:
                log(" -> Rateio por peso. Peso -> " + Num(dados.PesoBruto));
                if (dados.PesoBruto > 0)
                    rateioPorPeso();
                else
                    ZeraItem(item);
                break;
            case tcfPorEntrega:
                if (dados.PesoBruto > 0) {
                    log(" -> Rateio por quantidade de entrega.");
                    rateioPorPeso();
                } else if (dados.ValorTotalItens > 0) {
                    item.ValorItem = item.ValorItem * item.QuantidadeEntrega - item.ValorIsencaoICMS;
                    log("ValorItem ->  = " + Num(item.ValorItem));
                    item.ValorFreteSemSubsidio = Arredonda(totalFrete / dados.ValorTotalItens * item.ValorItem);
                    subsidiosEFrete();
                    logResultados();
                } else {
                    ZeraItem(item);
                }
                break;
            case tcfPorQuantidade:
                if (dados.QuantidadeTotalItens > 0) {
                    log(" -> Rateio por quantidade.");
                    item.ValorFreteSemSubsidio = Arredonda(totalFrete / dados.QuantidadeTotalItens * item.Quantidade);
                    subsidiosEFrete();
                    logResultados();
                } else {
                    ZeraItem(item);
                }
                break;
            case tcfPorRegiao:
                if (dados.ValorTotalItens > 0 && dados.PesoBruto > 0) {
                    log(" -> Rateio por Região.");
                    const double rateado = Arredonda(totalFrete / dados.PesoBruto * (item.Peso * item.Quantidade));
                    log("nValorFreteRateado ->  = " + Num(rateado));
                    item.ValorFreteSemSubsidio = rateado;
                    item.ValorSubsidioCustoFrete = Arredonda(item.PercentualSubsidioCustoFrete / 100 * rateado);
                    item.SetValorFrete(
                        Arredonda(rateado - (rateado * dados.ValorTotalSubsidioValorProduto / totalFrete +
                                             item.ValorSubsidioCustoFrete)));
                    logResultados();
                } else {
                    ZeraItem(item);
                }
                break;
            case tcfValorVenda:
                break;
            }
            if (item.ValorFrete() < 0) {
                item.SetValorFrete(0);
                log(" -> Subsídio é maior que frete, por isso zera frete.");
            }
        }

        somaFrete += item.ValorFrete();
        somaSemSubsidio += item.ValorFreteSemSubsidio;
        somaSubsidioCusto += item.ValorSubsidioCustoFrete;
        log(" -> oItemFrete.ValorFreteSemSubsidio = " + Num(item.ValorFreteSemSubsidio));
    }

    dados.ValorTotalSubsidioCustoFrete = somaSubsidioCusto;

    // Without subsidies the cents lost to rounding go to the item with the largest freight.
    if (totalFrete > 0 && somaFrete > 0 && dados.ValorTotalSubsidio() == 0 && totalFrete - somaFrete != 0) {
        OrdenaPorValorFreteDecrescente(dados.Itens);
        TItemFrete& maior = dados.Itens[0];
        maior.SetValorFrete(maior.ValorFrete() + (totalFrete - somaFrete));
        somaFrete = totalFrete;
        OrdenaPorChave(dados.Itens);
        GravaLog(passo, "Diferença 1");
    }
    if (totalFrete > 0 && somaSemSubsidio > 0 && totalFrete - somaSemSubsidio != 0) {
        OrdenaPorValorFreteDecrescente(dados.Itens);
        TItemFrete& maior = dados.Itens[0];
        maior.ValorFreteSemSubsidio += totalFrete - somaSemSubsidio;
        OrdenaPorChave(dados.Itens);
        GravaLog(passo, "Diferença 2");
    }

    dados.ValorTotalFrete = somaFrete > 0 ? somaFrete : 0;
    GravaLog(passo, "Valor Total de Frete -> " + Num(dados.ValorTotalFrete));
}

void TCalculadorFrete::GravaLog(std::string_view pPasso, std::string_view pTexto) const {
    if (!FGravaLog)
        return;
    GravaLinhaLogPedix(std::string(pPasso), std::string(pTexto));
}
